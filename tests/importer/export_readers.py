#!/usr/bin/env python3
"""Three real genealogy readers take what dezuruvi-export writes.

Exports the sample database and generated ones (a consistent tree with
names typed in code page 437, the same tree damaged, a small database of
what a damaged database holds that the old converter loses, one of links
its records do not agree with, blank, shifted and cut records, whose
facts are checked, the tree typed in code pages 850 and 1252, a small
database of what people typed on DOS, and one typed in 1252 with a single
accented letter), all without --code-page, then:
- each typed tree's file is the one --code-page gives for its page: the
  page is found from the texts;
- Gedcom.pm's 5.5.1 grammar validates each file with no message at all;
- Gramps imports each with "No errors detected", and its exported XML holds
  every name (a married name as a second name of type Married Name, the
  title as the name's title), sex, event (its type, an EVEN's as its
  TYPE; a date with a year as that real date, about, before or after it
  where the file says so, never as text, a phrase as its text; the place;
  its notes), note, association (partners), and
  family (father, mother and children in order, its events and notes, a
  Divorce event exactly where the file has DIV);
- LifeLines loads each with no error and no warning but "Family has no
  members", and counts the persons and families the file holds.

usage: export_readers.py DEZURUVI_EXPORT MAKE_SAMPLE MAKE_EXPORT_TREES

Exits 77 (skipped) when a reader is not installed, except under CI, where
the test must run.
"""

import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lifelines  # noqa: E402

SKIPPED = 77
HERE = os.path.dirname(os.path.abspath(__file__))
EVENT_TYPES = {"BIRT": "Birth", "CHR": "Christening", "DEAT": "Death", "BURI": "Burial",
               "MARR": "Marriage", "DIV": "Divorce", "EVEN": None}  # an EVEN's type is its TYPE
MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]


def unescape(value):
    return value.replace("@@", "@")


def parse_export(text):
    """Our file's persons and families, as the readers should show them."""
    persons, families = {}, {}
    record = name = event = note = None
    for line in text.split("\n"):
        if not line:
            continue
        level, _, rest = line.partition(" ")
        level = int(level)
        if level == 0:
            name = event = note = None
            m = re.match(r"@([IF])(\d+)@ (INDI|FAM)$", rest)
            record = None
            if m and m.group(1) == "I":
                record = persons.setdefault(int(m.group(2)), {"names": [], "events": [], "notes": [], "asso": []})
            elif m:
                record = families.setdefault(int(m.group(2)), {"children": [], "events": [], "notes": []})
            continue
        if record is None:
            continue
        tag, _, value = rest.partition(" ")
        value = unescape(value)
        if level == 1:
            name = event = note = None
            if tag == "NAME":
                name = {"given": "", "surname": "", "title": "", "type": ""}
                record["names"].append(name)
            elif tag == "SEX":
                record["sex"] = value
            elif tag in EVENT_TYPES:
                event = {"tag": tag, "type": EVENT_TYPES[tag], "date": None, "place": None, "notes": []}
                record["events"].append(event)
            elif tag == "NOTE":
                note = [value]
                record["notes"].append(note)
            elif tag in ("HUSB", "WIFE"):
                record[tag] = int(value.strip("@I"))
            elif tag == "CHIL":
                record["children"].append(int(value.strip("@I")))
            elif tag == "ASSO":
                record["asso"].append([int(value.strip("@I")), None])
        elif level == 2:
            if name is not None:
                key = {"GIVN": "given", "SURN": "surname", "NPFX": "title", "TYPE": "type"}.get(tag)
                if key:
                    name[key] = value
            elif event is not None and tag == "DATE":
                event["date"] = value
            elif event is not None and tag == "PLAC":
                event["place"] = value
            elif event is not None and tag == "TYPE":
                event["type"] = value
            elif event is not None and tag == "NOTE":
                event["notes"].append(value)
            elif note is not None and tag == "CONT":
                note.append(value)
            elif tag == "RELA" and record.get("asso"):
                record["asso"][-1][1] = value
    return persons, families


MODIFIERS = {"ABT": "about", "BEF": "before", "AFT": "after"}


def our_date(value):
    """A DATE value as Gramps should hold it: ("val", year, month, day,
    modifier: "", "about", "before" or "after"), ("range", first year,
    last year), ("text", phrase), or None."""
    if value is None:
        return None
    if value.startswith("("):
        return ("text", value)
    m = re.match(r"BET (\d{4}) AND (\d{4})$", value)
    if m:
        return ("range", int(m.group(1)), int(m.group(2)))
    parts = value.split(" ")
    modifier = MODIFIERS.get(parts[0], "")
    if modifier:
        parts = parts[1:]
    day = int(parts[0]) if len(parts) == 3 else 0
    month = MONTHS.index(parts[-2]) + 1 if len(parts) >= 2 else 0
    return ("val", int(parts[-1]), month, day, modifier)


def gramps_date(event, ns):
    def ymd(text):
        numbers = [int(x) for x in text.split("-")] + [0, 0]
        return tuple(numbers[:3])
    d = event.find("g:dateval", ns)
    if d is not None:
        return ("val",) + ymd(d.get("val")) + (d.get("type") or "",)
    d = event.find("g:daterange", ns)
    if d is not None:
        return ("range", ymd(d.get("start"))[0], ymd(d.get("stop"))[0])
    d = event.find("g:datestr", ns)
    if d is not None:
        return ("text", d.get("val"))
    return None


def check_gramps(ged_text, xml_text, problems):
    persons, families = parse_export(ged_text)
    root = ET.fromstring(xml_text)
    ns = {"g": root.tag[1:].split("}")[0]}  # the namespace of this Gramps version
    by_handle = {e.get("handle"): e for e in root.iter() if e.get("handle")}

    def number(element):
        return int(re.sub(r"\D", "", element.get("id")))

    def notes_of(element):
        return [by_handle[r.get("hlink")].findtext("g:text", "", ns) for r in element.iterfind("g:noteref", ns)]

    def events_of(element):
        found = []
        for ref in element.iterfind("g:eventref", ns):
            e = by_handle[ref.get("hlink")]
            place = None
            if e.find("g:place", ns) is not None:
                p = by_handle[e.find("g:place", ns).get("hlink")]
                place = p.find("g:pname", ns).get("value")
            found.append((e.findtext("g:type", "", ns), gramps_date(e, ns), place, notes_of(e)))
        return found

    def expected_events(ours):
        return [(e["type"], our_date(e["date"]), e["place"], e["notes"]) for e in ours["events"]]

    theirs = {number(p): p for p in root.iterfind("g:people/g:person", ns)}
    if sorted(theirs) != sorted(persons):
        problems.append("persons: wrote %d, Gramps has %d" % (len(persons), len(theirs)))
    for n, ours in persons.items():
        p = theirs.get(n)
        if p is None:
            continue
        got = [{"given": nm.findtext("g:first", "", ns), "surname": nm.findtext("g:surname", "", ns),
                "title": nm.findtext("g:title", "", ns), "type": nm.get("type")}
               for nm in p.iterfind("g:name", ns)]
        want = [{"given": nm["given"], "surname": nm["surname"], "title": nm["title"],
                 "type": "Married Name" if nm["type"] == "married" else "Birth Name"}
                for nm in ours["names"]]
        if not want:  # every person in Gramps has a primary name, if empty
            want = [{"given": "", "surname": "", "title": "", "type": "Birth Name"}]
        if got != want:
            problems.append("person @I%d@: names %r arrived as %r" % (n, want, got))
        if p.findtext("g:gender", "", ns) != ours.get("sex"):
            problems.append("person @I%d@: sex %r arrived as %r" % (n, ours.get("sex"), p.findtext("g:gender", "", ns)))
        if events_of(p) != expected_events(ours):
            problems.append("person @I%d@: events %r arrived as %r" % (n, expected_events(ours), events_of(p)))
        notes = notes_of(p)
        if notes != ["\n".join(lines) for lines in ours["notes"]]:
            problems.append("person @I%d@: notes %r arrived as %r" % (n, ours["notes"], notes))
        asso = [[number(by_handle[r.get("hlink")]), r.get("rel")] for r in p.iterfind("g:personref", ns)]
        if asso != ours["asso"]:
            problems.append("person @I%d@: associations %r arrived as %r" % (n, ours["asso"], asso))

    theirs = {number(f): f for f in root.iterfind("g:families/g:family", ns)}
    if sorted(theirs) != sorted(families):
        problems.append("families: wrote %d, Gramps has %d" % (len(families), len(theirs)))
    for n, ours in families.items():
        f = theirs.get(n)
        if f is None:
            continue

        def person(tag):
            ref = f.find(tag, ns)
            return number(by_handle[ref.get("hlink")]) if ref is not None else None

        got = (person("g:father"), person("g:mother"),
               [number(by_handle[c.get("hlink")]) for c in f.iterfind("g:childref", ns)])
        want = (ours.get("HUSB"), ours.get("WIFE"), ours["children"])
        if got != want:
            problems.append("family @F%d@: father, mother, children %r arrived as %r" % (n, want, got))
        if events_of(f) != expected_events(ours):
            problems.append("family @F%d@: events %r arrived as %r" % (n, expected_events(ours), events_of(f)))
        notes = notes_of(f)
        if notes != ["\n".join(lines) for lines in ours["notes"]]:
            problems.append("family @F%d@: notes %r arrived as %r" % (n, ours["notes"], notes))
    return len(persons), len(families)


def check_agreed(ged_text, problems):
    """The facts of the agreed database (make_export_trees agreed), as its
    records say them: the links they do not agree with are not followed,
    blank records give nothing, the event records that lie shifted are read
    where they lie, records cut short keep what the file holds of them."""
    persons, families = parse_export(ged_text)

    def events(n):
        return [(e["tag"], e["date"], e["place"]) for e in persons[n]["events"]]

    facts = [
        (events(1) == [("BIRT", "1 JAN 1870", None)],
         "I1: John's own birth date alone; his death link leads into Mary's birth"),
        (events(2) == [("BIRT", "2 FEB 1860", "York")], "I2: Mary's birth in York"),
        (persons[1]["notes"] == [["Born at sea.", "Sailor."]], "I1: John's note ends where it runs into Mary's"),
        (persons[2]["notes"] == [["Married 1885.", "Convicted of theft 1890.", "Died 1901."]], "I2: Mary's note"),
        (all(persons[n].get("sex") == "U" and not persons[n]["names"] and not persons[n]["events"]
             and persons[n]["notes"][0][0].startswith("Nothing of this person is known") for n in range(3, 7)),
         "I3 to I6: blank, with a note that says so"),
        (families[1]["children"] == [3], "F1: the chain of children ends at the blank I3"),
        ("HUSB" not in families[2] and "WIFE" not in families[2] and not families[2]["children"]
         and families[2]["notes"][0][0].startswith("Nothing of this family is known"), "F2: blank"),
        ([n for n in range(7, 12) if persons[n]["notes"]] == [7]
         and persons[7]["notes"] == [["Emigrated 1880.", "Settled in Ohio."]],
         "I7 to I11: the one note chain they all link is written once, on I7"),
        (all(events(12 + i)[0] == ("BIRT", "%d MAY 1900" % (i + 1), "Perth") for i in range(20)),
         "I12 to I31: every birth, before and after the byte too many in zelplace.dta"),
        (all(e[0] != "DEAT" for e in events(14)), "I14: no death from a blank event record"),
        (persons[15]["notes"] == [["Pat D's first line."]], "I15: the note ends at the blank line"),
        (persons[32]["names"] and persons[32]["names"][0]["given"] == "Tom" and persons[32].get("sex") == "M",
         "I32, cut short after its sex: names and sex"),
        (persons[32]["notes"] and persons[32]["notes"][-1][-1].endswith("[cut short here: the rest of the line is lost]"),
         "I32: the note line cut short, marked"),
        (families[3].get("HUSB") == 12 and families[3].get("WIFE") == 13
         and [(e["tag"], e["date"]) for e in families[3]["events"]] == [("MARR", "4 APR 1925"), ("DIV", None)],
         "F3, cut short after its divorce flag: husband, wife, date and divorce"),
    ]
    for holds, fact in facts:
        if not holds:
            problems.append("agreed: not so in family.ged: " + fact)


def run_gramps(ged, work, problems, label):
    home = os.path.join(work, "gramps-home")
    os.makedirs(home)
    env = dict(os.environ, GRAMPSHOME=home, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("DISPLAY", None)
    result = subprocess.run(["gramps", "-y", "-q", "-i", ged, "-e", "out.gramps"], cwd=work, env=env,
                            capture_output=True, text=True, timeout=300)
    exported = os.path.join(work, "out.gramps")
    if result.returncode != 0 or not os.path.exists(exported):
        problems.append("%s: Gramps failed (%d): %s" % (label, result.returncode, result.stderr))
        return
    m = re.search(r"GEDCOM import report: (.*?)\n(?=Exporting:)", result.stderr, re.S)
    if not m or m.group(1).strip() != "No errors detected":
        problems.append("%s: Gramps reported: %s" % (label, m.group(1).strip() if m else result.stderr))
    with open(ged, encoding="utf-8") as f:
        ged_text = f.read()
    with gzip.open(exported, "rt", encoding="utf-8") as f:
        xml_text = f.read()
    found = []
    persons, families = check_gramps(ged_text, xml_text, found)
    problems.extend("%s: Gramps: %s" % (label, p) for p in found)
    print("%s: Gramps: %d persons, %d families %s"
          % (label, persons, families, "PROBLEMS" if found else "arrived"))


def run_gedcom_pm(ged, problems, label):
    result = subprocess.run(["perl", os.path.join(HERE, "gedcom_validate.pl"), ged],
                            capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        problems.append("%s: Gedcom.pm: %s%s" % (label, result.stdout, result.stderr))
    print("%s: Gedcom.pm: %s" % (label, result.stdout.strip().splitlines()[-1] if result.stdout else "?"))


def run_lifelines(ged, work, problems, label):
    persons, families = parse_export(open(ged, encoding="utf-8").read())
    counts, log = lifelines.load(ged, work)
    warnings = [l for l in log.splitlines() if l.strip() and "Family has no members" not in l]
    if counts["Errors"] != 0 or not counts["loaded"] or warnings:
        problems.append("%s: LifeLines: %r %s" % (label, counts, log))
    if (counts["Persons"], counts["Families"]) != (len(persons), len(families)):
        problems.append("%s: LifeLines counts %r for %d persons and %d families"
                        % (label, counts, len(persons), len(families)))
    print("%s: LifeLines: %d persons, %d families, %d errors, %d warnings"
          % (label, counts["Persons"] or 0, counts["Families"] or 0, counts["Errors"] or 0, counts["Warnings"] or 0))


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    export, make_sample, make_trees = (os.path.abspath(a) for a in sys.argv[1:])
    missing = [name for name, found in (("gramps", shutil.which("gramps")), ("llines", shutil.which("llines")),
                                        ("tmux", shutil.which("tmux")))
               if not found]
    if subprocess.run(["perl", "-MGedcom", "-e", "1"], capture_output=True).returncode != 0:
        missing.append("Gedcom.pm")
    if missing:
        if os.environ.get("CI"):
            print("FAILED: %s not installed, and under CI this test must run" % ", ".join(missing))
            return 1
        print("SKIPPED: %s not installed (apt-get install gramps lifelines tmux libgedcom-perl)" % ", ".join(missing))
        return SKIPPED
    problems = []
    with tempfile.TemporaryDirectory(prefix="dezuruvi-readers-") as work:
        # The page each was typed in, where the check that it is found applies.
        databases = [("sample", [make_sample], None), ("consistent", [make_trees, "consistent"], "437"),
                     ("damaged", [make_trees, "damaged"], None), ("lossless", [make_trees, "lossless"], None),
                     ("agreed", [make_trees, "agreed"], None)]
        databases += [("typed in " + page, [make_trees, page], page) for page in ("850", "1252")]
        # As people typed on DOS (dates in words, blanks of every kind, a
        # frame drawn in a note), and a 1252 database of one accent.
        databases += [("typed on DOS", [make_trees, "typed"], "437"), ("one accent", [make_trees, "sanchez"], "1252")]
        for label, command, page in databases:
            directory = os.path.join(work, label.replace(" ", "-"))
            os.makedirs(directory)
            subprocess.run(command + [directory], check=True, stdout=subprocess.DEVNULL)
            ged = os.path.join(directory, "family.ged")
            result = subprocess.run([export, "-o", ged, directory], capture_output=True, text=True)
            if result.returncode != 0:
                problems.append("%s: the export failed: %s" % (label, result.stderr))
                continue
            print("%s: %s" % (label, " / ".join(result.stderr.strip().splitlines()[-2:])))
            if label == "agreed":
                check_agreed(open(ged, encoding="utf-8").read(), problems)
            if page:
                given = os.path.join(directory, "given.ged")
                subprocess.run([export, "-q", "--code-page", page, "-o", given, directory], check=True)
                def records(path):  # the header's FILE line names the file
                    return [l for l in open(path, "rb").read().split(b"\n") if not l.startswith(b"1 FILE ")]
                if records(given) != records(ged):
                    problems.append("%s: the page found is not %s: %s" % (label, page, result.stderr))
            run_gedcom_pm(ged, problems, label)
            gramps_work = os.path.join(directory, "gramps")
            os.makedirs(gramps_work)
            run_gramps(ged, gramps_work, problems, label)
            lifelines_work = os.path.join(directory, "lifelines")
            os.makedirs(lifelines_work)
            run_lifelines(ged, lifelines_work, problems, label)
    for p in problems:
        print("problem:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
