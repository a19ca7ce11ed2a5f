// export/second_look_test.cc
// The second look's rules, each on both sides of its bound, with the
// words the report gives them: only exact dates count, and facts of the
// same day never contradict each other.
#include "export/second_look.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/date.h"
#include "export/report.h"

namespace {

// A value as family.ged gives it ("3 MAR 1850") as the exact date that
// gives it; any other value ("ABT 3 MAR 1850", "MAR 1850") gives none.
exact_day exact_of(const char* value) {
  int day = 0, year = 0;
  char month[4] = {};
  char rest = 0;
  if (std::sscanf(value, "%2d %3[A-Z] %4d%c", &day, month, &year, &rest) != 3) return 0;
  for (int m = 0; m < 12; ++m)
    if (std::string(month_names[m], 3) == month) return year * 10000 + (m + 1) * 100 + day;
  return 0;
}

life_dates life(const char* born, const char* christened, const char* died, const char* buried) {
  return {exact_of(born), exact_of(christened), exact_of(died), exact_of(buried)};
}

const report_record john{'I', 1, "John Smith"};
const report_record mary{'I', 2, "Mary Smith"};
const report_record ann{'I', 3, "Ann Smith"};

std::string joined(const repair_line* lines, int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += lines[i].text() + "\n";
  return t;
}

}  // namespace

// Only a date whose value gives a day, a month and a year counts, as
// family.ged gives it, however it is stored; and the date is the value's.
TEST(second_look, exact_dates_only) {
  static const struct {
    const char* stored;
    const char* value;
    exact_day day;
  } cases[] = {
      {"03/03/1850", "3 MAR 1850", 18500303},
      {"13.03.1850", "13 MAR 1850", 18500313},
      {"29/02/1848", "29 FEB 1848", 18480229},
      {"3 Mar 1850", "3 MAR 1850", 18500303},
      {"3-MAR-1850", "3 MAR 1850", 18500303},
      {"03/03/0099", "3 MAR 0099", 990303},
      {"12/1a/1900", "12 JAN 1900", 19000112},  // a stray character read past: the value counts
      {" 3/ 3/1850", "3 MAR 1850", 18500303},
      {"29/02/1900", "FEB 1900", 0},  // a day the month does not have
      {"31/04/1841", "APR 1841", 0},
      {"??/03/1850", "MAR 1850", 0},
      {"MAR 1850", "MAR 1850", 0},
      {"1850", "1850", 0},
      {"185?", "BET 1850 AND 1859", 0},
      {"ca 3/3/1850", "(ca 3/3/185)", 0},
      {"c.3 Mar 18", "(c.3 Mar 18)", 0},
      {"bef 3 Mar", "(bef 3 Mar)", 0},
      {"3 Mar", "(3 Mar)", 0},
      {"unknown", "(unknown)", 0},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string stored = c.stored;
    const standard_date d = convert_date(reinterpret_cast<const unsigned char*>(stored.data()), int(stored.size()));
    EXPECT_EQ(c.value, d.value());
    EXPECT_EQ(c.day, d.exact);
    if (c.day != 0) {
      EXPECT_EQ(c.value, exact_text(c.day));
      EXPECT_EQ(c.day, exact_of(c.value));
    }
  }
}

TEST(second_look, a_persons_own_facts) {
  static const struct {
    const char* what;
    char sex;
    life_dates dates;
    const char* told;
  } cases[] = {
      {"a death the day before the birth", 'M', life("3 MAR 1850", "", "2 MAR 1850", ""),
       "I1 John Smith: died 2 MAR 1850, before he was born, 3 MAR 1850\n"},
      {"a death on the day of the birth", 'M', life("3 MAR 1850", "", "3 MAR 1850", ""), ""},
      {"a burial before the birth, and so before the death", 'F', life("3 MAR 1850", "", "4 MAR 1850", "2 MAR 1850"),
       "I1 John Smith: buried 2 MAR 1850, before she was born, 3 MAR 1850\n"
       "I1 John Smith: buried 2 MAR 1850, before she died, 4 MAR 1850\n"},
      {"a burial on the day of the death", 'M', life("3 MAR 1850", "", "4 MAR 1850", "4 MAR 1850"), ""},
      {"a christening before the birth, of unknown sex", 'U', life("3 MAR 1850", "2 MAR 1850", "", ""),
       "I1 John Smith: christened 2 MAR 1850, before they were born, 3 MAR 1850\n"},
      {"a christening on the day of the birth", 'M', life("3 MAR 1850", "3 MAR 1850", "", ""), ""},
      {"110 years and a day short of 111", 'M', life("2 FEB 1850", "", "1 FEB 1961", ""), ""},
      {"111 years to the day", 'M', life("2 FEB 1850", "", "2 FEB 1961", ""),
       "I1 John Smith: died 2 FEB 1961, 111 years after he was born, 2 FEB 1850\n"},
      {"from the christening to the burial, with no birth or death", 'F', life("", "2 FEB 1850", "", "2 FEB 1961"),
       "I1 John Smith: buried 2 FEB 1961, 111 years after she was christened, 2 FEB 1850\n"},
      {"the birth before the christening, the death before the burial", 'M',
       life("2 FEB 1850", "1 FEB 1840", "1 FEB 1961", "2 FEB 1970"),
       "I1 John Smith: christened 1 FEB 1840, before he was born, 2 FEB 1850\n"},
      {"born on 29 February: 111 on 1 March", 'M', life("29 FEB 1840", "", "28 FEB 1951", ""), ""},
      {"born on 29 February, died on 1 March 111 years on", 'M', life("29 FEB 1840", "", "1 MAR 1951", ""),
       "I1 John Smith: died 1 MAR 1951, 111 years after he was born, 29 FEB 1840\n"},
      {"dates not exact count for nothing", 'M', life("ABT 3 MAR 1850", "MAR 1849", "(2 MAR 1840)", "1840"), ""},
      {"a range or a bound counts for nothing", 'M', life("BET 1850 AND 1859", "", "BEF 2 MAR 1840", "AFT 1 MAR 1960"),
       ""},
      {"a death alone", 'M', life("", "", "2 MAR 1840", ""), ""},
      {"nothing known", 'M', life("", "", "", ""), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doubt found[most_person_doubts];
    repair_line lines[most_person_doubts];
    const int n = person_doubts(c.dates, found);
    for (int i = 0; i < n; ++i) {
      lines[i] = report::own_doubt(john, c.sex, found[i]);
      EXPECT_EQ(line_kind::doubt, lines[i].what);
    }
    EXPECT_EQ(c.told, joined(lines, n));
  }
}

TEST(second_look, a_childs_birth_against_a_parent) {
  static const struct {
    const char* what;
    const char* born;
    bool mother;
    char sex;  // the child's
    life_dates parent;
    const char* told;
  } cases[] = {
      {"a mother a day short of 12", "2 MAR 1850", true, 'F', life("3 MAR 1838", "", "", ""),
       "I3 Ann Smith: born 2 MAR 1850, when her mother I2 Mary Smith was 11 (born 3 MAR 1838)\n"},
      {"a mother 12 that day", "3 MAR 1850", true, 'F', life("3 MAR 1838", "", "", ""), ""},
      {"a father a day short of 12", "2 MAR 1850", false, 'M', life("3 MAR 1838", "", "", ""),
       "I3 Ann Smith: born 2 MAR 1850, when his father I1 John Smith was 11 (born 3 MAR 1838)\n"},
      {"a father 12 that day", "3 MAR 1850", false, 'M', life("3 MAR 1838", "", "", ""), ""},
      {"born before the mother", "2 MAR 1830", true, 'U', life("3 MAR 1838", "", "", ""),
       "I3 Ann Smith: born 2 MAR 1830, before their mother I2 Mary Smith was born, 3 MAR 1838\n"},
      {"born on the mother's birthday", "3 MAR 1838", true, 'F', life("3 MAR 1838", "", "", ""),
       "I3 Ann Smith: born 3 MAR 1838, when her mother I2 Mary Smith was 0 (born 3 MAR 1838)\n"},
      {"a mother a day short of 56", "2 MAR 1856", true, 'F', life("3 MAR 1800", "", "", ""), ""},
      {"a mother 56 that day", "3 MAR 1856", true, 'F', life("3 MAR 1800", "", "", ""),
       "I3 Ann Smith: born 3 MAR 1856, when her mother I2 Mary Smith was 56 (born 3 MAR 1800)\n"},
      {"a father of 80", "3 MAR 1880", false, 'F', life("3 MAR 1800", "", "", ""), ""},
      {"born the day after the mother died", "3 MAR 1850", true, 'F', life("", "", "2 MAR 1850", ""),
       "I3 Ann Smith: born 3 MAR 1850, after her mother I2 Mary Smith died, 2 MAR 1850\n"},
      {"born on the day the mother died", "2 MAR 1850", true, 'F', life("", "", "2 MAR 1850", ""), ""},
      {"born nine months after the father died", "2 NOV 1849", false, 'M', life("", "", "2 FEB 1849", ""), ""},
      {"born nine months and a day after", "3 NOV 1849", false, 'M', life("", "", "2 FEB 1849", ""),
       "I3 Ann Smith: born 3 NOV 1849, more than nine months after his father I1 John Smith died, 2 FEB 1849\n"},
      {"nine months after 31 May end on the last day of February", "28 FEB 1850", false, 'M',
       life("", "", "31 MAY 1849", ""), ""},
      {"and the day after is past them", "1 MAR 1850", false, 'M', life("", "", "31 MAY 1849", ""),
       "I3 Ann Smith: born 1 MAR 1850, more than nine months after his father I1 John Smith died, 31 MAY 1849\n"},
      {"a mother young and dead", "2 MAR 1850", true, 'F', life("3 MAR 1840", "", "1 MAR 1850", ""),
       "I3 Ann Smith: born 2 MAR 1850, when her mother I2 Mary Smith was 9 (born 3 MAR 1840)\n"
       "I3 Ann Smith: born 2 MAR 1850, after her mother I2 Mary Smith died, 1 MAR 1850\n"},
      {"the parent's christening and burial count for nothing", "2 MAR 1850", true, 'F',
       life("", "3 MAR 1845", "", "1 MAR 1850"), ""},
      {"a birth not exact", "MAR 1850", true, 'F', life("3 MAR 1845", "", "1 JAN 1849", ""), ""},
      {"a parent's dates not exact", "3 MAR 1850", true, 'F', life("ABT 3 MAR 1845", "", "JAN 1849", ""), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doubt found[most_child_doubts];
    repair_line lines[most_child_doubts];
    const int n = child_doubts(exact_of(c.born), c.parent, c.mother, found);
    for (int i = 0; i < n; ++i) lines[i] = report::child_doubt(ann, c.sex, c.mother ? mary : john, c.mother, found[i]);
    EXPECT_EQ(c.told, joined(lines, n));
  }
}

TEST(second_look, a_marriage_against_a_spouse) {
  static const struct {
    const char* what;
    const char* married;
    bool husband;
    life_dates spouse;
    const char* told;
  } cases[] = {
      {"a husband a day short of 12", "2 MAR 1850", true, life("3 MAR 1838", "", "", ""),
       "F4: married 2 MAR 1850, when the husband I1 John Smith was 11 (born 3 MAR 1838)\n"},
      {"a husband 12 that day", "3 MAR 1850", true, life("3 MAR 1838", "", "", ""), ""},
      {"before the wife was born", "2 MAR 1830", false, life("3 MAR 1838", "", "", ""),
       "F4: married 2 MAR 1830, before the wife I2 Mary Smith was born, 3 MAR 1838\n"},
      {"the day after the wife died", "3 MAR 1850", false, life("3 MAR 1800", "", "2 MAR 1850", ""),
       "F4: married 3 MAR 1850, after the wife I2 Mary Smith died, 2 MAR 1850\n"},
      {"on the day the husband died", "2 MAR 1850", true, life("3 MAR 1800", "", "2 MAR 1850", ""), ""},
      {"a spouse of 80", "2 MAR 1880", true, life("3 MAR 1800", "", "", ""), ""},
      {"a marriage not exact", "ABT 2 MAR 1830", true, life("3 MAR 1838", "", "1 JAN 1829", ""), ""},
      {"no dates of the spouse", "2 MAR 1830", true, life("", "", "", ""), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doubt found[most_marriage_doubts];
    repair_line lines[most_marriage_doubts];
    const int n = marriage_doubts(exact_of(c.married), c.spouse, found);
    for (int i = 0; i < n; ++i) lines[i] = report::marriage_doubt(4, c.husband ? john : mary, c.husband, found[i]);
    EXPECT_EQ(c.told, joined(lines, n));
  }
}

// Facts that cannot all be true are not repairs: the printer counts them
// apart and never joins them into a run, even where they read alike.
TEST(second_look, printed_apart_from_the_repairs) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  ASSERT_NE(nullptr, out);
  {
    report_printer printer(false);
    doubt found[most_person_doubts];
    ASSERT_EQ(1, person_doubts(life("3 MAR 1850", "", "2 MAR 1850", ""), found));
    for (long long n = 1; n <= 3; ++n) printer.repair(report::own_doubt({'I', n, "Jo X"}, 'M', found[0]));
    ASSERT_EQ(0, printer.finish());
    ASSERT_EQ(0, printer.print(out));
    EXPECT_EQ(0, printer.repairs());
    EXPECT_EQ(0, printer.lines());
    EXPECT_EQ(3, printer.doubts());
    EXPECT_EQ(3, printer.doubt_lines());
  }
  std::fclose(out);
  EXPECT_EQ(
      "I1 Jo X: died 2 MAR 1850, before he was born, 3 MAR 1850\n"
      "I2 Jo X: died 2 MAR 1850, before he was born, 3 MAR 1850\n"
      "I3 Jo X: died 2 MAR 1850, before he was born, 3 MAR 1850\n",
      std::string(buffer, size));
  std::free(buffer);

  report_summary s;
  s.output = "family.ged";
  s.doubts = 1;
  EXPECT_NE(std::string::npos, summary_text(s).find("no repairs were needed\n1 pair of facts cannot both be true, "
                                                    "told on a line of its own; family.ged gives them as stored\n"));
  s.doubts = 3;
  EXPECT_NE(std::string::npos, summary_text(s).find("\n3 pairs of facts cannot both be true, each told on a line of "
                                                    "its own; family.ged gives them as stored\n"));
}
