// export/exporter.cc
#include "export/exporter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/words.h"
#include "core/chain.h"
#include "export/date.h"
#include "export/links.h"
#include "export/report.h"
#include "export/unlinked.h"

namespace {

std::string number(long long n) { return std::to_string(n); }

// After the text of the last note line, where the file is cut short
// inside it.
const char cut_mark[] = " [cut short here: the rest of the line is lost]";

}  // namespace

void written_records::clear() {
  for (int k = 0; k < linkable_records; ++k) {
    place[k].store(0, std::memory_order_relaxed);
    note[k].store(0, std::memory_order_relaxed);
  }
}

std::int64_t written_records::places() const {
  std::int64_t n = 0;
  for (const std::atomic<unsigned char>& k : place) n += k.load(std::memory_order_relaxed);
  return n;
}

std::int64_t written_records::notes() const {
  std::int64_t n = 0;
  for (const std::atomic<unsigned char>& k : note) n += k.load(std::memory_order_relaxed);
  return n;
}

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
name_text exporter::name_part(const text<N>& field, const record_name& owner, bool counted) {
  const unsigned char* chars = field.chars();
  const int length = field.length();
  name_text t;
  if (length == 0) return t;  // as most third given names, titles and maiden names are
  t.length = tidy_plain_name(chars, length, t.bytes);
  if (t.length >= 0) return t;
  unicode_text u;
  if (counted)
    u = decode(chars, length, owner);
  else
    told_.decode(chars, length, &u);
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

void life_table::clear() {
  std::fill(std::begin(birth), std::end(birth), 0);
  std::fill(std::begin(death), std::end(death), 0);
  std::fill(std::begin(married), std::end(married), 0);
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

// The given names, then the birth surname, as write_names makes them.
std::string exporter::name_of(std::int64_t p) {
  const unsigned char* raw = db_.persons.record_at(p);
  if (raw == nullptr || is_blank(raw, person_size)) return "";
  person other;
  decode_record(raw, &other);
  const record_name owner{'I', p + 1};
  name_text shown;
  for (const text<11>* part : {&other.given_1, &other.given_2, &other.given_3}) {
    const name_text t = name_part(*part, owner, false);
    if (t.empty()) continue;
    if (!shown.empty()) shown.push(' ');
    shown.append(t.view());
  }
  const name_text maiden = name_part(other.maiden_name, owner, false);
  const name_text birth = maiden.empty() ? name_part(other.surname, owner, false) : maiden;
  if (!shown.empty() && !birth.empty()) shown.push(' ');
  shown.append(birth.view());
  return std::string(shown.view());
}

char exporter::sex_of(std::int64_t p) {
  const unsigned char* raw = db_.persons.record_at(p);
  if (raw == nullptr || is_blank(raw, person_size)) return 'U';
  person other;
  decode_record(raw, &other);
  return family_links::sex_of(other.gender);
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
bool exporter::write_event(std::string_view tag, int link, event_link by, const text<11>* own_date,
                           const record_name& owner, const char* link_name, bool own_phrase_makes_event,
                           const char* type) {
  written_date_ = 0;
  bool have_place = false;
  if (link >= 0) {
    have_place = fetch_record(db_.place, link, &where_);
    if (!have_place && db_.place.error() == 0)
      log_.repair(report::event_record_missing(about(owner), link_name, link + 1LL, db_.place.name(),
                                               db_.place.record_count()));
    const bool blank = have_place && !by.none() && owners_.event_blank(link);
    const event_link writer = by.none() ? by : owners_.event_writer(link);
    const bool elsewhere = have_place && !blank && !writer.none() && writer != by;
    // A linked record is taken when its link is the one that writes it.
    if (blank) log_.repair(report::event_record_blank(about(owner), link_name, link + 1LL));
    if (elsewhere) tell_elsewhere(link, writer, owner, link_name);
    have_place = have_place && !blank && !elsewhere;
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
    written_.place[link].store(1, std::memory_order_relaxed);

  out_.line(1, tag);
  if (type != nullptr) out_.line(2, "TYPE", type);
  date_choice choice = choose_date(event_value, own_value);
  if (same_text) choice.also = date_source::none;  // one text, told once
  const standard_date* chosen = choice.date == date_source::event ? &event_value
                                : choice.date == date_source::own ? &own_value
                                                                   : nullptr;
  if (chosen != nullptr) {
    out_.line(2, "DATE", date_value(*chosen, owner));
    written_date_ = chosen->exact;
  }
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
  // A date read in part is told, with its stored text, kept in a note.
  if (chosen != nullptr && chosen->partial) {
    const bool from_event = choice.date == date_source::event;
    const unsigned char* stored = from_event ? where_.date_chars() : own_date->chars();
    const int length = from_event ? date : own;
    out_.line_joined(2, "NOTE", {"Date as recorded: ", shown_value(stored, length, owner)});
    log_.repair(report::date_read_in_part(about(owner), link_name, report_text(told_, stored, length, false),
                                          told_date(*chosen)));
  }
  if (choice.also == date_source::own)
    out_.line_joined(2, "NOTE", {"Date also recorded as ", shown_value(own_date->chars(), own, owner)});
  else if (choice.also == date_source::event)
    out_.line_joined(2, "NOTE", {"Date also recorded as ", shown_value(where_.date_chars(), date, owner)});
  return true;
}

std::string exporter::told_date(const standard_date& d) {
  if (!d.phrase) return std::string(d.value());
  return "(" + report_text(told_, reinterpret_cast<const unsigned char*>(d.chars) + 1, int(d.length) - 2, false) + ")";
}

void exporter::tell_elsewhere(int link, event_link writer, const record_name& owner, const char* link_name) {
  const std::string date = told_date(convert_date(where_.date_chars(), where_.date_length()));
  const std::string place = report_text(told_, where_.place_chars(), where_.place_length(), true);
  std::string name;
  written_elsewhere where{{'F', writer.family_number() + 1LL, {}}, marriage_event, owners_.event_named(link)};
  if (!writer.family()) {
    const bool self = owner.kind == 'I' && writer.person() + 1 == owner.number;
    name = self ? std::string(shown_.view()) : name_of(writer.person());
    where.whose = {'I', writer.person() + 1, name};
    where.event = event_names[writer.slot()];
  }
  log_.repair(report::event_elsewhere(about(owner), link_name, link + 1LL, where, date, place));
}

// NOTE, then a CONT line for each further record of the chain. A chain
// that holds nothing but blanks writes nothing.
void exporter::write_notes(std::int64_t p, int first, const record_name& owner) {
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
    // A line is written in the one note that the first look gave it.
    const std::int64_t writer = owners_.note_writer(k);
    if (writer != p && p < most_decided) {
      if (owners_.note_blank(k)) {
        // It holds no text: counted with the lines left out so.
        log_.repair(report::note_line_blank(about(owner), k + 1LL, lines));
        break;
      }
      const std::int64_t named = owners_.note_owner_other_than(k, p);
      const std::int64_t whose = named >= 0 ? named : writer;
      if (whose < 0) break;  // the first look stopped the chain here too
      const std::string name = name_of(whose);
      log_.repair(report::note_elsewhere(about(owner), k + 1LL, lines, {{'I', whose + 1, name}, nullptr, named >= 0}));
      break;
    }
    ++lines;
    any_text = any_text || decoder_.says_something(jottings_.notes.chars(), jottings_.notes.length());
  }
  if (!any_text) return;

  int k = first;
  for (int line = 0; line < lines; ++line, k = jottings_.next_entry) {
    fetch_record(db_.notes, k, &jottings_);
    if (k < linkable_records) written_.note[k].store(1, std::memory_order_relaxed);
    const int level = line == 0 ? 1 : 2;
    const char* const tag = line == 0 ? "NOTE" : "CONT";
    const unsigned char* chars = jottings_.notes.chars();
    const int length = jottings_.notes.length();
    ++found_.note_lines;
    const bool cut = k == cut_.note_line;
    if (!cut && is_plain_ascii(chars, length)) {  // as nearly every line is
      out_.line(level, tag, std::string_view(reinterpret_cast<const char*>(chars), std::size_t(length)));
      continue;
    }
    const unicode_text t = decode(chars, length, owner, true);
    value_.clear();
    append_escaped_utf8(t, &value_);
    keep_from_reading_as_pointer(&value_);
    remember_if_first(t, value_);
    if (cut) value_ += cut_mark;
    out_.line(level, tag, value_);
  }
}

// The note lines no link reaches whose records name the person, in a
// NOTE of their own, in the order of their chains. (Such event records
// are each an EVEN that says so.) False when a read failed.
bool exporter::write_unlinked_notes(std::int64_t p, const record_name& owner) {
  const record_list lines = unlinked_.notes_of(p);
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
    if (k == cut_.note_line) value_ += cut_mark;
    out_.line(2, "CONT", value_);
    ++found_.note_lines;
  }
  return true;
}

bool exporter::write_records(std::int64_t first, std::int64_t last) {
  const std::int64_t persons = links_.persons();
  for (std::int64_t k = first; k < last; ++k)
    if (!(k < persons ? write_individual(k) : write_family(int(k - persons)))) return false;
  return true;
}

// A record of zeros is told, and said in the file, as its own facts are
// lost; what other records link to it stays.
void exporter::write_blank(const record_name& owner) {
  log_.repair(report::blank_record(about(owner)));
  if (owner.kind == 'I') out_.line(1, "SEX", "U");
  out_.line(1, "NOTE", owner.kind == 'I'
                           ? "Nothing of this person is known: the record in the database is blank (every byte 0)."
                           : "Nothing of this family is known: the record in the database is blank (every byte 0).");
}

bool exporter::write_individual(std::int64_t p) {
  const unsigned char* raw = db_.persons.record_at(p);
  if (raw == nullptr) return false;
  const bool blank = is_blank(raw, person_size);
  person who;
  decode_record(raw, &who);
  const record_name owner{'I', p + 1};
  out_.record('I', p + 1, "INDI");
  if (blank) {
    shown_.length = 0;
    write_blank(owner);
    who.family_num = who.childs_family = -1;
  } else {
    write_names(who, owner);
    if (who.person_num != p && !db_.persons.is_cut_record(p))
      log_.repair(report::number_differs(about(owner), db_.persons.name(), who.person_num));
    const char sex = family_links::sex_of(who.gender);
    out_.line(1, "SEX", std::string_view(&sex, 1));
    life_dates life;
    write_event("BIRT", who.birth, event_link::of_person(p, 0), &who.date_birth, owner, event_names[0]);
    life.birth = written_date_;
    write_event("CHR", who.christening, event_link::of_person(p, 1), nullptr, owner, event_names[1]);
    life.christening = written_date_;
    write_event("DEAT", who.death, event_link::of_person(p, 2), &who.date_death, owner, event_names[2]);
    life.death = written_date_;
    write_event("BURI", who.burial, event_link::of_person(p, 3), nullptr, owner, event_names[3]);
    life.burial = written_date_;
    doubt found[most_person_doubts];
    const int doubts = person_doubts(life, found);
    for (int d = 0; d < doubts; ++d) log_.repair(report::own_doubt(about(owner), sex, found[d]));
    if (p < linkable_records) {
      lives_.birth[p] = life.birth;
      lives_.death[p] = life.death;
    }
  }
  for (const std::int32_t event : unlinked_.events_of(p))
    write_event("EVEN", event, event_link(), nullptr, owner, "unlinked event", true,
                "Event not linked in the database");
  if (!blank) write_notes(p, who.notes, owner);
  if (!write_unlinked_notes(p, owner)) return false;
  if (db_.place.error() != 0 || db_.notes.error() != 0 || db_.persons.error() != 0) return false;

  links_.spouse_families(p, who.family_num, visited_, log_, about(owner),
                        [&](int family) { out_.pointer(1, "FAMS", 'F', family + 1LL); });
  const int parents = who.childs_family;
  if (parents >= links_.families())
    log_.repair(report::family_link_fault(about(owner), "parents' family", parents + 1LL,
                                          links_.family_fault(parents), link_end::left_out));
  else if (parents >= 0 && p >= linkable_records)
    log_.repair(report::parents_unlinkable(about(owner), parents + 1LL, linkable_records));
  for (const std::int16_t family : links_.parent_families(p)) {
    out_.pointer(1, "FAMC", 'F', family + 1LL);
    if (links_.husband(family) == p || links_.wife(family) == p)
      log_.repair(report::spouse_and_child(about(owner), links_.husband(family) == p ? "husband" : "wife",
                                           family + 1LL));
  }
  for (const std::int16_t partner : links_.partners(p)) {
    out_.pointer(1, "ASSO", 'I', partner + 1LL);
    out_.line(2, "RELA", "partner");
  }
  return true;
}

bool exporter::write_family(int f) {
  const unsigned char* raw = db_.marriages.record_at(f);
  if (raw == nullptr) return false;
  const bool blank = is_blank(raw, marriage_size);
  marriage wed;
  decode_record(raw, &wed);
  const record_name owner{'F', f + 1LL};
  if (wed.family_num != f && !blank && !db_.marriages.is_cut_record(f))
    log_.repair(report::number_differs(about(owner), db_.marriages.name(), wed.family_num));
  out_.record('F', f + 1, "FAM");
  if (links_.husband(f) >= 0) out_.pointer(1, "HUSB", 'I', links_.husband(f) + 1LL);
  if (links_.wife(f) >= 0) out_.pointer(1, "WIFE", 'I', links_.wife(f) + 1LL);
  for (const std::int16_t child : links_.children(f)) out_.pointer(1, "CHIL", 'I', child + 1LL);
  if (blank) {
    write_blank(owner);
    return true;
  }
  const bool married = write_event("MARR", wed.place, event_link::of_family(f), &wed.date, owner, marriage_event,
                                   false);
  lives_.married[f] = written_date_;
  if (db_.place.error() != 0) return false;
  // A marriage date that is no date, with no event to carry it.
  if (!married && wed.date.length() >= 1 && convert_date(wed.date.chars(), wed.date.length()).phrase) {
    out_.line_joined(1, "NOTE",
                     {"Marriage date as recorded: ", shown_value(wed.date.chars(), wed.date.length(), owner)});
    log_.repair(report::marriage_date_in_note(f + 1LL, report_text(told_, wed.date.chars(), wed.date.length(), false)));
  }
  // The grammar gives DIV no value: the tag alone says there was one.
  if (wed.divorce == 'Y' || wed.divorce == 'y') out_.line(1, "DIV");
  return true;
}

void exporter::look_at_families(repair_log& log) {
  // Two passes, so that the lines come in record order, as the report
  // keeps them: the children's, person by person, then the marriages'.
  doubt found[std::max(most_marriage_doubts, most_child_doubts)];
  const std::int64_t persons = std::min<std::int64_t>(links_.persons(), linkable_records);
  for (int child = 0; child < persons; ++child) {
    const exact_day born = lives_.birth[child];
    if (born == 0) continue;
    // The child's name and sex are read once, where a line needs them.
    std::string name;
    char sex = 0;
    for (const std::int16_t f : links_.parent_families(child)) {
      const int husband = links_.husband(f), wife = links_.wife(f);
      for (const int parent : {wife, husband}) {
        // A spouse who is a child of their own family too (the export
        // keeps both) is no parent of their own.
        if (parent < 0 || parent == child) continue;
        const int doubts = child_doubts(born, lives_.of(parent), parent == wife, found);
        if (doubts == 0) continue;
        if (sex == 0) {
          name = name_of(child);
          sex = sex_of(child);
        }
        const std::string parent_name = name_of(parent);
        for (int d = 0; d < doubts; ++d)
          log.repair(report::child_doubt({'I', child + 1LL, name}, sex, {'I', parent + 1LL, parent_name},
                                         parent == wife, found[d]));
      }
    }
  }
  for (int f = 0; f < links_.families(); ++f) {
    if (lives_.married[f] == 0) continue;
    const int husband = links_.husband(f), wife = links_.wife(f);
    for (const int spouse : {husband, wife}) {
      if (spouse < 0) continue;
      const int doubts = marriage_doubts(lives_.married[f], lives_.of(spouse), found);
      if (doubts == 0) continue;
      const std::string name = name_of(spouse);
      for (int d = 0; d < doubts; ++d)
        log.repair(report::marriage_doubt(f + 1LL, {'I', spouse + 1LL, name}, spouse == husband, found[d]));
    }
  }
}
