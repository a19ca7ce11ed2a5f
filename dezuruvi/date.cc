// dezuruvi/date.cc
#include "dezuruvi/date.h"

#include <cstring>

#include "core/words.h"

namespace {

const char month[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The two month characters read as a decimal integer: leading blanks and
// tabs skipped, one optional sign, then digits.
int month_number(const char* field) {
  if (is_digit(field[0]) && is_digit(field[1])) return (field[0] - '0') * 10 + (field[1] - '0');
  int i = 0;
  while (i < 2 && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < 2 && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  int value = 0;
  for (; i < 2 && is_digit(field[i]); ++i) value = value * 10 + (field[i] - '0');
  return negative ? -value : value;
}

}  // namespace

int date_convert(const unsigned char* field, int length, char* store) {
  std::size_t end = length < 1 ? 0 : length < 10 ? std::size_t(length) : 10;
  if (end < 10 || has_zero_byte(field, 10)) {  // the usual date has none
    for (std::size_t i = 0; i < end; ++i)
      if (field[i] == 0) end = i;
  }
  // The usual date fills its ten bytes and is read where it stands; a
  // shorter one is padded with '?' in a work area. (Copying every date
  // there first cost a stall on each: the year is read back across two
  // of the copy's stores.)
  const char* work = reinterpret_cast<const char*>(field);
  char padded[10];
  if (end < 10) {
    std::memcpy(padded, field, sizeof padded);
    for (std::size_t i = end; i < 10; ++i) padded[i] = '?';
    work = padded;
  }

  store[0] = work[0];
  store[1] = work[1];
  store[2] = ' ';
  const int m = work[3] == '?' ? 0 : month_number(work + 3);
  std::memcpy(store + 3, m >= 1 && m <= 12 ? month + 3 * (m - 1) : "???", 3);
  if (work[6] == '?') {
    store[6] = '\0';
    return 6;
  }
  store[6] = ' ';
  std::memcpy(store + 7, work + 6, 4);
  store[11] = '\0';
  return 11;
}
