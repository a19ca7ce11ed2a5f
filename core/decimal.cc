// core/decimal.cc
#include "core/decimal.h"

#include <cstdint>
#include <cstring>

namespace {

const char pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void put_pair(char* to, unsigned two_digits) { std::memcpy(to, pairs + 2 * two_digits, 2); }

// Below 100000, as every identifier and record number is: the digits
// without a loop. Returns their number.
int write_small(std::uint32_t v, char* to) {
  if (v < 10) {
    to[0] = char('0' + v);
    return 1;
  }
  if (v < 100) {
    put_pair(to, v);
    return 2;
  }
  const std::uint32_t hundreds = v / 100, below_100 = v - hundreds * 100;
  if (v < 1000) {
    to[0] = char('0' + hundreds);
    put_pair(to + 1, below_100);
    return 3;
  }
  if (v < 10000) {
    put_pair(to, hundreds);
    put_pair(to + 2, below_100);
    return 4;
  }
  const std::uint32_t ten_thousands = hundreds / 100;
  to[0] = char('0' + ten_thousands);
  put_pair(to + 1, hundreds - ten_thousands * 100);
  put_pair(to + 3, below_100);
  return 5;
}

// The digits of `magnitude`, counted first and then written from the
// last, two at a time, in place. Returns their number.
template <class Unsigned>
int write_digits(Unsigned magnitude, char* to) {
  int length = 1;
  for (Unsigned power = 10; magnitude >= power; power *= 10) {
    ++length;
    if (power > Unsigned(~Unsigned(0)) / 10) break;  // the next power would not fit
  }
  char* at = to + length;
  while (magnitude >= 100) {
    at -= 2;
    std::memcpy(at, pairs + 2 * (magnitude % 100), 2);
    magnitude /= 100;
  }
  if (magnitude >= 10)
    std::memcpy(at - 2, pairs + 2 * magnitude, 2);
  else
    at[-1] = char('0' + magnitude);
  return length;
}

int format_any(long long value, char* to) {
  // On the magnitude as unsigned, so that the most negative value works
  // too; in 32 bits when it fits, for the cheaper division.
  const unsigned long long magnitude = value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
  int length = 0;
  if (value < 0) to[length++] = '-';
  if (magnitude <= 0xffffffffull)
    length += write_digits(std::uint32_t(magnitude), to + length);
  else
    length += write_digits(magnitude, to + length);
  to[length] = '\0';
  return length;
}

}  // namespace

int format_decimal(long long value, char* to) {
  if (value >= 0 && value < 100000) {
    const int length = write_small(std::uint32_t(value), to);
    to[length] = '\0';
    return length;
  }
  return format_any(value, to);
}
