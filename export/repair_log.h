// export/repair_log.h
// Where the export tells what it mended: one line for each repair, as
// export/report.h makes them. A line travels as its facts: the record it
// is about, and what it says with the one value that may change from
// record to record kept apart, so that the printer can tell a run of the
// same repair over consecutive records ("I5 to I369, 365 persons: ...").
#ifndef DEZURUVI_EXPORT_REPAIR_LOG_H
#define DEZURUVI_EXPORT_REPAIR_LOG_H

#include <string>

// What a repair says: the words before the changing value, the value
// ("F82": its prefix "F" and its number), the words after it. A repair
// with no such value says only its words before.
struct repair_says {
  std::string before;
  bool varies = false;
  std::string prefix;
  long long value = 0;
  std::string after;

  std::string text() const;
  // Whether the two say the same but for the value.
  bool same_words(const repair_says& other) const {
    return varies == other.varies && before == other.before && prefix == other.prefix && after == other.after;
  }
};

// What a line tells: a repair the export made; a date that family.ged
// gives otherwise than it is stored; facts that cannot all be true,
// which family.ged gives as they are stored. The summary counts each.
enum class line_kind : unsigned char { repair, date, doubt };

struct repair_line {
  char kind = 0;          // 'I' a person, 'F' a family; 0: no record of the export
  long long number = 0;   // from 1, as in the export
  std::string name;       // a person's name as exported, or empty
  repair_says says;
  line_kind what = line_kind::repair;

  // "I12 John Smith: ...", "F3: ..."; a line about no record of the
  // export is what it says.
  std::string text() const;
};

class repair_log {
 public:
  virtual ~repair_log() = default;
  virtual void repair(repair_line line) = 0;
};

#endif
