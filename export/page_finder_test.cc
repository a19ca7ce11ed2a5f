// export/page_finder_test.cc
#include "export/page_finder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each call starts a fresh page_finder with no page given by hand, so no score carries over from
// another case and 8859-1 is not scored.
page_finder::finding find(const std::vector<const char*>& texts) {
  page_finder finder;
  // Without this check a failed load would pass for a result: look_at() returns before scoring,
  // and best() then gives 437, the first of pages that all stand at 0.
  EXPECT_EQ(0, finder.load());
  long long k = 0;
  // Numbers start at 1, so the second text is "person I2" in the expected evidence.
  for (const char* t : texts)
    finder.look_at(reinterpret_cast<const unsigned char*>(t), int(std::strlen(t)), "person I", ++k);
  return finder.best();
}

}  // namespace

TEST(export_page_finder, the_page_whose_letters_make_words) {
  static const struct {
    const char* what;
    // A hex escape takes in every hex digit after it, so a literal is split where the next
    // character is one: "\x94" "DERBERG", "\x9c" "5".
    std::vector<const char*> texts;
    const char* page;
    const char* evidence;
    // Texts are counted, not bytes: "Fran\xe7oise Ma\xeftre" scores 2 in 1252 and 0 in 850, and
    // adds 1.
    long long deciding;  // texts that read better in it than in the other page
    // The next best score among pages that read some text otherwise. In the 850 case 437 and 1252
    // tie at -2 and the earlier stays; for "STRA\xe1" "E" 850 is passed over, as it reads "ß" just
    // as 437 does.
    const char* other;
  } cases[] = {
      {"437: letters that 850 has at the same bytes, and 1252 has not",
       {"SMITH", "M\x81LLER",
        "S\x94"
        "DERBERG",
        "J\x82R\x93ME"},
       "437", "person I2 'M\xc3\xbcLLER' would read 'M\xef\xbf\xbdLLER' in 1252", 3, "1252"},
      {"850: letters where 437 has signs and box drawing",
       {"Smith", "S\x9dRENSEN", "S\xc6o Paulo", "F\x9broyar", "M\x81ller"},
       "850", "person I2 'S\xc3\x98RENSEN' would read 'S\xc2\xa5RENSEN' in 437", 3, "437"},
      {"1252: letters where the DOS pages have blocks, Greek and capitals after small letters",
       {"\xc5rhus", "Ren\xe9", "M\xfcller", "Fran\xe7ois", "Gar\xe7on \x96 caf\xe9"},
       "1252", "person I1 '\xc3\x85rhus' would read '\xe2\x94\xbcrhus' in 850", 4, "850"},  // þ in 850: a letter
      {"a sign between blanks says nothing",
       {"paid \x9c"
        "5"},  // "£" in 437 and 850, "œ" in 1252
       "437", "", 0, "1252"},
      {"437: lines and frames drawn with box characters, and one accented name",
       {"\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbb", "Ren\x82", "\xba" " Family " "\xba",
        "\xc4\xc4\xc4 1900 \xc4\xc4\xc4\xc4"},
       "437", "person I1 '\xe2\x95\x94\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90"
       "\xe2\x95\x90\xe2\x95\x90\xe2\x95\x97' would read '\xc3\x89\xc3\x8d\xc3\x8d\xc3\x8d\xc3\x8d\xc3\x8d"
       "\xc3\x8d\xc3\x8d\xc3\x8d\xc2\xbb' in 1252",
       3, "1252"},
      {"1252: one accented letter, which the DOS pages read as \"ß\" after a consonant",
       {"SMITH", "S\xe1nchez"},
       "1252", "person I2 'S\xc3\xa1nchez' would read 'S\xc3\x9fnchez' in 437", 1, "437"},
      {"\"ß\" after a vowel: a letter in every page",
       {"STRA\xe1" "E", "GRO\xe1"},
       "437", "", 0, "1252"},
      {"437: a no-break space between words is a blank, and 1252's \"ÿ\" after a consonant no letter",
       {"ANN\xffMARIE", "Ann\xffMarie"},
       "437", "person I1 'ANN MARIE' would read 'ANN\xc3\xbfMARIE' in 1252", 2, "1252"},
      {"1252: a character of the other page that does not show is named",
       {"Zo\xff"},
       "1252", "person I1 'Zo\xc3\xbf' would read 'Zo' and a no-break space in 437", 1, "437"},
      {"1252 over 850, where the letters are capitals after small ones",
       {"Fran\xe7oise Ma\xeftre"},
       "1252", "person I1 'Fran\xc3\xa7oise Ma\xc3\xaftre' would read 'Fran\xc3\xbeoise Ma\xc2\xb4tre' in 850", 1,
       "850"},
  };
  for (const auto& c : cases) {
    const page_finder::finding f = find(c.texts);
    // Fatal, because f.page is dereferenced next; it ends the whole test, later cases included.
    ASSERT_NE(nullptr, f.page) << c.what;
    EXPECT_STREQ(c.page, f.page->option) << c.what;
    // f.evidence is a std::string, so this compares characters; two plain char pointers need
    // EXPECT_STREQ.
    EXPECT_EQ(c.evidence, f.evidence) << c.what;
    EXPECT_EQ(c.deciding, f.deciding) << c.what;
    ASSERT_NE(nullptr, f.other) << c.what;
    EXPECT_STREQ(c.other, f.other->option) << c.what;
  }
}

// The page stays null because no byte above 127 was met, although find() has loaded the pages.
TEST(export_page_finder, nothing_outside_ascii) {
  EXPECT_EQ(nullptr, find({"SMITH", "Leith", ""}).page);
  EXPECT_EQ(nullptr, find({}).page);
}
