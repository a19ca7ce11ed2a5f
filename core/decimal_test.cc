// core/decimal_test.cc
#include "core/decimal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

// The values 99999 and 100000 lie on either side of the path without a loop, 4294967295 and
// 4294967296 on either side of 32-bit division.
TEST(format_decimal, cases) {
  static const struct {
    long long value;
    const char* text;
  } cases[] = {
      {0, "0"}, {7, "7"}, {32768, "32768"}, {-1, "-1"}, {-32767, "-32767"},
      // Where the number of digits changes, in each of the ways of writing them.
      {9, "9"}, {10, "10"}, {99, "99"}, {100, "100"}, {999, "999"}, {1000, "1000"},
      {9999, "9999"}, {10000, "10000"}, {99999, "99999"}, {100000, "100000"}, {-100000, "-100000"},
      {4294967295, "4294967295"}, {4294967296, "4294967296"},
      {LLONG_MIN, "-9223372036854775808"}, {LLONG_MAX, "9223372036854775807"},
  };
  for (const auto& c : cases) {
    // Just enough for LLONG_MIN: a sign, 19 digits and the 0.
    char text[21];
    EXPECT_EQ(int(std::strlen(c.text)), format_decimal(c.value, text));
    EXPECT_STREQ(c.text, text);
  }
}
