// core/decimal.cc
#include "core/decimal.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

const char pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void put_pair(char* to, unsigned two_digits) { std::memcpy(to, pairs + 2 * two_digits, 2); }

// Below 100000, as every identifier and record number is: the digits
// without a loop, about a tenth of dezuruvi's instructions fewer than
// the library's std::to_chars. Returns their number.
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

}  // namespace

int format_decimal(long long value, char* to) {
  if (value >= 0 && value < 100000) {
    const int length = write_small(std::uint32_t(value), to);
    to[length] = '\0';
    return length;
  }
  // Larger and negative values are rare: the library's way.
  const std::to_chars_result r = std::to_chars(to, to + 20, value);
  *r.ptr = '\0';
  return int(r.ptr - to);
}
