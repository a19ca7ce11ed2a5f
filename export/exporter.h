// export/exporter.h
// The records of the database as lines of GEDCOM 5.5.1 in UTF-8, for the
// genealogy programs of today: the same persons and families the
// converter writes, each identified by its record position (@I1@ is the
// first person record, @F1@ the first marriage record), names in their
// words, dates in the grammar's form, texts decoded from the database's
// code page, and every relation as the links made it whole. The memory
// used is fixed.
#ifndef DEZURUVI_EXPORT_EXPORTER_H
#define DEZURUVI_EXPORT_EXPORTER_H

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/chain.h"
#include "core/records.h"
#include "export/cut_record.h"
#include "export/database_input.h"
#include "export/date.h"
#include "export/lines.h"
#include "export/links.h"
#include "export/owners.h"
#include "export/repair_log.h"
#include "export/report.h"
#include "export/second_look.h"
#include "export/text.h"
#include "export/unlinked.h"

// The exporter's version, in the header's SOUR and in --version.
constexpr char export_version[] = "1.0";

struct export_settings {
  const code_page* page;     // nullptr: found from the texts
  std::string file_name;     // the header's FILE line; empty for none
  const std::tm* today;      // the header's DATE; nullptr for none
  // Records to a batch, and converting threads at most (up to
  // most_threads): the front end gives the processors it may run on, a
  // test as many as it tries. The calling thread converts batches and
  // writes them all; with two threads or more and two batches or more,
  // helpers convert beside it.
  std::int64_t batch_records = 1024;
  int threads = 1;
};

// What the records converted found that the summary tells.
struct batch_findings {
  long long note_lines = 0;
  long long non_ascii = 0;    // characters decoded from bytes of 128 and above
  long long upper_controls = 0;  // control bytes from 128 up, left out
  long long undefined[128] = {};  // characters from bytes the page leaves undefined, by byte - 128
  std::string first_owner;    // of the first text decoded outside ASCII, "I5"
  std::string first_written;  // the first value written outside ASCII from then on
};

// The place and note records written on an event or in a note, for the
// summary, marked by every thread: a record may be written by batches on
// two threads; it counts once.
struct written_records {
  std::atomic<unsigned char> place[linkable_records];
  std::atomic<unsigned char> note[linkable_records];
  void clear();
  std::int64_t places() const;
  std::int64_t notes() const;
};

// The exact births and deaths of the persons links reach, and the
// families' marriage dates, for the look at the families once every
// batch is written: each person and family is written once, by one
// thread, into its own slot. Fixed, as links reach only the first
// linkable_records.
struct life_table {
  exact_day birth[linkable_records];
  exact_day death[linkable_records];
  exact_day married[linkable_records];
  void clear();
  life_dates of(int person) const {
    life_dates d;
    d.birth = birth[person];
    d.death = death[person];
    return d;
  }
};

// What every exporter reads beside the database: the relations made
// whole, the records no link reaches; and where each marks what it wrote.
struct export_tables {
  const family_links& links;
  const owned_records& owners;
  const unlinked_records& unlinked;
  written_records& written;
  const cut_records& cut;
  life_table& lives;  // each exporter fills the slots of the records it writes
};

// Whose text or link a message is about: I5, F2.
struct record_name {
  char kind;
  long long number;
  std::string text() const { return kind + std::to_string(number); }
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

// Writes records as lines, one thread's: each thread has an exporter of
// its own, reading through its own input.
class exporter {
 public:
  exporter(database_input& db, const export_settings& settings, const export_tables& tables,
           const code_page_decoder& decoder, gedcom_lines& out, repair_log& log)
      : db_(db), settings_(settings), links_(tables.links), owners_(tables.owners), unlinked_(tables.unlinked),
        written_(tables.written), cut_(tables.cut), lives_(tables.lives), out_(out), log_(log), decoder_(decoder),
        told_(decoder) {}

  void write_header();
  void write_trailer() { out_.line(0, "TRLR"); }
  // Writes the records of positions [first, last): the persons', then
  // the families'. False when a read failed: the input's files tell why.
  bool write_records(std::int64_t first, std::int64_t last);
  // What the records written since the last call found; then nothing.
  batch_findings take_findings();
  // Once every record is written: each child's birth against its
  // parents' births and deaths, person by person, then each family's
  // marriage against its spouses', told to `log` in record order (see
  // export/second_look.h).
  void look_at_families(repair_log& log);

 private:
  bool write_individual(std::int64_t p);
  bool write_family(int f);

  // Decoding and the first text outside ASCII, for the summary.
  unicode_text decode(const unsigned char* chars, int length, const record_name& owner,
                      bool controls_as_blanks = false);
  // With `counted` false, for the report: nothing of it goes into the
  // summary's counts.
  template <int N>
  name_text name_part(const text<N>& field, const record_name& owner, bool counted = true);
  // Another person's name, as the report names them ("Mary Smith"); ""
  // for a blank record or none.
  std::string name_of(std::int64_t p);
  // Another person's sex, 'U' for a blank record or none.
  char sex_of(std::int64_t p);
  const std::string& value(const unicode_text& t);
  std::string_view value(const name_text& t);
  std::string_view stored_value(const unsigned char* chars, int length, const record_name& owner);
  void remember_if_first(const unicode_text& t, const std::string& written);
  void remember_if_first(bool non_ascii, std::string_view written);

  void write_names(const person& who, const record_name& owner);
  // `by` is the link that leads to the event record: none for one no
  // link reaches, kept on the person it names.
  bool write_event(std::string_view tag, int link, event_link by, const text<11>* own_date, const record_name& owner,
                   const char* link_name, bool own_phrase_makes_event = true, const char* type = nullptr);
  // Tells why the link `by` does not take event record `link`, which
  // where_ holds.
  void tell_elsewhere(int link, event_link writer, const record_name& owner, const char* link_name);
  bool write_unlinked_notes(std::int64_t p, const record_name& owner);
  std::string_view date_value(const standard_date& d, const record_name& owner);
  // A converted date as the report gives it: a phrase decoded for the
  // report, uncounted.
  std::string told_date(const standard_date& d);
  std::string_view shown_value(const unsigned char* chars, int length, const record_name& owner);
  void write_notes(std::int64_t p, int first, const record_name& owner);
  // A person or family record whose every byte is 0.
  void write_blank(const record_name& owner);
  // The record a report line is about: a person with the name as written.
  report_record about(const record_name& owner) const {
    return {owner.kind, owner.number, owner.kind == 'I' ? shown_.view() : std::string_view()};
  }

  database_input& db_;
  const export_settings& settings_;
  const family_links& links_;
  const owned_records& owners_;
  const unlinked_records& unlinked_;
  written_records& written_;
  const cut_records& cut_;
  life_table& lives_;
  gedcom_lines& out_;
  repair_log& log_;
  code_page_decoder decoder_;
  code_page_decoder told_;  // for the report's texts, which the summary does not count
  batch_findings found_;
  long long non_ascii_told_ = 0;  // of the decoder's counts, in findings taken
  long long controls_told_ = 0;
  place where_{};
  notes jottings_{};
  chain_guard visited_;  // a chain of notes, then one of marriages: never both at once
  std::string value_;  // reused for every value, so no line allocates
  std::string line_;   // and for the NAME line
  name_text shown_;  // the person's name as written, for the report
  exact_day written_date_ = 0;  // the exact DATE of the last event written, 0 for none
  std::vector<std::int32_t> unlinked_order_;
};


#endif
