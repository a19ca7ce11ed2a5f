// convert/decimal.cc
#include "convert/decimal.h"

int format_decimal(long long value, char* to) {
  // Work on the magnitude as unsigned, so the most negative value works too.
  unsigned long long magnitude = value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
  char digits[20];
  int n = 0;
  do {
    digits[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = 0;
  if (value < 0) to[length++] = '-';
  while (n > 0) to[length++] = digits[--n];
  to[length] = '\0';
  return length;
}
