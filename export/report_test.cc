// export/report_test.cc
// The report's printer: a run of one repair over three or more records
// one after another is one line; anything else is told as it came.
#include "export/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

report_record person(long long n, const char* name) { return {'I', n, name}; }

std::string missing_birth(long long n, const char* name) {
  return report::event_record_missing(person(n, name), "birth", 901, "zelplace.dta", 3);
}

struct printed {
  std::string text;
  long long repairs, lines;
};

printed print(const std::vector<std::string>& repairs, bool quiet = false) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  report_printer printer(out, quiet);
  for (const std::string& r : repairs) printer.repair(r);
  printer.finish();
  std::fclose(out);
  printed p{std::string(buffer, size), printer.repairs(), printer.lines()};
  std::free(buffer);
  return p;
}

const char birth[] = "the birth's event record 901 is not in zelplace.dta, which holds 3 event records; left out";

}  // namespace

TEST(report_printer, runs_of_one_repair) {
  static const struct {
    const char* what;
    std::vector<std::string> repairs;
    std::string text;
    long long lines;
  } cases[] = {
      {"three in a row: one line",
       {missing_birth(4, "Peter Brown"), missing_birth(5, "Paul Brown"), missing_birth(6, "")},
       std::string("I4 to I6, 3 persons: ") + birth + "\n", 1},
      {"two in a row: each its own line",
       {missing_birth(4, "Peter Brown"), missing_birth(5, "")},
       std::string("I4 Peter Brown: ") + birth + "\nI5: " + birth + "\n", 2},
      {"a gap ends a run",
       {missing_birth(1, "A"), missing_birth(2, "B"), missing_birth(3, "C"), missing_birth(5, "E")},
       std::string("I1 to I3, 3 persons: ") + birth + "\nI5 E: " + birth + "\n", 2},
      {"another repair between them ends a run",
       {missing_birth(1, "A"), report::note_loop(person(1, "A"), 7, 2), missing_birth(2, "B"),
        missing_birth(3, "C")},
       std::string("I1 A: ") + birth + "\nI1 A: the note's lines lead back to note line 7; the note ends there, after 2 lines\n" +
           "I2 B: " + birth + "\nI3 C: " + birth + "\n",
       4},
      {"families, and a line about no record, which ends the run before it",
       {report::children_loop(2, 9), report::children_loop(3, 9), report::children_loop(4, 9),
        report::children_overflow(1048576), report::children_loop(5, 9)},
       "F2 to F4, 3 families: the chain of children leads back to I9; it ends there\n"
       "the children of all the families come to more than 1048576; the rest are left out\n"
       "F5: the chain of children leads back to I9; it ends there\n",
       3},
      {"the same numbers in persons and families are not one run",
       {report::marriage_loop(person(2, ""), 3), report::children_loop(3, 9), report::children_loop(4, 9)},
       "I2: the chain of marriages leads back to F3; it ends there\n"
       "F3: the chain of children leads back to I9; it ends there\n"
       "F4: the chain of children leads back to I9; it ends there\n",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const printed p = print(c.repairs);
    EXPECT_EQ(c.text, p.text);
    EXPECT_EQ((long long)c.repairs.size(), p.repairs);
    EXPECT_EQ(c.lines, p.lines);
    const printed quiet = print(c.repairs, true);
    EXPECT_EQ("", quiet.text);
    EXPECT_EQ(p.repairs, quiet.repairs);
    EXPECT_EQ(p.lines, quiet.lines);
  }
}
