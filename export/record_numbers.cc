// export/record_numbers.cc
#include "export/record_numbers.h"

#include <cstdint>
#include <string>

#include "core/records.h"
#include "export/links.h"

namespace {

std::string number(long long n) { return std::to_string(n); }

// Records whose own number is not their position are told one by one up
// to this many, then counted: a database whose numbers are all shifted
// would otherwise fill the report with one line for each.
constexpr long long told_one_by_one = 10;

struct file_kind {
  const char* file;     // "zelpers.dta"
  const char* record;   // "person"
  const char* records;  // "persons"
  char kind;            // 'I'
  std::size_t size;     // of a record
  int number_offset;    // of the record's own number
  std::int64_t most;    // records written at most
};

void cut_short(const record_file& file, const char* name, const char* record, std::size_t size,
               repair_log& log) {
  if (const std::int64_t rest = file.trailing_bytes())
    log.repair(std::string(name) + " ends in " + number(rest) + " bytes of a " + record +
               " record cut short (a whole one has " + number(static_cast<long long>(size)) +
               "); they are left out");
}

bool report(record_file& file, int counted, const file_kind& k, repair_log& log) {
  long long differing = 0;
  file.rewind();
  std::int64_t p = 0;
  for (const unsigned char* raw; (raw = file.next_record()) != nullptr; ++p) {
    const int own = decode_int16(raw + k.number_offset);
    if (own == p) continue;
    if (++differing <= told_one_by_one)
      log.repair(std::string(k.record) + " " + number(p + 1) + ": the record's own number is " + number(own) +
                 ", not its position " + number(p) + " (from 0); it is @" + k.kind + number(p + 1) +
                 "@ all the same");
  }
  if (file.error() != 0) return false;
  if (differing > told_one_by_one)
    log.repair(number(differing - told_one_by_one) + " more " + k.records +
               " whose own number is not their position; each is written at its position");
  const int count = counted > 0 ? counted : 0;
  if (p > count)
    log.repair(std::string(k.records) + " " + number(count + 1LL) + " to " + number(p) + " lie past the " +
               number(count) + " that zelcont.dta counts; they are written all the same");
  if (p > k.most)
    log.repair(std::string(k.records) + " " + number(k.most + 1) + " to " + number(p) + " lie past the " +
               number(k.most) + " that links can reach; they are left out");
  cut_short(file, k.file, k.record, k.size, log);
  return true;
}

}  // namespace

bool report_record_numbers(database_input& db, repair_log& log) {
  static const file_kind persons{"zelpers.dta", "person", "persons", 'I', person_size, 115, INT64_MAX};
  static const file_kind families{"zelmarr.dta", "family", "families",      'F',
                                  marriage_size, 26,       linkable_records};
  if (!report(db.persons, db.counts.person, persons, log) ||
      !report(db.marriages, db.counts.marriage, families, log))
    return false;
  // The note and place files have no numbers or counts; only their ends.
  cut_short(db.notes, "zelnotes.dta", "note", notes_size, log);
  cut_short(db.place, "zelplace.dta", "place", place_size, log);
  return true;
}
