// dezuruvi/date_test.cc
#include "dezuruvi/date.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(date_convert, cases) {
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"12/03/1900", "12 Mar 1900"},
      {"01/12/1899", "01 Dec 1899"},
      {"01/01/2000", "01 Jan 2000"},
      {"12/??/1900", "12 ??? 1900"},
      {"12/03/????", "12 Mar"},
      {"??/??/????", "?? ???"},
      {"??/03/1900", "?? Mar 1900"},
      {"12-03-1900", "12 Mar 1900"},
      {"12.03.1900", "12 Mar 1900"},
      {"12/3x/1900", "12 Mar 1900"},
      {"12/ 3/1900", "12 Mar 1900"},
      {"12/\t3/1900", "12 Mar 1900"},
      {"12/+3/1900", "12 Mar 1900"},
      {"12/?3/1900", "12 ??? 1900"},
      {"12/1?/1900", "12 Jan 1900"},
      {"12/00/1900", "12 ??? 1900"},
      {"12/13/1900", "12 ??? 1900"},
      {"12/-1/1900", "12 ??? 1900"},
      {"12/x3/1900", "12 ??? 1900"},  // a letter first reads as 0
      {"12/  /1900", "12 ??? 1900"},
      {"12/03/1?00", "12 Mar 1?00"},  // only a "?" first drops the year
      {"12/03/1900EXTRA", "12 Mar 1900"},
      // Short dates: every position past the end reads as "?".
      {"12/03/19", "12 Mar 19??"},
      {"12/03/", "12 Mar"},
      {"12/03", "12 Mar"},
      {"12/3", "12 Mar"},
      {"12/", "12 ???"},
      {"12", "12 ???"},
      {"5", "5? ???"},
      {"", "?? ???"},
  };
  // Each text ends once at its length and once at a byte 0 inside a
  // length of ten; what lies past its end in the field must not show.
  for (const auto& c : cases)
    for (const bool zero_ends_it : {false, true}) {
      unsigned char field[10];
      std::memset(field, 'Z', sizeof field);
      const std::size_t n = std::strlen(c.in);
      std::memcpy(field, c.in, n < 10 ? n : 10);
      if (zero_ends_it && n < 10) field[n] = 0;
      char buffer[26];
      std::memset(buffer, 'Z', sizeof buffer);
      const int length = zero_ends_it && n < 10 ? 10 : int(n);
      EXPECT_EQ(int(std::strlen(c.out)), date_convert(field, length, buffer)) << "input: \"" << c.in << '"';
      EXPECT_STREQ(c.out, buffer) << "input: \"" << c.in << '"' << (zero_ends_it ? " and a byte 0" : "");
    }
}
