// export/date_test.cc
#include "export/date.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(export_date, stored_dates_in_the_grammar) {
  static const struct {
    const char* stored;
    const char* value;
    bool partial, phrase;
  } cases[] = {
      {"03/11/1910", "3 NOV 1910", false, false},
      {"31/12/1899", "31 DEC 1899", false, false},
      {"??/11/1910", "NOV 1910", false, false},
      {"12/??/1910", "1910", true, false},  // a day without its month
      {"??/??/1910", "1910", false, false},
      {"??/??/19??", "BET 1900 AND 1999", false, false},
      {"??/??/192?", "BET 1920 AND 1929", false, false},
      {"??/??/1???", "BET 1000 AND 1999", false, false},
      {"12/03/19??", "BET 1900 AND 1999", true, false},
      {"??/??/????", "", false, false},
      {"", "", false, false},
      {"12/11/????", "(12 NOV)", false, false},
      {"??/11/????", "(NOV)", false, false},
      {"12/??/????", "", false, true},
      // A day the month does not have counts as unknown.
      {"31/09/1823", "SEP 1823", true, false},
      {"29/02/1900", "FEB 1900", true, false},
      {"29/02/1904", "29 FEB 1904", false, false},
      {"29/02/2000", "29 FEB 2000", false, false},
      {"00/05/1900", "MAY 1900", true, false},
      // A month that is not one keeps the year a date all the same.
      {"12/13/1910", "1910", true, false},
      {"12/00/1910", "1910", true, false},
      {"??/1?/1910", "1910", true, false},
      // Letters in the year: nothing reads as a date.
      {"12/03/19x0", "", false, true},
      // Positions count, whatever stands in them: the year of "about 1900".
      {"about 1900", "1900", true, false},
      {"??/??/?9??", "", false, true},
      // The separators may be anything; a single-digit field with a blank.
      {"03-11-1910", "3 NOV 1910", false, false},
      {" 3. 4.1910", "3 APR 1910", false, false},
      // Short texts read "?" past their end.
      {"12/03", "(12 MAR)", false, false},
      {"12/03/19", "BET 1900 AND 1999", true, false},
      {"5", "", false, true},
  };
  for (const auto& c : cases) {
    const standard_date d =
        convert_date(reinterpret_cast<const unsigned char*>(c.stored), int(std::strlen(c.stored)));
    EXPECT_EQ(c.value, d.value()) << c.stored;
    EXPECT_EQ(c.partial, d.partial) << c.stored;
    EXPECT_EQ(c.phrase, d.phrase) << c.stored;
  }
}

TEST(export_date, a_byte_0_ends_the_text) {
  const unsigned char stored[] = {'1', '2', '/', '0', '3', '/', '1', '9', '0', 0};
  EXPECT_EQ("BET 1900 AND 1909", convert_date(stored, 10).value());
  EXPECT_EQ("", convert_date(stored, 0).value());
}
