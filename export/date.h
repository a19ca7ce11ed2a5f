// export/date.h
// A stored date as a date of the GEDCOM 5.5.1 grammar: "3 NOV 1910",
// "NOV 1910", "1910", "BET 1900 AND 1999" for "19??", "ABT 1890", and a
// phrase in parentheses for a text that is no date. Nothing is made up:
// a value holds only what the text says, and where the value does not
// show the text whole (a day without its month, a day the month does not
// have, a month 13, a stray character after a day's digits, "ca" for
// ABT) the date is marked, so that the stored text can go with it.
//
// A text of the usual layout, ten characters with any sign but a digit at
// 2 and 5 ("dd/mm/yyyy", "dd.mm.yyyy", "dd,mm,yyyy"), is read at its
// positions as the old converter reads it: day and month with blanks and
// tabs skipped, one sign and digits, a "?" first for unknown; the year
// four digits, or digits then "?". A date typed as words is read as
// people write one: "1890", "MAR 1890", "3 March 1890", "Sept. 1890",
// and any of them after "ABT", "about", "ca", "circa" or "c." (ABT),
// "BEF", "before", "AFT" or "after", in any case. Any other text is read
// by its parts between signs when it has three: a day and a month of one
// or two digits, or "?", and a year of four; otherwise it is a phrase.
#ifndef DEZURUVI_EXPORT_DATE_H
#define DEZURUVI_EXPORT_DATE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// The months' names in English, January first. The grammar names a
// month by their first three letters ("JAN").
extern const char* const month_names[12];

struct standard_date {
  // "" when the stored text says nothing at all. "BET 1000 AND 1999" is
  // the longest date and "(" ten bytes ")" the longest phrase, so the
  // value is kept here, with no string made for it.
  std::string_view value() const { return std::string_view(chars, length); }
  bool gives_anything() const { return length != 0; }
  char chars[24];
  std::size_t length = 0;
  bool has_year = false;  // an exact year ("19??" is a range, "ABT 1890" about one)
  bool partial = false;   // the value does not show the stored text whole
  bool phrase = false;    // the value is the stored text in parentheses, in
                          // the database's bytes (control bytes as blanks),
                          // still to be decoded
  // Where the value gives a day, a month and a year and nothing more
  // ("3 NOV 1910"): year * 10000 + month * 100 + day, so that an earlier
  // date is a smaller number; else 0.
  std::int32_t exact = 0;
};

// `stored` holds `length` bytes of date text (at most ten count).
standard_date convert_date(const unsigned char* stored, int length);

// Which of an event's two dates its DATE line takes: the event record's
// when it has an exact year; else the record's own (a person's birth or
// death date, a marriage record's date) when that has one; else whichever
// gives anything, the event record's first. `also` is the other when it
// gives something the DATE does not say: a different value, or a part
// lost on the way; its stored text goes into the event's NOTE.
enum class date_source { none, event, own };
struct date_choice {
  date_source date = date_source::none;
  date_source also = date_source::none;
};
date_choice choose_date(const standard_date& event, const standard_date& own);

#endif
