// export/report.cc
#include "export/report.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <utility>

#include "core/words.h"

namespace {

std::string number(long long n) { return std::to_string(n); }

// "1 person", "2 persons".
std::string counted(long long n, const char* one, const char* many) {
  return number(n) + " " + (n == 1 ? one : many);
}

// "no persons", "1 person", "2 persons".
std::string holds(long long n, const char* one, const char* many) {
  return n == 0 ? std::string("no ") + many : counted(n, one, many);
}

std::string id(char kind, long long n) { return kind + number(n); }

// The value of a line that may change from record to record in a run of
// the same repair ("the birth's event record 401", 402, ...), and the
// words around it.
struct varying_value {
  std::string prefix;
  long long value;
};
varying_value varying(long long n) { return {"", n}; }
varying_value varying(char kind, long long n) { return {std::string(1, kind), n}; }

repair_says operator+(const std::string& before, const varying_value& v) {
  repair_says s;
  s.before = before;
  s.varies = true;
  s.prefix = v.prefix;
  s.value = v.value;
  return s;
}

repair_says operator+(repair_says s, const std::string& after) {
  s.after += after;
  return s;
}

repair_line line(const report_record& who, repair_says says) {
  return {who.kind, who.number, std::string(who.name), std::move(says)};
}

repair_line line(const report_record& who, const std::string& says) {
  repair_says s;
  s.before = says;
  return line(who, std::move(s));
}

template <class Says>
repair_line family_line(long long family, Says&& says) {
  return line({'F', family, {}}, std::forward<Says>(says));
}

// A line about no record of the export.
repair_line plain_line(std::string says) {
  repair_line l;
  l.says.before = std::move(says);
  return l;
}

const char* unit(char kind, long long n) {
  if (kind == 'I') return n == 1 ? "person" : "persons";
  return n == 1 ? "marriage" : "marriages";
}

// "is not in zelpers.dta, which holds 4 persons", or why a record that
// is there is not in the export.
std::string fault_text(const link_fault& f) {
  // unit() is asked for 1 and 2 just to get the singular and the plural; holds() then picks by the
  // real number of records.
  if (!f.in_file)
    return "is not in " + std::string(f.file) + ", which holds " + holds(f.records, unit(f.kind, 1), unit(f.kind, 2));
  const char* kind = f.kind == 'I' ? "person" : "family";
  // Without this case the text below would name I0 or F0 as the last one exported.
  if (f.exported == 0) return std::string("is left out, as no ") + kind + " is exported";
  return "is past " + id(f.kind, f.exported) + ", the last " + kind + " exported";
}

std::string end_text(link_end end, const char* chain) {
  if (end == link_end::left_out) return "left out";
  return std::string("the chain of ") + chain + " ends there";
}

std::string after_lines(int lines) {
  return lines == 0 ? "left out" : "the note ends there, after " + counted(lines, "line", "lines");
}

// A text in quotes, with a character that does not show named instead
// ("'ANN', a no-break space and 'SMITH'"), so that no quote looks right
// that is not.
std::string quoted(const std::string& text) {
  static const struct {
    const char* utf8;
    const char* one;
    const char* many;
  } unseen[] = {{"\xc2\xa0", "a no-break space", "no-break spaces"}, {"\xc2\xad", "a soft hyphen", "soft hyphens"}};
  // Nearly every text has neither: both begin with the byte 0xC2.
  if (text.find('\xc2') == std::string::npos) return "'" + text + "'";
  std::string pieces[8];
  int n = 0;
  std::size_t from = 0;
  auto add = [&](const std::string& piece) {
    if (n == 8) {  // as no record text has: the rest in one quote
      pieces[7] = pieces[7] + " " + piece;
      return;
    }
    pieces[n++] = piece;
  };
  for (std::size_t at = 0; at < text.size();) {
    const auto* found = std::find_if(std::begin(unseen), std::end(unseen),
                                     [&](const auto& u) { return text.compare(at, 2, u.utf8) == 0; });
    if (found == std::end(unseen)) {
      ++at;
      continue;
    }
    if (at > from) add("'" + text.substr(from, at - from) + "'");
    long long count = 0;
    for (; text.compare(at, 2, found->utf8) == 0; at += 2) ++count;
    add(count == 1 ? found->one : number(count) + " " + found->many);
    from = at;
  }
  if (n == 0) return "'" + text + "'";
  if (from < text.size()) add("'" + text.substr(from) + "'");
  std::string l;
  for (int i = 0; i < n; ++i) l += (i == 0 ? "" : i == n - 1 ? " and " : ", ") + pieces[i];
  return l;
}


// "I2: Jérôme" as it is, or, where its text holds a character that does
// not show, with the text quoted and the character named.
std::string named_unseen(const std::string& owner_and_text) {
  const std::size_t at = owner_and_text.find(": ");
  if (at == std::string::npos) return owner_and_text;
  const std::string text = owner_and_text.substr(at + 2);
  const std::string q = quoted(text);
  return q == "'" + text + "'" ? owner_and_text : owner_and_text.substr(0, at + 2) + q;
}
}  // namespace

namespace report {

repair_line event_record_missing(const report_record& who, const char* event, long long record,
                                 const char* file, std::int64_t records) {
  return line(who, std::string("the ") + event + "'s event record " + varying(record) + " is not in " + file +
                       ", which holds " + holds(records, "event record", "event records") + "; left out");
}

repair_line note_loop(const report_record& who, long long record, int lines) {
  return line(who, "the note's lines lead back to note line " + number(record) + "; " + after_lines(lines));
}

repair_line note_line_missing(const report_record& who, long long record, const char* file,
                              std::int64_t records, int lines) {
  return line(who, std::string(lines == 0 ? "the note, line " : "the note's next line, ") + varying(record) +
                       ", is not in " + file + ", which holds " + holds(records, "note line", "note lines") +
                       "; " + after_lines(lines));
}

repair_line family_link_fault(const report_record& who, const char* what, long long family,
                              const link_fault& fault, link_end end) {
  return line(who, std::string("the ") + what + " " + varying('F', family) + " " + fault_text(fault) + "; " +
                       end_text(end, "marriages"));
}

repair_line parents_unlinkable(const report_record& who, long long family, long long linkable) {
  return line(who, "the parents' family " + id('F', family) + " cannot link back, as links reach only the first " +
                       counted(linkable, "person", "persons") + "; left out");
}

repair_line number_differs(const report_record& who, const char* file, long long own) {
  return line(who, "the record's own number is " + varying(own) + ", not the one of its place in " + file +
                       "; exported at its place all the same");
}

namespace {

// These lines have no separator, so parse() finds no record in them and they join no run. The
// order of the tests matters: an owner of 0 names nobody, so it must be ruled out before the owner
// is written as an id.
std::string unlinked_start(const unlinked_record& r, const char* what) {
  std::string l = std::string(r.file) + " " + what + " " + number(r.record) + ": no link reaches it, and ";
  if (r.owner == 0) return l + "its record names no person";
  if (r.no_room)
    return l + "it cannot be kept on " + id('I', r.owner) + ", the person its record names, as too many came before";
  return l + "the person its record names, " + id('I', r.owner) + ", is not in " + r.person_file +
         ", which holds " + holds(r.persons, "person", "persons");
}

}  // namespace

repair_line unlinked_note(const unlinked_record& r, const std::string& text) {
  return plain_line(unlinked_start(r, "note line") + "; its text: " + quoted(text));
}

repair_line unlinked_event(const unlinked_record& r, const std::string& date, const std::string& place) {
  std::string l = unlinked_start(r, "event record");
  if (!date.empty()) l += "; its date: " + quoted(date);
  if (!place.empty()) l += "; its place: " + quoted(place);
  return plain_line(l);
}

std::string page_evidence(const char* kind, long long number, const std::string& reads,
                          const std::string& would_read, const char* other_page) {
  return kind + std::to_string(number) + " " + quoted(reads) + " would read " + quoted(would_read) + " in " +
         other_page;
}

repair_line marriage_loop(const report_record& who, long long family) {
  return line(who, "the chain of marriages leads back to " + id('F', family) + "; it ends there");
}

repair_line marriage_of_others(const report_record& who, long long family) {
  return line(who, "the chain of marriages leads on to " + id('F', family) +
                       ", whose husband and wife are others; it ends there");
}

repair_line marriage_added(const report_record& who, long long family) {
  return line(who, id('F', family) + " has this person as a spouse, but the chain of marriages does not reach " +
                       id('F', family) + "; kept as a spouse there");
}

repair_line spouse_and_child(const report_record& who, const char* role, long long family) {
  return line(who, std::string("both the ") + role + " and a child in " + id('F', family) + "; kept as both");
}

repair_line spouse_link_fault(long long family, const char* role, long long person, const link_fault& fault) {
  return family_line(family, std::string("the ") + role + " " + varying('I', person) + " " + fault_text(fault) +
                                 "; left out");
}

repair_line same_spouse_twice(long long family, long long person) {
  return family_line(family, "the husband and the wife are both " + id('I', person) + "; kept once, as a spouse");
}

namespace {

// "I5 (a man)", "I6 (of unknown sex, first recorded as a wife)".
std::string sex_text(const spouse_sex& who) {
  // Any value but 'M' and 'F' counts as unknown, and the role first recorded is told in its place.
  if (who.sex == 'M') return "a man";
  if (who.sex == 'F') return "a woman";
  return std::string("of unknown sex, first recorded as ") + (who.first_husband ? "a husband" : "a wife");
}

}  // namespace

repair_line spouses_of_one_role(long long family, const spouse_sex& husband, const spouse_sex& wife,
                                bool husbands) {
  const spouse_sex& keeps = husbands ? husband : wife;
  const spouse_sex& tied = husbands ? wife : husband;
  const char* role = husbands ? "husband" : "wife";
  return family_line(family, "the husband " + id('I', husband.person) + " (" + sex_text(husband) + ") and the wife " +
                                 id('I', wife.person) + " (" + sex_text(wife) + ") cannot both be the " + role +
                                 "; " + id('I', keeps.person) + " is kept as the " + role + ", and " +
                                 id('I', tied.person) + " as a partner of " + id('I', keeps.person) +
                                 ", recorded on both as an association");
}

repair_line spouse_role_changed(long long family, const char* role, const spouse_sex& who) {
  return family_line(family, std::string("the ") + role + " " + id('I', who.person) + " is " + sex_text(who) +
                                 "; written as the " + (std::string(role) == "husband" ? "wife" : "husband"));
}

repair_line child_link_fault(long long family, long long after, long long person, const link_fault& fault,
                             link_end end) {
  const std::string which = after == 0 ? "the first child " : "the child after " + id('I', after) + ", ";
  return family_line(family, which + varying('I', person) + (after == 0 ? " " : ", ") + fault_text(fault) + "; " +
                                 end_text(end, "children"));
}

repair_line children_loop(long long family, long long person) {
  return family_line(family, "the chain of children leads back to " + id('I', person) + "; it ends there");
}

repair_line child_added(long long family, long long person) {
  return family_line(family, id('I', person) + " has " + id('F', family) +
                                 " as its parents' family, but the chain of children does not reach " +
                                 id('I', person) + "; kept as a child");
}

repair_line children_overflow(long long most) {
  return plain_line("the children of all the families come to more than " + number(most) +
                    "; the rest are left out");
}

namespace {

const char blank_words[] = "blank (every byte 0, as a bad sector or an interrupted copy leaves it)";

// "2 Feb 1860" for "2 FEB 1860", "between 1800 and 1899" for "BET 1800
// AND 1899", a phrase without its parentheses.
std::string date_words(const std::string& value) {
  if (value.size() >= 2 && value.front() == '(' && value.back() == ')') return value.substr(1, value.size() - 2);
  std::string words;
  std::size_t at = 0;
  while (at < value.size()) {
    std::size_t end = value.find(' ', at);
    if (end == std::string::npos) end = value.size();
    std::string word = value.substr(at, end - at);
    if (word == "BET")
      word = "between";
    else if (word == "AND")
      word = "and";
    else if (word.size() == 3 && is_ascii_upper(word[0]))
      for (std::size_t i = 1; i < 3; ++i) word[i] = to_ascii_lower(word[i]);
    words += (words.empty() ? "" : " ") + word;
    at = end + 1;
  }
  return words;
}

// "I2 Mary Smith", "F3".
std::string person_named(const report_record& r) {
  std::string l = id(r.kind, r.number);
  if (!r.name.empty()) l += " " + std::string(r.name);
  return l;
}

// "the birth of I2 Mary Smith", "this person's birth", "the marriage of F3".
std::string written_on(const report_record& who, const written_elsewhere& where) {
  const report_record& w = where.whose;
  if (w.kind == who.kind && w.number == who.number) return std::string("this person's ") + where.event;
  return std::string("the ") + where.event + " of " + person_named(w);
}

// "the note of I2 Mary Smith"
std::string note_of(const written_elsewhere& where) { return "the note of " + person_named(where.whose); }

}  // namespace

repair_line blank_record(const report_record& who) {
  return line(who, std::string("the record is ") + blank_words +
                       (who.kind == 'I' ? "; kept with no name, events, notes or families of its own"
                                        : "; kept with no husband, wife, children or marriage of its own"));
}

repair_line event_record_blank(const report_record& who, const char* event, long long record) {
  return line(who, std::string("the ") + event + "'s event record " + varying(record) + " is " + blank_words +
                       "; nothing is taken from it");
}

repair_line note_line_blank(const report_record& who, long long record, int lines) {
  return line(who, std::string(lines == 0 ? "the note, line " : "the note's next line, ") + varying(record) +
                       ", is " + blank_words + "; " + after_lines(lines));
}

repair_line event_elsewhere(const report_record& who, const char* event, long long record,
                            const written_elsewhere& where, const std::string& date, const std::string& place) {
  std::string facts;
  if (!date.empty()) facts = date_words(date);
  if (!place.empty()) facts += (facts.empty() ? "" : ", ") + place;
  if (!facts.empty()) facts = " (" + facts + ")";
  std::string says = " is " + std::string(where.named ? "" : "written as ") + written_on(who, where) + facts;
  if (!where.named) says += ", which links to it first";
  return line(who, std::string("the ") + event + "'s event record " + varying(record) + says + "; left out here");
}

repair_line note_elsewhere(const report_record& who, long long record, int lines, const written_elsewhere& where) {
  const std::string says = where.named ? " belongs to " + note_of(where)
                                       : " is written in " + note_of(where) + ", which reaches it first";
  return line(who, std::string(lines == 0 ? "the note, line " : "the note's next line, ") + varying(record) +
                       "," + says + "; " + (lines == 0 ? std::string("left out here") : after_lines(lines)));
}

repair_line children_reach_blank(long long family, long long person) {
  return family_line(family, "the chain of children reaches " + id('I', person) +
                                 ", whose record is blank; kept as a child, and the chain ends there");
}

repair_line marriage_blank(const report_record& who, long long family) {
  return line(who, "the chain of marriages leads on to " + id('F', family) + ", whose record is blank; it ends there");
}

namespace {

// "the birth date", "the date of the event not linked in the database".
std::string date_of(const char* event) {
  if (std::string(event) == "unlinked event") return "the date of the event not linked in the database";
  return std::string("the ") + event + " date";
}

repair_line date_line(repair_line l) {
  l.what = line_kind::date;
  return l;
}

}  // namespace

repair_line date_read_in_part(const report_record& who, const char* event, const std::string& stored,
                              const std::string& value) {
  return date_line(line(who, date_of(event) + " " + quoted(stored) + " is given as " + value +
                                 "; the stored text is kept in a note"));
}

repair_line marriage_date_in_note(long long family, const std::string& stored) {
  return date_line(family_line(family, "the marriage date " + quoted(stored) +
                                           " reads as no date, and no event record gives the marriage: the stored "
                                           "text is kept in a note of the family"));
}

}  // namespace report

namespace {

// The second look's words. A line begins with the record's own fact and
// its date, then says what the other fact is, with its date as
// family.ged gives it: "died 2 FEB 1849, before he was born, 3 MAR 1850".

const char* fact_word(life_fact f) {
  static const char* const words[] = {"born", "christened", "died", "buried", "married"};
  return words[int(f)];
}

// "was born", "died": the other fact as a person's (`plural` for "they").
std::string fact_done(life_fact f, bool plural) {
  if (f == life_fact::died || f == life_fact::married) return fact_word(f);
  return std::string(plural ? "were " : "was ") + fact_word(f);
}

const char* pronoun(char sex) { return sex == 'M' ? "he" : sex == 'F' ? "she" : "they"; }
const char* possessive(char sex) { return sex == 'M' ? "his" : sex == 'F' ? "her" : "their"; }

// What the other fact is, of another person (`other`: "her mother I12
// Mary Smith", "the wife I3").
std::string against_other(const std::string& other, const doubt& d) {
  const std::string when = exact_text(d.other_date);
  switch (d.rule) {
    case doubt_rule::before:
      return "before " + other + " " + fact_done(d.other, false) + ", " + when;
    case doubt_rule::too_young:
    case doubt_rule::too_old:
      return "when " + other + " was " + number(d.years) + " (born " + when + ")";
    case doubt_rule::after_death:
      return "after " + other + " died, " + when;
    case doubt_rule::months_after_death:
      return "more than nine months after " + other + " died, " + when;
    case doubt_rule::years_after:
      break;
  }
  return number(d.years) + " years after " + other + " " + fact_done(d.other, false) + ", " + when;
}

repair_line doubt_line(const report_record& who, const doubt& d, const std::string& against) {
  repair_line l = line(who, std::string(fact_word(d.fact)) + " " + exact_text(d.date) + ", " + against);
  l.what = line_kind::doubt;
  return l;
}

}  // namespace

namespace report {

repair_line own_doubt(const report_record& who, char sex, const doubt& d) {
  const std::string done = std::string(pronoun(sex)) + " " + fact_done(d.other, sex != 'M' && sex != 'F') + ", " +
                           exact_text(d.other_date);
  return doubt_line(who, d,
                    d.rule == doubt_rule::years_after ? number(d.years) + " years after " + done : "before " + done);
}

repair_line child_doubt(const report_record& child, char sex, const report_record& parent, bool mother,
                        const doubt& d) {
  return doubt_line(child, d,
                    against_other(std::string(possessive(sex)) + (mother ? " mother " : " father ") +
                                      person_named(parent),
                                  d));
}

repair_line marriage_doubt(long long family, const report_record& spouse, bool husband, const doubt& d) {
  return doubt_line({'F', family, {}}, d,
                    against_other(std::string(husband ? "the husband " : "the wife ") + person_named(spouse), d));
}

}  // namespace report

namespace {

// "I4", "I4 and I5", "I4 to I9".
std::string span(char kind, long long first, long long last) {
  if (first == last) return id(kind, first);
  return id(kind, first) + (first + 1 == last ? " and " : " to ") + id(kind, last);
}

// "zelpers.dta: 318 persons, all in family.ged as I1 to I318"; the
// records past the control record's count are exported all the same.
std::string records_line(const report_summary& s, const report_summary::file& f, char kind,
                         const char* one, const char* many) {
  std::string l = std::string(f.name) + ": ";
  if (f.records == 0) return l + "no " + many;
  l += counted(f.records, one, many);
  const std::string ids = span(kind, 1, f.used);
  if (f.used == f.records) {
    l += (f.records == 1 ? ", in " : ", all in ") + s.output + " as " + ids;
  } else {
    l += f.used == 0 ? "; none is in " + s.output
                     : "; " + ids + (f.used == 1 ? " is in " : " are in ") + s.output + ", the " +
                           number(f.records - f.used) + " after " + (f.used == 1 ? "it" : "them") + " left out";
    l += ": links reach only the first " + number(s.linkable);
  }
  if (f.counted >= 0 && f.counted < f.used) {
    const std::string past = span(kind, f.counted + 1, f.used);
    const bool one_past = f.counted + 1 == f.used;
    if (f.counted == 0)
      l += "; " + past + (one_past ? " is" : " are") + " exported all the same, though " + s.control_name +
           " counts no " + many;
    else
      l += "; " + past + (one_past ? " lies" : " lie") + " past the " + counted(f.counted, one, many) + " " +
           s.control_name + " counts, and " + (one_past ? "is" : "are") + " exported all the same";
  }
  return l;
}

// What became of a file's event or note records, in its words for one
// record and for many.
struct record_words {
  const char* one;
  const char* many;
  const char* used_one;  // reached by links and written
  const char* used_many;
  const char* empty_one;  // left out, as they say nothing
  const char* empty_many;
};

const record_words event_words = {"event record",
                                  "event records",
                                  "kept on the event of its person or family",
                                  "kept on the events of their persons and families",
                                  "left out, as it gives neither date nor place",
                                  "left out, as they give neither date nor place"};
const record_words note_words = {"note line",
                                 "note lines",
                                 "kept in the note of its person",
                                 "kept in the notes of their persons",
                                 "left out, as it holds no text",
                                 "left out, as they hold no text"};

// "zelplace.dta: 812 event records, 700 kept on the events of their
// persons and families, 2 kept on the persons their records name, as no
// link reaches them, 1 listed in this report, as no link reaches it, and
// 109 left out, as they give neither date nor place"
std::string kept_line(const report_summary::file& f, const record_words& w) {
  std::string l = std::string(f.name) + ": ";
  if (f.records == 0) return l + "no " + w.many;
  l += counted(f.records, w.one, w.many) + ", ";
  const std::int64_t left = f.records - f.used - f.kept - f.listed;
  struct part {
    std::int64_t count;
    std::string says;
  } parts[4];
  int n = 0;
  if (f.used > 0) parts[n++] = {f.used, f.used == 1 ? w.used_one : w.used_many};
  if (f.kept > 0)
    parts[n++] = {f.kept, f.kept == 1 ? "kept on the person its record names, as no link reaches it"
                                      : "kept on the persons their records name, as no link reaches them"};
  if (f.listed > 0)
    parts[n++] = {f.listed, f.listed == 1 ? "listed in this report, as no link reaches it"
                                          : "listed in this report, as no link reaches them"};
  if (left > 0) parts[n++] = {left, left == 1 ? w.empty_one : w.empty_many};
  // All of one kind: "all kept ..."; else each with its count.
  if (n == 1) return l + (f.records == 1 ? "" : "all ") + parts[0].says;
  for (int i = 0; i < n; ++i)
    l += (i == 0 ? "" : i == n - 1 ? ", and " : ", ") + number(parts[i].count) + " " + parts[i].says;
  return l;
}

// What the control record counts beyond the records the files hold: a
// sign that a file lost records at its end.
std::string missing(const report_summary& s) {
  std::string l;
  // The first shortfall opens the clause and a second is joined to it: 11 persons counted and 9
  // held gives "; 2 persons more than zelpers.dta holds". A count no greater than the file's
  // records adds nothing.
  const auto beyond = [&l](long long counted_records, const report_summary::file& f, const char* one,
                           const char* many) {
    if (counted_records <= f.records) return;
    l += (l.empty() ? "; " : ", and ") + counted(counted_records - f.records, one, many) + " more than " +
         f.name + " holds";
  };
  if (s.counts_persons()) beyond(s.control_persons, s.persons, "person", "persons");
  if (s.counts_marriages()) beyond(s.control_marriages, s.marriages, "marriage", "marriages");
  // The explanation is added once, after both files were looked at, and only if one of them falls
  // short.
  return l.empty() ? l
                   : l + ": those records are not in the database (a file cut short, as by a copy that failed, "
                         "loses its last records: a copy from the old computer or a backup may still hold them)";
}

// "zelcont.dta: counts 11 persons and 4 marriages", or which of its
// counts a control file cut short has lost.
std::string control_line(const report_summary& s) {
  std::string l = std::string(s.control_name) + ": ";
  const std::string persons = counted(s.control_persons, "person", "persons");
  // Persons are told here without a test of their own: a control record that reaches the marriage
  // count is taken to hold the person count too.
  if (s.counts_marriages())
    return l + "counts " + persons + " and " + counted(s.control_marriages, "marriage", "marriages") + missing(s);
  const std::string why = s.control_bytes == 0 ? "the file is empty"
                                               : "the file is cut short (" + number(s.control_bytes) + " of its " +
                                                     number(s.control_size) + " bytes)";
  if (s.counts_persons()) return l + "counts " + persons + missing(s) + "; its count of marriages is lost, as " + why;
  return l + "its counts of persons and marriages are lost, as " + why;
}

std::string cut_short(const report_summary::file& f) {
  if (f.cut_short == 0) return "";
  const std::string cut = "a last record cut short (" + number(f.cut_short) + " of " + number(f.record_size) +
                          " bytes) is left out";
  if (f.records == 0) return "; " + cut;
  return std::string("; after ") + (f.records == 1 ? "it" : "them") + ", " + cut;
}

// "; the last of them, I11, is cut short (40 of its 117 bytes) and keeps
// its names and sex; the rest is lost", or, for one that keeps nothing,
// cut_short's.
std::string cut_end(const report_summary::file& f, char kind, const char* one) {
  if (f.cut_short == 0 || f.cut_kept == 0) return cut_short(f);
  const struct {
    unsigned field;
    const char* words;
  } fields[] = {{cut_names, "names"},
                {cut_sex, "sex"},
                {cut_husband, "husband"},
                {cut_wife, "wife"},
                {cut_dates, kind == 'F' ? "date" : "own dates"},
                {cut_divorce, "divorce"},
                {cut_date, "date"},
                {cut_place, "place"},
                {cut_text, "text"},
                {cut_text_part, "text as far as it goes, marked as cut short"},
                {cut_links, "links"}};
  std::string kept;
  int n = 0, total = 0;
  for (const auto& w : fields) total += (f.cut_kept & w.field) != 0;
  for (const auto& w : fields) {
    if ((f.cut_kept & w.field) == 0) continue;
    kept += std::string(n == 0 ? "" : n + 1 == total ? " and " : ", ") + w.words;
    ++n;
  }
  const std::string which = kind != 0 ? id(kind, f.records) : std::string(one) + " " + number(f.records);
  return "; the last of them, " + which + ", is cut short (" + number(f.cut_short) + " of its " +
         number(f.record_size) + " bytes) and keeps its " + kept + "; the rest is lost";
}

// A file most of whose records hold another number than their place may
// be another file altogether, copied under the database's name; of a file
// of one or two records, a damaged number says no more than its repair.
std::string misnumbered(const report_summary::file& f, const char* one, const char* many) {
  // More than half must differ: 2 of 4 says nothing, 3 of 4 gives the warning.
  if (f.records < 3 || f.misnumbered * 2 <= f.records) return "";
  return "; " + number(f.misnumbered) + " of its " + counted(f.records, one, many) +
         " hold another number than their place, so " + f.name + " may not be a ZELMOR " + one +
         " file: check that it is the one the old computer had";
}

// Where the page found reads few texts better than the next best, or
// none: the page to try.
std::string few_texts(const report_summary& s) {
  if (s.code_page_texts >= 3) return "";
  const std::string pages = std::string(s.code_page) + " from " + s.code_page_other;
  return std::string(s.code_page_texts == 0 ? "; no text tells " + pages
                     : "; only " + counted(s.code_page_texts, "text", "texts") +
                           (s.code_page_texts == 1 ? " tells " : " tell ") + pages) +
         ": if accented letters read wrong, try --code-page " + s.code_page_other;
}

// Takes a value from 0 to 255, as a larger or negative one would index outside the digits. For 156
// the upper half is 9 and the lower 12, giving "0x9C".
std::string byte_name(int b) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

// "zelplace.dta: event records 5 to 12 and 20 are blank (...)", "zelpers.dta:
// I5 is blank (...)"; a file all of whose records are blank holds nothing
// of the database.
std::string blank_line(const report_summary::file& f, char kind, const char* one, const char* many) {
  const record_runs& b = f.blank;
  if (b.count == 0) return "";
  std::string l = std::string(f.name) + ": ";
  const char* why = " (every byte 0, as a bad sector or an interrupted copy leaves ";
  if (b.count == f.records && f.records > 1)
    return l + "all its " + counted(f.records, one, many) + " are blank" + why +
           "them): the file holds nothing of the database; a copy from the old computer or a backup may still "
           "hold it\n";
  const bool several = b.count > 1;
  if (kind == 0) l += std::string(several ? many : one) + " ";
  for (int r = 0; r < b.runs; ++r) {
    l += r == 0 ? "" : r + 1 == b.runs && !b.more ? " and " : ", ";
    if (kind != 0)
      l += span(kind, b.first[r], b.last[r]);
    else
      l += number(b.first[r]) +
           (b.first[r] == b.last[r] ? "" : (b.first[r] + 1 == b.last[r] ? " and " : " to ") + number(b.last[r]));
  }
  if (b.more) l += " and others, " + number(b.count) + " in all,";
  return l + (several ? " are blank" : " is blank") + why + (several ? "them)" : "it)") + "\n";
}

// "zelplace.dta: a byte too many before event record 31; read from there
// one byte later: 87 of 87 records then name the person who links to them,
// against 3", or, where no offset makes them agree, what was seen.
std::string shift_line(const report_summary::file& f, char kind, const char* one, const char* many) {
  const shift_finding& s = f.shift;
  if (s.kind == 0) return "";
  const std::string record = kind != 0 ? id(kind, s.from + 1) : std::string(one) + " " + number(s.from + 1);
  const bool numbers = kind != 0;
  const char* agree = numbers ? "hold the number of their place" : "name the person who links to them";
  std::string l = std::string(f.name) + ": ";
  const int bytes = s.by < 0 ? -s.by : s.by;
  const std::string moved = (bytes == 1 ? std::string("one byte") : number(bytes) + " bytes") +
                            (s.by > 0 ? " later" : " earlier");
  if (!s.read_shifted) {
    l += "from " + record + " on, " + number(s.agree_as_lying) + " of the " +
         counted(s.evidence, numbers ? one : (std::string(one) + " that links reach").c_str(),
                 numbers ? many : (std::string(many) + " that links reach").c_str()) +
         " " + agree;
    if (s.by == 0 || s.agree_shifted == 0)
      l += ", and read a few bytes earlier or later none would";
    else
      l += "; read " + moved + ", " + number(s.agree_shifted) + " of " + number(s.evidence_shifted) +
           " would, too few to tell";
    return l + ": the file is read as it lies\n";
  }
  const std::string count = bytes == 1 ? "a byte" : number(bytes) + " bytes";
  l += count + (s.by > 0 ? " too many " : " missing ") + (s.from == 0 ? "at its start" : "before " + record);
  l += "; read from there " + moved;
  return l + ": " + number(s.agree_shifted) + " of " + number(s.evidence) + " records then " + agree + ", against " +
         number(s.agree_as_lying) + "\n";
}

// "zelplace.dta: 2 event records name no person of zelpers.dta as their
// owner, and 1 names a person whose own links do not reach it: ..."
std::string naming_line(const report_summary& s, const report_summary::file& f, const char* one,
                        const char* many) {
  if (f.naming_none == 0 && f.naming_other == 0) return "";
  std::string l = std::string(f.name) + ": ";
  if (f.naming_none > 0)
    l += counted(f.naming_none, one, many) + (f.naming_none == 1 ? " names" : " name") + " no person of " +
         s.persons.name + " as " + (f.naming_none == 1 ? "its" : "their") + " owner";
  if (f.naming_other > 0)
    l += std::string(f.naming_none > 0 ? ", and " : "") + counted(f.naming_other, one, many) +
         (f.naming_other == 1 ? " names a person whose own links do not reach it"
                              : " name a person whose own links do not reach them");
  const long long n = f.naming_none + f.naming_other;
  return l + ": " + (n == 1 ? "it is" : "each is") + " kept where a link reaches it, as nothing says otherwise\n";
}

}  // namespace

std::string summary_text(const report_summary& s) {
  std::string t;
  t += records_line(s, s.persons, 'I', "person", "persons") + cut_end(s.persons, 'I', "person") +
       misnumbered(s.persons, "person", "persons") + "\n";
  t += records_line(s, s.marriages, 'F', "marriage", "marriages") + cut_end(s.marriages, 'F', "marriage") +
       misnumbered(s.marriages, "marriage", "marriages") + "\n";
  t += kept_line(s.places, event_words) + cut_end(s.places, 0, "event record") + "\n";
  t += kept_line(s.notes, note_words) + cut_end(s.notes, 0, "note line") + "\n";
  t += control_line(s) + "\n";
  t += blank_line(s.persons, 'I', "person", "persons") + blank_line(s.marriages, 'F', "marriage", "marriages") +
       blank_line(s.places, 0, "event record", "event records") + blank_line(s.notes, 0, "note line", "note lines");
  t += shift_line(s.persons, 'I', "person", "persons") + shift_line(s.marriages, 'F', "marriage", "marriages") +
       shift_line(s.places, 0, "event record", "event records") + shift_line(s.notes, 0, "note line", "note lines");
  t += naming_line(s, s.places, "event record", "event records") + naming_line(s, s.notes, "note line", "note lines");
  // A date given otherwise than stored is no repair, but it is a change:
  // where there are such, no line says that nothing needed one.
  if (s.repairs == 0) {
    if (s.dates == 0) t += "no repairs were needed\n";
  } else if (s.repair_lines == s.repairs) {
    t += counted(s.repairs, "repair", "repairs") + (s.repairs == 1 ? ", told" : ", each told") + " on a line of its own\n";
  } else {
    t += counted(s.repairs, "repair", "repairs") + ", told in " + counted(s.repair_lines, "line", "lines") + "\n";
  }
  if (s.dates > 0) {
    t += counted(s.dates, "date is", "dates are") + " given otherwise than stored, ";
    if (s.date_lines == s.dates)
      t += std::string(s.dates == 1 ? "told" : "each told") + " below with its stored text\n";
    else
      t += "told below in " + counted(s.date_lines, "line", "lines") + " with their stored texts\n";
  }
  if (s.doubts > 0)
    t += (s.doubts == 1 ? std::string("1 pair of facts cannot both be true, told on a line of its own; ")
                        : number(s.doubts) + " pairs of facts cannot both be true, each told on a line of its own; ") +
         s.output + " gives them as stored\n";

  const std::string page = std::string("code page ") + s.code_page;
  if (s.code_page_given && *s.code_page_better != '\0') {
    t += page + ", as chosen, though " + s.code_page_better + " reads the texts better: " +
         s.code_page_better_evidence;
    if (s.code_page_better_texts > 1)
      t += ", and " + counted(s.code_page_better_texts - 1, "text more", "texts more") + " read better in " +
           s.code_page_better;
  } else if (!s.code_page_given && !s.code_page_needed) {
    t += "code page: none needed, no accented or special characters";
  } else if (!s.code_page_given && !s.code_page_evidence.empty()) {
    t += page + ": " + s.code_page_evidence + few_texts(s);
  } else {
    t += page + (s.code_page_given ? " (as chosen)" : " (found from the texts)") + ": ";
    if (s.non_ascii == 0)
      t += "no accented or special characters";
    else
      t += counted(s.non_ascii, "accented or special character", "accented or special characters") +
           ", the first in " + named_unseen(s.first_non_ascii);
  }
  if (!s.code_page_given && s.code_page_needed && s.code_page_evidence.empty()) t += few_texts(s);
  if (s.upper_controls != 0)
    t += "; " + counted(s.upper_controls, "control byte", "control bytes") + " (0x80 to 0x9F) left out";
  t += "\n";
  long long undefined = 0;
  std::string which;
  for (int b = 0; b < 128; ++b) {
    if (s.undefined[b] == 0) continue;
    undefined += s.undefined[b];
    which += (which.empty() ? "" : ", ") + byte_name(b + 128) + " " +
             (s.undefined[b] == 1 ? std::string("once") : number(s.undefined[b]) + " times");
  }
  if (undefined > 0)
    t += std::string("code page ") + s.code_page + " has no character for " +
         counted(undefined, "byte", "bytes") + " of the database (" + which +
         "), written as \xef\xbf\xbd: the database may be in another code page\n";
  return t;
}

void record_runs::add(long long record) {
  ++count;
  if (runs > 0 && last[runs - 1] + 1 == record) {
    last[runs - 1] = record;
  } else if (runs < most_runs) {
    first[runs] = last[runs] = record;
    ++runs;
  } else if (last[runs - 1] + 1 != record) {
    more = true;
  }
}

void record_runs::add(const record_runs& later) {
  long long listed = 0;
  for (int r = 0; r < later.runs; ++r) {
    for (long long k = later.first[r]; k <= later.last[r]; ++k) add(k);
    listed += later.last[r] - later.first[r] + 1;
  }
  count += later.count - listed;
  more = more || later.more;
}

std::string repair_says::text() const {
  if (!varies) return before;
  return before + prefix + number(value) + after;
}

std::string repair_line::text() const {
  if (kind == 0) return says.text();
  std::string l = id(kind, number);
  if (!name.empty()) {
    l += ' ';
    l += name;
  }
  return l + ": " + says.text();
}

// Groups runs of one line over consecutive records, and prints the rest
// as it comes, to `out` (nowhere when null), counting the lines printed
// of each kind in `printed`.
class report_printer::grouping {
 public:
  grouping(std::FILE* out, long long* printed) : out_(out), printed_(printed) {}
  void add(repair_line line);
  // Prints what is held back.
  void finish();

 private:
  // A run of one line over consecutive records: open while a next record
  // may still add to it.
  struct run {
    char kind = 0;
    line_kind what = line_kind::repair;
    long long first = 0, last = 0, count = 1;
    repair_says says;  // the first line's, with the first value
    long long last_value = 0, step = 0;
    bool open = true;
    int held = 0;  // of its lines, those held
  };
  // A line held until its run is closed, in the order the lines came.
  struct held {
    long long run;  // its id: first_run_ is the id of runs_.front()
    bool first;     // the run's first line
    repair_line line;
  };
  static constexpr std::size_t most_held = 256;

  // Counts a line, and prints the text `make` makes of it where there
  // is somewhere to print.
  template <class Make>
  void print(line_kind what, Make make);
  run& run_of(long long id) { return runs_[std::size_t(id - first_run_)]; }
  // Prints the held lines up to the first whose run is open.
  void print_closed();

  std::FILE* out_;
  long long* printed_;
  std::string printing_;  // lines printed, written a buffer at a time
  std::deque<run> runs_;
  long long first_run_ = 0;
  std::deque<held> queue_;
};

template <class Make>
void report_printer::grouping::print(line_kind what, Make make) {
  ++printed_[int(what)];
  if (out_ == nullptr) return;
  printing_ += make();
  printing_ += '\n';
  if (printing_.size() < (1 << 16)) return;
  std::fwrite(printing_.data(), 1, printing_.size(), out_);
  printing_.clear();
}

void report_printer::grouping::print_closed() {
  while (!queue_.empty() && !run_of(queue_.front().run).open) {
    const held& h = queue_.front();
    const run& r = run_of(h.run);
    if (r.count < 3) {
      print(h.line.what, [&] { return h.line.text(); });
    } else if (h.first) {
      print(r.what, [&] {
        std::string says = r.says.before;
        if (r.says.varies) {
          says += r.says.prefix + number(r.says.value);
          if (r.step != 0) says += " to " + r.says.prefix + number(r.last_value);
          says += r.says.after;
        }
        const bool persons = r.kind == 'I';
        return id(r.kind, r.first) + " to " + id(r.kind, r.last) + ", " +
               counted(r.count, persons ? "person" : "family", persons ? "persons" : "families") + ": " + says;
      });
    }
    --run_of(h.run).held;
    queue_.pop_front();
    while (!runs_.empty() && runs_.front().held == 0 && !runs_.front().open) {
      runs_.pop_front();
      ++first_run_;
    }
  }
}

void report_printer::grouping::finish() {
  for (run& r : runs_) r.open = false;
  print_closed();
  if (out_ != nullptr && !printing_.empty()) std::fwrite(printing_.data(), 1, printing_.size(), out_);
  printing_.clear();
}

void report_printer::grouping::add(repair_line l) {
  if (l.kind == 0) {
    for (run& r : runs_) r.open = false;
    print_closed();
    print(l.what, [&] { return l.text(); });
    return;
  }
  // Runs that this line cannot be part of, nor any after it, are closed.
  std::size_t extended = runs_.size();
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    run& r = runs_[i];
    if (!r.open) continue;
    if (r.kind != l.kind || (l.number != r.last && l.number != r.last + 1)) {
      r.open = false;
      continue;
    }
    // Facts that cannot all be true are each a line of their own.
    if (extended != runs_.size() || l.number != r.last + 1 || r.what != l.what || l.what == line_kind::doubt ||
        !l.says.same_words(r.says))
      continue;
    // The value stays, or names the next record: "record 56 to 62" names
    // every record from 56 to 62, never 56, 59 and 62 alone.
    const long long step = l.says.value - r.last_value;
    if ((step != 0 && step != 1) || (r.count > 1 && step != r.step)) continue;
    r.step = step;
    r.last = l.number;
    r.last_value = l.says.value;
    ++r.count;
    extended = i;
  }
  const bool starts = extended == runs_.size();
  if (starts) {
    run r;
    r.kind = l.kind;
    r.what = l.what;
    r.first = r.last = l.number;
    r.says = l.says;
    r.last_value = l.says.value;
    runs_.push_back(std::move(r));
  }
  // A run of three or more is told in one line, at its first: its later
  // lines are not kept.
  if (runs_[extended].count <= 2) {
    ++runs_[extended].held;
    queue_.push_back({first_run_ + (long long)extended, starts, std::move(l)});
  }
  // What is held stays small: the oldest run is let go of first.
  if (queue_.size() > most_held) run_of(queue_.front().run).open = false;
  print_closed();
}

namespace {

// A line in the spool: its kinds, record, value and the lengths of its
// texts, then the texts.
struct spooled_line {
  unsigned char kind, what, varies, unused;
  std::uint32_t name, before, prefix, after, padding;  // no byte of it unset
  long long number, value;
};

// The lines of one segment of the spool, read a buffer at a time.
class segment_reader {
 public:
  segment_reader(int fd, long long begin, long long end)
      : fd_(fd), at_(begin), end_(end), buffer_(new char[buffer_size]) {}
  bool done() const { return at_ == end_ && taken_ == filled_; }
  // The next line; 0, or the error number of a read that failed.
  int next(repair_line* line) {
    spooled_line s;
    if (const int error = take(&s, sizeof s)) return error;
    line->kind = char(s.kind);
    line->what = line_kind(s.what);
    line->number = s.number;
    line->says.varies = s.varies != 0;
    line->says.value = s.value;
    for (auto [text, length] : {std::pair<std::string*, std::uint32_t>{&line->name, s.name},
                                {&line->says.before, s.before},
                                {&line->says.prefix, s.prefix},
                                {&line->says.after, s.after}}) {
      text->resize(length);
      if (const int error = take(text->data(), length)) return error;
    }
    return 0;
  }

 private:
  static constexpr std::size_t buffer_size = 1 << 14;
  int take(void* to, std::size_t n) {
    char* into = static_cast<char*>(to);
    while (n > 0) {
      if (taken_ == filled_) {
        const long long left = end_ - at_;
        if (left == 0) return EIO;  // the spool ends inside a line
        const ssize_t got = pread(fd_, buffer_.get(), std::size_t(std::min<long long>(left, buffer_size)), off_t(at_));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got < 0 ? errno : EIO;
        at_ += got;
        taken_ = 0;
        filled_ = std::size_t(got);
      }
      const std::size_t k = std::min(n, filled_ - taken_);
      std::memcpy(into, buffer_.get() + taken_, k);
      into += k;
      taken_ += k;
      n -= k;
    }
    return 0;
  }
  int fd_;
  long long at_, end_;
  std::unique_ptr<char[]> buffer_;
  std::size_t taken_ = 0, filled_ = 0;
};

}  // namespace

report_printer::~report_printer() {
  if (spool_ != nullptr) std::fclose(spool_);
}

long long report_printer::order_of(const repair_line& line) {
  constexpr long long families = 1LL << 48, no_record = 2 * families;
  if (line.kind == 'I') return line.number;
  if (line.kind == 'F') return families + line.number;
  return no_record;
}

void report_printer::fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

void report_printer::repair(repair_line l) {
  ++told_[int(l.what)];
  if (quiet_ || error_ != 0) return;
  if (spool_ == nullptr && (spool_ = std::tmpfile()) == nullptr) {
    fail(errno);
    return;
  }
  const long long order = order_of(l);
  if (segments_.empty() || order < last_order_) segments_.push_back({spooled_, spooled_});
  last_order_ = order;
  spooled_line s{(unsigned char)l.kind,
                 (unsigned char)l.what,
                 l.says.varies,
                 0,
                 std::uint32_t(l.name.size()),
                 std::uint32_t(l.says.before.size()),
                 std::uint32_t(l.says.prefix.size()),
                 std::uint32_t(l.says.after.size()),
                 0,
                 l.number,
                 l.says.value};
  record_.assign(reinterpret_cast<const char*>(&s), sizeof s);
  record_ += l.name;
  record_ += l.says.before;
  record_ += l.says.prefix;
  record_ += l.says.after;
  if (std::fwrite(record_.data(), 1, record_.size(), spool_) != record_.size()) {
    fail(errno);
    return;
  }
  spooled_ += (long long)record_.size();
  segments_.back().end = spooled_;
}

// The segments' lines by their order in the report, the earlier
// segment's first where two are of one record: so the lines of one
// record stay in the order they came.
int report_printer::merge(grouping& group) {
  std::vector<segment_reader> readers;
  std::vector<repair_line> heads(segments_.size());
  std::vector<long long> orders(segments_.size());
  readers.reserve(segments_.size());
  constexpr long long ended = -1;
  for (std::size_t k = 0; k < segments_.size(); ++k) {
    readers.emplace_back(fileno(spool_), segments_[k].begin, segments_[k].end);
    orders[k] = ended;
    if (readers[k].done()) continue;
    if (const int error = readers[k].next(&heads[k])) return error;
    orders[k] = order_of(heads[k]);
  }
  for (;;) {
    std::size_t first = segments_.size();
    for (std::size_t k = 0; k < segments_.size(); ++k)
      if (orders[k] != ended && (first == segments_.size() || orders[k] < orders[first])) first = k;
    if (first == segments_.size()) return 0;
    group.add(std::move(heads[first]));
    heads[first] = repair_line();
    orders[first] = ended;
    if (readers[first].done()) continue;
    if (const int error = readers[first].next(&heads[first])) return error;
    orders[first] = order_of(heads[first]);
  }
}

int report_printer::finish() {
  if (quiet_ || spool_ == nullptr || error_ != 0) return error_;
  if (std::fflush(spool_) != 0) {
    fail(errno);
    return error_;
  }
  for (long long& n : printed_) n = 0;
  grouping group(nullptr, printed_);
  if (const int error = merge(group)) fail(error);
  group.finish();
  return error_;
}

int report_printer::print(std::FILE* out) {
  if (quiet_ || spool_ == nullptr || error_ != 0) return error_;
  long long printed[3] = {};
  grouping group(out, printed);
  if (const int error = merge(group)) fail(error);
  group.finish();
  return error_;
}
