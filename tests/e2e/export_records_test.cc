// tests/e2e/export_records_test.cc
// What dezuruvi-export writes for each kind of record: names, sex, events
// and dates, notes, families, and the links it mends in a damaged
// database, with the repair lines it reports. Each case is a small
// database; the records and the report are compared byte for byte.
#include "tests/fixture/program_test.h"

namespace {

struct record_case {
  const char* what;
  void (*build)(database_builder& db);
  const char* records;  // from the first record to the trailer
  const char* repairs;  // the report's lines after the summary
};

// The report's lines after the summary, whose last lines tell the code
// page, and the blank line that follows it.
std::string repairs_of(const std::string& err) {
  std::size_t from = 0;
  for (std::size_t at = 0; at < err.size(); at = err.find('\n', at) + 1) {
    if (err.compare(at, 10, "code page ") == 0 || err.compare(at, 10, "code page:") == 0) from = err.find('\n', at) + 1;
    if (err.find('\n', at) == std::string::npos) break;
  }
  if (err.compare(from, 1, "\n") == 0) ++from;
  return err.substr(from);
}

void check(const record_case& c, const std::vector<std::string>& args = {}) {
  SCOPED_TRACE(c.what);
  scratch_dir here;
  database_builder db;
  c.build(db);
  ASSERT_TRUE(write_database(here.path(), db.files()));
  const program_run r = run_export(here.path(), args);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(c.records, standard_records(r.out));
  EXPECT_EQ(c.repairs, repairs_of(r.err));
}

}  // namespace

TEST(export_records, names_and_sex) {
  static const record_case cases[] = {
      {"given names and surname",
       [](database_builder& db) {
         person_values p = named_person("JOHN", "SMITH");
         p.given_2 = "HENRY";
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME John Henry /Smith/\n2 GIVN John Henry\n2 SURN Smith\n1 SEX M\n", ""},
      {"a maiden name, and the married surname as a second name",
       [](database_builder& db) {
         person_values p = named_person("ANNE", "SMITH", 'F');
         p.maiden_name = "DE LA MARE";
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Anne /De La Mare/\n2 GIVN Anne\n2 SURN De La Mare\n"
       "1 NAME Anne /Smith/\n2 GIVN Anne\n2 SURN Smith\n2 TYPE married\n1 SEX F\n",
       ""},
      {"a maiden name equal to the surname",
       [](database_builder& db) {
         person_values p = named_person("ANNE", "SMITH", 'f');
         p.maiden_name = "SMITH";
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Anne /Smith/\n2 GIVN Anne\n2 SURN Smith\n1 SEX F\n", ""},
      {"a title is the name's prefix",
       [](database_builder& db) {
         person_values p = named_person("THOMAS", "MCDONALD", 'm');
         p.title = "CAPT.";
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Thomas /McDonald/\n2 NPFX Capt.\n2 GIVN Thomas\n2 SURN McDonald\n"
       "1 SEX M\n",
       ""},
      {"a title alone, no name, a given name alone, a surname alone",
       [](database_builder& db) {
         person_values p = named_person("", "", 'X');
         p.title = "REV DR";
         db.add_person(p);
         db.add_person(named_person("", "", ' '));
         db.add_person(named_person(" MARY  ANN", ""));
         person_values q = named_person("", "SMITH");
         q.given_2 = "HUGH";
         db.add_person(q);
       },
       "0 @I1@ INDI\n1 NAME //\n2 NPFX Rev Dr\n1 SEX U\n"
       "0 @I2@ INDI\n1 SEX U\n"
       "0 @I3@ INDI\n1 NAME Mary Ann\n2 GIVN Mary Ann\n1 SEX M\n"
       "0 @I4@ INDI\n1 NAME Hugh /Smith/\n2 GIVN Hugh\n2 SURN Smith\n1 SEX M\n",
       ""},
      {"a slash leaves the NAME line, an @ is doubled, a pointer's look is broken",
       [](database_builder& db) {
         db.add_person(named_person("JOHN", "SMITH/JONES"));
         db.add_person(named_person("@BOB@", ""));
         db.add_person(named_person("AL@N", "O'NEIL"));
       },
       "0 @I1@ INDI\n1 NAME John /SmithJones/\n2 GIVN John\n2 SURN Smith/Jones\n1 SEX M\n"
       "0 @I2@ INDI\n1 NAME \xe2\x80\x8b@@Bob@@\n2 GIVN \xe2\x80\x8b@@Bob@@\n1 SEX M\n"
       "0 @I3@ INDI\n1 NAME Al@@N /O'Neil/\n2 GIVN Al@@N\n2 SURN O'Neil\n1 SEX M\n",
       ""},
      {"byte 0 and a tab inside a name stand between words; Roman numerals stay in capitals",
       [](database_builder& db) {
         person_values p = named_person("HENRY", "");
         p.surname = std::string("SMITH\0JONES", 11);
         p.given_2 = "VIII";
         p.maiden_name = std::string("DE\tLA\0MARE\0\0", 13);
         db.add_person(p);
         db.add_person(named_person("LOUIS XIV", "BOURBON"));
       },
       "0 @I1@ INDI\n1 NAME Henry VIII /De La Mare/\n2 GIVN Henry VIII\n2 SURN De La Mare\n"
       "1 NAME Henry VIII /Smith Jones/\n2 GIVN Henry VIII\n2 SURN Smith Jones\n2 TYPE married\n1 SEX M\n"
       "0 @I2@ INDI\n1 NAME Louis XIV /Bourbon/\n2 GIVN Louis XIV\n2 SURN Bourbon\n1 SEX M\n",
       ""},
      {"capitals where a run of letters begins; a married name without given names has no GIVN",
       [](database_builder& db) {
         person_values p = named_person("J.P.", "ST.JOHN", 'F');
         p.given_2 = "MARY(ANN)";
         db.add_person(p);
         person_values q = named_person("", "SMITH", 'F');
         q.maiden_name = "FRAN\x87OIS";
         db.add_person(q);
       },
       "0 @I1@ INDI\n1 NAME J.P. Mary(Ann) /St.John/\n2 GIVN J.P. Mary(Ann)\n2 SURN St.John\n1 SEX F\n"
       "0 @I2@ INDI\n1 NAME /Fran\xc3\xa7ois/\n2 SURN Fran\xc3\xa7ois\n"
       "1 NAME /Smith/\n2 SURN Smith\n2 TYPE married\n1 SEX F\n",
       ""},
  };
  for (const auto& c : cases) check(c);
}

TEST(export_records, accented_names_in_each_code_page) {
  static const struct {
    const char* page;
    const char* surname;
    const char* name_line;
    const char* summary;
  } cases[] = {
      {"437", "M\x9aLLER", "1 NAME Hans /M\xc3\xbcller/",
       "code page 437 (as chosen): 1 accented or special character, the first in I1: M\xc3\xbcller\n"},
      {"850", "\xb7LVAREZ", "1 NAME Hans /\xc3\x80lvarez/",
       "code page 850 (as chosen): 1 accented or special character, the first in I1: \xc3\x80lvarez\n"},
      {"1252", "\x8a" "AFR\xc1NEK", "1 NAME Hans /\xc5\xa0" "afr\xc3\xa1nek/",
       "code page 1252 (as chosen): 2 accented or special characters, the first in I1: \xc5\xa0" "afr\xc3\xa1nek\n"},
      {"8859-1", "M\xdcLLER", "1 NAME Hans /M\xc3\xbcller/",
       "code page 8859-1 (as chosen): 1 accented or special character, the first in I1: M\xc3\xbcller\n"},
      // Bytes the page does not define are counted and named: the plainest
      // sign of a wrong code page.
      {"1252", "M\x81LL\x90R\x81", "1 NAME Hans /M\xef\xbf\xbdll\xef\xbf\xbdr\xef\xbf\xbd/",
       "code page 1252, as chosen, though 437 reads the texts better: person I1 'M\xc3\xbcLL\xc3\x89R\xc3\xbc' "
       "would read 'M\xef\xbf\xbdLL\xef\xbf\xbdR\xef\xbf\xbd' in 1252\n"
       "code page 1252 has no character for 3 bytes of the database (0x81 2 times, 0x90 once), written "
       "as \xef\xbf\xbd: the database may be in another code page\n"},
      {"8859-1", "M\xdc\x85LLER\x9f", "1 NAME Hans /M\xc3\xbcller/",
       "code page 8859-1, as chosen, though 1252 reads the texts better: person I1 'M\xc3\x9c\xe2\x80\xa6LLER\xc5\xb8' "
       "would read 'M\xc3\x9c LLER' in 8859-1; 2 control bytes (0x80 to 0x9F) left out\n"},
      // A page that reads the texts as well as the one found is no worse.
      {"850", "M\x9aLLER", "1 NAME Hans /M\xc3\xbcller/",
       "code page 850 (as chosen): 1 accented or special character, the first in I1: M\xc3\xbcller\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    scratch_dir here;
    database_builder db;
    db.add_person(named_person("HANS", c.surname));
    ASSERT_TRUE(write_database(here.path(), db.files()));
    const program_run r = run_export(here.path(), {"--code-page", c.page});
    EXPECT_EQ(0, r.status);
    EXPECT_NE(std::string::npos, r.out.find(std::string("\n") + c.name_line + "\n")) << r.out;
    EXPECT_EQ(std::string("zelpers.dta: 1 person, in the export as I1\nzelmarr.dta: no marriages\n"
                          "zelplace.dta: no event records\nzelnotes.dta: no note lines\n"
                          "zelcont.dta: counts 1 person and 0 marriages\nno repairs were needed\n") +
                  c.summary,
              r.err);
  }
}

// The summary names the first text written with a character outside
// ASCII and its owner, wherever that text is: here a note comes first.
TEST(export_records, the_first_text_outside_ascii_in_a_note) {
  scratch_dir here;
  database_builder db;
  person_values p = named_person("ANN", "SMITH");
  p.notes = db.add_note_chain({"Born at Z\x81rich."});
  db.add_person(p);
  db.add_person(named_person("HANS", "M\x9aLLER"));
  ASSERT_TRUE(write_database(here.path(), db.files()));
  const program_run r = run_export(here.path(), {"--code-page", "437"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("zelpers.dta: 2 persons, all in the export as I1 and I2\nzelmarr.dta: no marriages\n"
            "zelplace.dta: no event records\nzelnotes.dta: 1 note line, kept in the note of its person\n"
            "zelcont.dta: counts 2 persons and 0 marriages\nno repairs were needed\n"
            "code page 437 (as chosen): 2 accented or special characters, the first in I1: Born at Z\xc3\xbcrich.\n",
            r.err);
}

// Without --code-page, the page is found from the texts; the summary
// tells which and why.
TEST(export_records, the_code_page_found_from_the_texts) {
  static const struct {
    const char* what;
    void (*build)(database_builder& db);
    const char* records;
    const char* summary;
  } cases[] = {
      {"typed in 437",
       [](database_builder& db) {
         person_values p = named_person("HANS", "M\x9aLLER");
         p.birth = db.add_place("03/11/1910", "Z\x81rich");
         p.notes = db.add_note_chain({"Geboren in K\x94ln."});
         db.add_person(p);
         person_values q = named_person("FRAN\x87OIS", "LEF\x8aVRE");
         db.add_person(q);
       },
       "0 @I1@ INDI\n1 NAME Hans /M\xc3\xbcller/\n2 GIVN Hans\n2 SURN M\xc3\xbcller\n1 SEX M\n"
       "1 BIRT\n2 DATE 3 NOV 1910\n2 PLAC Z\xc3\xbcrich\n1 NOTE Geboren in K\xc3\xb6ln.\n"
       "0 @I2@ INDI\n1 NAME Fran\xc3\xa7ois /Lef\xc3\xa8vre/\n2 GIVN Fran\xc3\xa7ois\n2 SURN Lef\xc3\xa8vre\n1 SEX M\n",
       "zelpers.dta: 2 persons, all in the export as I1 and I2\nzelmarr.dta: no marriages\n"
       "zelplace.dta: 1 event record, kept on the event of its person or family\n"
       "zelnotes.dta: 1 note line, kept in the note of its person\n"
       "zelcont.dta: counts 2 persons and 0 marriages\nno repairs were needed\n"
       "code page 437: person I2 'FRAN\xc3\xa7OIS' would read 'FRAN\xe2\x80\xa1OIS' in 1252\n"},
      {"typed in 850",
       [](database_builder& db) {
         person_values p = named_person("\x8fSE", "S\x9dRENSEN", 'F');
         p.birth = db.add_place("03/11/1910", "S\xc6o Paulo");
         p.notes = db.add_note_chain({"F\x9b" "dt p\x86 F\x91r\x9b" "erne."});
         db.add_person(p);
         db.add_person(named_person("JOS\x90", "\xb5LVAREZ"));
       },
       "0 @I1@ INDI\n1 NAME \xc3\x85se /S\xc3\xb8rensen/\n2 GIVN \xc3\x85se\n2 SURN S\xc3\xb8rensen\n1 SEX F\n"
       "1 BIRT\n2 DATE 3 NOV 1910\n2 PLAC S\xc3\xa3o Paulo\n1 NOTE F\xc3\xb8" "dt p\xc3\xa5 F\xc3\xa6r\xc3\xb8" "erne.\n"
       "0 @I2@ INDI\n1 NAME Jos\xc3\xa9 /\xc3\x81lvarez/\n2 GIVN Jos\xc3\xa9\n2 SURN \xc3\x81lvarez\n1 SEX M\n",
       "zelpers.dta: 2 persons, all in the export as I1 and I2\nzelmarr.dta: no marriages\n"
       "zelplace.dta: 1 event record, kept on the event of its person or family\n"
       "zelnotes.dta: 1 note line, kept in the note of its person\n"
       "zelcont.dta: counts 2 persons and 0 marriages\nno repairs were needed\n"
       "code page 850: person I1 'S\xc3\x98RENSEN' would read 'S\xc2\xa5RENSEN' in 437\n"},
      {"typed in 1252",
       [](database_builder& db) {
         person_values p = named_person("REN\xc9", "GAR\xc7ON");
         p.birth = db.add_place("03/11/1910", "\xc5rhus");
         p.notes = db.add_note_chain({"Caf\xe9 in M\xfcnchen."});
         db.add_person(p);
         db.add_person(named_person("J\xfcrgen", "M\xfcller"));
       },
       "0 @I1@ INDI\n1 NAME Ren\xc3\xa9 /Gar\xc3\xa7on/\n2 GIVN Ren\xc3\xa9\n2 SURN Gar\xc3\xa7on\n1 SEX M\n"
       "1 BIRT\n2 DATE 3 NOV 1910\n2 PLAC \xc3\x85rhus\n1 NOTE Caf\xc3\xa9 in M\xc3\xbcnchen.\n"
       "0 @I2@ INDI\n1 NAME J\xc3\xbcrgen /M\xc3\xbcller/\n2 GIVN J\xc3\xbcrgen\n2 SURN M\xc3\xbcller\n1 SEX M\n",
       "zelpers.dta: 2 persons, all in the export as I1 and I2\nzelmarr.dta: no marriages\n"
       "zelplace.dta: 1 event record, kept on the event of its person or family\n"
       "zelnotes.dta: 1 note line, kept in the note of its person\n"
       "zelcont.dta: counts 2 persons and 0 marriages\nno repairs were needed\n"
       "code page 1252: person I1 'REN\xc3\x89' would read 'REN\xe2\x95\x94' in 850\n"},
      {"typed in 437, with a line drawn in a note",
       [](database_builder& db) {
         person_values p = named_person("REN\x82", "DUPONT");
         p.notes = db.add_note_chain({"\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd", "Born in the old house."});
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Ren\xc3\xa9 /Dupont/\n2 GIVN Ren\xc3\xa9\n2 SURN Dupont\n1 SEX M\n"
       "1 NOTE \xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90"
       "\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\n2 CONT Born in the old house.\n",
       "zelpers.dta: 1 person, in the export as I1\nzelmarr.dta: no marriages\nzelplace.dta: no event records\n"
       "zelnotes.dta: 2 note lines, all kept in the notes of their persons\n"
       "zelcont.dta: counts 1 person and 0 marriages\nno repairs were needed\n"
       "code page 437: person I1 'REN\xc3\xa9' would read 'REN\xe2\x80\x9a' in 1252; only 2 texts tell 437 from "
       "1252: if accented letters read wrong, try --code-page 1252\n"},
      {"typed in 1252, with one accented letter, which the DOS pages read as \"\xc3\x9f\"",
       [](database_builder& db) { db.add_person(named_person("MARIA", "S\xe1nchez", 'F')); },
       "0 @I1@ INDI\n1 NAME Maria /S\xc3\xa1nchez/\n2 GIVN Maria\n2 SURN S\xc3\xa1nchez\n1 SEX F\n",
       "zelpers.dta: 1 person, in the export as I1\nzelmarr.dta: no marriages\nzelplace.dta: no event records\n"
       "zelnotes.dta: no note lines\nzelcont.dta: counts 1 person and 0 marriages\nno repairs were needed\n"
       "code page 1252: person I1 'S\xc3\xa1nchez' would read 'S\xc3\x9fnchez' in 437; only 1 text tells 1252 from 437: "
       "if accented letters read wrong, try --code-page 437\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir here;
    database_builder db;
    c.build(db);
    ASSERT_TRUE(write_database(here.path(), db.files()));
    const program_run r = run_export(here.path());
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(c.records, standard_records(r.out));
    EXPECT_EQ(c.summary, r.err);
  }
}

TEST(export_records, events_and_dates) {
  static const record_case cases[] = {
      {"a birth from its place record, a death from the person's own date",
       [](database_builder& db) {
         person_values p = named_person("JO", "X");
         p.birth = db.add_place("12/03/1900", "  London ");
         p.date_death = "05/06/1961";
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 DATE 12 MAR 1900\n2 PLAC London\n1 DEAT\n2 DATE 5 JUN 1961\n",
       ""},
      {"two different dates: the place record's wins, the other stays in a note",
       [](database_builder& db) {
         person_values p = named_person("JO", "X");
         p.birth = db.add_place("12/03/1900", "");
         p.date_birth = "13/03/1900";
         p.death = db.add_place("01/02/1950", "Leith");
         p.date_death = "01/02/1950";
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 DATE 12 MAR 1900\n2 NOTE Date also recorded as 13/03/1900\n"
       "1 DEAT\n2 DATE 1 FEB 1950\n2 PLAC Leith\n",
       ""},
      {"two texts of one date: no note; a date with more to it than the value: a note",
       [](database_builder& db) {
         person_values p = named_person("JO", "X");
         p.birth = db.add_place("03-11-1910", "");
         p.date_birth = "03/11/1910";
         p.death = db.add_place("??/09/1823", "");
         p.date_death = "31/09/1823";
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 DATE 3 NOV 1910\n"
       "1 DEAT\n2 DATE SEP 1823\n2 NOTE Date also recorded as 31/09/1823\n",
       ""},
      {"what a date cannot carry goes into a note; a date that says nothing leaves the tag",
       [](database_builder& db) {
         person_values p = named_person("JO", "X");
         p.christening = db.add_place("12/??/1910", "St Mary's");
         p.date_death = "??/??/????";
         p.burial = db.add_place("", "Old Kirk");
         p.date_birth = "31/09/1823";
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 DATE SEP 1823\n2 NOTE Date as recorded: 31/09/1823\n"
       "1 CHR\n2 DATE 1910\n2 PLAC St Mary's\n2 NOTE Date as recorded: 12/??/1910\n"
       "1 DEAT\n1 BURI\n2 PLAC Old Kirk\n",
       "I1 Jo X: the birth date '31/09/1823' is given as SEP 1823; the stored text is kept in a note\n"
       "I1 Jo X: the christening date '12/??/1910' is given as 1910; the stored text is kept in a note\n"},
      {"ranges and phrases",
       [](database_builder& db) {
         person_values p = named_person("JO", "X");
         p.date_birth = "??/??/18??";
         p.date_death = "12/11/????";
         p.burial = db.add_place("about 19x0", "");
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 DATE BET 1800 AND 1899\n1 DEAT\n2 DATE (12 NOV)\n1 BURI\n2 DATE (about 19x0)\n",
       ""},
      {"a place record's date that gives nothing leaves the person's own",
       [](database_builder& db) {
         person_values p = named_person("JO", "X");
         p.birth = db.add_place("??/??/????", "");
         p.date_birth = "03/11/1910";
         p.death = db.add_place("??/11/????", "");
         p.date_death = "BET 1900 AND 1999";  // a text that is no date, and no year
         db.add_person(p);
         person_values q = named_person("AL", "X");
         q.birth = db.add_place("          ", "");
         q.date_birth = "03/11/1910";
         q.death = db.add_place("??/11/????", "");
         q.date_death = "05/06/1961";
         db.add_person(q);
         person_values r = named_person("CY", "X");
         r.birth = db.add_place("??/??/19??", "");  // a range of years is no year
         r.date_birth = "03/11/1910";
         db.add_person(r);
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 DATE 3 NOV 1910\n1 DEAT\n2 DATE (NOV)\n2 NOTE Date also recorded as BET 1900 A\n"
       "0 @I2@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 DATE 3 NOV 1910\n1 DEAT\n2 DATE 5 JUN 1961\n2 NOTE Date also recorded as ??/11/????\n"
       "0 @I3@ INDI\n1 NAME Cy /X/\n2 GIVN Cy\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 DATE 3 NOV 1910\n2 NOTE Date also recorded as ??/??/19??\n",
       ""},
      {"short texts, byte 0, signs and blanks give only what they say",
       [](database_builder& db) {
         person_values p = named_person("JO", "X");
         p.birth = db.add_place("3/11/1910", "");
         p.christening = db.add_place("03/11/99", "");
         p.death = db.add_place(std::string("03/11\0" "1910", 10), "");
         p.burial = db.add_place("12/\t3/1900", "");
         db.add_person(p);
         person_values q = named_person("AL", "X");
         q.birth = db.add_place("+6/ 3/0099", "");
         q.christening = db.add_place(std::string("\0?/??/????", 10), "");
         q.death = db.add_place(std::string("\0?/??/????", 10), "");
         q.date_death = "12/3 /1900";
         q.burial = db.add_place("(1910)", "");
         db.add_person(q);
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 DATE 3 NOV 1910\n1 CHR\n2 DATE (03/11/99)\n1 DEAT\n2 DATE 3 NOV 1910\n"
       "1 BURI\n2 DATE 12 MAR 1900\n"
       "0 @I2@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 DATE 6 MAR 0099\n1 CHR\n1 DEAT\n2 DATE 12 MAR 1900\n1 BURI\n2 DATE ((1910))\n",
       // The dates as family.ged gives them cannot all be true: told, not changed.
       "I1 Jo X: buried 12 MAR 1900, before he was born, 3 NOV 1910\n"
       "I1 Jo X: buried 12 MAR 1900, before he died, 3 NOV 1910\n"
       "I2 Al X: died 12 MAR 1900, 1801 years after he was born, 6 MAR 0099\n"},
      {"dates of the layout whatever its signs, a stray character, dates typed as words",
       [](database_builder& db) {
         person_values p = named_person("JO", "X");
         p.birth = db.add_place("12,03,1900", "");
         p.christening = db.add_place("12/1a/1900", "");
         p.death = db.add_place("ca 1950", "Leith");
         p.burial = db.add_place("MAR 1950", "");
         db.add_person(p);
         person_values q = named_person("AL", "X");
         q.date_birth = "3 Mar 1890";
         q.christening = db.add_place("bef. 1891", "");
         q.date_death = "after 1950";
         q.burial = db.add_place("until 1960", "");
         db.add_person(q);
         person_values r = named_person("CY", "X");  // one text in both: told once
         r.birth = db.add_place("ca 1890", "");
         r.date_birth = "ca 1890";
         r.death = db.add_place("12/??/1950", "");
         r.date_death = "12/??/1950";
         db.add_person(r);
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 DATE 12 MAR 1900\n1 CHR\n2 DATE 12 JAN 1900\n2 NOTE Date as recorded: 12/1a/1900\n"
       "1 DEAT\n2 DATE ABT 1950\n2 PLAC Leith\n2 NOTE Date as recorded: ca 1950\n1 BURI\n2 DATE MAR 1950\n"
       "0 @I2@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 DATE 3 MAR 1890\n1 CHR\n2 DATE BEF 1891\n2 NOTE Date as recorded: bef. 1891\n"
       "1 DEAT\n2 DATE AFT 1950\n2 NOTE Date as recorded: after 1950\n1 BURI\n2 DATE (until 1960)\n"
       "0 @I3@ INDI\n1 NAME Cy /X/\n2 GIVN Cy\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 DATE ABT 1890\n2 NOTE Date as recorded: ca 1890\n"
       "1 DEAT\n2 DATE 1950\n2 NOTE Date as recorded: 12/??/1950\n",
       "I1 Jo X: the christening date '12/1a/1900' is given as 12 JAN 1900; the stored text is kept in a "
       "note\n"
       "I1 Jo X: the death date 'ca 1950' is given as ABT 1950; the stored text is kept in a note\n"
       // A value with a stray character read past counts as family.ged gives it.
       "I1 Jo X: christened 12 JAN 1900, before he was born, 12 MAR 1900\n"
       "I2 Al X: the christening date 'bef. 1891' is given as BEF 1891; the stored text is kept in a note\n"
       "I2 Al X: the death date 'after 1950' is given as AFT 1950; the stored text is kept in a note\n"
       "I3 Cy X: the birth date 'ca 1890' is given as ABT 1890; the stored text is kept in a note\n"
       "I3 Cy X: the death date '12/??/1950' is given as 1950; the stored text is kept in a note\n"},
      {"an event link past the end of the place file",
       [](database_builder& db) {
         person_values p = named_person("JO", "X");
         p.birth = 900;
         p.date_birth = "01/01/1900";
         p.burial = 901;
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n1 BIRT\n2 DATE 1 JAN 1900\n",
       "I1 Jo X: the birth's event record 901 is not in zelplace.dta, which holds no event records; left out\n"
       "I1 Jo X: the burial's event record 902 is not in zelplace.dta, which holds no event records; left out\n"},
  };
  for (const auto& c : cases) check(c);
}

TEST(export_records, notes) {
  static const record_case cases[] = {
      {"a chain of lines, an empty one among them, blanks kept",
       [](database_builder& db) {
         person_values p = named_person("JO", "X");
         p.notes = db.add_note_chain({"", "  Engine fitter.", "Served 1899-1902.  "});
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "1 NOTE\n2 CONT   Engine fitter.\n2 CONT Served 1899-1902.  \n",
       ""},
      {"a note of blanks and control bytes only is no note; one that looks like a pointer stays text",
       [](database_builder& db) {
         person_values p = named_person("JO", "X");
         p.notes = db.add_note_chain({"   ", "", " \x7f\x01\x1f  "});
         db.add_person(p);
         p.notes = db.add_note_chain({"@N1@", "mail@home", "@I2@", "@", " @ x @"});
         db.add_person(p);
         p.notes = db.add_note_chain({"                    ", "                 x"});
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "0 @I2@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "1 NOTE \xe2\x80\x8b@@N1@@\n2 CONT mail@@home\n2 CONT \xe2\x80\x8b@@I2@@\n2 CONT \xe2\x80\x8b@@\n"
       "2 CONT \xe2\x80\x8b @@ x @@\n"
       "0 @I3@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "1 NOTE                     \n2 CONT                  x\n",
       ""},
      {"a tab or a byte 0 inside a note or a place is a blank",
       [](database_builder& db) {
         person_values p = named_person("JO", "X");
         p.notes = db.add_note_chain({std::string("London\0Kent", 11), "a\tb"});
         p.birth = db.add_place("", std::string("London\0Kent\tUK", 14));
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "1 BIRT\n2 PLAC London Kent UK\n1 NOTE London Kent\n2 CONT a b\n",
       ""},
      {"a chain that loops, and one that runs past the end of the file",
       [](database_builder& db) {
         person_values p = named_person("JO", "X");
         p.notes = db.add_note("first", 1);
         db.add_note("second", 0);
         db.add_person(p);
         p.notes = db.add_note("only", 700);
         db.add_person(p);
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n1 NOTE first\n2 CONT second\n"
       "0 @I2@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n1 NOTE only\n",
       "I1 Jo X: the note's lines lead back to note line 1; the note ends there, after 2 lines\n"
       "I2 Jo X: the note's next line, 701, is not in zelnotes.dta, which holds 3 note lines; the note "
       "ends there, after 1 line\n"},
  };
  for (const auto& c : cases) check(c);
}

// A no-break space (Alt+255 on DOS) looks blank, and is a blank in
// names, places and notes: none begins or ends with one, and a note of
// nothing else is no note. Which byte it is depends on the code page.
TEST(export_records, no_break_spaces_are_blanks) {
  static const struct {
    const char* page;
    char space;
    const char* records;
    const char* summary;  // from the event file's line to the code page's
  } cases[] = {
      {"437", '\xff',
       "0 @I1@ INDI\n1 NAME Mary Ann /Smith/\n2 GIVN Mary Ann\n2 SURN Smith\n1 SEX F\n"
       "1 BIRT\n2 DATE 3 NOV 1910\n2 PLAC St Mary Leith\n1 NOTE   A line. \n"
       "0 @I2@ INDI\n1 SEX F\n",
       "zelplace.dta: 2 event records, 1 kept on the event of its person or family, and 1 left out, as it gives "
       "neither date nor place\n"
       "zelnotes.dta: 4 note lines, 1 kept in the note of its person, and 3 left out, as they hold no text\n"
       "zelcont.dta: counts 2 persons and 0 marriages\nno repairs were needed\n"
       "code page 437 (as chosen): no accented or special characters\n"},
      // 437 reads 160 as a letter, and takes "\xc3\xa1SMITH" for a word: the
      // warning quotes it, for the reader to judge.
      {"1252", '\xa0',
       "0 @I1@ INDI\n1 NAME Mary Ann /Smith/\n2 GIVN Mary Ann\n2 SURN Smith\n1 SEX F\n"
       "1 BIRT\n2 DATE 3 NOV 1910\n2 PLAC St Mary Leith\n1 NOTE   A line. \n"
       "0 @I2@ INDI\n1 SEX F\n",
       "zelplace.dta: 2 event records, 1 kept on the event of its person or family, and 1 left out, as it gives "
       "neither date nor place\n"
       "zelnotes.dta: 4 note lines, 1 kept in the note of its person, and 3 left out, as they hold no text\n"
       "zelcont.dta: counts 2 persons and 0 marriages\nno repairs were needed\n"
       "code page 1252, as chosen, though 437 reads the texts better: person I1 '\xc3\xa1SMITH' would read a "
       "no-break space and 'SMITH' in 1252, and 4 texts more read better in 437\n"},
      // The same bytes in 1252: the letter \xc3\xbf, and every record keeps it.
      {"1252", '\xff',
       "0 @I1@ INDI\n1 NAME Mary\xc3\xbf\xc3\xbf" "ann\xc3\xbf /\xc5\xb8smith/\n"
       "2 GIVN Mary\xc3\xbf\xc3\xbf" "ann\xc3\xbf\n2 SURN \xc5\xb8smith\n1 SEX F\n"
       "1 BIRT\n2 DATE 3 NOV 1910\n2 PLAC \xc3\xbfSt\xc3\xbfMary Leith\xc3\xbf\n"
       "1 EVEN\n2 TYPE Event not linked in the database\n2 PLAC \xc3\xbf\xc3\xbf\n"
       "1 NOTE \xc3\xbf A line.\xc3\xbf\n"
       "1 NOTE Note lines not linked in the database, whose records name this person:\n"
       "2 CONT \xc3\xbf\xc3\xbf\xc3\xbf\n"
       "0 @I2@ INDI\n1 SEX F\n1 NOTE \xc3\xbf\n2 CONT  \xc3\xbf\n",
       "zelplace.dta: 2 event records, 1 kept on the event of its person or family, and 1 kept on the person its "
       "record names, as no link reaches it\n"
       "zelnotes.dta: 4 note lines, 3 kept in the notes of their persons, and 1 kept on the person its record "
       "names, as no link reaches it\n"
       "zelcont.dta: counts 2 persons and 0 marriages\nno repairs were needed\n"
       "code page 1252, as chosen, though 437 reads the texts better: person I1 'SMITH' would read "
       "'\xc3\xbfSMITH' in 1252, and 1 text more read better in 437\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + std::to_string((unsigned char)c.space));
    const std::string sp(1, c.space);
    scratch_dir here;
    database_builder db;
    person_values p = named_person(("MARY" + sp + sp + "ANN" + sp).c_str(), (sp + "SMITH").c_str(), 'F');
    p.birth = db.add_place("03/11/1910", sp + "St" + sp + "Mary Leith" + sp);
    p.notes = db.add_note_chain({sp + " A line." + sp});
    db.add_person(p);
    db.add_place("", sp + sp, 0);      // no link reaches it, and it holds nothing
    db.add_note(sp + sp + sp, -1, 0);  // nor this one
    person_values q = named_person("", "", 'F');
    q.notes = db.add_note_chain({sp, " " + sp});  // a note of nothing but no-break spaces
    db.add_person(q);
    ASSERT_TRUE(write_database(here.path(), db.files()));
    const program_run r = run_export(here.path(), {"--code-page", c.page});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(c.records, standard_records(r.out));
    EXPECT_EQ(c.summary, r.err.substr(std::min(r.err.size(), r.err.find("zelplace.dta"))));
  }
}

// Note lines and event records that no link reaches are kept on the
// person their records name, or told in the report with their text.
TEST(export_records, records_no_link_reaches) {
  static const record_case cases[] = {
      {"a broken note chain, event records no person links to",
       [](database_builder& db) {
         person_values jo = named_person("JO", "X");
         jo.notes = db.add_note_chain({"one", "two"});
         db.add_note("four", -1, 0);
         db.add_note("three", 2, 0);  // three leads to four
         db.add_note("lone", -1, 1);
         db.add_note("ring b", 6, 1);  // a ring: b leads to a, a to b
         db.add_note("ring a", 5, 1);
         db.add_note("orphan", -1, 900);
         db.add_note("   ", -1, 0);  // nothing to keep
         db.add_place("03/11/1910", "Leith", 0);
         db.add_place("", "Kent", 1);
         db.add_place("01/01/1900", "Nowhere", -5);
         db.add_place("", "", 0);  // nothing to keep
         jo.burial = db.add_place("", "Old Kirk", 0);
         db.add_person(jo);
         db.add_person(named_person("AL", "X"));
       },
       "0 @I1@ INDI\n1 NAME Jo /X/\n2 GIVN Jo\n2 SURN X\n1 SEX M\n"
       "1 BURI\n2 PLAC Old Kirk\n"
       "1 EVEN\n2 TYPE Event not linked in the database\n2 DATE 3 NOV 1910\n2 PLAC Leith\n"
       "1 NOTE one\n2 CONT two\n"
       "1 NOTE Note lines not linked in the database, whose records name this person:\n"
       "2 CONT three\n2 CONT four\n"
       "0 @I2@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n"
       "1 EVEN\n2 TYPE Event not linked in the database\n2 PLAC Kent\n"
       "1 NOTE Note lines not linked in the database, whose records name this person:\n2 CONT lone\n"
       "2 CONT ring b\n2 CONT ring a\n",
       "zelnotes.dta note line 8: no link reaches it, and the person its record names, I901, is not in "
       "zelpers.dta, which holds 2 persons; its text: 'orphan'\n"
       "zelplace.dta event record 3: no link reaches it, and its record names no person; its date: '01/01/1900'; "
       "its place: 'Nowhere'\n"},
  };
  for (const auto& c : cases) check(c);
}

TEST(export_records, families) {
  static const record_case cases[] = {
      {"a couple, a child, the marriage, divorce flags",
       [](database_builder& db) {
         const int john = db.add_person(named_person("JOHN", "SMITH"));
         const int mary = db.add_person(named_person("MARY", "SMITH", 'F'));
         const int ann = db.add_person(named_person("ANN", "SMITH", 'F'));
         db.add_child(db.marry(john, mary, db.add_place("18/06/1865", "Inverness"), 'Y'), ann);
         db.marry(-1, -1, -1, 'y');
         db.marry(-1, -1, db.add_place("", ""), 'N');
       },
       "0 @I1@ INDI\n1 NAME John /Smith/\n2 GIVN John\n2 SURN Smith\n1 SEX M\n1 FAMS @F1@\n"
       "0 @I2@ INDI\n1 NAME Mary /Smith/\n2 GIVN Mary\n2 SURN Smith\n1 SEX F\n1 FAMS @F1@\n"
       "0 @I3@ INDI\n1 NAME Ann /Smith/\n2 GIVN Ann\n2 SURN Smith\n1 SEX F\n1 FAMC @F1@\n"
       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
       "1 MARR\n2 DATE 18 JUN 1865\n2 PLAC Inverness\n1 DIV\n"
       "0 @F2@ FAM\n1 DIV\n0 @F3@ FAM\n",
       // F3's event record holds nothing, and its owner is I1: every byte is 0.
       "F3: the marriage's event record 2 is blank (every byte 0, as a bad sector or an interrupted copy leaves "
       "it); nothing is taken from it\n"},
      {"the marriage record's own date",
       [](database_builder& db) {
         marriage_values m;
         m.marriage = "12/05/1890";  // no event record: a marriage all the same
         db.add_marriage(m);
         m.marriage = "12/05/1890";  // and an event record that gives no year
         m.place = db.add_place("??/05/????", "Leith");
         db.add_marriage(m);
         m.marriage = "in church";  // no date at all
         m.place = -1;
         db.add_marriage(m);
         m.marriage = "??/??/????";  // nothing
         db.add_marriage(m);
       },
       "0 @F1@ FAM\n1 MARR\n2 DATE 12 MAY 1890\n"
       "0 @F2@ FAM\n1 MARR\n2 DATE 12 MAY 1890\n2 PLAC Leith\n2 NOTE Date also recorded as ??/05/????\n"
       "0 @F3@ FAM\n1 NOTE Marriage date as recorded: in church\n0 @F4@ FAM\n",
       "F3: the marriage date 'in church' reads as no date, and no event record gives the marriage: the "
       "stored text is kept in a note of the family\n"},
      {"roles follow the sexes; a person of unknown sex keeps the first role recorded",
       [](database_builder& db) {
         db.add_person(named_person("ANN", "X", 'F'));  // 0
         db.add_person(named_person("BOB", "X", 'M'));
         db.add_person(named_person("CAT", "X", 'F'));  // 2
         db.add_person(named_person("DAN", "X", 'M'));
         db.add_person(named_person("EVE", "X", 'F'));  // 4
         db.add_person(named_person("PAT", "X", '?'));
         db.add_person(named_person("KIM", "X", 'F'));  // 6
         db.add_person(named_person("LEE", "X", 'M'));
         db.add_person(named_person("SAM", "X", 'M'));  // 8
         db.add_child(db.marry(0, 1), 8);  // husband and wife links the wrong way round
         db.marry(2, -1);                  // a husband link to a woman
         db.add_child(db.marry(3, 7), 8);  // two men
         db.marry(5, 4);                   // Pat first recorded as a husband
         db.marry(6, 5);                   // then as a wife, with a woman
         db.marry(-1, 5);                  // and as a wife alone
       },
       "0 @I1@ INDI\n1 NAME Ann /X/\n2 GIVN Ann\n2 SURN X\n1 SEX F\n1 FAMS @F1@\n"
       "0 @I2@ INDI\n1 NAME Bob /X/\n2 GIVN Bob\n2 SURN X\n1 SEX M\n1 FAMS @F1@\n"
       "0 @I3@ INDI\n1 NAME Cat /X/\n2 GIVN Cat\n2 SURN X\n1 SEX F\n1 FAMS @F2@\n"
       "0 @I4@ INDI\n1 NAME Dan /X/\n2 GIVN Dan\n2 SURN X\n1 SEX M\n1 FAMS @F3@\n1 ASSO @I8@\n2 RELA partner\n"
       "0 @I5@ INDI\n1 NAME Eve /X/\n2 GIVN Eve\n2 SURN X\n1 SEX F\n1 FAMS @F4@\n"
       "0 @I6@ INDI\n1 NAME Pat /X/\n2 GIVN Pat\n2 SURN X\n1 SEX U\n1 FAMS @F4@\n1 FAMS @F5@\n1 FAMS @F6@\n"
       "0 @I7@ INDI\n1 NAME Kim /X/\n2 GIVN Kim\n2 SURN X\n1 SEX F\n1 FAMS @F5@\n"
       "0 @I8@ INDI\n1 NAME Lee /X/\n2 GIVN Lee\n2 SURN X\n1 SEX M\n1 ASSO @I4@\n2 RELA partner\n"
       "0 @I9@ INDI\n1 NAME Sam /X/\n2 GIVN Sam\n2 SURN X\n1 SEX M\n1 FAMC @F1@\n1 FAMC @F3@\n"
       "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n1 CHIL @I9@\n"
       "0 @F2@ FAM\n1 WIFE @I3@\n"
       "0 @F3@ FAM\n1 HUSB @I4@\n1 CHIL @I9@\n"
       "0 @F4@ FAM\n1 HUSB @I6@\n1 WIFE @I5@\n"
       "0 @F5@ FAM\n1 HUSB @I6@\n1 WIFE @I7@\n"
       "0 @F6@ FAM\n1 HUSB @I6@\n",
       "F1: the husband I1 is a woman; written as the wife\n"
       "F1: the wife I2 is a man; written as the husband\n"
       "F2: the husband I3 is a woman; written as the wife\n"
       "F3: the husband I4 (a man) and the wife I8 (a man) cannot both be the husband; I4 is kept as the husband, "
       "and I8 as a partner of I4, recorded on both as an association\n"
       "F5: the husband I7 is a woman; written as the wife\n"
       "F5: the wife I6 is of unknown sex, first recorded as a husband; written as the husband\n"
       "F6: the wife I6 is of unknown sex, first recorded as a husband; written as the husband\n"},
      {"husband and wife links that cannot stand",
       [](database_builder& db) {
         db.add_person(named_person("JOHN", "X"));
         db.add_person(named_person("MARY", "X", 'F'));
         db.add_person(named_person("ALEX", "X", 'F'));
         db.add_person(named_person("PAT", "X", '?'));
         db.marry(2, 1);  // a husband whose sex is F
         db.marry(3, 3);  // one person as both; the chain then loops
         marriage_values m;
         m.spouse_male = 900;
         db.add_marriage(m);
       },
       "0 @I1@ INDI\n1 NAME John /X/\n2 GIVN John\n2 SURN X\n1 SEX M\n"
       "0 @I2@ INDI\n1 NAME Mary /X/\n2 GIVN Mary\n2 SURN X\n1 SEX F\n1 FAMS @F1@\n1 ASSO @I3@\n2 RELA partner\n"
       "0 @I3@ INDI\n1 NAME Alex /X/\n2 GIVN Alex\n2 SURN X\n1 SEX F\n1 ASSO @I2@\n2 RELA partner\n"
       "0 @I4@ INDI\n1 NAME Pat /X/\n2 GIVN Pat\n2 SURN X\n1 SEX U\n1 FAMS @F2@\n"
       "0 @F1@ FAM\n1 WIFE @I2@\n0 @F2@ FAM\n1 HUSB @I4@\n0 @F3@ FAM\n",
       "I4 Pat X: the chain of marriages leads back to F2; it ends there\n"
       "F1: the husband I3 (a woman) and the wife I2 (a woman) cannot both be the wife; I2 is kept as the "
       "wife, and I3 as a partner of I2, recorded on both as an association\n"
       "F2: the husband and the wife are both I4; kept once, as a spouse\n"
       "F3: the husband I901 is not in zelpers.dta, which holds 4 persons; left out\n"},
      {"chains of children that loop, run past the end, or miss a child",
       [](database_builder& db) {
         db.add_person(named_person("DAD", "X"));
         db.add_person(named_person("MUM", "X", 'F'));
         for (const char* kid : {"ONE", "TWO", "THREE", "FOUR", "ORPHAN"}) db.add_person(named_person(kid, "X"));
         const int f = db.marry(0, 1);
         db.add_child(f, 2);
         db.add_child(f, 3);
         db.person(3).next_sibling = 2;  // back to the first child
         db.person(4).childs_family = f;  // not in the chain
         marriage_values m;
         m.child_1 = 5;
         db.add_marriage(m);
         db.person(5).childs_family = 1;
         db.person(5).next_sibling = 950;
         m.child_1 = 3;  // a second family's chain through the first one's children
         db.add_marriage(m);
         db.person(6).childs_family = 800;
       },
       "0 @I1@ INDI\n1 NAME Dad /X/\n2 GIVN Dad\n2 SURN X\n1 SEX M\n1 FAMS @F1@\n"
       "0 @I2@ INDI\n1 NAME Mum /X/\n2 GIVN Mum\n2 SURN X\n1 SEX F\n1 FAMS @F1@\n"
       "0 @I3@ INDI\n1 NAME One /X/\n2 GIVN One\n2 SURN X\n1 SEX M\n1 FAMC @F1@\n1 FAMC @F3@\n"
       "0 @I4@ INDI\n1 NAME Two /X/\n2 GIVN Two\n2 SURN X\n1 SEX M\n1 FAMC @F1@\n1 FAMC @F3@\n"
       "0 @I5@ INDI\n1 NAME Three /X/\n2 GIVN Three\n2 SURN X\n1 SEX M\n1 FAMC @F1@\n"
       "0 @I6@ INDI\n1 NAME Four /X/\n2 GIVN Four\n2 SURN X\n1 SEX M\n1 FAMC @F2@\n"
       "0 @I7@ INDI\n1 NAME Orphan /X/\n2 GIVN Orphan\n2 SURN X\n1 SEX M\n"
       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n"
       "0 @F2@ FAM\n1 CHIL @I6@\n"
       "0 @F3@ FAM\n1 CHIL @I4@\n1 CHIL @I3@\n",
       "I7 Orphan X: the parents' family F801 is not in zelmarr.dta, which holds 3 marriages; left out\n"
       "F1: the chain of children leads back to I3; it ends there\n"
       "F1: I5 has F1 as its parents' family, but the chain of children does not reach I5; kept as a child\n"
       "F2: the child after I6, I951, is not in zelpers.dta, which holds 7 persons; the chain of children "
       "ends there\n"
       "F3: the chain of children leads back to I4; it ends there\n"},
      {"chains of marriages that miss a family or name the wrong one",
       [](database_builder& db) {
         db.add_person(named_person("HUGH", "X"));
         db.add_person(named_person("JEAN", "X", 'F'));
         db.add_person(named_person("KATE", "X", 'F'));
         db.add_person(named_person("IAN", "X"));
         db.marry(0, 1);
         marriage_values m;
         m.spouse_male = 0;  // not on Hugh's chain
         m.spouse_female = 2;
         db.person(2).family_num = db.add_marriage(m);
         m.spouse_male = 3;
         m.spouse_female = -1;
         db.marriage(0).next_wed_hers = db.add_marriage(m);  // Jean's chain goes astray
         db.person(3).family_num = 900;
       },
       "0 @I1@ INDI\n1 NAME Hugh /X/\n2 GIVN Hugh\n2 SURN X\n1 SEX M\n1 FAMS @F1@\n1 FAMS @F2@\n"
       "0 @I2@ INDI\n1 NAME Jean /X/\n2 GIVN Jean\n2 SURN X\n1 SEX F\n1 FAMS @F1@\n"
       "0 @I3@ INDI\n1 NAME Kate /X/\n2 GIVN Kate\n2 SURN X\n1 SEX F\n1 FAMS @F2@\n"
       "0 @I4@ INDI\n1 NAME Ian /X/\n2 GIVN Ian\n2 SURN X\n1 SEX M\n1 FAMS @F3@\n"
       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n"
       "0 @F3@ FAM\n1 HUSB @I4@\n",
       "I1 Hugh X: F2 has this person as a spouse, but the chain of marriages does not reach F2; kept "
       "as a spouse there\n"
       "I2 Jean X: the chain of marriages leads on to F3, whose husband and wife are others; it ends "
       "there\n"
       "I4 Ian X: the marriage F901 is not in zelmarr.dta, which holds 3 marriages; the chain of "
       "marriages ends there\n"
       "I4 Ian X: F3 has this person as a spouse, but the chain of marriages does not reach F3; kept "
       "as a spouse there\n"},
      {"records the control record does not count",
       [](database_builder& db) {
         db.add_person(named_person("AL", "X"));
         db.add_person(named_person("BO", "X"));
         person_values c = named_person("CY", "X", 'F');
         c.person_num = 5;
         db.add_person(c);
         db.marry(0, 2);
         db.marry(1, -1);
         db.control_person = 3;
         db.control_marriage = 1;
       },
       "0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n1 FAMS @F1@\n"
       "0 @I2@ INDI\n1 NAME Bo /X/\n2 GIVN Bo\n2 SURN X\n1 SEX M\n1 FAMS @F2@\n"
       "0 @I3@ INDI\n1 NAME Cy /X/\n2 GIVN Cy\n2 SURN X\n1 SEX F\n1 FAMS @F1@\n"
       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n0 @F2@ FAM\n1 HUSB @I2@\n",
       "I3 Cy X: the record's own number is 5, not the one of its place in zelpers.dta; exported at its place all "
       "the same\n"},
      {"a control record that counts nothing",
       [](database_builder& db) {
         db.add_person(named_person("AL", "X"));
         db.marry(0, -1);
         db.control_person = 0;
         db.control_marriage = 0;
       },
       "0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n1 FAMS @F1@\n"
       "0 @F1@ FAM\n1 HUSB @I1@\n",
       ""},
  };
  for (const auto& c : cases) check(c);
}

// Every whole record is a person, past the 32768 records a link can
// reach too, whatever its own number says; a shifted numbering is told
// for the first records, then counted.
TEST(export_records, every_whole_record_is_a_person) {
  scratch_dir here;
  database_builder db;
  person_values p = named_person("AL", "X");
  p.person_num = 0;
  for (int i = 0; i < 32770; ++i) db.add_person(p);
  person_values stop = named_person("ZED", "X");
  stop.person_num = 1;  // the old converter's person pass ends here
  db.add_person(stop);
  db.add_person(p);
  db.control_person = 1;
  database_files files = db.files();
  files.persons += std::string(10, 'x');  // a last record cut short, with not one field whole
  ASSERT_TRUE(write_database(here.path(), files));
  const program_run r = run_export(here.path(), {});
  EXPECT_EQ(0, r.status);
  const std::string records = standard_records(r.out);
  std::size_t count = 0;
  for (std::size_t at = records.find("0 @I"); at != std::string::npos; at = records.find("\n0 @I", at + 1)) ++count;
  EXPECT_EQ(32772u, count);
  EXPECT_NE(std::string::npos, records.find("0 @I32771@ INDI\n1 NAME Zed /X/\n"));
  EXPECT_NE(std::string::npos, records.find("0 @I32772@ INDI\n1 NAME Al /X/\n"));
  const std::string report =
      "zelpers.dta: 32772 persons, all in the export as I1 to I32772; I2 to I32772 lie past the 1 person "
      "zelcont.dta counts, and are exported all the same; after them, a last record cut short (10 of 117 bytes) "
      "is left out; 32771 of its 32772 persons hold another number than their place, so zelpers.dta may not be "
      "a ZELMOR person file: check that it is the one the old computer had\n"
      "zelmarr.dta: no marriages\nzelplace.dta: no event records\nzelnotes.dta: no note lines\n"
      "zelcont.dta: counts 1 person and 0 marriages\n"
      "zelpers.dta: from I2 on, 0 of the 32767 persons hold the number of their place, and read a few bytes earlier "
      "or later none would: the file is read as it lies\n"
      "32771 repairs, told in 3 lines\n"
      "code page: none needed, no accented or special characters\n"
      "\n"
      "I2 to I32770, 32769 persons: the record's own number is 0, not the one of its place in zelpers.dta; "
      "exported at its place all the same\n"
      "I32771 Zed X: the record's own number is 1, not the one of its place in zelpers.dta; exported at its "
      "place all the same\n"
      "I32772 Al X: the record's own number is 0, not the one of its place in zelpers.dta; exported at its place "
      "all the same\n";
  EXPECT_EQ(report, r.err);
}

// The whole report of a damaged database, as a user reads it: the
// summary of every file, then each line about a record by its id in the
// export, in record order, a run of one repair over consecutive records
// as one line, then the lines about records no link reaches.
TEST(export_records, the_report_of_a_damaged_database) {
  scratch_dir here;
  database_builder db;
  const int john = db.add_person(named_person("JOHN", "SMITH"));
  const int mary = db.add_person(named_person("MARY", "SMITH", 'F'));
  person_values ann = named_person("ANN", "SMITH", 'F');
  ann.notes = db.add_note("Born at home.", 0);  // the note leads back to itself
  ann.birth = db.add_place("03-11-1910", "Leith");
  ann.date_birth = "03/11/1910";
  const int a = db.add_person(ann);
  db.add_child(db.marry(john, mary, db.add_place("18/06/1905", "Leith")), a);
  for (const char* given : {"PETER", "PAUL", "MARK", "LUKE"}) {
    person_values p = named_person(given, "BROWN");
    p.birth = 900;  // past the end of the place file, for each of the four
    db.add_person(p);
  }
  person_values tom = named_person("TOM", "GREEN");
  const int t = db.add_person(tom);
  const int f = db.marry(t, -1);
  db.person(t).childs_family = f;  // the husband of the family, and its child
  db.add_child(f, t);
  marriage_values m;
  m.spouse_male = mary;  // a woman as the husband
  db.person(mary).family_num = 0;
  db.add_marriage(m);
  // Two women married: one the wife, the other her partner; the second
  // with a record number not its place. Typed in code page 850.
  const int ella = db.add_person(named_person("ELLA", "S\x9dRENSEN", 'F'));
  person_values ida = named_person("IDA", "WHITE", 'F');
  ida.person_num = 77;
  db.marry(ella, db.add_person(ida));
  db.control_person = 8;  // the last two persons lie past the count
  db.add_place("01/01/1900", "Nowhere", -5);  // linked from nowhere, naming no one
  db.add_note("Lived in Leith.", -1, john);   // linked from nowhere, kept on John
  db.add_note("A line of no one's.", -1, 900);
  ASSERT_TRUE(write_database(here.path(), db.files()));
  const program_run r = run_export(here.path(), {"-q", "-o", "family.ged"});
  EXPECT_EQ(0, r.status);
  const program_run told = run_export(here.path(), {"-o", "family.ged"});
  EXPECT_EQ(0, told.status);
  EXPECT_EQ("", told.out);
  const std::vector<std::string> expected = {
      "zelpers.dta: 10 persons, all in family.ged as I1 to I10; I9 and I10 lie past the 8 persons zelcont.dta "
      "counts, and are exported all the same",
      "zelmarr.dta: 4 marriages, all in family.ged as F1 to F4",
      "zelplace.dta: 3 event records, 2 kept on the events of their persons and families, and 1 listed in this report, "
      "as no link reaches it",
      "zelnotes.dta: 3 note lines, 1 kept in the note of its person, 1 kept on the person its record names, as "
      "no link reaches it, and 1 listed in this report, as no link reaches it",
      "zelcont.dta: counts 8 persons and 4 marriages",
      "12 repairs, told in 9 lines",
      "code page 850: person I9 'S\xc3\x98RENSEN' would read 'S\xc2\xa5RENSEN' in 437; only 1 text tells 850 "
      "from 437: if accented letters read wrong, try --code-page 437",
      "",
      "I2 Mary Smith: F3 has this person as a spouse, but the chain of marriages does not reach F3; kept as a "
      "spouse there",
      "I3 Ann Smith: the note's lines lead back to note line 1; the note ends there, after 1 line",
      "I4 to I7, 4 persons: the birth's event record 901 is not in zelplace.dta, which holds 3 event records; "
      "left out",
      "I8 Tom Green: both the husband and a child in F2; kept as both",
      "I10 Ida White: the record's own number is 77, not the one of its place in zelpers.dta; exported at its "
      "place all the same",
      "F3: the husband I2 is a woman; written as the wife",
      "F4: the husband I9 (a woman) and the wife I10 (a woman) cannot both be the wife; I10 is kept as the "
      "wife, and I9 as a partner of I10, recorded on both as an association",
      "zelnotes.dta note line 3: no link reaches it, and the person its record names, I901, is not in "
      "zelpers.dta, which holds 10 persons; its text: 'A line of no one's.'",
      "zelplace.dta event record 3: no link reaches it, and its record names no person; its date: "
      "'01/01/1900'; its place: 'Nowhere'",
  };

  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = told.err.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(told.err.substr(at, end - at));
  EXPECT_EQ(expected, lines);
  EXPECT_EQ("", r.err);
}

// A control record that counts more records than the files hold: the
// files have lost records at their end, and the summary says so.
TEST(export_records, the_summary_tells_records_the_files_have_lost) {
  scratch_dir here;
  database_builder db;
  db.marry(db.add_person(named_person("AL", "X")), db.add_person(named_person("BO", "X", 'F')));
  db.control_person = 5;
  db.control_marriage = 3;
  ASSERT_TRUE(write_database(here.path(), db.files()));
  const program_run r = run_export(here.path(), {"-o", "family.ged"});
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos,
            r.err.find("zelcont.dta: counts 5 persons and 3 marriages; 3 persons more than zelpers.dta holds, and "
                       "2 marriages more than zelmarr.dta holds: those records are not in the database (a file "
                       "cut short, as by a copy that failed, loses its last records: a copy from the old computer "
                       "or a backup may still hold them)\n"))
      << r.err;
}

// A person or marriage file most of whose records hold another number
// than their place may be another file: the summary says so, and not for
// half of them, nor for a file of one or two records.
TEST(export_records, the_summary_tells_a_file_that_may_be_another) {
  const struct {
    int persons, misnumbered_persons, marriages, misnumbered_marriages;
    const char* told;  // the person and marriage files' lines
  } cases[] = {
      {2, 1, 0, 0, "zelpers.dta: 2 persons, all in family.ged as I1 and I2\nzelmarr.dta: no marriages\n"},
      {2, 2, 0, 0, "zelpers.dta: 2 persons, all in family.ged as I1 and I2\nzelmarr.dta: no marriages\n"},
      {3, 2, 0, 0,
       "zelpers.dta: 3 persons, all in family.ged as I1 to I3; 2 of its 3 persons hold another number than their "
       "place, so zelpers.dta may not be a ZELMOR person file: check that it is the one the old computer had\n"
       "zelmarr.dta: no marriages\n"},
      {1, 0, 4, 3,
       "zelpers.dta: 1 person, in family.ged as I1\n"
       "zelmarr.dta: 4 marriages, all in family.ged as F1 to F4; 3 of its 4 marriages hold another number than "
       "their place, so zelmarr.dta may not be a ZELMOR marriage file: check that it is the one the old computer "
       "had\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    scratch_dir here;
    database_builder db;
    for (int i = 0; i < c.persons; ++i) {
      person_values p = named_person("AL", "X");
      if (i < c.misnumbered_persons) p.person_num = 100 + i;
      db.add_person(p);
    }
    for (int i = 0; i < c.marriages; ++i) {
      marriage_values m;
      if (i < c.misnumbered_marriages) m.family_num = 100 + i;
      db.add_marriage(m);
    }
    ASSERT_TRUE(write_database(here.path(), db.files()));
    const program_run r = run_export(here.path(), {"-o", "family.ged"});
    EXPECT_EQ(0, r.status);
    EXPECT_NE(std::string::npos, r.err.find(c.told)) << r.err;
  }
}

// A control file cut short has lost the counts whose bytes are gone: the
// summary says which, and no record is said to lie past a lost count.
TEST(export_records, the_summary_of_a_control_file_cut_short) {
  const struct {
    std::size_t bytes;
    const char* marriages;  // the marriage file's line
    const char* control;
  } cases[] = {
      {0, "zelmarr.dta: 1 marriage, in family.ged as F1\n",
       "zelcont.dta: its counts of persons and marriages are lost, as the file is empty\n"},
      {3, "zelmarr.dta: 1 marriage, in family.ged as F1\n",
       "zelcont.dta: counts 2 persons; its count of marriages is lost, as the file is cut short (3 of its 6 "
       "bytes)\n"},
      {4, "zelmarr.dta: 1 marriage, in family.ged as F1\n",
       "zelcont.dta: counts 2 persons and 256 marriages; 255 marriages more than zelmarr.dta holds: those records "
       "are not in the database (a file cut short, as by a copy that failed, loses its last records: a copy from "
       "the old computer or a backup may still hold them)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    scratch_dir here;
    database_builder db;
    db.marry(db.add_person(named_person("AL", "X")), db.add_person(named_person("BO", "X", 'F')));
    db.control_marriage = 256;  // cut after its low byte, it would read as 0
    database_files files = db.files();
    files.control.resize(c.bytes);
    ASSERT_TRUE(write_database(here.path(), files));
    const program_run r = run_export(here.path(), {"-o", "family.ged"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(std::string("zelpers.dta: 2 persons, all in family.ged as I1 and I2\n") + c.marriages +
                  "zelplace.dta: no event records\nzelnotes.dta: no note lines\n" + c.control +
                  "no repairs were needed\ncode page: none needed, no accented or special characters\n",
              r.err);
  }
}

// The summary tells what became of every file's records: a last record
// cut short, marriages past the control record's count, records nothing
// links to (kept on the person they name, or left out with no text).
TEST(export_records, the_summary_of_each_file) {
  scratch_dir here;
  database_builder db;
  const int al = db.add_person(named_person("AL", "X"));
  const int bo = db.add_person(named_person("BO", "X", 'F'));
  db.marry(al, bo);
  db.marry(-1, -1);
  db.marry(-1, -1);
  db.control_marriage = 1;
  db.add_place("01/01/1900", "Leith");  // kept on I1, whom it names
  db.add_place("", "");                  // nothing to keep
  db.add_note("A line no one reads.");
  database_files files = db.files();
  files.persons += std::string(10, 'x');  // not even the surname whole: nothing to keep
  files.notes += std::string(3, 'x');
  ASSERT_TRUE(write_database(here.path(), files));
  const program_run r = run_export(here.path(), {"-o", "family.ged"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "zelpers.dta: 2 persons, all in family.ged as I1 and I2; after them, a last record cut short (10 of 117 "
      "bytes) is left out\n"
      "zelmarr.dta: 3 marriages, all in family.ged as F1 to F3; F2 and F3 lie past the 1 marriage zelcont.dta "
      "counts, and are exported all the same\n"
      "zelplace.dta: 2 event records, 1 kept on the person its record names, as no link reaches it, and 1 "
      "left out, as it gives neither date nor place\n"
      "zelnotes.dta: 1 note line, kept on the person its record names, as no link reaches it; after it, a last "
      "record cut short (3 of 57 bytes) is left out\n"
      "zelcont.dta: counts 2 persons and 1 marriage\n"
      "zelplace.dta: event record 2 is blank (every byte 0, as a bad sector or an interrupted copy leaves it)\n"
      "no repairs were needed\n"
      "code page: none needed, no accented or special characters\n",
      r.err);
}

// Each count of the summary says what became of its records: an event
// record that gives neither date nor place is on no event, whether a
// link reaches it or not; note lines that a person links to but that
// hold no text are in no note. One of a kind is told as one.
TEST(export_records, the_summary_says_what_became_of_every_record) {
  scratch_dir here;
  database_builder db;
  person_values p = named_person("AL", "X");
  p.date_birth = "03/11/1910";
  p.birth = db.add_place("", "");  // the birth is the person's own date's
  p.death = db.add_place("??/??/????", "");  // the tag alone: the death is known
  p.notes = db.add_note_chain({"  ", ""});
  db.add_person(p);
  db.add_place("?", "", 0);  // no link reaches it: nothing to keep
  db.add_place("", "Leith", 0);
  db.add_note(" ", -1, 0);
  database_files files = db.files();
  files.marriages = std::string(10, '\0');  // no whole marriage record
  ASSERT_TRUE(write_database(here.path(), files));
  const program_run r = run_export(here.path(), {"-o", "family.ged"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n1 BIRT\n2 DATE 3 NOV 1910\n1 DEAT\n"
      "1 EVEN\n2 TYPE Event not linked in the database\n2 PLAC Leith\n",
      standard_records(read_file(here.file("family.ged"))));
  EXPECT_EQ(
      "zelpers.dta: 1 person, in family.ged as I1\n"
      "zelmarr.dta: no marriages; a last record cut short (10 of 28 bytes) is left out\n"
      "zelplace.dta: 4 event records, 1 kept on the event of its person or family, 1 kept on the person its record "
      "names, as no link reaches it, and 2 left out, as they give neither date nor place\n"
      "zelnotes.dta: 3 note lines, all left out, as they hold no text\n"
      "zelcont.dta: counts 1 person and 0 marriages\n"
      "no repairs were needed\n"
      "code page: none needed, no accented or special characters\n",
      r.err);
}
