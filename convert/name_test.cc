// convert/name_test.cc
#include "convert/name.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(name_convert, cases) {
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"SMITH", "Smith"},
      {"smith", "smith"},
      {"MCDONALD", "McDonald"},
      {"MACDONALD", "Macdonald"},
      {"MC", "Mc"},
      {"Mcd", "McD"},
      {"mCDONALD", "mcdonald"},  // only the exact pair "Mc" raises the third letter
      {"M CDONALD", "McDonald"},  // blanks go before the rule is looked at
      {"MARY ANN", "Maryann"},
      {"DE LA MARE", "Delamare"},
      {"   ", ""},
      {"", ""},
      {"J", "J"},
      {"j", "j"},
      {" J ", "J"},
      {"O'NEIL", "O'neil"},
      {"(ANNE", "(Anne"},
      {"((ANNE", "((anne"},
      {"1ST", "1St"},  // a leading non-letter keeps the next character as stored
      {"DR.", "Dr."},
      {"REV DR", "Revdr"},
      {"\xC9MILE", "\xC9Mile"},     // bytes of 128 and above are not letters
      {"ANDR\xC9", "Andr\xC9"},     // and never change case
      {"XXXXXXXXXXXXXXXXXXXXXXXXX", "Xxxxxxxxxxxxxxxxxxxxxxxxx"},  // 25 characters
  };
  for (const auto& c : cases) {
    char buffer[26] = {};
    std::strcpy(buffer, c.in);
    name_convert(buffer);
    EXPECT_STREQ(c.out, buffer) << "input: \"" << c.in << '"';
  }
}

TEST(name_convert, tabs_and_other_controls_are_not_blanks) {
  char buffer[26] = "A\tB";
  name_convert(buffer);
  EXPECT_STREQ("A\tb", buffer);
}
