// export/repair_log.h
// Where the export tells what it mended: one line for each link it
// dropped, cut short or added, naming the records by their numbers in the
// file written (person 12 is @I12@, family 3 is @F3@).
#ifndef DEZURUVI_EXPORT_REPAIR_LOG_H
#define DEZURUVI_EXPORT_REPAIR_LOG_H

#include <string>

class repair_log {
 public:
  virtual ~repair_log() = default;
  virtual void repair(const std::string& line) = 0;
};

#endif
