// dezuruvi/name_test.cc
#include "dezuruvi/name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

// Names are lowered a word at a time when they have no blank and no byte
// 0: random texts of every length, every byte value among them, give what
// a plain byte-by-byte reading of the rule gives.
TEST(name_convert, word_at_a_time_agrees_with_the_rule_byte_by_byte) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); };
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  unsigned seed = 11;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xff; };
  for (int round = 0; round < 20000; ++round) {
    unsigned char chars[30];
    const int length = int(next() % 31);
    const bool plain = round % 2 == 0;  // half without blanks and byte 0
    for (unsigned char& c : chars) {
      c = (unsigned char)next();
      if (plain && (c == ' ' || c == 0)) c = 'Q';
    }
    std::string expected;
    for (int i = 0; i < length && i < 25 && chars[i] != 0; ++i)
      if (chars[i] != ' ') expected += char(chars[i]);
    const std::size_t kept = expected.size() < 2 ? expected.size() : letter(expected[0]) ? 1 : 2;
    for (std::size_t i = kept; i < expected.size(); ++i) expected[i] = lower((unsigned char)expected[i]);
    if (expected.size() >= 3 && expected[0] == 'M' && expected[1] == 'c' && expected[2] >= 'a' && expected[2] <= 'z')
      expected[2] = char(expected[2] - 32);
    char buffer[26];
    EXPECT_EQ(int(expected.size()), name_convert(chars, length, buffer));
    EXPECT_EQ(expected, std::string(buffer)) << "round " << round;
  }
}
