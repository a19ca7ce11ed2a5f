#!/usr/bin/env python3
"""Gramps imports what dezuruvi writes.

Converts the sample database and a generated family tree of a few hundred
persons, imports each zelmor.ged into Gramps from its command line, reads
the Gramps XML it exports, and checks that every person (name parts, sex,
birth and death dates that are real calendar dates), every family
(husband, wife, children in order), every place and every note with text
arrived. Gramps exits 0 even when an import goes wrong, so its import
report is read too: any message but the ones the output is known to cause
fails the test.

usage: gramps_import.py DEZURUVI MAKE_SAMPLE MAKE_FAMILY_TREE

Exits 77 (skipped) when Gramps is not installed, except under CI, where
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

SKIPPED = 77
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

# What the import report may say, and why nothing is lost by it.
KNOWN_MESSAGES = [
    # A note whose only line is empty: there is no text to keep.
    re.compile(r"Empty note ignored\s+Line\s+\d+: 1 NOTE \n?"),
]


def parse_ged(text):
    """The records of our own output, as the test expects them to arrive."""
    persons, families, places = {}, {}, set()
    record = None
    event = None
    for line in text.split("\r\n"):
        level, _, rest = line.partition(" ")
        if level == "0":
            event = None
            m = re.match(r"@([IF])(-?\d+)@ (INDI|FAM)$", rest)
            if not m:
                record = None
                continue
            number = int(m.group(2))
            if m.group(1) == "I":
                record = persons.setdefault(number, {"events": {}, "notes": []})
            else:
                record = families.setdefault(number, {"children": []})
            continue
        if record is None:
            continue
        tag, _, value = rest.partition(" ")
        if level == "1":
            event = None
            if tag == "NAME":
                given, _, surname = value.partition("/")
                record["given"] = given.strip()
                record["surname"] = surname.rstrip("/")
            elif tag == "SEX":
                record["sex"] = value
            elif tag == "TITL":
                record["title"] = value
            elif tag in ("BIRT", "DEAT", "BURI", "CHR", "MARR"):
                event = record.setdefault("events", {}).setdefault(tag, {})
            elif tag == "NOTE":
                record["notes"].append(value)
            elif tag == "HUSB":
                record["husband"] = int(value.strip("@I"))
            elif tag == "WIFE":
                record["wife"] = int(value.strip("@I"))
            elif tag == "CHIL":
                record["children"].append(int(value.strip("@I")))
        elif level == "2":
            if tag == "CONT" and record.get("notes"):
                record["notes"][-1] += "\n" + value
            elif event is not None and tag == "DATE":
                event["date"] = value
            elif event is not None and tag == "PLAC":
                event["place"] = value
                places.add(value)
    return persons, families, places


def calendar_date(value):
    """'12 Mar 1900' as '1900-03-12'; None when any part is unknown."""
    m = re.fullmatch(r"(\d\d) ([A-Z][a-z][a-z]) (\d{4})", value or "")
    if not m or m.group(2) not in MONTHS or not 1 <= int(m.group(1)) <= 31:
        return None
    return "%s-%02d-%s" % (m.group(3), MONTHS.index(m.group(2)) + 1, m.group(1))


def number_of(gramps_id):
    return int(gramps_id[1:])


def matched(kind, letter, ours, elements, problems):
    """Each of our records with the Gramps element of the same number."""
    theirs = {number_of(e.get("id")): e for e in elements}
    if sorted(theirs) != sorted(ours):
        problems.append("%s: wrote %d, Gramps has %d" % (kind, len(ours), len(theirs)))
    for number, record in ours.items():
        if number not in theirs:
            problems.append("%s @%s%d@ is missing" % (kind, letter, number))
        else:
            yield number, record, theirs[number]


def check(ged_text, xml_text, problems):
    persons, families, places = parse_ged(ged_text)
    root = ET.fromstring(xml_text)
    # The namespace names the XML version, which differs between Gramps versions.
    ns = {"g": root.tag[1:].split("}")[0]}
    by_handle = {}
    for element in root.iter():
        if "handle" in element.attrib:
            by_handle[element.attrib["handle"]] = element

    for number, ours, theirs in matched("person", "I", persons,
                                        root.iterfind("g:people/g:person", ns), problems):
        name = theirs.find("g:name", ns)
        first = name.findtext("g:first", "", ns)
        surname = name.findtext("g:surname", "", ns)
        if (first, surname) != (ours.get("given", ""), ours.get("surname", "")):
            problems.append("person @I%d@: name %r %r arrived as %r %r"
                            % (number, ours.get("given"), ours.get("surname"), first, surname))
        if theirs.findtext("g:gender", "", ns) != ours.get("sex"):
            problems.append("person @I%d@: sex %r arrived as %r"
                            % (number, ours.get("sex"), theirs.findtext("g:gender", "", ns)))
        events = {}
        for ref in theirs.iterfind("g:eventref", ns):
            event = by_handle[ref.get("hlink")]
            dateval = event.find("g:dateval", ns)
            events[event.findtext("g:type", "", ns)] = dateval.get("val") if dateval is not None else None
        for tag, kind in (("BIRT", "Birth"), ("DEAT", "Death")):
            expected = calendar_date(ours["events"].get(tag, {}).get("date"))
            if expected is not None and events.get(kind) != expected:
                problems.append("person @I%d@: %s date %s arrived as %r"
                                % (number, kind, expected, events.get(kind)))
        # Gramps adds a note of its own to a person whose record had lines
        # it did not import; what those lines were the import report says.
        notes = [text for text in (by_handle[ref.get("hlink")].findtext("g:text", "", ns)
                                   for ref in theirs.iterfind("g:noteref", ns))
                 if not text.startswith("Records not imported into INDI")]
        expected_notes = [n for n in ours["notes"] if n.strip() != ""]
        if notes != expected_notes:
            problems.append("person @I%d@: notes %r arrived as %r" % (number, expected_notes, notes))

    for number, ours, theirs in matched("family", "F", families,
                                        root.iterfind("g:families/g:family", ns), problems):

        def person_number(tag):
            ref = theirs.find(tag, ns)
            return number_of(by_handle[ref.get("hlink")].get("id")) if ref is not None else None

        got = (person_number("g:father"), person_number("g:mother"),
               [number_of(by_handle[c.get("hlink")].get("id")) for c in theirs.iterfind("g:childref", ns)])
        want = (ours.get("husband"), ours.get("wife"), ours["children"])
        if got != want:
            problems.append("family @F%d@: husband, wife, children %r arrived as %r" % (number, want, got))

    gramps_places = {p.find("g:pname", ns).get("value") for p in root.iterfind("g:places/g:placeobj", ns)}
    if gramps_places != places:
        problems.append("places: missing %r, unexpected %r"
                        % (sorted(places - gramps_places), sorted(gramps_places - places)))
    return len(persons), len(families), len(places)


def import_report(stderr):
    """What the import report says, with the known messages taken out."""
    m = re.search(r"GEDCOM import report: (.*?)\n(?=Exporting:)", stderr, re.S)
    if not m:
        return None, "no import report in: " + stderr
    report = m.group(1)
    known = 0
    for message in KNOWN_MESSAGES:
        report, n = message.subn("", report)
        known += n
    return known, report.strip()


def convert_and_import(name, make_database, dezuruvi, gramps, work, problems):
    directory = os.path.join(work, name)
    os.makedirs(directory)
    subprocess.run([make_database, directory], check=True, stdout=subprocess.DEVNULL)
    with open(os.devnull, "rb") as no_keys:
        subprocess.run([dezuruvi], cwd=directory, stdin=no_keys, stdout=subprocess.DEVNULL, check=True)
    home = os.path.join(directory, "gramps-home")
    os.makedirs(home)
    env = dict(os.environ, GRAMPSHOME=home, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("DISPLAY", None)
    result = subprocess.run([gramps, "-y", "-q", "-i", "zelmor.ged", "-e", "out.gramps"],
                            cwd=directory, env=env, capture_output=True, text=True, timeout=300)
    exported = os.path.join(directory, "out.gramps")
    if result.returncode != 0 or not os.path.exists(exported):
        problems.append("%s: Gramps failed (%d): %s" % (name, result.returncode, result.stderr))
        return
    known, rest = import_report(result.stderr)
    if known is None:
        problems.append("%s: %s" % (name, rest))
    elif rest not in ("No errors detected", "%d errors detected" % known):
        problems.append("%s: Gramps reported: %s" % (name, rest))
    with open(os.path.join(directory, "zelmor.ged"), "rb") as f:
        ged = f.read().decode("latin-1")
    with gzip.open(exported, "rt", encoding="utf-8") as f:
        xml_text = f.read()
    before = len(problems)
    counts = check(ged, xml_text, problems)
    print("%s: %d persons, %d families, %d places; %d known report messages; %s"
          % ((name,) + counts + (known or 0, "arrived" if len(problems) == before else "PROBLEMS")))


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    dezuruvi, make_sample, make_family_tree = (os.path.abspath(a) for a in sys.argv[1:])
    gramps = shutil.which("gramps")
    if gramps is None:
        if os.environ.get("CI"):
            print("FAILED: gramps is not installed, and under CI this test must run")
            return 1
        print("SKIPPED: gramps is not installed (apt-get install --no-install-recommends gramps)")
        return SKIPPED
    problems = []
    with tempfile.TemporaryDirectory(prefix="dezuruvi-gramps-") as work:
        convert_and_import("sample", make_sample, dezuruvi, gramps, work, problems)
        convert_and_import("family tree", make_family_tree, dezuruvi, gramps, work, problems)
    for p in problems:
        print("problem:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
