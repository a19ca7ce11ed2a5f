// export/page_finder_test.cc
#include "export/page_finder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Runs a fresh finder over a list of texts and compares the code page and evidence it settles on
// with a table of expected ones. The texts are numbered from 1 as they are fed in, so "person I2"
// in the evidence means the second text of a case.
page_finder::finding find(const std::vector<const char*>& texts) {
  page_finder finder;
  EXPECT_EQ(0, finder.load());
  long long k = 0;
  for (const char* t : texts)
    finder.look_at(reinterpret_cast<const unsigned char*>(t), int(std::strlen(t)), "person I", ++k);
  return finder.best();
}

}  // namespace

// Some literals are split because a hex escape takes in each hex digit that follows: "\x94" joined
// to "DERBERG" would swallow the D and the E.
TEST(export_page_finder, the_page_whose_letters_make_words) {
  static const struct {
    const char* what;
    std::vector<const char*> texts;
    const char* page;
    const char* evidence;
  } cases[] = {
      {"437: letters that 850 has at the same bytes, and 1252 has not",
       {"SMITH", "M\x81LLER",
        "S\x94"
        "DERBERG",
        "J\x82R\x93ME"},
       "437",
       "person I2 'M\xc3\xbcLLER' would read 'M\xef\xbf\xbdLLER' in 1252"},
      {"850: letters where 437 has signs and box drawing",
       {"Smith", "S\x9dRENSEN", "S\xc6o Paulo", "F\x9broyar", "M\x81ller"},
       "850",
       "person I2 'S\xc3\x98RENSEN' would read 'S\xc2\xa5RENSEN' in 437"},
      {"1252: letters where the DOS pages have blocks, Greek and capitals after small letters",
       {"\xc5rhus", "Ren\xe9", "M\xfcller", "Fran\xe7ois", "Gar\xe7on \x96 caf\xe9"},
       "1252",
       "person I1 '\xc3\x85rhus' would read '\xe2\x94\xbcrhus' in 850"},
      {"a sign between blanks says nothing",
       {"paid \x9c"
        "5"},  // "£" in 437 and 850, "œ" in 1252
       "437",
       ""},
  };
  for (const auto& c : cases) {
    const page_finder::finding f = find(c.texts);
    // A null page ends the whole test here, before the next line reads through it.
    ASSERT_NE(nullptr, f.page) << c.what;
    EXPECT_STREQ(c.page, f.page->option) << c.what;
    EXPECT_EQ(c.evidence, f.evidence) << c.what;
  }
}

// Without a byte above 0x7F there is no page, even for an empty text or no texts.
TEST(export_page_finder, nothing_outside_ascii) {
  EXPECT_EQ(nullptr, find({"SMITH", "Leith", ""}).page);
  EXPECT_EQ(nullptr, find({}).page);
}
