// convert/decimal.cc
#include "convert/decimal.h"

#include <cstring>

namespace {

const char pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

int format_decimal(long long value, char* to) {
  // Digits from the last, two at a time, on the magnitude as unsigned so
  // that the most negative value works too.
  unsigned long long magnitude = value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
  char digits[20];
  char* const end = digits + sizeof digits;
  char* first = end;
  while (magnitude >= 100) {
    first -= 2;
    std::memcpy(first, pairs + 2 * (magnitude % 100), 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    first -= 2;
    std::memcpy(first, pairs + 2 * magnitude, 2);
  } else {
    *--first = char('0' + magnitude);
  }
  int length = 0;
  if (value < 0) to[length++] = '-';
  std::memcpy(to + length, first, std::size_t(end - first));
  length += int(end - first);
  to[length] = '\0';
  return length;
}
