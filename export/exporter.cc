// export/exporter.cc
#include "export/exporter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/words.h"
#include "core/chain.h"
#include "export/date.h"
#include "export/links.h"
#include "export/page_finder.h"
#include "export/report.h"
#include "export/unlinked.h"
#include "system/processors.h"

namespace {

std::string number(long long n) { return std::to_string(n); }

// The tables of relations are large and fixed; one run uses one.
family_links links;
unlinked_records unlinked;

// For the summary, marked by every thread: the place and note records
// written. A record may be written by batches on two threads; it counts
// once.
std::atomic<unsigned char> place_written[linkable_records];
std::atomic<unsigned char> note_written[linkable_records];

// Whose text or link a message is about: I5, F2.
struct record_name {
  char kind;
  long long number;
  std::string text() const { return kind + ::number(number); }
};

// A name part, or the given names together, in UTF-8: cased and tidied,
// its "@"s not yet doubled.
struct name_text {
  char bytes[utf8_capacity];
  int length = 0;
  bool non_ascii = false;  // a character outside ASCII
  bool has_at = false;

  std::string_view view() const { return std::string_view(bytes, std::size_t(length)); }
  bool empty() const { return length == 0; }
  void push(char c) {
    if (length < int(sizeof bytes)) bytes[length++] = c;
  }
  // Appends another's bytes, as far as there is room.
  void append(std::string_view more) {
    const std::size_t n = std::min(more.size(), sizeof bytes - std::size_t(length));
    copy_short(bytes + length, more.data(), n);
    length += int(n);
  }
};

class exporter {
 public:
  exporter(database_input& db, const export_settings& settings, const code_page_decoder& decoder,
           gedcom_lines& out, repair_log& log)
      : db_(db), settings_(settings), out_(out), log_(log), decoder_(decoder) {}

  void write_header();
  void write_trailer() { out_.line(0, "TRLR"); }
  // Writes the records of positions [first, last): the persons', then
  // the families'. False when a read failed: the input's files tell why.
  bool write_records(std::int64_t first, std::int64_t last);
  // What the records written since the last call found; then nothing.
  batch_findings take_findings();

 private:
  bool write_individual(std::int64_t p);
  bool write_family(int f);

  // Decoding and the first text outside ASCII, for the summary.
  unicode_text decode(const unsigned char* chars, int length, const record_name& owner,
                      bool controls_as_blanks = false);
  template <int N>
  name_text name_part(const text<N>& field, const record_name& owner);
  const std::string& value(const unicode_text& t);
  std::string_view value(const name_text& t);
  std::string_view stored_value(const unsigned char* chars, int length, const record_name& owner);
  void remember_if_first(const unicode_text& t, const std::string& written);
  void remember_if_first(bool non_ascii, std::string_view written);

  void write_names(const person& who, const record_name& owner);
  bool write_event(std::string_view tag, int link, const text<11>* own_date, const record_name& owner,
                   const char* link_name, bool own_phrase_makes_event = true, const char* type = nullptr);
  bool write_unlinked_notes(std::int64_t p, const record_name& owner);
  std::string_view date_value(const standard_date& d, const record_name& owner);
  std::string_view shown_value(const unsigned char* chars, int length, const record_name& owner);
  void write_notes(int first, const record_name& owner);
  // The record a report line is about: a person with the name as written.
  report_record about(const record_name& owner) const {
    return {owner.kind, owner.number, owner.kind == 'I' ? shown_.view() : std::string_view()};
  }

  database_input& db_;
  const export_settings& settings_;
  gedcom_lines& out_;
  repair_log& log_;
  code_page_decoder decoder_;
  batch_findings found_;
  long long non_ascii_told_ = 0;  // of the decoder's counts, in findings taken
  long long controls_told_ = 0;
  place where_{};
  notes jottings_{};
  chain_guard visited_;  // a chain of notes, then one of marriages: never both at once
  std::string value_;  // reused for every value, so no line allocates
  std::string line_;   // and for the NAME line
  name_text shown_;  // the person's name as written, for the report
  std::vector<std::int32_t> unlinked_order_;
};

// The first text outside ASCII is named in the summary as it is written,
// so a user can tell at a glance whether the code page was the right one.
// Every text decoded is written before the next record's texts are, so
// the first written with such a character is the first owner's.
unicode_text exporter::decode(const unsigned char* chars, int length, const record_name& owner,
                              bool controls_as_blanks) {
  unicode_text t;
  const long long before = decoder_.non_ascii();
  const long long undefined = decoder_.undefined();
  decoder_.decode(chars, length, &t, controls_as_blanks);
  if (decoder_.non_ascii() != before && found_.first_owner.empty()) found_.first_owner = owner.text();
  if (decoder_.undefined() != undefined)
    for (int i = 0; i < length; ++i)
      if (!decoder_.defines(chars[i])) ++found_.undefined[chars[i] - 128];
  return t;
}

// A byte 0 or a tab in a name stands between its words: every word is
// kept, as a blank between them.
template <int N>
name_text exporter::name_part(const text<N>& field, const record_name& owner) {
  const unsigned char* chars = field.chars();
  const int length = field.length();
  name_text t;
  if (length == 0) return t;  // as most third given names, titles and maiden names are
  t.length = tidy_plain_name(chars, length, t.bytes);
  if (t.length >= 0) return t;
  unicode_text u = decode(chars, length, owner);
  trim_blanks(&u, true);
  title_case_words(&u);
  t.length = utf8_of(u, t.bytes);
  t.non_ascii = std::any_of(t.bytes, t.bytes + t.length, [](char c) { return (unsigned char)c >= 0x80; });
  t.has_at = t.view().find('@') != std::string_view::npos;
  return t;
}

const std::string& exporter::value(const unicode_text& t) {
  value_.clear();
  append_escaped_utf8(t, &value_);
  keep_from_reading_as_pointer(&value_);
  remember_if_first(t, value_);
  return value_;
}

// A name's value is its bytes unless it has an "@": no blank leads a
// tidied name, and only an "@" can make it read as a pointer.
std::string_view exporter::value(const name_text& t) {
  if (!t.has_at) {
    remember_if_first(t.non_ascii, t.view());
    return t.view();
  }
  value_.clear();
  append_escaped(t.view(), &value_);
  keep_from_reading_as_pointer(&value_);
  remember_if_first(t.non_ascii, value_);
  return value_;
}

// The value of a stored text as it stands, no blanks trimmed: a text of
// printable ASCII without "@", as nearly every one is, is its own.
std::string_view exporter::stored_value(const unsigned char* chars, int length, const record_name& owner) {
  if (is_plain_ascii(chars, length)) return {reinterpret_cast<const char*>(chars), std::size_t(length)};
  return value(decode(chars, length, owner));
}

void exporter::remember_if_first(const unicode_text& t, const std::string& written) {
  if (found_.first_owner.empty() || !found_.first_written.empty()) return;
  remember_if_first(std::any_of(t.chars, t.chars + t.length, [](char32_t c) { return c >= 0x80; }), written);
}

void exporter::remember_if_first(bool non_ascii, std::string_view written) {
  if (!non_ascii || found_.first_owner.empty() || !found_.first_written.empty()) return;
  found_.first_written = written;
}

batch_findings exporter::take_findings() {
  found_.non_ascii = decoder_.non_ascii() - non_ascii_told_;
  non_ascii_told_ = decoder_.non_ascii();
  found_.upper_controls = decoder_.upper_controls() - controls_told_;
  controls_told_ = decoder_.upper_controls();
  batch_findings f = std::move(found_);
  found_ = batch_findings();
  return f;
}

void exporter::write_header() {
  out_.line(0, "HEAD");
  out_.line(1, "SOUR", "DEZURUVI-EXPORT");
  out_.line(2, "VERS", export_version);
  out_.line(2, "NAME", "dezuruvi-export");
  if (settings_.today != nullptr && settings_.today->tm_mon >= 0 && settings_.today->tm_mon < 12)
    out_.line(1, "DATE",
              number(settings_.today->tm_mday) + " " + std::string(month_names[settings_.today->tm_mon], 3) +
                  " " + number(settings_.today->tm_year + 1900LL));
  out_.pointer(1, "SUBM", 'U', 1);
  if (!settings_.file_name.empty()) out_.line(1, "FILE", settings_.file_name);
  out_.line(1, "GEDC");
  out_.line(2, "VERS", "5.5.1");
  out_.line(2, "FORM", "LINEAGE-LINKED");
  out_.line(1, "CHAR", "UTF-8");
  out_.record('U', 1, "SUBM");
  out_.line(1, "NAME", "Unknown");
}

// "John Henry /Smith/" with its pieces; the title is the name's prefix.
// A maiden name is the birth surname, and the surname, when it differs,
// a second name of type married.
void exporter::write_names(const person& who, const record_name& owner) {
  name_text given;
  for (const text<11>* part : {&who.given_1, &who.given_2, &who.given_3}) {
    const name_text t = name_part(*part, owner);
    if (t.empty()) continue;
    if (!given.empty()) given.push(' ');
    given.append(t.view());
    given.non_ascii = given.non_ascii || t.non_ascii;
    given.has_at = given.has_at || t.has_at;
  }
  const name_text maiden = name_part(who.maiden_name, owner);
  const name_text surname = name_part(who.surname, owner);
  const name_text title = name_part(who.title, owner);
  const name_text& birth = maiden.empty() ? surname : maiden;
  shown_.length = 0;
  shown_.append(given.view());
  if (!given.empty() && !birth.empty()) shown_.push(' ');
  shown_.append(birth.view());

  // "John /Smith/": the given names' value is what the summary names,
  // as for every other value; the line is checked as a whole.
  auto name_line = [&](const name_text& family_name) {
    // Nearly every name has neither "@" nor "/": its line is its pieces,
    // with nothing to double, drop or mark.
    if (!needs_escaping(given.view(), false) && !needs_escaping(family_name.view(), false)) {
      remember_if_first(given.non_ascii, given.view());
      if (family_name.empty())
        out_.line(1, "NAME", given.view());
      else
        out_.line_joined(1, "NAME", {given.view(), given.empty() ? "/" : " /", family_name.view(), "/"});
      return;
    }
    line_.clear();
    append_escaped(given.view(), &line_, false);
    keep_from_reading_as_pointer(&line_);
    remember_if_first(given.non_ascii, line_);
    if (!family_name.empty()) {
      if (!line_.empty()) line_ += ' ';
      line_ += '/';
      append_escaped(family_name.view(), &line_, false);
      line_ += '/';
    }
    keep_from_reading_as_pointer(&line_);
    out_.line(1, "NAME", line_);
  };

  if (given.empty() && birth.empty()) {
    // A title alone: an empty surname, which every reader takes, with the
    // title as its prefix.
    if (title.empty()) return;
    out_.line(1, "NAME", "//");
    out_.line(2, "NPFX", value(title));
    return;
  }
  name_line(birth);
  if (!title.empty()) out_.line(2, "NPFX", value(title));
  if (!given.empty()) out_.line(2, "GIVN", value(given));
  if (!birth.empty()) out_.line(2, "SURN", value(birth));
  if (!maiden.empty() && !surname.empty() && surname.view() != maiden.view()) {
    name_line(surname);
    if (!given.empty()) out_.line(2, "GIVN", value(given));
    out_.line(2, "SURN", value(surname));
    out_.line(2, "TYPE", "married");
  }
}

// The DATE value of a converted date, good until the next value is made:
// a phrase is the stored text, decoded.
std::string_view exporter::date_value(const standard_date& d, const record_name& owner) {
  if (!d.phrase) return d.value();
  return stored_value(reinterpret_cast<const unsigned char*>(d.chars), int(d.length), owner);
}

// A stored text as it stands, for a note about it: control bytes shown
// as blanks, and blanks at its ends left out.
std::string_view exporter::shown_value(const unsigned char* chars, int length, const record_name& owner) {
  unsigned char shown[64];
  if (length > int(sizeof shown)) length = int(sizeof shown);
  int n = 0;
  for (int i = 0; i < length; ++i) {
    const unsigned char c = chars[i] < ' ' || chars[i] == 127 ? ' ' : chars[i];
    if (c != ' ' || n > 0) shown[n++] = c;
  }
  while (n > 0 && shown[n - 1] == ' ') --n;
  const std::string_view v = stored_value(shown, n, owner);
  if (v.data() != reinterpret_cast<const char*>(shown)) return v;
  value_.assign(v);  // the local copy is gone on return
  return value_;
}

// An event from its place record and, for birth and death, the person's
// own date (for a marriage, the marriage record's own). It is written
// wherever the old converter writes one, and where only the record's own
// date gives one (for a marriage, not a phrase: that goes to the family's
// note): as its tag alone when nothing gives anything, as it is known to
// have happened. The DATE is chosen by choose_date; the stored text of
// what it does not carry goes into a NOTE. Returns whether it was written.
bool exporter::write_event(std::string_view tag, int link, const text<11>* own_date,
                           const record_name& owner, const char* link_name, bool own_phrase_makes_event,
                           const char* type) {
  bool have_place = false;
  if (link >= 0) {
    have_place = fetch_record(db_.place, link, &where_);
    if (!have_place && db_.place.error() == 0)
      log_.repair(report::event_record_missing(about(owner), link_name, link + 1LL, db_.place.name(),
                                               db_.place.record_count()));
  }
  const int date = have_place ? where_.date_length() : 0;
  const int place = have_place ? where_.place_length() : 0;
  const int own = own_date != nullptr ? own_date->length() : 0;
  const standard_date event_value = convert_date(have_place ? where_.date_chars() : nullptr, date);
  // Most often the two texts are one: converted once.
  const bool same_text =
      own == date && own >= 1 && std::equal(own_date->chars(), own_date->chars() + own, where_.date_chars());
  const standard_date own_value =
      same_text ? event_value : convert_date(own_date != nullptr ? own_date->chars() : nullptr, own);
  const bool own_makes_event =
      own >= 1 && (own_phrase_makes_event || (own_value.gives_anything() && !own_value.phrase));
  if (date < 1 && place < 1 && !own_makes_event) return false;
  // Counted for the summary where a link reaches it and it gives the
  // event something; one no link reaches (an EVEN of its type) is
  // counted as kept on its owner.
  if ((date >= 1 || place >= 1) && type == nullptr && link < linkable_records)
    place_written[link].store(1, std::memory_order_relaxed);

  out_.line(1, tag);
  if (type != nullptr) out_.line(2, "TYPE", type);
  date_choice choice = choose_date(event_value, own_value);
  if (same_text) choice.also = date_source::none;  // one text, told once
  const standard_date* chosen = choice.date == date_source::event ? &event_value
                                : choice.date == date_source::own ? &own_value
                                                                   : nullptr;
  if (chosen != nullptr) out_.line(2, "DATE", date_value(*chosen, owner));
  if (place >= 1) {
    const unsigned char* chars = where_.place_chars();
    if (is_plain_ascii(chars, place)) {
      // As nearly every place is: written from the record, blanks at its
      // ends aside.
      std::string_view text(reinterpret_cast<const char*>(chars), std::size_t(place));
      while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      if (!text.empty()) out_.line(2, "PLAC", text);
    } else {
      unicode_text t = decode(chars, place, owner, true);
      trim_blanks(&t, false);
      if (!t.empty()) out_.line(2, "PLAC", value(t));
    }
  }
  if (chosen != nullptr && chosen->partial) {
    const std::string_view stored = choice.date == date_source::event
                                        ? shown_value(where_.date_chars(), date, owner)
                                        : shown_value(own_date->chars(), own, owner);
    out_.line_joined(2, "NOTE", {"Date as recorded: ", stored});
  }
  if (choice.also == date_source::own)
    out_.line_joined(2, "NOTE", {"Date also recorded as ", shown_value(own_date->chars(), own, owner)});
  else if (choice.also == date_source::event)
    out_.line_joined(2, "NOTE", {"Date also recorded as ", shown_value(where_.date_chars(), date, owner)});
  return true;
}

// NOTE, then a CONT line for each further record of the chain. A chain
// that holds nothing but blanks writes nothing.
void exporter::write_notes(int first, const record_name& owner) {
  if (first < 0) return;
  // First through the chain to find where it ends and whether it says
  // anything; then again to write it.
  int lines = 0;
  bool any_text = false;
  visited_.start();
  for (int k = first; k >= 0; k = jottings_.next_entry) {
    if (!visited_.first_visit(k)) {
      log_.repair(report::note_loop(about(owner), k + 1LL, lines));
      break;
    }
    if (!fetch_record(db_.notes, k, &jottings_)) {
      if (db_.notes.error() == 0)
        log_.repair(report::note_line_missing(about(owner), k + 1LL, db_.notes.name(), db_.notes.record_count(),
                                              lines));
      break;
    }
    ++lines;
    any_text = any_text || decoder_.says_something(jottings_.notes.chars(), jottings_.notes.length());
  }
  if (!any_text) return;

  int k = first;
  for (int line = 0; line < lines; ++line, k = jottings_.next_entry) {
    fetch_record(db_.notes, k, &jottings_);
    if (k < linkable_records) note_written[k].store(1, std::memory_order_relaxed);
    const int level = line == 0 ? 1 : 2;
    const char* const tag = line == 0 ? "NOTE" : "CONT";
    const unsigned char* chars = jottings_.notes.chars();
    const int length = jottings_.notes.length();
    ++found_.note_lines;
    if (is_plain_ascii(chars, length)) {  // as nearly every line is
      out_.line(level, tag, std::string_view(reinterpret_cast<const char*>(chars), std::size_t(length)));
      continue;
    }
    const unicode_text t = decode(chars, length, owner, true);
    value_.clear();
    append_escaped_utf8(t, &value_);
    keep_from_reading_as_pointer(&value_);
    remember_if_first(t, value_);
    out_.line(level, tag, value_);
  }
}

// The note lines no link reaches whose records name the person, in a
// NOTE of their own, in the order of their chains. (Such event records
// are each an EVEN that says so.) False when a read failed.
bool exporter::write_unlinked_notes(std::int64_t p, const record_name& owner) {
  const record_list lines = unlinked.notes_of(p);
  if (lines.empty()) return true;
  if (!chain_order(db_.notes, lines, &unlinked_order_)) return false;
  out_.line(1, "NOTE", "Note lines not linked in the database, whose records name this person:");
  for (const std::int32_t k : unlinked_order_) {
    if (!fetch_record(db_.notes, k, &jottings_)) return false;
    const unicode_text t = decode(jottings_.notes.chars(), jottings_.notes.length(), owner, true);
    value_.clear();
    append_escaped_utf8(t, &value_);
    keep_from_reading_as_pointer(&value_);
    remember_if_first(t, value_);
    out_.line(2, "CONT", value_);
    ++found_.note_lines;
  }
  return true;
}

bool exporter::write_records(std::int64_t first, std::int64_t last) {
  const std::int64_t persons = links.persons();
  for (std::int64_t k = first; k < last; ++k)
    if (!(k < persons ? write_individual(k) : write_family(int(k - persons)))) return false;
  return true;
}

bool exporter::write_individual(std::int64_t p) {
  person who;
  if (!fetch_record(db_.persons, p, &who)) return false;
  const record_name owner{'I', p + 1};
  out_.record('I', p + 1, "INDI");
  write_names(who, owner);
  if (who.person_num != p) log_.repair(report::number_differs(about(owner), db_.persons.name(), who.person_num));
  const char sex = family_links::sex_of(who.gender);
  out_.line(1, "SEX", std::string_view(&sex, 1));
  write_event("BIRT", who.birth, &who.date_birth, owner, "birth");
  write_event("CHR", who.christening, nullptr, owner, "christening");
  write_event("DEAT", who.death, &who.date_death, owner, "death");
  write_event("BURI", who.burial, nullptr, owner, "burial");
  for (const std::int32_t event : unlinked.events_of(p))
    write_event("EVEN", event, nullptr, owner, "unlinked event", true, "Event not linked in the database");
  write_notes(who.notes, owner);
  if (!write_unlinked_notes(p, owner)) return false;
  if (db_.place.error() != 0 || db_.notes.error() != 0) return false;

  links.spouse_families(p, who.family_num, visited_, log_, about(owner),
                        [&](int family) { out_.pointer(1, "FAMS", 'F', family + 1LL); });
  const int parents = who.childs_family;
  if (parents >= links.families())
    log_.repair(report::family_link_fault(about(owner), "parents' family", parents + 1LL,
                                          links.family_fault(parents), link_end::left_out));
  else if (parents >= 0 && p >= linkable_records)
    log_.repair(report::parents_unlinkable(about(owner), parents + 1LL, linkable_records));
  for (const std::int16_t family : links.parent_families(p)) {
    out_.pointer(1, "FAMC", 'F', family + 1LL);
    if (links.husband(family) == p || links.wife(family) == p)
      log_.repair(report::spouse_and_child(about(owner), links.husband(family) == p ? "husband" : "wife",
                                           family + 1LL));
  }
  for (const std::int16_t partner : links.partners(p)) {
    out_.pointer(1, "ASSO", 'I', partner + 1LL);
    out_.line(2, "RELA", "partner");
  }
  return true;
}

bool exporter::write_family(int f) {
  marriage wed;
  if (!fetch_record(db_.marriages, f, &wed)) return false;
  const record_name owner{'F', f + 1LL};
  if (wed.family_num != f) log_.repair(report::number_differs(about(owner), db_.marriages.name(), wed.family_num));
  out_.record('F', f + 1, "FAM");
  if (links.husband(f) >= 0) out_.pointer(1, "HUSB", 'I', links.husband(f) + 1LL);
  if (links.wife(f) >= 0) out_.pointer(1, "WIFE", 'I', links.wife(f) + 1LL);
  for (const std::int16_t child : links.children(f)) out_.pointer(1, "CHIL", 'I', child + 1LL);
  const bool married = write_event("MARR", wed.place, &wed.date, owner, "marriage", false);
  if (db_.place.error() != 0) return false;
  // A marriage date that is no date, with no event to carry it.
  if (!married && wed.date.length() >= 1 && convert_date(wed.date.chars(), wed.date.length()).phrase)
    out_.line_joined(1, "NOTE",
                     {"Marriage date as recorded: ", shown_value(wed.date.chars(), wed.date.length(), owner)});
  // The grammar gives DIV no value: the tag alone says there was one.
  if (wed.divorce == 'Y' || wed.divorce == 'y') out_.line(1, "DIV");
  return true;
}

// Every whole record of the marriage file is a family; links reach the
// first linkable_records.
int family_count(database_input& db) {
  const std::int64_t records = db.marriages.record_count();
  return records < linkable_records ? int(records) : linkable_records;
}

// One pass over each file before the export's own: the texts for the
// code page (when it is to be found), the relations, the records whose
// own number is not their place, what the links reach and the records
// they do not. False when a read failed.
bool first_look(database_input& db, page_finder* finder, export_summary* summary) {
  unlinked.start(db.persons.record_count());
  db.persons.rewind();
  long long k = 0;
  for (const unsigned char* raw; (raw = db.persons.next_record()) != nullptr; ++k) {
    if (finder != nullptr) finder->look_at_person(raw, k + 1);
    person_relations who;
    decode_record(raw, &who);
    links.take_person(k, who);
    unlinked.mark_person(raw, db.notes);
    if (who.person_num != k) ++summary->persons_misnumbered;
  }
  if (db.persons.error() != 0 || db.notes.error() != 0) return false;

  const int families = family_count(db);
  db.marriages.rewind();
  k = 0;
  for (const unsigned char* raw; (raw = db.marriages.next_record()) != nullptr; ++k) {
    if (k >= families) continue;
    marriage wed;
    decode_record(raw, &wed);
    links.take_family(int(k), wed);
    unlinked.mark_marriage(raw);
    if (wed.family_num != k) ++summary->families_misnumbered;
  }
  if (db.marriages.error() != 0) return false;
  links.files_read(db.persons, db.marriages, families);

  db.place.rewind();
  k = 0;
  for (const unsigned char* raw; (raw = db.place.next_record()) != nullptr; ++k) {
    if (finder != nullptr) finder->look_at_place(raw, k + 1);
    unlinked.count_place(k, raw);
  }
  if (db.place.error() != 0) return false;

  db.notes.rewind();
  k = 0;
  for (const unsigned char* raw; (raw = db.notes.next_record()) != nullptr; ++k) {
    if (finder != nullptr) finder->look_at_note(raw, k + 1);
    unlinked.count_note(k, raw);
  }
  if (db.notes.error() != 0) return false;
  return true;
}

// A batch's records, persons then families: batch k (from 1) holds
// records (k - 1) * batch_records up to the next batch's first.
struct batch_plan {
  std::int64_t records;
  std::int64_t batch_records;
  std::int64_t last() const { return (records + batch_records - 1) / batch_records; }
  std::int64_t first(std::int64_t batch) const { return (batch - 1) * batch_records; }
  std::int64_t end(std::int64_t batch) const { return std::min(records, batch * batch_records); }
};

// One thread's part of the work: its own input, lines and repairs.
struct worker {
  worker(database_input& db, int input, bool writer, const export_settings& settings,
         const code_page_decoder& decoder, batch_queue& queue)
      : output(queue, input, writer), lines(output), convert(db, settings, decoder, lines, output) {}
  batch_output output;
  gedcom_lines lines;
  exporter convert;
};

// Converts the batches the queue hands out until there are none, or
// until one's read fails.
void convert_batches(worker& w, batch_queue& queue, const batch_plan& plan) {
  for (std::int64_t b; (b = queue.next_batch()) > 0;) {
    w.output.start(b);
    const bool whole = w.convert.write_records(plan.first(b), plan.end(b));
    if (whole)
      w.lines.hand_over();
    else
      w.lines.discard();
    w.output.finish(w.convert.take_findings(), !whole);
    if (!whole) return;
  }
}

// A thread beside the writer. It makes its worker itself, so that the
// worker's memory is its own, while the writer links the relations; the
// worker is kept until the thread is joined, when every part it posted
// has been written.
class helper {
 public:
  helper(database_input& db, int input, const export_settings& settings, const code_page_decoder& decoder,
         batch_queue& queue, const batch_plan& plan)
      : db_(db), input_(input), settings_(settings), decoder_(decoder), queue_(queue), plan_(plan) {}
  bool start() { return start_thread(&thread_, run, this, 1 << 20); }
  void join() { pthread_join(thread_, nullptr); }

 private:
  static void* run(void* self) {
    helper& h = *static_cast<helper*>(self);
    h.work_ = std::make_unique<worker>(h.db_, h.input_, false, h.settings_, h.decoder_, h.queue_);
    convert_batches(*h.work_, h.queue_, h.plan_);
    return nullptr;
  }
  database_input& db_;
  const int input_;
  const export_settings& settings_;
  const code_page_decoder& decoder_;
  batch_queue& queue_;
  const batch_plan& plan_;
  std::unique_ptr<worker> work_;
  pthread_t thread_{};
};

// The header, the records a batch at a time, and the trailer: on this
// thread, which writes, and on helpers up to the settings' count of
// threads, one for each input, where there are two batches or more.
export_result export_batches(database_input* inputs, int input_count, const export_settings& settings,
                             const code_page_decoder& decoder, file_writer& out, repair_log& log,
                             export_summary& summary) {
  database_input& db = inputs[0];
  summary.families = family_count(db);
  // Whether there will be two batches or more is known from the files'
  // sizes: the helpers start at once, and wait while the links are made.
  batch_plan plan{0, std::max(settings.batch_records, std::int64_t(1))};
  const bool batches = db.persons.record_count() + summary.families > plan.batch_records;
  const int threads = batches ? std::min({settings.threads, input_count, most_threads}) : 1;
  batch_queue queue(out, log);
  std::unique_ptr<helper> helpers[most_threads];
  int started = 0;
  std::unique_ptr<worker> writer;
  // Memory that runs out on this thread must not unwind the queue from
  // under the helpers: it ends the run as it does on a helper, through
  // std::terminate and the front end's handler.
  try {
    for (int k = 1; k < threads; ++k) {
      helpers[started] = std::make_unique<helper>(inputs[k], k, settings, decoder, queue, plan);
      if (!helpers[started]->start()) break;
      ++started;
    }
    writer = std::make_unique<worker>(db, 0, true, settings, decoder, queue);
    links.link(log);
    summary.persons = links.persons();
    plan.records = summary.persons + summary.families;
    writer->output.start(0);
    writer->convert.write_header();
    writer->lines.hand_over();
    writer->output.finish({}, false);
    queue.begin(plan.last());
    convert_batches(*writer, queue, plan);
    writer->output.start(plan.last() + 1);
    writer->convert.write_trailer();
    writer->lines.hand_over();
    writer->output.finish({}, false);
    queue.write_rest();
  } catch (...) {
    std::terminate();
  }
  for (int k = 0; k < started; ++k) helpers[k]->join();

  if (queue.read_failed(&summary.failed_input)) return export_result::read_failed;
  const findings_total& found = queue.found();
  summary.note_lines = found.note_lines();
  summary.non_ascii = found.non_ascii();
  summary.upper_controls = found.upper_controls();
  summary.first_non_ascii = found.first_non_ascii();
  for (int b = 0; b < 128; ++b) summary.undefined[b] = found.undefined(b);
  for (int k = 0; k < linkable_records; ++k) {
    summary.places_written += place_written[k].load(std::memory_order_relaxed);
    summary.notes_written += note_written[k].load(std::memory_order_relaxed);
  }
  return export_result::done;
}

}  // namespace

export_result export_database(database_input* inputs, int input_count, const export_settings& settings,
                              file_writer& out, repair_log& log, export_summary* summary, int* error) {
  *summary = export_summary();
  for (int k = 0; k < linkable_records; ++k) {
    place_written[k].store(0, std::memory_order_relaxed);
    note_written[k].store(0, std::memory_order_relaxed);
  }
  summary->page = settings.page;
  page_finder finder;
  const bool find_page = summary->page == nullptr;
  if (!first_look(inputs[0], find_page ? &finder : nullptr, summary)) return export_result::read_failed;
  if (find_page) {
    if (const int load_error = finder.load_error()) {
      *error = load_error;
      return export_result::no_code_page;
    }
    const page_finder::finding found = finder.best();
    summary->page_found = true;
    summary->page_needed = found.page != nullptr;
    summary->page = found.page != nullptr ? found.page : find_code_page("437");
    summary->page_evidence = found.evidence;
    summary->page_texts = found.deciding;
    summary->page_other = found.other;
  }
  code_page_decoder decoder;
  if (const int load_error = decoder.load(*summary->page)) {
    *error = load_error;
    return export_result::no_code_page;
  }
  code_page_decoder told = decoder;  // its counts are not the summary's
  if (!unlinked.finish(inputs[0], told, log)) return export_result::read_failed;
  summary->places_kept = unlinked.events_kept();
  summary->places_listed = unlinked.events_listed();
  summary->notes_kept = unlinked.notes_kept();
  summary->notes_listed = unlinked.notes_listed();
  const export_result result = export_batches(inputs, input_count, settings, decoder, out, log, *summary);
  if (result != export_result::done) return result;
  if (const int write_error = out.error()) {
    *error = write_error;
    return export_result::write_failed;
  }
  return export_result::done;
}
