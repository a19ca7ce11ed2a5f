// convert/date.cc
#include "convert/date.h"

namespace {

const char month[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The two month characters read as a decimal integer: leading blanks and
// tabs skipped, one optional sign, then digits.
int month_number(const char* field) {
  int i = 0;
  while (i < 2 && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < 2 && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  int value = 0;
  for (; i < 2 && is_digit(field[i]); ++i) value = value * 10 + (field[i] - '0');
  return negative ? -value : value;
}

}  // namespace

void date_convert(char* store) {
  // The ten characters are copied out first because the longer result is written over them: the
  // year moves from store[6] to store[7].
  char work[10];
  bool ended = false;
  for (int i = 0; i < 10; ++i) {
    // Once a 0 is met the flag stays set, so bytes left behind it are never taken.
    ended = ended || store[i] == '\0';
    work[i] = ended ? '?' : store[i];
  }

  store[0] = work[0];
  store[1] = work[1];
  store[2] = ' ';
  const int m = work[3] == '?' ? 0 : month_number(work + 3);
  // Month 3 takes month[6] to month[8], "Mar".
  for (int i = 0; i < 3; ++i) store[3 + i] = (m >= 1 && m <= 12) ? month[3 * (m - 1) + i] : '?';
  if (work[6] == '?') {
    store[6] = '\0';
    return;
  }
  store[6] = ' ';
  for (int i = 0; i < 4; ++i) store[7 + i] = work[6 + i];
  store[11] = '\0';
}
