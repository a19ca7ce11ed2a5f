// export/repair_log.h
// Where the export tells what it mended: one line for each repair, as
// export/report.h makes them.
#ifndef DEZURUVI_EXPORT_REPAIR_LOG_H
#define DEZURUVI_EXPORT_REPAIR_LOG_H

#include <string>

class repair_log {
 public:
  virtual ~repair_log() = default;
  virtual void repair(const std::string& line) = 0;
};

#endif
