// export/unlinked.h
// The note lines and event records that no link reaches: a note chain
// broken on the way, an event record no person or marriage points at.
// Each names its owner (the person number at its start), so one whose
// owner is a person is kept on that person; one whose owner names
// nobody is told to the log with its text. Records that hold no text
// in the code page (blanks, no-break spaces), and event records whose
// date says nothing ("?") and that hold no place, are nothing to lose
// and are passed over. The tables are fixed.
#ifndef DEZURUVI_EXPORT_UNLINKED_H
#define DEZURUVI_EXPORT_UNLINKED_H

#include <cstdint>
#include <vector>

#include "core/chain.h"
#include "core/record_file.h"
#include "export/database_input.h"
#include "export/positions.h"
#include "export/repair_log.h"
#include "export/report.h"
#include "export/text.h"

// Positions of records, in file order.
using record_list = positions<std::int32_t>;

// The records are looked at as they lie in their files, in one pass over
// each beside the export's other first looks: first every person record
// and every marriage record written, for what their links reach; then
// every note and place record, counted by owner. A second pass, only
// where a record is to be kept or told, puts them in place.
class unlinked_records {
 public:
  // Before the first record; `persons` person records are written.
  void start(std::int64_t persons);
  // A person record's links, and its chain of notes through `note_file`
  // (whose error() tells of a failed read).
  void mark_person(const unsigned char* raw, record_file& note_file);
  void mark_marriage(const unsigned char* raw);
  // Record k of the note or place file, once every link is marked.
  void count_note(std::int64_t k, const unsigned char* raw);
  void count_place(std::int64_t k, const unsigned char* raw);
  // The second passes, through `db`, where needed; texts told to the log
  // are decoded by `page`. False when a read failed: the files tell why.
  bool finish(database_input& db, code_page_decoder& page, repair_log& log);

  record_list notes_of(std::int64_t person) const { return list(notes_, person); }
  record_list events_of(std::int64_t person) const { return list(events_, person); }
  // For the summary: how many are kept on persons, and how many told.
  long long notes_kept() const { return notes_.kept; }
  long long notes_listed() const { return notes_.others; }
  long long events_kept() const { return events_.kept; }
  long long events_listed() const { return events_.others; }

 private:
  static constexpr int owners = 32768;          // a person number is 16-bit
  static constexpr int most_records = 1 << 19;  // kept on persons, of each kind
  struct by_owner {
    int start[owners + 1];
    std::int32_t record[most_records];
    int kept = 0;    // counted to be kept on persons
    int others = 0;  // to be told: no owner, or past most_records
    // Some record's text says something in one code page and nothing in
    // another: counted again once the page is known.
    bool depend_on_page = false;
  };
  static record_list list(const by_owner& b, std::int64_t person) {
    if (person < 0 || person >= owners) return {b.record, b.record};
    return {b.record + b.start[person], b.record + b.start[person + 1]};
  }
  // Whether record k is one no link reaches that says something; if so
  // its owner, -1 for none. Its text is read in `page`, or before the
  // page is known in every page, with `*depends` set where the page
  // decides.
  bool unreached_note(std::int64_t k, const unsigned char* raw, const code_page_decoder* page, bool* depends,
                      int* owner) const;
  bool unreached_place(std::int64_t k, const unsigned char* raw, const code_page_decoder* page, bool* depends,
                       int* owner) const;
  void count(by_owner& b, int owner);
  bool recount(record_file& file, const code_page_decoder& page, by_owner& b);
  // The person a record names by its owner number (bytes 0-1 of a note
  // line and of an event record), when it is one of the persons; -1 for
  // none.
  int owner_of(int person_num) const;
  // What the report tells of record k, whose `owner` count() was given.
  report::unlinked_record told(const record_file& file, const char* person_file, std::int64_t k, const unsigned char* raw,
                       int owner) const;
  bool place_notes(record_file& note_file, const char* person_file, code_page_decoder& page, repair_log& log);
  bool place_events(record_file& place_file, const char* person_file, code_page_decoder& page, repair_log& log);

  std::int64_t persons_ = 0;
  bool note_reached_[owners];  // by position, of the first 32768: links reach no further
  bool event_reached_[owners];
  by_owner notes_;
  by_owner events_;
  chain_guard visited_;
};

// The note records of `lines` (file order) in the order of their chains:
// each chain from its first line (one that no other of them leads to)
// through the lines that follow it, the chains in file order; lines that
// only lead round in a ring come last, from the first in file order.
// False when a read failed.
bool chain_order(record_file& note_file, record_list lines, std::vector<std::int32_t>* order);

#endif
