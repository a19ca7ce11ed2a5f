// export/record_numbers.cc
#include "export/record_numbers.h"

#include <string>

#include "core/records.h"
#include "export/links.h"

namespace {

// Compares the number stored in each record with the record's position, and tells the differences
// to a repair log. The constructor picks the constants of one file; see() then counts positions
// and differences, so it must be called once for each record, in file order. finish() turns those
// totals into closing lines.
std::string number(long long n) { return std::to_string(n); }

// Records whose own number is not their position are told one by one up
// to this many, then counted: a database whose numbers are all shifted
// would otherwise fill the report with one line for each.
constexpr long long told_one_by_one = 10;

}  // namespace

struct record_numbers::file_kind {
  const char* file;     // "zelpers.dta"
  const char* record;   // "person"
  const char* records;  // "persons"
  char kind;            // 'I'
  std::size_t size;     // of a record
  int number_offset;    // of the record's own number
  std::int64_t most;    // records written at most
};

// A negative count is taken as 0, so that with five records finish() says that 1 to 5 lie past the
// 0 counted.
record_numbers::record_numbers(file f, int counted) : kind_(kind_of(f)), counted_(counted > 0 ? counted : 0) {}

// The fifth record is at position 4 and is told as "person 5" and @I5@; it passes unremarked only
// if its own number is 4.
void record_numbers::see(const unsigned char* raw, repair_log& log) {
  const std::int64_t p = position_++;
  const int own = decode_int16(raw + kind_.number_offset);
  if (own == p) return;
  // Counting goes on past the limit: with 14 differing records ten are told here, and finish()
  // adds "4 more".
  if (++differing_ <= told_one_by_one)
    log.repair(std::string(kind_.record) + " " + number(p + 1) + ": the record's own number is " + number(own) +
               ", not its position " + number(p) + " (from 0); it is @" + kind_.kind + number(p + 1) +
               "@ all the same");
}

void record_numbers::finish(const record_file& records, repair_log& log) {
  const std::int64_t p = position_;
  if (differing_ > told_one_by_one)
    log.repair(number(differing_ - told_one_by_one) + " more " + kind_.records +
               " whose own number is not their position; each is written at its position");
  // 1LL makes the sum a long long, so a count of INT_MAX does not overflow.
  if (p > counted_)
    log.repair(std::string(kind_.records) + " " + number(counted_ + 1LL) + " to " + number(p) +
               " lie past the " + number(counted_) + " that zelcont.dta counts; they are written all the same");
  // For persons the limit is INT64_MAX, so this is never true and the sum below cannot overflow.
  if (p > kind_.most)
    log.repair(std::string(kind_.records) + " " + number(kind_.most + 1) + " to " + number(p) + " lie past the " +
               number(kind_.most) + " that links can reach; they are left out");
  report_cut_short(records, kind_.file, kind_.record, kind_.size, log);
}

void report_cut_short(const record_file& records, const char* name, const char* record, std::size_t size,
                      repair_log& log) {
  if (const std::int64_t rest = records.trailing_bytes())
    log.repair(std::string(name) + " ends in " + number(rest) + " bytes of a " + record +
               " record cut short (a whole one has " + number(static_cast<long long>(size)) +
               "); they are left out");
}

// The constants are static because kind_ keeps a reference to them.
const record_numbers::file_kind& record_numbers::kind_of(file f) {
  static const record_numbers::file_kind persons{"zelpers.dta", "person", "persons", 'I',
                                                 person_size,   115,      INT64_MAX};
  static const record_numbers::file_kind families{"zelmarr.dta", "family", "families",      'F',
                                                  marriage_size, 26,       linkable_records};
  // The enumerator needs its class name here, as the local object persons hides it.
  return f == record_numbers::persons ? persons : families;
}
