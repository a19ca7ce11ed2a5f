// export/text_test.cc
#include "export/text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string utf8(const unicode_text& t) {
  std::string s;
  for (int i = 0; i < t.length; ++i) append_utf8(t.chars[i], &s);
  return s;
}

// A name part as the export makes it: decoded, blanks tidied, words cased.
std::string name_part(const char* page, const std::string& text) {
  code_page_decoder decoder;
  EXPECT_EQ(0, decoder.load(*find_code_page(page)));
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const int n = int(text.size());
  unicode_text t;
  decoder.decode(bytes, n, &t);
  trim_blanks(&t, true);
  title_case_words(&t);
  // A name of printable ASCII goes the short way, on its bytes: the same
  // name must come out.
  char tidied[64];
  const int length = tidy_plain_name(bytes, n, tidied);
  if (is_plain_ascii(bytes, n))
    EXPECT_EQ(utf8(t), std::string(tidied, std::size_t(length))) << text;
  else
    EXPECT_EQ(-1, length) << text;
  return utf8(t);
}

}  // namespace

TEST(export_text, name_words_and_case) {
  static const struct {
    const char* page;
    std::string bytes;
    const char* name;
  } cases[] = {
      {"437", "SMITH", "Smith"},
      {"437", "DE LA MARE", "De La Mare"},
      {"437", "  MARY   ANN ", "Mary Ann"},
      {"437", "MCDONALD", "McDonald"},
      {"437", "MC", "Mc"},
      {"437", "MACDONALD", "Macdonald"},
      {"437", "O'NEIL", "O'Neil"},
      {"437", "SMITH-JONES", "Smith-Jones"},
      {"437", "SMITH-MCKAY", "Smith-McKay"},
      {"437", "(ANNE", "(Anne"},
      {"437", "3RD", "3rd"},
      {"437", "van", "van"},
      {"437", "MacLeod", "MacLeod"},
      {"437", "VAN der BERG", "Van der Berg"},
      {"437", "J", "J"},
      {"437", "SMITH/MCKAY", "Smith/McKay"},
      {"437", "A.B. MC D'ARCY", "A.B. Mc D'Arcy"},
      {"437", "MCX2MC", "McX2mc"},
      {"437", "MC.DONALD", "Mc.Donald"},
      // A capital where a run of letters begins, small after a letter or
      // a digit.
      {"437", "J.P.", "J.P."},
      {"437", "ST.JOHN", "St.John"},
      {"437", "MARY(ANN)", "Mary(Ann)"},
      {"437", "2ND", "2nd"},
      {"437", "1ST.MC", "1st.Mc"},
      {"437", "MCLEOD-MCKAY", "McLeod-McKay"},
      // Any ASCII lower-case letter: typed so on purpose.
      {"437", "McLEOD", "McLEOD"},
      {"437", "Zo\x89", "Zoë"},
      {"437", "ZO\x89", "Zoë"},
      {"437", "", ""},
      {"437", "   ", ""},
      // Control bytes are dropped wherever they stand; byte 0 and a tab
      // stand between words, as a no-break space does.
      {"437", "SM\x01IT\x7fH\t", "Smith"},
      {"437", std::string("SMITH\0JONES", 11), "Smith Jones"},
      {"437", std::string("SMITH\0\0\0", 8), "Smith"},
      {"437", "SMITH\tJONES", "Smith Jones"},
      {"437", "\xffMARY\xff\xff" "ANN\xff", "Mary Ann"},
      {"850", "\xff\xffS\x9dREN", "S\xc3\xb8ren"},
      {"1252", "\xa0MARY\xa0" "ANN", "Mary Ann"},
      {"1252", "ZO\xff", "Zo\xc3\xbf"},  // in 1252 a letter, ÿ
      {"8859-1", "\xa0\xa0MARY", "Mary"},
      // Roman numerals stay in capitals.
      {"437", "HENRY VIII", "Henry VIII"},
      {"437", "VIII", "VIII"},
      {"437", "LOUIS XIV", "Louis XIV"},
      {"437", "JOHN SMITH III", "John Smith III"},
      {"437", "II", "II"},
      {"437", "XX", "XX"},
      {"437", "XXI", "Xxi"},
      {"437", "IVY", "Ivy"},
      {"437", "VIVIAN", "Vivian"},
      {"437", "I", "I"},
      {"437", "XVIII.", "Xviii."},  // not a whole word
      {"437", "HENRY viii", "Henry viii"},
      {"437", "\x9aLF VIII", "\xc3\x9c" "lf VIII"},
      // Accented letters in each code page.
      {"437", "M\x9aLLER", "Müller"},
      {"437", "\x8e" "BERG", "Äberg"},
      // 437 has no capital Ô: a name in capitals has the small one.
      {"437", "J\x90R\x93ME", "Jérôme"},  // 0x90 É, 0x93 ô
      {"437", "LEF\x8aVRE", "Lefèvre"},
      {"437", "STRA\xe1" "E", "Straße"},  // ß has no upper case of its own
      {"437", "\xe1" "A", "ßa"},  // nor where a run of letters begins
      {"437", "PE\xa5" "A", "Peña"},      // 0xA5 Ñ
      // Caps lock on DOS leaves the accented letters small.
      {"437", "FRAN\x87OIS", "François"},
      {"437", "M\x81LLER", "Müller"},
      {"437", "RI\xa0GET", "Riáget"},
      {"437", "\x87" "A", "Ça"},
      {"850", "M\x9aLLER", "Müller"},
      {"850", "\xb7" "LVAREZ", "Àlvarez"},  // 0xB7 À in 850, a box piece in 437
      {"1252", "M\xdcLLER", "Müller"},
      {"1252", "\x8a" "AFR\xc1NEK", "Šafránek"},
      {"1252", "M\x81LLER", "M\xef\xbf\xbdller"},  // undefined in 1252: U+FFFD
      {"1252", "J\xc9R\xf4ME", "Jérôme"},
      {"8859-1", "M\xdcLLER", "Müller"},
      {"8859-1", "\xc6" "THELRED", "Æthelred"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.name, name_part(c.page, c.bytes)) << c.page << " " << c.bytes;
}

TEST(export_text, control_bytes) {
  static const struct {
    const char* page;
    std::string bytes;
    bool as_blanks;
    const char* text;
    int non_ascii, controls;
  } cases[] = {
      {"437", std::string("London\0Kent\tUK", 14), true, "London Kent UK", 0, 0},
      {"437", std::string("London\0Kent\tUK", 14), false, "London Kent UK", 0, 0},
      {"437", "Lon\x01" "don\x7f", false, "London", 0, 0},
      {"437", "Lon\x01" "don\x7f", true, "Lon don ", 0, 0},
      // A no-break space is a blank, and no accented or special character.
      {"437", "\xff" "Leith\xff", true, " Leith ", 0, 0},
      {"850", "\xff" "Leith\xa0", true, " Leith\xc3\xa1", 1, 0},
      {"1252", "\xa0" "Leith\xff", true, " Leith\xc3\xbf", 1, 0},
      {"8859-1", "\xa0\x85", true, "  ", 0, 1},
      {"8859-1", "M\x9a\xfcller\x85", false, "Müller", 1, 2},
      {"8859-1", "a\x80" "b", true, "a b", 0, 1},
      {"1252", "\x80\x9a", false, "€š", 2, 0},
      {"437", "\x80\x9a", false, "ÇÜ", 2, 0},
  };
  for (const auto& c : cases) {
    code_page_decoder decoder;
    ASSERT_EQ(0, decoder.load(*find_code_page(c.page)));
    unicode_text t;
    decoder.decode(reinterpret_cast<const unsigned char*>(c.bytes.data()), int(c.bytes.size()), &t, c.as_blanks);
    EXPECT_EQ(c.text, utf8(t)) << c.bytes;
    EXPECT_EQ(c.non_ascii, decoder.non_ascii()) << c.bytes;
    EXPECT_EQ(c.controls, decoder.upper_controls()) << c.bytes;
  }
}

TEST(export_text, counts_what_it_decodes_outside_ascii) {
  code_page_decoder decoder;
  ASSERT_EQ(0, decoder.load(*find_code_page("850")));
  unicode_text t;
  decoder.decode(reinterpret_cast<const unsigned char*>("M\x9aLLER \x82"), 8, &t);
  EXPECT_EQ(2, decoder.non_ascii());
  EXPECT_EQ(nullptr, find_code_page("865"));
  EXPECT_EQ(nullptr, find_code_page("cp437"));
}

TEST(export_text, places_keep_inner_blanks) {
  unicode_text t;
  for (char c : std::string("  St  Mary's,  Leith  ")) t.push(char32_t(c));
  trim_blanks(&t, false);
  EXPECT_EQ("St  Mary's,  Leith", utf8(t));
}

TEST(export_text, values_are_escaped) {
  static const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"john@example.org", "john@@example.org"},
      {"@I1@", "\xe2\x80\x8b@@I1@@"},
      {"  @x@ ", "\xe2\x80\x8b  @@x@@ "},
      {"@", "\xe2\x80\x8b@@"},
      {"@@", "\xe2\x80\x8b@@@@"},
      {" @ x @", "\xe2\x80\x8b @@ x @@"},
      {"x@", "x@@"},
      {"@@@", "\xe2\x80\x8b@@@@@@"},
      {"@ home", "@@ home"},
  };
  for (const auto& c : cases) {
    unicode_text t;
    for (const char* p = c.text; *p; ++p) t.push(char32_t(*p));
    std::string value;
    append_escaped_utf8(t, &value);
    keep_from_reading_as_pointer(&value);
    EXPECT_EQ(c.value, value) << c.text;
  }
}

TEST(export_text, slashes_leave_a_name_line) {
  unicode_text t;
  for (char c : std::string("SMITH/JONES")) t.push(char32_t(c));
  std::string value;
  append_escaped_utf8(t, &value, false);
  EXPECT_EQ("SMITHJONES", value);
}

// The texts written straight from the record: a byte that is not
// printable ASCII, or an "@", anywhere in a text of any length, in a whole
// word or in the bytes after the last, sends it the long way.
TEST(export_text, plain_ascii_is_told_apart_at_every_position) {
  for (const int odd : {0, 10, 31, 64, 127, 128, 169, 255})
    for (int n = 1; n <= 40; ++n)
      for (int at = 0; at < n; ++at) {
        unsigned char bytes[40];
        for (int i = 0; i < n; ++i) bytes[i] = (unsigned char)(i % 2 ? ' ' : '~');  // 32 and 126
        EXPECT_TRUE(is_plain_ascii(bytes, n));
        bytes[at] = (unsigned char)odd;
        EXPECT_FALSE(is_plain_ascii(bytes, n)) << odd << " at " << at << " of " << n;
      }
  EXPECT_TRUE(is_plain_ascii(nullptr, 0));
}

// Whether a text says anything depends on the code page only where its
// only bytes that are not blanks look blank, or are control bytes, in
// some page.
TEST(export_text, what_says_something_in_each_page) {
  static const struct {
    std::string bytes;
    bool in_437, in_850, in_1252, in_8859_1;
  } cases[] = {
      {"", false, false, false, false},
      {std::string(" \t\x01\x7f\0", 5), false, false, false, false},
      {"  x ", true, true, true, true},
      {"\xff\xff ", false, false, true, true},          // no-break spaces in 437 and 850, ÿ in 1252
      {" \xa0", true, true, false, false},              // á in 437 and 850, a no-break space in 1252
      {"\x85\x9f", true, true, true, false},            // control bytes in 8859-1
      {"\x81", true, true, true, false},                // 1252 has no character: U+FFFD shows
      {"\xa1", true, true, true, true},
      {"\xfe\xff", true, true, true, true},
  };
  const char* const pages[] = {"437", "850", "1252", "8859-1"};
  for (const auto& c : cases) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    const int n = int(c.bytes.size());
    const bool in[] = {c.in_437, c.in_850, c.in_1252, c.in_8859_1};
    for (int p = 0; p < 4; ++p) {
      code_page_decoder decoder;
      ASSERT_EQ(0, decoder.load(*find_code_page(pages[p])));
      EXPECT_EQ(in[p], decoder.says_something(bytes, n)) << c.bytes << " in " << pages[p];
    }
    EXPECT_EQ(c.in_437 || c.in_850 || c.in_1252 || c.in_8859_1, says_something(bytes, n)) << c.bytes;
    EXPECT_EQ(c.in_437 && c.in_850 && c.in_1252 && c.in_8859_1, says_something_in_every_page(bytes, n)) << c.bytes;
  }
}
