// export/date.cc
#include "export/date.h"

#include <cstdint>
#include <cstring>

#include "core/words.h"

const char* const month_names[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                     "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_separator(unsigned char c) {
  return c == '/' || c == '-' || c == '.' || c == ' ' || c == '\t' || c == 0;
}
// Blanks, tabs and byte 0 say nothing in a field.
bool is_empty_byte(unsigned char c) { return c == ' ' || c == '\t' || c == 0; }

bool all_unknown(const unsigned char* field, int n) {
  for (int i = 0; i < n; ++i)
    if (field[i] != '?') return false;
  return true;
}

bool all_empty(const unsigned char* field, int n) {
  for (int i = 0; i < n; ++i)
    if (!is_empty_byte(field[i])) return false;
  return true;
}

bool is_leap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The days of `month` (1-12); February has 29 unless the year is known
// and not a leap year (`year` 0 stands for not known).
int days_in(int month, int year) {
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year != 0 && !is_leap(year)) return 28;
  return days[month - 1];
}

// A day or a month: not given, a number, or something that is not one.
struct small_field {
  enum { unknown, number, lost } kind = unknown;
  int value = 0;
};

// A two-character day or month at its position, as the old converter
// reads a month: a "?" first is unknown; else blanks and tabs (and a
// byte 0, which ends the old converter's text) skipped, one sign, digits
// up to the first other character. A field that says
// nothing (blanks, tabs, byte 0) is unknown too; one without digits, or
// whose digits a "?" follows ("1?": 1 or 10 to 19), is lost.
small_field read_at_position(const unsigned char* field) {
  small_field f;
  if (field[0] == '?' || all_empty(field, 2)) return f;
  int i = 0;
  while (i < 2 && is_empty_byte(field[i])) ++i;
  bool negative = false;
  if (i < 2 && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  const int first_digit = i;
  int value = 0;
  for (; i < 2 && is_digit(field[i]); ++i) value = value * 10 + (field[i] - '0');
  f.kind = small_field::lost;
  if (i == first_digit || negative || (i < 2 && field[i] == '?')) return f;
  f.kind = small_field::number;
  f.value = value;
  return f;
}

// A day or a month as a part between separators: one or two digits, or
// "?"s. False for anything else.
bool read_part(const unsigned char* part, int n, small_field* f) {
  if (n < 1 || n > 2) return false;
  if (all_unknown(part, n)) {
    *f = small_field();
    return true;
  }
  int value = 0;
  for (int i = 0; i < n; ++i) {
    if (!is_digit(part[i])) return false;
    value = value * 10 + (part[i] - '0');
  }
  f->kind = small_field::number;
  f->value = value;
  return true;
}

enum class year_kind { exact, range, unknown, unreadable };

// "1910" exact; "19??" or "192?" a range; "????" or blanks unknown;
// anything else (letters, "?9??", "19 0") unreadable.
year_kind read_year(const unsigned char* field, int* low, int* high) {
  if (all_empty(field, 4)) return year_kind::unknown;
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
  void add_number(int n) {  // a day, one or two digits
    if (n >= 10) add(char('0' + n / 10));
    add(char('0' + n % 10));
  }
  void add_year(int y) {  // always four digits
    const char digits[] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10),
                           char('0' + y % 10)};
    add(digits, 4);
  }
  void add_day_and_month(int day, int month) {
    if (day != 0) {
      add_number(day);
      add(' ');
    }
    if (month != 0) add(month_names[month - 1], 3);
  }
};

// The stored text itself as a phrase: control bytes as blanks, blanks at
// its ends left out. A text of nothing but "?", blanks and separators
// says nothing and gives no phrase.
void make_phrase(const unsigned char* stored, int length, standard_date* d) {
  int begin = 0, end = length;
  auto blank = [](unsigned char c) { return c <= ' ' || c == 127; };
  while (begin < end && blank(stored[begin])) ++begin;
  while (end > begin && blank(stored[end - 1])) --end;
  bool says = false;
  for (int i = begin; i < end; ++i)
    says = says || !(stored[i] == '?' || is_separator(stored[i]) || blank(stored[i]));
  *d = standard_date();
  if (!says) return;
  date_text t{*d};
  t.add('(');
  for (int i = begin; i < end; ++i) t.add(blank(stored[i]) ? ' ' : char(stored[i]));
  t.add(')');
  d->phrase = true;
}

// The value of a day, a month and a year field, or a phrase of the
// stored text when they make none.
standard_date date_of(small_field day_field, small_field month_field, const unsigned char* year_field,
                      const unsigned char* stored, int length) {
  standard_date d;
  int low = 0, high = 0;
  const year_kind year = read_year(year_field, &low, &high);
  const bool month_lost =
      month_field.kind == small_field::lost ||
      (month_field.kind == small_field::number && (month_field.value < 1 || month_field.value > 12));
  const int month = month_field.kind == small_field::number && !month_lost ? month_field.value : 0;
  const bool day_known = day_field.kind != small_field::unknown;
  const int known_year = year == year_kind::exact ? low : 0;
  const int day = month != 0 && day_field.kind == small_field::number && day_field.value >= 1 &&
                          day_field.value <= days_in(month, known_year)
                      ? day_field.value
                      : 0;
  const bool day_lost = day_known && day == 0;

  date_text t{d};
  switch (year) {
    case year_kind::exact:
      t.add_day_and_month(day, month);
      if (month != 0) t.add(' ');
      t.add_year(low);
      d.has_year = true;
      d.partial = month_lost || day_lost;
      return d;
    case year_kind::range:
      t.add("BET ", 4);
      t.add_year(low);
      t.add(" AND ", 5);
      t.add_year(high);
      d.partial = month != 0 || month_lost || day_known;
      return d;
    case year_kind::unknown:
      if (month != 0) {
        t.add('(');
        t.add_day_and_month(day, month);
        t.add(')');
        d.partial = day_lost;
        return d;
      }
      if (!month_lost && !day_known) return d;  // nothing is known
      break;
    case year_kind::unreadable:
      break;
  }
  make_phrase(stored, length, &d);
  return d;
}

// Nearly every stored date is whole, "14/02/1842": all ten bytes there, a
// day and a month in digits that the year has, "/" between them, and a
// year of four digits from 1000 on. Such a date's value, "14 FEB 1842",
// is put together here from its bytes; any other is left to the rules
// above, which give the same value for it.
bool whole_date(const unsigned char* stored, standard_date* d) {
  if (!all_digits(load_word<std::uint16_t>(stored)) || !all_digits(load_word<std::uint16_t>(stored + 3)) ||
      !all_digits(load_word<std::uint32_t>(stored + 6)) || !is_separator(stored[2]) ||
      !is_separator(stored[5]))
    return false;
  const int day = (stored[0] - '0') * 10 + (stored[1] - '0');
  const int month = (stored[3] - '0') * 10 + (stored[4] - '0');
  const int year =
      ((stored[6] - '0') * 10 + (stored[7] - '0')) * 100 + (stored[8] - '0') * 10 + (stored[9] - '0');
  if (year < 1000 || month < 1 || month > 12 || day < 1 || day > days_in(month, year)) return false;
  char* to = d->chars;
  if (day >= 10) *to++ = char(stored[0]);
  *to++ = char(stored[1]);
  *to++ = ' ';
  std::memcpy(to, month_names[month - 1], 3);
  to[3] = ' ';
  std::memcpy(to + 4, stored + 6, 4);
  d->length = std::size_t(to + 8 - d->chars);
  d->has_year = true;
  return true;
}

// A text of another shape, by its parts between separators.
standard_date date_of_parts(const unsigned char* stored, int length) {
  int begin = 0, end = length;
  while (begin < end && is_empty_byte(stored[begin])) ++begin;
  while (end > begin && is_empty_byte(stored[end - 1])) --end;
  int starts[3], ends[3], parts = 0;
  for (int i = begin; i <= end && parts <= 3; ++i) {
    if (i < end && !is_separator(stored[i])) continue;
    if (parts < 3) {
      starts[parts] = parts == 0 ? begin : ends[parts - 1] + 1;
      ends[parts] = i;
    }
    ++parts;
  }
  small_field day, month;
  standard_date d;
  if (begin == end) return d;
  if (parts != 3 || !read_part(stored + starts[0], ends[0] - starts[0], &day) ||
      !read_part(stored + starts[1], ends[1] - starts[1], &month) || ends[2] - starts[2] != 4) {
    make_phrase(stored, length, &d);
    return d;
  }
  return date_of(day, month, stored + starts[2], stored, length);
}

}  // namespace

standard_date convert_date(const unsigned char* stored, int length) {
  if (length > 10) length = 10;
  standard_date d;
  if (length < 1) return d;
  if (length == 10 && whole_date(stored, &d)) return d;
  if (length == 10 && is_separator(stored[2]) && is_separator(stored[5]))
    return date_of(read_at_position(stored), read_at_position(stored + 3), stored + 6, stored, length);
  return date_of_parts(stored, length);
}

date_choice choose_date(const standard_date& event, const standard_date& own) {
  date_choice c;
  if (event.has_year)
    c.date = date_source::event;
  else if (own.has_year)
    c.date = date_source::own;
  else if (event.gives_anything())
    c.date = date_source::event;
  else if (own.gives_anything())
    c.date = date_source::own;
  else
    return c;
  const standard_date& chosen = c.date == date_source::event ? event : own;
  const standard_date& other = c.date == date_source::event ? own : event;
  if (other.gives_anything() && (other.value() != chosen.value() || other.partial))
    c.also = c.date == date_source::event ? date_source::own : date_source::event;
  return c;
}
