// export/date.cc
#include "export/date.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/words.h"

const char* const month_names[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                     "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
// The signs that say nothing of a date, between its parts or alone.
bool is_separator(unsigned char c) {
  return c == '/' || c == '-' || c == '.' || c == ' ' || c == '\t' || c == 0;
}
// What may stand between the parts of a date: any byte but a digit, a
// letter or "?" ("3/11/1910", "3,11,1910", "3:11:1910").
bool is_sign(unsigned char c) { return !is_digit(c) && !is_ascii_letter(c) && c != '?'; }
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
// A number may have a stray character after its digits ("1a"): the
// value is the digits', and the stored text goes with it.
struct small_field {
  enum { unknown, number, lost } kind = unknown;
  int value = 0;
  bool stray = false;
};

// A two-character day or month at its position, as the old converter
// reads a month: a "?" first is unknown; else blanks and tabs (and a
// byte 0, which ends the old converter's text) skipped, one sign, digits
// up to the first other character. A field that says
// nothing (blanks, tabs, byte 0) is unknown too; one without digits, or
// whose digits a "?" follows ("1?": 1 or 10 to 19), is lost. Any other
// character after the digits is stray.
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
  f.stray = i < 2 && !is_empty_byte(field[i]);
  return f;
}

// A day or a month as a part between signs: one or two digits, with one
// stray character after them or none, or "?"s. False for anything else.
bool read_part(const unsigned char* part, int n, small_field* f) {
  if (n < 1 || n > 3) return false;
  if (n <= 2 && all_unknown(part, n)) {
    *f = small_field();
    return true;
  }
  int digits = 0, value = 0;
  for (; digits < n && digits < 2 && is_digit(part[digits]); ++digits) value = value * 10 + (part[digits] - '0');
  if (digits == 0 || n - digits > 1 || (digits < n && (is_digit(part[digits]) || part[digits] == '?')))
    return false;
  f->kind = small_field::number;
  f->value = value;
  f->stray = digits < n;
  return true;
}

enum class year_kind { exact, range, unknown, unreadable };

// "1910" exact; "19??" or "192?" a range; "????" or blanks unknown;
// anything else (letters, "?9??", "19 0") unreadable, and so is "9999",
// the nines typed where the year is not known: no date is of that year.
bool all_nines(const unsigned char* year) { return std::memcmp(year, "9999", 4) == 0; }

year_kind read_year(const unsigned char* field, int* low, int* high) {
  if (all_empty(field, 4)) return year_kind::unknown;
  if (all_nines(field)) return year_kind::unreadable;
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
  const bool stray = day_field.stray || month_field.stray;

  date_text t{d};
  switch (year) {
    case year_kind::exact:
      t.add_day_and_month(day, month);
      if (month != 0) t.add(' ');
      t.add_year(low);
      d.has_year = true;
      if (day != 0) d.exact = low * 10000 + month * 100 + day;
      d.partial = month_lost || day_lost || stray;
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
        d.partial = day_lost || stray;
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
      !all_digits(load_word<std::uint32_t>(stored + 6)) || is_digit(stored[2]) || is_digit(stored[5]))
    return false;
  const int day = (stored[0] - '0') * 10 + (stored[1] - '0');
  const int month = (stored[3] - '0') * 10 + (stored[4] - '0');
  const int year =
      ((stored[6] - '0') * 10 + (stored[7] - '0')) * 100 + (stored[8] - '0') * 10 + (stored[9] - '0');
  if (year < 1000 || year == 9999 || month < 1 || month > 12 || day < 1 || day > days_in(month, year)) return false;
  char* to = d->chars;
  if (day >= 10) *to++ = char(stored[0]);
  *to++ = char(stored[1]);
  *to++ = ' ';
  std::memcpy(to, month_names[month - 1], 3);
  to[3] = ' ';
  std::memcpy(to + 4, stored + 6, 4);
  d->length = std::size_t(to + 8 - d->chars);
  d->has_year = true;
  d->exact = year * 10000 + month * 100 + day;
  return true;
}

// The usual layout: ten bytes, the day at 0 and 1, the month at 3 and 4,
// the year at 6 to 9, and at 2 and 5 any byte that is not a digit. A
// letter there makes the layout only of digits: "12a03a1900" is one,
// "3 MAR 1890" and "until 1890" are words.
bool is_layout(const unsigned char* stored) {
  if (is_digit(stored[2]) || is_digit(stored[5])) return false;
  if (!is_ascii_letter(stored[2]) && !is_ascii_letter(stored[5])) return true;
  return !is_ascii_letter(stored[0]) && !is_ascii_letter(stored[1]) && !is_ascii_letter(stored[3]) &&
         !is_ascii_letter(stored[4]);
}

// Whether `word` (n letters) is `name` or its first three letters or
// more, in any case: "MAR", "Mar", "March", "Sept".
bool names(const unsigned char* word, int n, const char* name, int shortest) {
  if (n < shortest || n > int(std::strlen(name))) return false;
  for (int i = 0; i < n; ++i)
    if (to_ascii_upper(char(word[i])) != name[i]) return false;
  return true;
}

// The month a word names, 1 to 12, or 0.
int month_named(const unsigned char* word, int n) {
  for (int m = 0; m < 12; ++m)
    if (names(word, n, month_names[m], 3)) return m + 1;
  return 0;
}

// The grammar's word for a word that says a date is not exact: "ABT"
// for "about", "ca", "circa" and "c.", "BEF" for "before", "AFT" for
// "after", in any case; nullptr for any other word. `stop_or_digit`:
// a full stop or a digit follows it, as a "c" must ("c.1890", "c1890").
const char* qualifier_named(const unsigned char* word, int n, bool stop_or_digit) {
  static const struct {
    const char* word;
    const char* value;
  } words[] = {{"ABT", "ABT"}, {"ABOUT", "ABT"}, {"CA", "ABT"},     {"CIRCA", "ABT"},
               {"BEF", "BEF"}, {"BEFORE", "BEF"}, {"AFT", "AFT"}, {"AFTER", "AFT"}};
  if (n == 1 && (word[0] == 'c' || word[0] == 'C')) return stop_or_digit ? "ABT" : nullptr;
  for (const auto& w : words)
    if (names(word, n, w.word, int(std::strlen(w.word)))) return w.value;
  return nullptr;
}

// Whether the stored text is the value as it stands: the same letters in
// any case, blanks at its ends aside and each run of them one.
bool shows_as_typed(const unsigned char* stored, int begin, int end, const standard_date& d) {
  std::size_t at = 0;
  for (int i = begin; i < end; ++i) {
    if (is_empty_byte(stored[i])) {
      if (is_empty_byte(stored[i - 1])) continue;
      if (at >= d.length || d.chars[at] != ' ') return false;
    } else if (at >= d.length || to_ascii_upper(char(stored[i])) != d.chars[at]) {
      return false;
    }
    ++at;
  }
  return at == d.length;
}

// A date as people typed it: a year alone ("1890", and "189?" for a
// decade), a month and a year ("MAR 1890", "March 1890", "Sept. 1890"), a
// day, a month and a year ("3 Mar 1890", "3-MAR-1890"), any of them but
// the decade after "ABT", "about", "ca", "circa", "c." ("ABT"), "BEF",
// "before" or "AFT", "after", with a full stop after a word or none. The
// year has four digits (a shorter one may be cut off by the field's end);
// the month is named in English. False for any other text.
bool typed_date(const unsigned char* stored, int length, standard_date* d) {
  int begin = 0, end = length;
  while (begin < end && is_empty_byte(stored[begin])) ++begin;
  while (end > begin && is_empty_byte(stored[end - 1])) --end;
  // Every such date holds a letter but a year alone: the dates of the
  // layout ("??/??/1890") are passed over at once.
  if (end - begin != 4 && std::none_of(stored + begin, stored + end, is_ascii_letter<unsigned char>)) return false;
  // The words: runs of letters, or of digits and "?", between signs.
  struct word {
    int begin, end;
    bool letters;
  } words[4];
  int count = 0;
  for (int i = begin; i < end;) {
    const bool letters = is_ascii_letter(stored[i]);
    if (!letters && !is_digit(stored[i]) && stored[i] != '?') {
      if (i == begin || !(is_separator(stored[i]) || stored[i] == ',')) return false;
      ++i;
      continue;
    }
    if (count == 4) return false;
    int j = i;
    while (j < end && (letters ? is_ascii_letter(stored[j]) : is_digit(stored[j]) || stored[j] == '?')) ++j;
    words[count++] = {i, j, letters};
    i = j;
  }
  if (count == 0 || words[count - 1].end != end || words[count - 1].letters) return false;

  int w = 0;
  const char* qualifier = nullptr;
  if (words[0].letters) {
    const int after = words[0].end;
    qualifier = qualifier_named(stored + words[0].begin, after - words[0].begin,
                                after < end && (stored[after] == '.' || is_digit(stored[after])));
    if (qualifier != nullptr) ++w;
  }
  small_field day;
  if (w + 2 < count && !words[w].letters && words[w + 1].letters) {
    if (!read_part(stored + words[w].begin, words[w].end - words[w].begin, &day) || day.stray) return false;
    ++w;
  }
  int month = 0;
  if (w < count && words[w].letters) {
    month = month_named(stored + words[w].begin, words[w].end - words[w].begin);
    if (month == 0) return false;
    ++w;
  }
  if (w != count - 1 || words[w].end - words[w].begin != 4) return false;
  int low = 0, high = 0;
  const year_kind year = read_year(stored + words[w].begin, &low, &high);
  if (year != year_kind::exact && (year != year_kind::range || qualifier != nullptr || month != 0)) return false;

  *d = standard_date();
  date_text t{*d};
  if (year == year_kind::range) {
    t.add("BET ", 4);
    t.add_year(low);
    t.add(" AND ", 5);
    t.add_year(high);
  } else {
    if (qualifier != nullptr) {
      t.add(qualifier, 3);
      t.add(' ');
    }
    const bool day_given = day.kind == small_field::number;
    const int day_value = day_given && day.value >= 1 && day.value <= days_in(month, low) ? day.value : 0;
    t.add_day_and_month(day_value, month);
    if (month != 0) t.add(' ');
    t.add_year(low);
    d->has_year = qualifier == nullptr;
    if (qualifier == nullptr && day_value != 0) d->exact = low * 10000 + month * 100 + day_value;
    if (day_given && day_value == 0) d->partial = true;
  }
  d->partial = d->partial || !shows_as_typed(stored, begin, end, *d);
  return true;
}

// A text of another shape, by its parts between signs.
standard_date date_of_parts(const unsigned char* stored, int length) {
  int begin = 0, end = length;
  while (begin < end && is_empty_byte(stored[begin])) ++begin;
  while (end > begin && is_empty_byte(stored[end - 1])) --end;
  int starts[3], ends[3], parts = 0;
  for (int i = begin; i <= end && parts <= 3; ++i) {
    if (i < end && !is_sign(stored[i])) continue;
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
  if (typed_date(stored, length, &d)) return d;
  if (length == 10 && is_layout(stored))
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
