// export/date_test.cc
#include "export/date.h"

#include <gtest/gtest.h>

#include <string>

namespace {

standard_date convert(const std::string& stored) {
  return convert_date(reinterpret_cast<const unsigned char*>(stored.data()), int(stored.size()));
}

}  // namespace

TEST(export_date, stored_texts_as_dates) {
  static const struct {
    std::string stored;
    const char* value;
    bool has_year, partial, phrase;
  } cases[] = {
      // The layout, read at its positions.
      {"03/11/1910", "3 NOV 1910", true, false, false},
      {"31/12/1899", "31 DEC 1899", true, false, false},
      {"??/11/1910", "NOV 1910", true, false, false},
      {"12/??/1910", "1910", true, true, false},  // a day without its month
      {"??/??/1910", "1910", true, false, false},
      {"??/??/19??", "BET 1900 AND 1999", false, false, false},
      {"??/??/192?", "BET 1920 AND 1929", false, false, false},
      {"??/??/1???", "BET 1000 AND 1999", false, false, false},
      {"12/03/19??", "BET 1900 AND 1999", false, true, false},
      {"12/11/????", "(12 NOV)", false, false, false},
      {"??/11/????", "(NOV)", false, false, false},
      {"12/??/????", "(12/??/????)", false, false, true},
      // Nines stand where nothing is known: no year 9999 is made of them.
      {"99/99/9999", "(99/99/9999)", false, false, true},
      {"12/03/9999", "(12/03/9999)", false, false, true},
      {"??/??/9999", "(??/??/9999)", false, false, true},
      // Nothing known: no value at all, never an empty phrase.
      {"??/??/????", "", false, false, false},
      {"          ", "", false, false, false},
      {"", "", false, false, false},
      {std::string(10, '\0'), "", false, false, false},
      // Days the month does not have, months that are none: the year stays.
      {"31/09/1823", "SEP 1823", true, true, false},
      {"29/02/1900", "FEB 1900", true, true, false},
      {"29/02/1904", "29 FEB 1904", true, false, false},
      {"29/02/2000", "29 FEB 2000", true, false, false},
      {"00/05/1900", "MAY 1900", true, true, false},
      {"12/13/1910", "1910", true, true, false},
      {"12/00/1910", "1910", true, true, false},
      {"12/-3/1900", "1900", true, true, false},
      {"12/ab/1900", "1900", true, true, false},
      {"??/1?/1910", "1910", true, true, false},  // 1, or 10 to 12: not said
      // Day and month as the old converter reads them: blanks and tabs
      // first, a sign, digits up to the first other character.
      {"12/ 3/1900", "12 MAR 1900", true, false, false},
      {"12/3 /1900", "12 MAR 1900", true, false, false},
      {"12/\t3/1900", "12 MAR 1900", true, false, false},
      {"03/1 /1910", "3 JAN 1910", true, false, false},
      {"+6/03/1910", "6 MAR 1910", true, false, false},
      {" 3. 4.1910", "3 APR 1910", true, false, false},
      {"03-11-1910", "3 NOV 1910", true, false, false},
      // Whatever the signs at 2 and 5, but digits.
      {"12,03,1900", "12 MAR 1900", true, false, false},
      {"12:03:1900", "12 MAR 1900", true, false, false},
      {"12\\03\\1900", "12 MAR 1900", true, false, false},
      {"12_03_1900", "12 MAR 1900", true, false, false},
      {"12\xc4" "03\xc4" "1900", "12 MAR 1900", true, false, false},
      {"12a03a1900", "12 MAR 1900", true, false, false},
      {"??,11,1910", "NOV 1910", true, false, false},
      {"12_3 _1900", "12 MAR 1900", true, false, false},
      {"12:03:19??", "BET 1900 AND 1999", false, true, false},
      {"12030/1900", "(12030/1900)", false, false, true},
      // A stray character after the digits: their value, and the stored
      // text kept.
      {"12/1a/1900", "12 JAN 1900", true, true, false},
      {"3x/11/1910", "3 NOV 1910", true, true, false},
      {"12/3\x7f/1900", "12 MAR 1900", true, true, false},
      {"3x/11/????", "(3 NOV)", false, true, false},
      {"x3/11/1910", "NOV 1910", true, true, false},  // no digit first: the day is lost
      {"3x/4/1910", "3 APR 1910", true, true, false},
      {"3,4x,1910", "3 APR 1910", true, true, false},
      {"3xy/4/1910", "(3xy/4/1910)", false, false, true},
      // A byte 0 is a separator like any other.
      {std::string("03/11\0"
                   "1910",
                   10),
       "3 NOV 1910", true, false, false},
      {std::string("\0"
                   "3/11/1910",
                   10),
       "3 NOV 1910", true, false, false},
      // Years below 1000 in four digits; there is no year 0.
      {"01/02/0099", "1 FEB 0099", true, false, false},
      {"??/??/0???", "BET 0001 AND 0999", false, false, false},
      {"??/??/0000", "(??/??/0000)", false, false, true},
      // A year that is no year: the text as a phrase.
      {"12/03/19x0", "(12/03/19x0)", false, false, true},
      {"??/??/?9??", "(??/??/?9??)", false, false, true},
      {"12/03/19 0", "(12/03/19 0)", false, false, true},
      // Other texts by their three parts.
      {"3/11/1910", "3 NOV 1910", true, false, false},
      {"3/4/1910", "3 APR 1910", true, false, false},
      {"?/11/1910", "NOV 1910", true, false, false},
      {"3.11.1910", "3 NOV 1910", true, false, false},
      {"3 11 1910 ", "3 NOV 1910", true, false, false},
      {"31/9/1823", "SEP 1823", true, true, false},
      {std::string("3/11\0"
                   "1910",
                   9),
       "3 NOV 1910", true, false, false},
      // ... and anything else as it stands: never a date it does not say.
      {"03/11/99", "(03/11/99)", false, false, true},
      {"(1910)", "((1910))", false, false, true},
      {"12/03", "(12/03)", false, false, true},
      {"5", "(5)", false, false, true},
      {"3/111/1910", "(3/111/1910)", false, false, true},
      {std::string("a\tb\0c", 5), "(a b c)", false, false, true},
      {"??/??", "", false, false, false},
      {" ? ", "", false, false, false},
      {"3,11,1910", "3 NOV 1910", true, false, false},
      // Dates as people typed them: the grammar's value, and the stored
      // text kept where the value does not show it as typed.
      {"1890", "1890", true, false, false},
      {"  1890    ", "1890", true, false, false},
      {"189?", "BET 1890 AND 1899", false, true, false},
      {"MAR 1890", "MAR 1890", true, false, false},
      {"mar  1890", "MAR 1890", true, false, false},
      {"Mar. 1890", "MAR 1890", true, true, false},
      {"March 1890", "MAR 1890", true, true, false},
      {"SEPT 1890", "SEP 1890", true, true, false},
      {"may 1890", "MAY 1890", true, false, false},
      {"3 MAR 1890", "3 MAR 1890", true, false, false},
      {"3 mar 1890", "3 MAR 1890", true, false, false},
      {"3-Mar-1890", "3 MAR 1890", true, true, false},
      {"3.MAR.1890", "3 MAR 1890", true, true, false},
      {"3 Jun,1890", "3 JUN 1890", true, true, false},
      {"? MAR 1890", "MAR 1890", true, true, false},
      {"31 SEP1890", "SEP 1890", true, true, false},
      {"30 SEP1890", "30 SEP 1890", true, true, false},
      {"29 FEB1900", "FEB 1900", true, true, false},
      {"29 FEB1904", "29 FEB 1904", true, true, false},
      {"0 MAY 1890", "MAY 1890", true, true, false},
      {"ABT 1890", "ABT 1890", false, false, false},
      {"abt. 1890", "ABT 1890", false, true, false},
      {"about 1890", "ABT 1890", false, true, false},
      {"Ca 1890", "ABT 1890", false, true, false},
      {"ca. 1890", "ABT 1890", false, true, false},
      {"circa 1890", "ABT 1890", false, true, false},
      {"c. 1890", "ABT 1890", false, true, false},
      {"C.1890", "ABT 1890", false, true, false},
      {"c1890", "ABT 1890", false, true, false},
      {"c.MAR 1890", "ABT MAR 1890", false, true, false},
      {"BEF 1890", "BEF 1890", false, false, false},
      {"bef. 1890", "BEF 1890", false, true, false},
      {"Before1890", "BEF 1890", false, true, false},
      {"AFT 1890", "AFT 1890", false, false, false},
      {"Aft. 1890", "AFT 1890", false, true, false},
      {"after 1890", "AFT 1890", false, true, false},
      {"BEF 3MAR90", "(BEF 3MAR90)", false, false, true},
      // ... and anything else stays a phrase: never a value the text does
      // not say.
      {"c 1890", "(c 1890)", false, false, true},
      {"until 1890", "(until 1890)", false, false, true},
      {"Xmas, 1890", "(Xmas, 1890)", false, false, true},
      {"1890s", "(1890s)", false, false, true},
      {"1890?", "(1890?)", false, false, true},
      {"1890.", "(1890.)", false, false, true},
      {"-1890", "(-1890)", false, false, true},
      {"0000", "(0000)", false, false, true},
      {"ABT 189?", "(ABT 189?)", false, false, true},
      {"MAR 18??", "(MAR 18??)", false, false, true},
      {"12 MAR 1890", "(12 MAR 189)", false, false, true},  // the year cut off at the field's end
      {"MA 1890", "(MA 1890)", false, false, true},
      {"MARS 1890", "(MARS 1890)", false, false, true},
      {"about", "(about)", false, false, true},
      {"ABT ABT 1890", "(ABT ABT 18)", false, false, true},
      {"3 MAR", "(3 MAR)", false, false, true},
      {"MAR 3 1890", "(MAR 3 1890)", false, false, true},
      {"1890 MAR 3", "(1890 MAR 3)", false, false, true},
      {"(1890)", "((1890))", false, false, true},
  };
  for (const auto& c : cases) {
    const standard_date d = convert(c.stored);
    EXPECT_EQ(c.value, d.value()) << c.stored;
    EXPECT_EQ(c.has_year, d.has_year) << c.stored;
    EXPECT_EQ(c.partial, d.partial) << c.stored;
    EXPECT_EQ(c.phrase, d.phrase) << c.stored;
  }
}

TEST(export_date, only_ten_bytes_count) { EXPECT_EQ("3 NOV 1910", convert("03/11/1910xyz").value()); }

TEST(export_date, the_date_an_event_takes) {
  using s = date_source;
  static const struct {
    const char* event;
    const char* own;
    date_source date, also;
  } cases[] = {
      {"03/11/1910", "03/11/1910", s::event, s::none},
      {"03/11/1910", "", s::event, s::none},
      {"", "03/11/1910", s::own, s::none},
      {"", "", s::none, s::none},
      // The same value, however typed, is not told again.
      {"3/11/1910", "03/11/1910", s::event, s::none},
      // A different one is.
      {"04/11/1910", "03/11/1910", s::event, s::own},
      // The event record's date without a year gives way to a year.
      {"??/??/????", "03/11/1910", s::own, s::none},
      {"          ", "03/11/1910", s::own, s::none},
      {"??/11/????", "03/11/1910", s::own, s::event},
      {"??/??/19??", "03/11/1910", s::own, s::event},  // a range is no year
      {"??/??/19??", "??/??/????", s::event, s::none},
      // Neither has a year: whichever gives anything, the event's first.
      {"??/11/????", "about 1900", s::event, s::own},
      {"??/??/????", "about 1900", s::own, s::none},
      {"??/??/????", "??/??/????", s::none, s::none},
      // The same value with a part lost: the lost part is told.
      {"??/??/1910", "12/13/1910", s::event, s::own},
      // "about" a year is no year.
      {"ABT 1890", "03/11/1890", s::own, s::event},
      {"ABT 1890", "", s::event, s::none},
      {"March 1890", "??/03/1890", s::event, s::none},
      {"??/03/1890", "March 1890", s::event, s::own},
  };
  for (const auto& c : cases) {
    const date_choice got = choose_date(convert(c.event), convert(c.own));
    EXPECT_EQ(int(c.date), int(got.date)) << c.event << " | " << c.own;
    EXPECT_EQ(int(c.also), int(got.also)) << c.event << " | " << c.own;
  }
}
