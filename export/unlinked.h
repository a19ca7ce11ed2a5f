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

#include "core/record_file.h"
#include "export/database_input.h"
#include "export/owners.h"
#include "export/positions.h"
#include "export/repair_log.h"
#include "export/report.h"
#include "export/text.h"

// Positions of records, in file order.
using record_list = positions<std::int32_t>;

// A record is reached when a link writes it (see owned_records): one
// that only links its owner does not follow is kept on its owner too.
class unlinked_records {
 public:
  // Before the first record; `persons` person records are written, and
  // `written` tells, once decided, which records links write.
  void start(std::int64_t persons, const owned_records& written);
  // Record k of the note or place file: past the records links reach, as
  // the first look meets it; before them, once it is decided that no link
  // writes it.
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
  bool recount(record_file& file, bool notes, const code_page_decoder& page, by_owner& b);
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
  const owned_records* written_ = nullptr;
  by_owner notes_;
  by_owner events_;
};

// The note records of `lines` (file order) in the order of their chains:
// each chain from its first line (one that no other of them leads to)
// through the lines that follow it, the chains in file order; lines that
// only lead round in a ring come last, from the first in file order.
// False when a read failed.
bool chain_order(record_file& note_file, record_list lines, std::vector<std::int32_t>* order);

#endif
