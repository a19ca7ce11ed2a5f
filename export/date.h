// export/date.h
// A stored date, "dd/mm/yyyy" with "?" for what is not known, as a date
// of the GEDCOM 5.5.1 grammar: "3 NOV 1910", "NOV 1910", "1910",
// "BET 1900 AND 1999" for "19??", and a phrase in parentheses for what has
// no year to stand on. Every date that has a year becomes a real date;
// whatever part of the stored text the date cannot carry (a day without
// its month, a day the month does not have, a month 13) is marked, so
// that the stored text can go with it.
#ifndef DEZURUVI_EXPORT_DATE_H
#define DEZURUVI_EXPORT_DATE_H

#include <cstddef>
#include <string_view>

struct standard_date {
  // "" when the stored date says nothing at all. "BET 1000 AND 1999" is
  // the longest, so the value is kept here, with no string made for it.
  std::string_view value() const { return std::string_view(chars, length); }
  char chars[24];
  std::size_t length = 0;
  bool partial = false; // a part of the stored text is not in the value
  bool phrase = false;  // nothing reads as a date: the value is to be the
                        // stored text itself, in parentheses
};

// `stored` holds `length` bytes of date text (the day at 0-1, the month at
// 3-4, the year at 6-9); the text ends at `length` or at a byte 0, and
// every position past its end reads as "?".
standard_date convert_date(const unsigned char* stored, int length);

#endif
