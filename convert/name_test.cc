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
    const auto* chars = reinterpret_cast<const unsigned char*>(c.in);
    char buffer[26];
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(int(std::strlen(c.out)), name_convert(chars, int(std::strlen(c.in)), buffer)) << "input: \"" << c.in << '"';
    EXPECT_STREQ(c.out, buffer) << "input: \"" << c.in << '"';
  }
}

TEST(name_convert, the_text_ends_at_its_length_a_byte_0_or_25_characters) {
  static const struct {
    const char* chars;
    int length;
    const char* out;
  } cases[] = {
      {"SMITHSON", 5, "Smith"},
      {"SMI\0THSON", 9, "Smi"},
      {"\0SMITH", 6, ""},
      {"SMITH", 0, ""},
      {"XXXXXXXXXXXXXXXXXXXXXXXXXYYYYY", 30, "Xxxxxxxxxxxxxxxxxxxxxxxxx"},
      {"A\tB", 3, "A\tb"},  // tabs and other controls are not blanks
  };
  for (const auto& c : cases) {
    char buffer[26];
    name_convert(reinterpret_cast<const unsigned char*>(c.chars), c.length, buffer);
    EXPECT_STREQ(c.out, buffer) << "length " << c.length;
  }
}
