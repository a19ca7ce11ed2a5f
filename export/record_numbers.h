// export/record_numbers.h
// Every whole record of zelpers.dta is a person and every whole record of
// zelmarr.dta a family, at its position, whatever the records' own
// numbers and the control record's counts say: the old converter's
// passes stop at the first record those make them stop at. What differs
// is told to the log as the records are seen in order: the records whose
// own number is not their position, those past the counts, and a last
// record cut short (of the note and place files too).
#ifndef DEZURUVI_EXPORT_RECORD_NUMBERS_H
#define DEZURUVI_EXPORT_RECORD_NUMBERS_H

#include <cstddef>
#include <cstdint>

#include "core/record_file.h"
#include "export/repair_log.h"

class record_numbers {
 public:
  enum file { persons, families };
  // `counted` is the control record's count for the file.
  record_numbers(file f, int counted);

  // The next record of the file, from the first.
  void see(const unsigned char* raw, repair_log& log);
  // After the last whole record of `records`.
  void finish(const record_file& records, repair_log& log);

 private:
  struct file_kind;
  static const file_kind& kind_of(file f);
  const file_kind& kind_;
  int counted_;
  std::int64_t position_ = 0;
  long long differing_ = 0;
};

// A last record cut short, told with its size.
void report_cut_short(const record_file& records, const char* name, const char* record, std::size_t size,
                      repair_log& log);

#endif
