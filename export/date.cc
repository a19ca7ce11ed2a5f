// export/date.cc
#include "export/date.h"

#include <cstdint>
#include <cstring>

#include "core/decimal.h"
#include "core/words.h"

namespace {

const char* const month_names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_unknown(const char* field, int n) {
  for (int i = 0; i < n; ++i)
    if (field[i] != '?') return false;
  return true;
}

// A two-character day or month: digits, or a blank and a digit. Returns
// the value, or -1 when the field is not a number.
int small_number(const char* field) {
  if (is_digit(field[0]) && is_digit(field[1])) return (field[0] - '0') * 10 + (field[1] - '0');
  if ((field[0] == ' ' || field[0] == '0') && is_digit(field[1])) return field[1] - '0';
  return -1;
}

bool is_leap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The days of `month` (1-12); February has 29 unless the year is known
// and not a leap year (`year` 0 stands for not known).
int days_in(int month, int year) {
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year != 0 && !is_leap(year)) return 28;
  return days[month - 1];
}

enum class year_kind { exact, range, unknown, unreadable };

// "1910" exact; "19??" or "192?" a range; "????" unknown; anything else
// (letters, blanks, "?9??") unreadable.
year_kind read_year(const char* field, int* low, int* high) {
  int digits = 0;
  int value = 0;
  while (digits < 4 && is_digit(field[digits])) value = value * 10 + (field[digits++] - '0');
  if (!all_unknown(field + digits, 4 - digits)) return year_kind::unreadable;
  if (digits == 0) return year_kind::unknown;
  int span = 1;
  for (int i = digits; i < 4; ++i) {
    value *= 10;
    span *= 10;
  }
  *low = value;
  *high = value + span - 1;
  if (*low == 0) *low = 1;  // there is no year 0
  if (*high < 1) return year_kind::unreadable;
  return digits == 4 ? year_kind::exact : year_kind::range;
}

// The value is put together in the date's own array.
struct date_text {
  standard_date& d;

  void add(const char* s, std::size_t n) {
    std::memcpy(d.chars + d.length, s, n);
    d.length += n;
  }
  void add(char c) { d.chars[d.length++] = c; }
  void add_number(int n) { d.length += std::size_t(format_decimal(n, d.chars + d.length)); }
  void add_day_and_month(int day, int month) {
    if (day != 0) {
      add_number(day);
      add(' ');
    }
    if (month != 0) add(month_names[month - 1], 3);
  }
};

// Nearly every stored date is whole, "14/02/1842": all ten bytes there, a
// day and a month in digits that the year has, and a year of four digits
// from 1000 on. Such a date's value, "14 FEB 1842", is put together here
// from its bytes; any other is left to the rules below, which give the
// same value for it.
bool whole_date(const unsigned char* stored, standard_date* d) {
  if (!all_digits(load_word<std::uint16_t>(stored)) || !all_digits(load_word<std::uint16_t>(stored + 3)) ||
      !all_digits(load_word<std::uint32_t>(stored + 6)) || stored[2] == 0 || stored[5] == 0)
    return false;
  const int day = (stored[0] - '0') * 10 + (stored[1] - '0');
  const int month = (stored[3] - '0') * 10 + (stored[4] - '0');
  const int year = ((stored[6] - '0') * 10 + (stored[7] - '0')) * 100 + (stored[8] - '0') * 10 + (stored[9] - '0');
  if (year < 1000 || month < 1 || month > 12 || day < 1 || day > days_in(month, year)) return false;
  char* to = d->chars;
  if (day >= 10) *to++ = char(stored[0]);
  *to++ = char(stored[1]);
  *to++ = ' ';
  std::memcpy(to, month_names[month - 1], 3);
  to[3] = ' ';
  std::memcpy(to + 4, stored + 6, 4);
  d->length = std::size_t(to + 8 - d->chars);
  return true;
}

}  // namespace

standard_date convert_date(const unsigned char* stored, int length) {
  standard_date d;
  if (length >= 10 && whole_date(stored, &d)) return d;
  // The ten positions, "?" past the text's end. The usual date fills all
  // ten with no byte 0.
  char work[10];
  if (length >= 10 && !has_zero_byte(stored, 10)) {
    std::memcpy(work, stored, sizeof work);
  } else {
    std::size_t end = length < 1 ? 0 : length < 10 ? std::size_t(length) : 10;
    if (const void* zero = std::memchr(stored, 0, end)) end = std::size_t(static_cast<const unsigned char*>(zero) - stored);
    std::memcpy(work, stored, end);
    std::memset(work + end, '?', sizeof work - end);
  }
  if (all_unknown(work, 2) && all_unknown(work + 3, 2) && all_unknown(work + 6, 4)) return d;

  int low = 0, high = 0;
  const year_kind year = read_year(work + 6, &low, &high);
  const bool month_unknown = work[3] == '?';
  const int month_value = month_unknown ? -1 : small_number(work + 3);
  const int month = month_value >= 1 && month_value <= 12 ? month_value : 0;
  const bool month_lost = !month_unknown && month == 0 && !all_unknown(work + 3, 2);
  const bool day_unknown = all_unknown(work, 2);
  const int day_value = day_unknown ? -1 : small_number(work);
  const int known_year = year == year_kind::exact ? low : 0;
  const int day = month != 0 && day_value >= 1 && day_value <= days_in(month, known_year) ? day_value : 0;
  const bool day_lost = !day_unknown && day == 0;

  date_text t{d};
  switch (year) {
    case year_kind::exact:
      t.add_day_and_month(day, month);
      if (month != 0) t.add(' ');
      t.add_number(low);
      d.partial = month_lost || day_lost;
      return d;
    case year_kind::range:
      t.add("BET ", 4);
      t.add_number(low);
      t.add(" AND ", 5);
      t.add_number(high);
      d.partial = month != 0 || month_lost || !day_unknown;
      return d;
    case year_kind::unknown:
      if (month != 0 && !month_lost) {
        t.add('(');
        t.add_day_and_month(day, month);
        t.add(')');
        d.partial = day_lost;
        return d;
      }
      break;
    case year_kind::unreadable:
      break;
  }
  d.phrase = true;
  return d;
}
