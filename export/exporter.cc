// export/exporter.cc
#include "export/exporter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/words.h"
#include "core/chain.h"
#include "export/date.h"
#include "export/links.h"
#include "system/processors.h"

namespace {

const char* const month_names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string number(long long n) { return std::to_string(n); }

// The tables of relations are large and fixed; one run uses one.
family_links links;

// Whose text or link a message is about: "person 5", "family 2", named
// only when a message or the summary needs it.
struct record_name {
  const char* kind;
  long long number;
  std::string text() const { return kind + (" " + ::number(number)); }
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
  unicode_text decode(const unsigned char* chars, int length, const record_name& owner);
  template <int N>
  name_text name_part(const text<N>& field, const record_name& owner);
  const std::string& value(const unicode_text& t);
  std::string_view value(const name_text& t);
  std::string_view stored_value(const unsigned char* chars, int length, const record_name& owner);
  void remember_if_first(const unicode_text& t, const std::string& written);
  void remember_if_first(bool non_ascii, std::string_view written);

  void write_names(const person& who, const record_name& owner);
  void write_event(std::string_view tag, int link, const text<11>* own_date, const record_name& owner,
                   const char* link_name);
  std::string_view date_value(const standard_date& date, const unsigned char* chars, int n,
                              const record_name& owner, std::string* note);
  void write_notes(int first, const record_name& owner);

  database_input& db_;
  const export_settings& settings_;
  gedcom_lines& out_;
  repair_log& log_;
  code_page_decoder decoder_;
  batch_findings found_;
  long long non_ascii_told_ = 0;  // of the decoder's count, in findings taken
  place where_{};
  notes jottings_{};
  chain_guard visited_;  // a chain of notes, then one of marriages: never both at once
  std::string value_;  // reused for every value, so no line allocates
  std::string line_;   // and for the NAME line
  std::string phrase_;  // the date last written as a phrase
};

// The first text outside ASCII is named in the summary as it is written,
// so a user can tell at a glance whether the code page was the right one.
// Every text decoded is written before the next record's texts are, so
// the first written with such a character is the first owner's.
unicode_text exporter::decode(const unsigned char* chars, int length, const record_name& owner) {
  unicode_text t;
  const long long before = decoder_.non_ascii();
  decoder_.decode(chars, length, &t);
  if (decoder_.non_ascii() != before && found_.first_owner.empty()) found_.first_owner = owner.text();
  return t;
}

// A name, title or date text ends at its length or at a byte 0. From 8 to
// 16 bytes, as dates and most names are, two words that may overlap tell
// whether there is one.
int length_to_zero(const unsigned char* chars, int length) {
  if (length >= 8 && length <= 16 && !has_zero_byte(chars, std::size_t(length))) return length;
  int n = 0;
  while (n < length && chars[n] != 0) ++n;
  return n;
}

template <int N>
name_text exporter::name_part(const text<N>& field, const record_name& owner) {
  const unsigned char* chars = field.chars();
  const int length = length_to_zero(chars, field.length());
  name_text t;
  if (length == 0) return t;  // as most third given names, titles and maiden names are
  t.length = tidy_plain_name(chars, length, t.bytes, decoder_);
  if (t.length >= 0) return t;
  unicode_text u = decode(chars, length, owner);
  trim_blanks(&u, true);
  title_case_words(&u, decoder_);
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
              number(settings_.today->tm_mday) + " " + month_names[settings_.today->tm_mon] +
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
    out_.line(2, "GIVN", value(given));
    out_.line(2, "SURN", value(surname));
    out_.line(2, "TYPE", "married");
  }
}

// The DATE value of `date`, converted from a stored date of n bytes, none
// of them 0 ("" for none): good while `date` is, or until the next phrase.
// In *note the stored text when the date cannot carry all of it.
std::string_view exporter::date_value(const standard_date& date, const unsigned char* chars, int n,
                                      const record_name& owner, std::string* note) {
  if (date.phrase) {
    unicode_text stored = decode(chars, n, owner);
    trim_blanks(&stored, false);
    phrase_.assign("(");
    phrase_ += value(stored);
    phrase_ += ')';
    return phrase_;
  }
  if (date.partial) {
    note->assign("Date as recorded: ");
    *note += stored_value(chars, n, owner);
  }
  return date.value();
}

// An event from its place record, or for birth and death from the
// person's own date when the place record has none. It is written when it
// has a date or a place; with neither that says anything, as its tag
// alone: it is known to have happened.
void exporter::write_event(std::string_view tag, int link, const text<11>* own_date,
                           const record_name& owner, const char* link_name) {
  bool have_place = false;
  if (link >= 0) {
    have_place = fetch_record(db_.place, link, &where_);
    if (!have_place && db_.place.error() == 0)
      log_.repair(owner.text() + ": " + link_name + " link " + number(link) +
                  " is past the end of zelplace.dta; dropped");
  }
  const int date = have_place ? length_to_zero(where_.date_chars(), where_.date_length()) : 0;
  const int place = have_place ? where_.place_length() : 0;
  const int own = own_date != nullptr ? length_to_zero(own_date->chars(), own_date->length()) : 0;
  if (date < 1 && place < 1 && own < 1) return;

  out_.line(1, tag);
  // The place record's date, or the person's own; converted straight
  // into its place here, not copied.
  const unsigned char* const date_chars = date >= 1 ? where_.date_chars() : own >= 1 ? own_date->chars() : nullptr;
  const int date_length = date >= 1 ? date : own;
  const standard_date converted = date_chars != nullptr ? convert_date(date_chars, date_length) : standard_date();
  std::string date_note;
  const std::string_view when =
      date_chars != nullptr ? date_value(converted, date_chars, date_length, owner, &date_note) : std::string_view();
  if (!when.empty()) out_.line(2, "DATE", when);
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
      unicode_text t = decode(chars, place, owner);
      trim_blanks(&t, false);
      if (!t.empty()) out_.line(2, "PLAC", value(t));
    }
  }
  if (!date_note.empty()) out_.line(2, "NOTE", date_note);
  if (date >= 1 && own >= 1 &&
      !(own == date && std::equal(own_date->chars(), own_date->chars() + own, where_.date_chars()))) {
    out_.line_joined(2, "NOTE", {"Date also recorded as ", stored_value(own_date->chars(), own, owner)});
  }
}

// NOTE, then a CONT line for each further record of the chain. A chain
// that holds nothing but blanks writes nothing.
void exporter::write_notes(int first, const record_name& owner) {
  if (first < 0) return;
  // First through the chain to find where it ends and whether it says
  // anything; then again to write it.
  int lines = 0;
  bool says_something = false;
  visited_.start();
  for (int k = first; k >= 0; k = jottings_.next_entry) {
    if (!visited_.first_visit(k)) {
      log_.repair(owner.text() + ": the note leads back to note record " + number(k + 1LL) +
                  "; it ends there");
      break;
    }
    if (!fetch_record(db_.notes, k, &jottings_)) {
      if (db_.notes.error() == 0)
        log_.repair(owner.text() + ": note link " + number(k) +
                    " is past the end of zelnotes.dta; the note ends there");
      break;
    }
    ++lines;
    says_something = says_something ||
                     any_byte(jottings_.notes.chars(), std::size_t(jottings_.notes.length()),
                              [](byte_vector v) { return (v > ' ') & (v != 127); });
  }
  if (!says_something) return;

  int k = first;
  for (int line = 0; line < lines; ++line, k = jottings_.next_entry) {
    fetch_record(db_.notes, k, &jottings_);
    const int level = line == 0 ? 1 : 2;
    const char* const tag = line == 0 ? "NOTE" : "CONT";
    const unsigned char* chars = jottings_.notes.chars();
    const int length = jottings_.notes.length();
    ++found_.note_lines;
    if (is_plain_ascii(chars, length)) {  // as nearly every line is
      out_.line(level, tag, std::string_view(reinterpret_cast<const char*>(chars), std::size_t(length)));
      continue;
    }
    const unicode_text t = decode(chars, length, owner);
    // Only a note's first line can read as a pointer.
    value_.clear();
    append_escaped_utf8(t, &value_);
    if (line == 0) keep_from_reading_as_pointer(&value_);
    remember_if_first(t, value_);
    out_.line(level, tag, value_);
  }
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
  const record_name owner{"person", p + 1};
  out_.record('I', p + 1, "INDI");
  write_names(who, owner);
  const char sex = family_links::sex_of(who.gender);
  out_.line(1, "SEX", std::string_view(&sex, 1));
  write_event("BIRT", who.birth, &who.date_birth, owner, "birth");
  write_event("CHR", who.christening, nullptr, owner, "christening");
  write_event("DEAT", who.death, &who.date_death, owner, "death");
  write_event("BURI", who.burial, nullptr, owner, "burial");
  write_notes(who.notes, owner);
  if (db_.place.error() != 0 || db_.notes.error() != 0) return false;

  links.spouse_families(p, who.family_num, visited_, log_,
                        [&](int family) { out_.pointer(1, "FAMS", 'F', family + 1LL); });
  const int parents = who.childs_family;
  if (parents >= links.families())
    log_.repair(owner.text() + ": parents' family link " + number(parents) + " " +
                links.family_target_fault(parents) + "; dropped");
  else if (parents >= 0 && p >= linkable_records)
    log_.repair(owner.text() + ": a record past the " + number(linkable_records) +
                " that links can reach; its parents' family link " + number(parents) +
                " is dropped");
  for (const std::int16_t family : links.parent_families(p))
    out_.pointer(1, "FAMC", 'F', family + 1LL);
  return true;
}

bool exporter::write_family(int f) {
  marriage wed;
  if (!fetch_record(db_.marriages, f, &wed)) return false;
  const record_name owner{"family", f + 1LL};
  out_.record('F', f + 1, "FAM");
  if (links.husband(f) >= 0) out_.pointer(1, "HUSB", 'I', links.husband(f) + 1LL);
  if (links.wife(f) >= 0) out_.pointer(1, "WIFE", 'I', links.wife(f) + 1LL);
  for (const std::int16_t child : links.children(f)) out_.pointer(1, "CHIL", 'I', child + 1LL);
  write_event("MARR", wed.place, nullptr, owner, "marriage place");
  if (db_.place.error() != 0) return false;
  // The grammar gives DIV no value: the tag alone says there was one.
  if (wed.divorce == 'Y' || wed.divorce == 'y') out_.line(1, "DIV");
  return true;
}

// The families pass's rule for how many there are: the control record's
// count, up to the first record that is not whole.
int family_count(database_input& db) {
  const std::int64_t records = db.marriages.record_count();
  const int counted = db.counts.marriage > 0 ? db.counts.marriage : 0;
  return records < counted ? int(records) : counted;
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
// worker's memory is its own, while the writer reads the relations; the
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
  // sizes, before their records are read: the helpers start at once.
  batch_plan plan{0, std::max(settings.batch_records, std::int64_t(1))};
  const bool batches = db.persons.record_count() + summary.families > plan.batch_records;
  const int threads = batches ? std::min({settings.threads, input_count, most_threads}) : 1;
  batch_queue queue(out, log);
  std::unique_ptr<helper> helpers[most_threads];
  int started = 0;
  for (int k = 1; k < threads; ++k) {
    helpers[started] = std::make_unique<helper>(inputs[k], k, settings, decoder, queue, plan);
    if (!helpers[started]->start()) break;
    ++started;
  }
  const auto writer = std::make_unique<worker>(db, 0, true, settings, decoder, queue);
  const bool read = links.read(db.persons, db.counts.person, db.marriages, summary.families);
  if (read) {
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
  } else {
    queue.stop();
  }
  for (int k = 0; k < started; ++k) helpers[k]->join();

  if (!read) return export_result::read_failed;
  if (queue.read_failed(&summary.failed_input)) return export_result::read_failed;
  summary.note_lines = queue.found().note_lines();
  summary.non_ascii = queue.found().non_ascii();
  summary.first_non_ascii = queue.found().first_non_ascii();
  return export_result::done;
}

}  // namespace

export_result export_database(database_input* inputs, int input_count, const export_settings& settings,
                              file_writer& out, repair_log& log, export_summary* summary, int* error) {
  *summary = export_summary();
  code_page_decoder decoder;
  if (const int load_error = decoder.load(*settings.page)) {
    *error = load_error;
    return export_result::no_code_page;
  }
  const export_result result = export_batches(inputs, input_count, settings, decoder, out, log, *summary);
  if (result != export_result::done) return result;
  if (const int write_error = out.error()) {
    *error = write_error;
    return export_result::write_failed;
  }
  return export_result::done;
}
