// export/report_test.cc
// The report's printer: a run of one repair over three or more records
// one after another is one line, where its first line would be; anything
// else is told as it came.
#include "export/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An empty name is a real case: the printed head is then the number alone, as in "I5: " where a
// named one reads "I4 Peter Brown: ". Families have no such helper here and are written out as
// {'F', n, {}}.
report_record person(long long n, const char* name) { return {'I', n, name}; }

// Everything but the record number and the name is fixed, so calls for consecutive numbers give
// repairs that can join into a run. The 901, the file name and the 3 appear again in the constant
// birth below; change one and the other has to follow.
repair_line missing_birth(long long n, const char* name) {
  return report::event_record_missing(person(n, name), "birth", 901, "zelplace.dta", 3);
}

// Holds a copy of what the printer gave, so the tests can read it after the printer and the stream
// are gone. print() fills it by position: the counters must stay in this order, each count of
// things told followed by its count of output lines.
struct printed {
  std::string text;
  long long repairs, lines, dates, date_lines, doubts, doubt_lines;
};

// Takes the printer through its whole life in one call: every repair is handed over in the order
// of the vector, then finish(), then print(), and the counters are read only after that. With
// quiet set the calls are the same, so the two modes can be compared.
printed print(const std::vector<repair_line>& repairs, bool quiet = false) {
  char* buffer = nullptr;
  std::size_t size = 0;
  // The stream writes into memory that it allocates and enlarges itself. buffer and size are
  // brought up to date only by a flush or a close, so neither may be read while output is still
  // pending.
  std::FILE* out = open_memstream(&buffer, &size);
  report_printer printer(quiet);
  for (const repair_line& r : repairs) printer.repair(r);
  // finish() comes after the last repair and before print(); both report success as 0. EXPECT is
  // used since ASSERT would need a function that returns nothing, so after a failure here the rest
  // still runs and the memory is still released.
  EXPECT_EQ(0, printer.finish());
  EXPECT_EQ(0, printer.print(out));
  // Closing comes before buffer and size are read in the next statement: it flushes what is
  // pending and sets both to their final values.
  std::fclose(out);
  // The text is copied by its size and not up to a first zero byte, so a stray zero in the output
  // would show in the comparison. The copy must be made before the buffer is freed.
  printed p{std::string(buffer, size), printer.repairs(),    printer.lines(),  printer.dates(),
            printer.date_lines(),          printer.doubts(), printer.doubt_lines()};
  // Closing a memory stream leaves its buffer to the caller, so it is released here, once the
  // string has its own copy.
  std::free(buffer);
  return p;
}

// The words that follow the head of each missing_birth() line, without the line's end. The tests
// put "I4 Peter Brown: " or "I1 to I3, 3 persons: " before it, as a run changes the head and
// leaves these words alone.
const char birth[] = "the birth's event record 901 is not in zelplace.dta, which holds 3 event records; left out";

}  // namespace

TEST(report_printer, runs_of_one_repair) {
  static const struct {
    // Shown with each failure through SCOPED_TRACE, so it has to tell one case from another.
    const char* what;
    // In the order of arrival, which need not be the order of output: several cases hand over
    // families before persons, or split a run with other repairs.
    std::vector<repair_line> repairs;
    // The whole output, compared byte for byte, with the line end after the last line.
    std::string text;
    // Lines of output, not repairs: the case with other repairs in between hands over 7 and
    // expects 3, one for the missing births of I1 to I3, one for their note loops and one for I4,
    // whose values differ.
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
      {"other repairs between them: each run is one line, where its first line was",
       {missing_birth(1, "A"), report::note_loop(person(1, "A"), 7, 2), missing_birth(2, "B"),
        report::note_loop(person(2, "B"), 7, 2), missing_birth(3, "C"), report::note_loop(person(3, "C"), 7, 2),
        report::note_loop(person(4, "D"), 1, 1)},
       std::string("I1 to I3, 3 persons: ") + birth +
           "\nI1 to I3, 3 persons: the note's lines lead back to note line 7; the note ends there, after 2 "
           "lines\nI4 D: the note's lines lead back to note line 1; the note ends there, after 1 line\n",
       3},
      {"a value that names the next record each time is given from first to last; one that skips records is "
       "told line by line",
       {report::event_record_missing(person(8, "H"), "death", 401, "zelplace.dta", 400),
        report::event_record_missing(person(9, "I"), "death", 402, "zelplace.dta", 400),
        report::event_record_missing(person(10, "J"), "death", 403, "zelplace.dta", 400),
        report::event_record_missing(person(11, "K"), "death", 405, "zelplace.dta", 400),
        report::note_line_missing(person(12, "L"), 501, "zelnotes.dta", 500, 0),
        report::note_line_missing(person(13, "M"), 503, "zelnotes.dta", 500, 0),
        report::note_line_missing(person(14, "N"), 505, "zelnotes.dta", 500, 0)},
       "I8 to I10, 3 persons: the death's event record 401 to 403 is not in zelplace.dta, which holds 400 "
       "event records; left out\n"
       "I11 K: the death's event record 405 is not in zelplace.dta, which holds 400 event records; left out\n"
       "I12 L: the note, line 501, is not in zelnotes.dta, which holds 500 note lines; left out\n"
       "I13 M: the note, line 503, is not in zelnotes.dta, which holds 500 note lines; left out\n"
       "I14 N: the note, line 505, is not in zelnotes.dta, which holds 500 note lines; left out\n",
       5},
      {"values that jump are not one run",
       {report::spouse_link_fault(1, "wife", 901, {'I', false, "zelpers.dta", 4, 4}),
        report::spouse_link_fault(2, "wife", 950, {'I', false, "zelpers.dta", 4, 4}),
        report::spouse_link_fault(3, "wife", 960, {'I', false, "zelpers.dta", 4, 4})},
       "F1: the wife I901 is not in zelpers.dta, which holds 4 persons; left out\n"
       "F2: the wife I950 is not in zelpers.dta, which holds 4 persons; left out\n"
       "F3: the wife I960 is not in zelpers.dta, which holds 4 persons; left out\n",
       3},
      {"ids in a run",
       {report::spouse_link_fault(1, "wife", 901, {'I', false, "zelpers.dta", 4, 4}),
        report::spouse_link_fault(2, "wife", 902, {'I', false, "zelpers.dta", 4, 4}),
        report::spouse_link_fault(3, "wife", 903, {'I', false, "zelpers.dta", 4, 4})},
       "F1 to F3, 3 families: the wife I901 to I903 is not in zelpers.dta, which holds 4 persons; left out\n",
       1},
      {"a line about no record comes after the families, and does not end their run",
       {report::children_loop(2, 9), report::children_loop(3, 9), report::children_loop(4, 9),
        report::children_overflow(1048576), report::children_loop(5, 9)},
       "F2 to F5, 4 families: the chain of children leads back to I9; it ends there\n"
       "the children of all the families come to more than 1048576; the rest are left out\n",
       2},
      {"in record order: persons by number, then families, then the lines about no record as they came; "
       "the lines of one record as they came",
       {report::unlinked_note({"zelnotes.dta", 9, 0, false, "zelpers.dta", 4}, "second"),
        report::unlinked_note({"zelnotes.dta", 3, 0, false, "zelpers.dta", 4}, "first"),
        report::children_loop(2, 9), report::same_spouse_twice(5, 1), report::note_loop(person(1, "A"), 7, 2),
        report::number_differs(person(3, "C"), "zelpers.dta", 8), report::blank_record({'F', 1, {}}),
        report::number_differs({'F', 2, {}}, "zelmarr.dta", 7), report::children_overflow(1048576),
        report::marriage_loop(person(1, "A"), 3)},
       "I1 A: the note's lines lead back to note line 7; the note ends there, after 2 lines\n"
       "I1 A: the chain of marriages leads back to F3; it ends there\n"
       "I3 C: the record's own number is 8, not the one of its place in zelpers.dta; exported at its place all "
       "the same\n"
       "F1: the record is blank (every byte 0, as a bad sector or an interrupted copy leaves it); kept with no "
       "husband, wife, children or marriage of its own\n"
       "F2: the chain of children leads back to I9; it ends there\n"
       "F2: the record's own number is 7, not the one of its place in zelmarr.dta; exported at its place all the "
       "same\n"
       "F5: the husband and the wife are both I1; kept once, as a spouse\n"
       "zelnotes.dta note line 9: no link reaches it, and its record names no person; its text: 'second'\n"
       "zelnotes.dta note line 3: no link reaches it, and its record names no person; its text: 'first'\n"
       "the children of all the families come to more than 1048576; the rest are left out\n",
       10},
      {"a run over lines that came apart: the families' links, then the batches'",
       {report::children_loop(1, 9), report::children_loop(2, 9), report::note_loop(person(1, "A"), 7, 2),
        report::children_loop(3, 9)},
       "I1 A: the note's lines lead back to note line 7; the note ends there, after 2 lines\n"
       "F1 to F3, 3 families: the chain of children leads back to I9; it ends there\n",
       2},
      {"a value that names the next each time makes a run, through zero too",
       {report::number_differs(person(1, "A"), "zelpers.dta", -3), report::number_differs(person(2, "B"), "zelpers.dta", -2),
        report::number_differs(person(3, "C"), "zelpers.dta", -1), report::number_differs(person(4, "D"), "zelpers.dta", 0),
        report::number_differs(person(5, "E"), "zelpers.dta", 1)},
       "I1 to I5, 5 persons: the record's own number is -3 to 1, not the one of its place in zelpers.dta; "
       "exported at its place all the same\n",
       1},
      {"the same numbers in persons and families are not one run",
       {report::marriage_loop(person(2, ""), 3), report::children_loop(3, 9), report::children_loop(4, 9)},
       "I2: the chain of marriages leads back to F3; it ends there\n"
       "F3: the chain of children leads back to I9; it ends there\n"
       "F4: the chain of children leads back to I9; it ends there\n",
       3},
  };
  // Each case is printed twice by separate printers, first in full and then quietly, so nothing
  // carries over from one to the other.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const printed p = print(c.repairs);
    EXPECT_EQ(c.text, p.text);
    // The size is unsigned and the counter signed, hence the cast. Runs do not lower this count:
    // three births told in one line are still 3 repairs.
    EXPECT_EQ((long long)c.repairs.size(), p.repairs);
    EXPECT_EQ(c.lines, p.lines);
    // Quiet, the lines are counted as they come, and nothing is kept.
    const printed quiet = print(c.repairs, true);
    // finish() and print() are called in quiet mode as well; they must succeed and write nothing.
    EXPECT_EQ("", quiet.text);
    EXPECT_EQ(p.repairs, quiet.repairs);
    // Zero although the repairs were counted: this counter stands for lines of output, and a quiet
    // printer has none.
    EXPECT_EQ(0, quiet.lines);
  }
}

// However long a run, it is one line; however many repairs, each is told.
TEST(report_printer, long_runs_and_many_repairs) {
  std::vector<repair_line> repairs;
  // Consecutive numbers with the same event record 901, so all 5000 belong to one run.
  for (int p = 1; p <= 5000; ++p) repairs.push_back(missing_birth(p, "X"));
  // Odd numbers only, 1 to 599: that is 300 families with the same words, and the gap after each
  // keeps every one of them on a line of its own.
  for (int f = 1; f <= 600; f += 2) repairs.push_back(report::children_loop(f, 9));
  const printed p = print(repairs);
  // 5000 persons and 300 families.
  EXPECT_EQ(5300, p.repairs);
  // One line for the run of persons and 300 for the families that cannot join.
  EXPECT_EQ(301, p.lines);
  // Found at position 0, the run is the first line, and the F1 after the line end shows that
  // nothing stands between it and the families.
  EXPECT_EQ(0u, p.text.find(std::string("I1 to I5000, 5000 persons: ") + birth + "\nF1: the chain of children"));
  // The last odd number below 600. The line ends on both sides make the match a whole line, so the
  // last family has not been joined to another or cut off.
  EXPECT_NE(std::string::npos, p.text.find("\nF599: the chain of children leads back to I9; it ends there\n"));
}

// Lines as the export tells them: the records no link reaches, the
// families' links, then the batches' persons and families, many of them;
// they come out in record order, every one.
TEST(report_printer, many_lines_from_several_streams) {
  // Together with the three notes this makes 3 + 10000 + 80000 + 20000 = 110003 repairs.
  const int persons = 40000, families = 20000;
  std::vector<repair_line> repairs;
  // These arrive first and are expected last, as they are about no person or family. Their line
  // numbers are consecutive, yet each is told on its own.
  for (int k = 1; k <= 3; ++k)
    repairs.push_back(report::unlinked_note({"zelnotes.dta", k, 0, false, "zelpers.dta", 4}, "n" + std::to_string(k)));
  // Only odd families get this line, so in the expected text odd families have two lines and even
  // ones have one.
  for (int f = 1; f <= families; f += 2) repairs.push_back(report::same_spouse_twice(f, f));
  // Two repairs for each person, alternating. The values grow by 7 and by 3 from one person to the
  // next, not by 1, which keeps 40000 consecutive persons from becoming a run; a factor of 1 would
  // change the expected line count.
  for (int p = 1; p <= persons; ++p) {
    repairs.push_back(report::number_differs(person(p, "X"), "zelpers.dta", 7 * p));
    repairs.push_back(report::note_loop(person(p, "X"), 3 * p, 1));
  }
  // A second pass over the families, long after the first. For an odd family its line has to be
  // brought together with the one from the first pass, and the step of 5 again prevents a run.
  for (int f = 1; f <= families; ++f) repairs.push_back(report::number_differs({'F', f, {}}, "zelmarr.dta", 5 * f));
  const printed p = print(repairs);
  EXPECT_EQ((long long)repairs.size(), p.repairs);
  // As many lines as repairs: nothing was joined and nothing was lost.
  EXPECT_EQ((long long)repairs.size(), p.lines);
  // Built from each repair's own text(), so this test is about order and completeness; the wording
  // is held by the tests that spell it out.
  std::string expected;
  for (int k = 1; k <= persons; ++k)
    expected += report::number_differs(person(k, "X"), "zelpers.dta", 7 * k).text() + "\n" +
                report::note_loop(person(k, "X"), 3 * k, 1).text() + "\n";
  // Within one family the order of arrival counts: the spouse line came in the first pass and so
  // stands before the number line.
  for (int f = 1; f <= families; ++f) {
    if (f % 2 == 1) expected += report::same_spouse_twice(f, f).text() + "\n";
    expected += report::number_differs({'F', f, {}}, "zelmarr.dta", 5 * f).text() + "\n";
  }
  for (int k = 1; k <= 3; ++k)
    expected += report::unlinked_note({"zelnotes.dta", k, 0, false, "zelpers.dta", 4}, "n" + std::to_string(k)).text() +
                "\n";
  // With both ends given, the comparison stops at the end of the shorter text, so output that was
  // cut off gives the place where it ends and does not read past it.
  const auto differs = std::mismatch(expected.begin(), expected.end(), p.text.begin(), p.text.end()).first;
  // Compared as a plain truth value, so that a failure gives one byte position and not two texts
  // of 110003 lines each.
  EXPECT_TRUE(expected == p.text) << "the first difference at byte " << differs - expected.begin();
}

// Each kind of line is counted apart, and a run is of one kind.
TEST(report_printer, kinds_counted_apart) {
  std::vector<repair_line> repairs;
  // Same stored text and same given date for I1 to I3, so these three make one run of dates.
  for (int p = 1; p <= 3; ++p)
    repairs.push_back(report::date_read_in_part(person(p, ""), "birth", "31/04/1841", "APR 1841"));
  // Made as an ordinary missing birth and then given another kind. Its words match those of I5 and
  // I6, so the kind alone keeps I4 to I6 from being a run of three.
  repair_line doubt = missing_birth(4, "D");
  doubt.what = line_kind::doubt;
  repairs.push_back(doubt);
  repairs.push_back(missing_birth(5, "E"));
  // I5 and I6 are two in a row, one short of a run, so they count as 2 repairs in 2 lines.
  repairs.push_back(missing_birth(6, "F"));
  // Also counted as a date: with the three above that makes 4 dates, told in 2 lines, the run and
  // this one.
  repairs.push_back(report::marriage_date_in_note(2, "summer"));
  const printed p = print(repairs);
  EXPECT_EQ(2, p.repairs);
  EXPECT_EQ(2, p.lines);
  EXPECT_EQ(4, p.dates);
  EXPECT_EQ(2, p.date_lines);
  EXPECT_EQ(1, p.doubts);
  EXPECT_EQ(1, p.doubt_lines);
  // The kinds are counted apart but printed together in record order: the dates of I1 to I3, the
  // doubt on I4, the repairs of I5 and I6, then the date of F2.
  EXPECT_EQ(std::string("I1 to I3, 3 persons: the birth date '31/04/1841' is given as APR 1841; the stored text is "
                        "kept in a note\nI4 D: ") +
                birth + "\nI5 E: " + birth + "\nI6 F: " + birth +
                "\nF2: the marriage date 'summer' reads as no date, and no event record gives the marriage: the "
                "stored text is kept in a note of the family\n",
            p.text);
}

// The dates given otherwise than stored, in their words.
TEST(report, dates_given_otherwise_than_stored) {
  // The name of the event goes into the sentence in two ways: "birth" and "marriage" stand before
  // the word date, while "unlinked event" becomes "the event not linked in the database" after it.
  static const struct {
    repair_line line;
    const char* text;
  } cases[] = {
      {report::date_read_in_part(person(12, "John Smith"), "birth", "31/04/1841", "APR 1841"),
       "I12 John Smith: the birth date '31/04/1841' is given as APR 1841; the stored text is kept in a note"},
      {report::date_read_in_part(person(3, ""), "unlinked event", "12a03a1900", "12 MAR 1900"),
       "I3: the date of the event not linked in the database '12a03a1900' is given as 12 MAR 1900; the stored text "
       "is kept in a note"},
      {report::date_read_in_part({'F', 4, {}}, "marriage", "ca 1850", "ABT 1850"),
       "F4: the marriage date 'ca 1850' is given as ABT 1850; the stored text is kept in a note"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, c.line.text());
    // The kind decides which counter the line falls under, so a wrong one would make a date count
    // as a repair even with the right words.
    EXPECT_EQ(line_kind::date, c.line.what);
  }
}

// The summary in plain grammar for one record and for many: each line as
// it reads for the counts given.
TEST(report_summary, one_and_many) {
  // What is left out is not set by the cases but follows from the other counts: 5 event records
  // with 2 used, 1 kept and 1 listed leave 1, and 7 note lines with 1, 2 and 2 leave 2. With
  // nothing but records set, all are left out.
  static const struct {
    // A plain function pointer, which a lambda can become only while it captures nothing. Each one
    // changes just the fields its case is about.
    void (*set)(report_summary& s);
    // Given without the line ends around it. One case holds two lines, which also fixes that the
    // repairs come directly before the dates.
    const char* line;
  } cases[] = {
      {[](report_summary& s) { s.repairs = s.repair_lines = 1; }, "1 repair, told on a line of its own"},
      {[](report_summary& s) { s.repairs = s.repair_lines = 3; }, "3 repairs, each told on a line of its own"},
      {[](report_summary& s) { s.repairs = 3, s.repair_lines = 1; }, "3 repairs, told in 1 line"},
      {[](report_summary& s) { s.dates = s.date_lines = 1; },
       "1 date is given otherwise than stored, told below with its stored text"},
      {[](report_summary& s) { s.dates = s.date_lines = 51; },
       "51 dates are given otherwise than stored, each told below with its stored text"},
      {[](report_summary& s) { s.dates = 51, s.date_lines = 40, s.repairs = s.repair_lines = 2; },
       "2 repairs, each told on a line of its own\n51 dates are given otherwise than stored, told below in 40 "
       "lines with their stored texts"},
      {[](report_summary& s) { s.marriages.cut_short = 10; },
       "zelmarr.dta: no marriages; a last record cut short (10 of 28 bytes) is left out"},
      {[](report_summary& s) { s.marriages.records = s.marriages.used = 1, s.marriages.cut_short = 10; },
       "zelmarr.dta: 1 marriage, in the export as F1; after it, a last record cut short (10 of 28 bytes) is left "
       "out"},
      {[](report_summary& s) { s.marriages.records = s.marriages.used = 2, s.marriages.cut_short = 10; },
       "zelmarr.dta: 2 marriages, all in the export as F1 and F2; after them, a last record cut short (10 of 28 "
       "bytes) is left out"},
      {[](report_summary& s) { s.places.records = s.places.used = 1; },
       "zelplace.dta: 1 event record, kept on the event of its person or family"},
      {[](report_summary& s) { s.places.records = 1; }, "zelplace.dta: 1 event record, left out, as it gives neither date nor place"},
      {[](report_summary& s) { s.places.records = 5, s.places.used = 2, s.places.kept = 1, s.places.listed = 1; },
       "zelplace.dta: 5 event records, 2 kept on the events of their persons and families, 1 kept on the person "
       "its record names, as no link reaches it, 1 listed in this report, as no link reaches it, and 1 left out, "
       "as it gives neither date nor place"},
      {[](report_summary& s) { s.notes.records = 7, s.notes.used = 1, s.notes.kept = 2, s.notes.listed = 2; },
       "zelnotes.dta: 7 note lines, 1 kept in the note of its person, 2 kept on the persons their records name, as "
       "no link reaches them, 2 listed in this report, as no link reaches them, and 2 left out, as they hold no "
       "text"},
      {[](report_summary& s) { s.notes.records = 2; }, "zelnotes.dta: 2 note lines, all left out, as they hold no text"},
      {[](report_summary& s) { s.persons.records = s.persons.used = 2, s.persons.counted = 0; },
       "zelpers.dta: 2 persons, all in the export as I1 and I2; I1 and I2 are exported all the same, though "
       "zelcont.dta counts no persons"},
      {[](report_summary& s) { s.persons.records = s.persons.used = 2, s.persons.counted = 1; },
       "zelpers.dta: 2 persons, all in the export as I1 and I2; I2 lies past the 1 person zelcont.dta counts, and "
       "is exported all the same"},
  };
  for (const auto& c : cases) {
    // A new summary for each case, so that no count is left over from the one before.
    report_summary s;
    s.output = "the export";
    s.persons.name = "zelpers.dta";
    s.marriages.name = "zelmarr.dta";
    s.places.name = "zelplace.dta";
    s.notes.name = "zelnotes.dta";
    s.control_name = "zelcont.dta";
    // The full length that the cut-short cases compare with, as in "10 of 28 bytes".
    s.marriages.record_size = 28;
    s.code_page_needed = false;
    // Runs after the common values are in place, so a case can replace any of them.
    c.set(s);
    // The line end put in front lets a line at the very top of the summary be found by the same
    // search as the others.
    const std::string text = "\n" + summary_text(s);
    EXPECT_NE(std::string::npos, text.find(std::string("\n") + c.line + "\n")) << c.line << "\n---" << text;
    // Nothing needed repair only where nothing was changed.
    EXPECT_EQ(s.repairs == 0 && s.dates == 0, text.find("\nno repairs were needed\n") != std::string::npos) << text;
  }
}

// The code page's line: found from the texts, with the text that shows
// why; where few texts or none tell it from the next best page, that
// page is named to try.
TEST(report_summary, the_code_page) {
  // The number of texts that tell the two pages apart decides the ending: 3 give the evidence
  // alone, 2 or 1 add the advice to try the other page, and 0 give that advice with the first
  // special character in place of the evidence.
  static const struct {
    void (*set)(report_summary& s);
    const char* line;
  } cases[] = {
      {[](report_summary& s) { s.code_page_texts = 3; },
       "code page 1252: person I2 'S\xc3\xa1nchez' would read 'S\xc3\x9fnchez' in 437"},
      {[](report_summary& s) { s.code_page_texts = 2; },
       "code page 1252: person I2 'S\xc3\xa1nchez' would read 'S\xc3\x9fnchez' in 437; only 2 texts tell 1252 from "
       "437: if accented letters read wrong, try --code-page 437"},
      {[](report_summary& s) { s.code_page_texts = 1; },
       "code page 1252: person I2 'S\xc3\xa1nchez' would read 'S\xc3\x9fnchez' in 437; only 1 text tells 1252 from "
       "437: if accented letters read wrong, try --code-page 437"},
      {[](report_summary& s) {
         // The evidence set for all cases has to be cleared here, as this case is about a page
         // that no text speaks for.
         s.code_page = "437", s.code_page_other = "1252", s.code_page_evidence.clear(), s.code_page_texts = 0;
         // The literal is split before the 5 because a hex escape takes in every hex digit that
         // follows; unsplit, the 5 would become part of the escape.
         s.non_ascii = 1, s.first_non_ascii = "I1: paid \xc2\xa3" "5";
       },
       "code page 437 (found from the texts): 1 accented or special character, the first in I1: paid \xc2\xa3" "5; "
       "no text tells 437 from 1252: if accented letters read wrong, try --code-page 1252"},
      {[](report_summary& s) {
         // The evidence from the common values is still set, but a page chosen by hand is told
         // without it, and without the advice to try another even at 0 texts.
         s.code_page_given = true, s.code_page_texts = 0;
         s.non_ascii = 2, s.first_non_ascii = "I2: S\xc3\xa1nchez";
       },
       "code page 1252 (as chosen): 2 accented or special characters, the first in I2: S\xc3\xa1nchez"},
      {[](report_summary& s) {
         s.code_page_given = true, s.code_page = "850";
         // The soft hyphen would not be seen inside quotes, so the expected line names it between
         // the two quoted parts of the name.
         s.non_ascii = 1, s.first_non_ascii = "I2: Mei\xc2\xadner";
       },
       "code page 850 (as chosen): 1 accented or special character, the first in I2: 'Mei', a soft "
       "hyphen and 'ner'"},
      // A page chosen by hand that reads the texts worse than the one found.
      {[](report_summary& s) {
         // The evidence quotes one of the 3 texts, so the line speaks of 2 texts more.
         s.code_page_given = true, s.code_page = "437", s.code_page_better = "1252", s.code_page_better_texts = 3;
         s.code_page_better_evidence =
             report::page_evidence("person I", 2, "S\xc3\xa1nchez", "S\xc3\x9fnchez", "437");
       },
       "code page 437, as chosen, though 1252 reads the texts better: person I2 'S\xc3\xa1nchez' would read "
       "'S\xc3\x9fnchez' in 437, and 2 texts more read better in 1252"},
  };
  for (const auto& c : cases) {
    report_summary s;
    s.code_page = "1252";
    s.code_page_other = "437";
    // The example all cases start from: one name as it reads in 1252 and, changed in one letter,
    // as it would read in 437.
    s.code_page_evidence = report::page_evidence("person I", 2, "S\xc3\xa1nchez", "S\xc3\x9fnchez", "437");
    c.set(s);
    const std::string text = summary_text(s);
    // No line end is put before the summary here, so the match also needs some other line to come
    // before the one on the code page.
    EXPECT_NE(std::string::npos, text.find(std::string("\n") + c.line + "\n")) << c.line << "\n---\n" << text;
  }
}

// A character that does not show is named where a text is quoted: a
// quote never looks right that is not.
TEST(report, characters_that_do_not_show_are_named) {
  // Only the parts that show stand in quotes. Equal characters side by side are counted, as in "2
  // no-break spaces", and the last part is joined by "and", those before it by commas. A text with
  // nothing that shows has no quotes at all.
  static const struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"Leith", "'Leith'"},
      {"Zo\xc2\xa0", "'Zo' and a no-break space"},
      {"\xc2\xa0Zo", "a no-break space and 'Zo'"},
      {"ANN\xc2\xa0\xc2\xa0SMITH", "'ANN', 2 no-break spaces and 'SMITH'"},
      {"Mei\xc2\xadner\xc2\xa0", "'Mei', a soft hyphen, 'ner' and a no-break space"},
      {"\xc2\xa0", "a no-break space"},
  };
  // One record serves all the cases, so only the quoted end of the line differs between them.
  const report::unlinked_record r{"zelnotes.dta", 3, 0, false, "zelpers.dta", 2};
  for (const auto& c : cases)
    EXPECT_EQ(std::string("zelnotes.dta note line 3: no link reaches it, and its record names no person; its text: ") +
                  c.quoted,
              report::unlinked_note(r, c.text).text())
        << c.text;
}
