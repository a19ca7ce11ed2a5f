// tests/e2e/export_owners_test.cc
// dezuruvi-export follows only the links its records agree with: an
// event record or note line that names another person who reaches it is
// that person's, a record linked more than once is written once, and a
// blank record (every byte 0) is named and not followed. Each case is a
// small database; the records, the report and the summary are compared
// byte for byte.
#include "tests/fixture/program_test.h"

namespace {

// An array rather than a pointer, because the code below uses sizeof on it: sizeof counts the
// closing null too, so sizeof minus 1 is the length of the text. The text is 58 characters with
// its line break, and sizeof gives 59. The code page line closes the summary, so what follows it
// in a report is the blank line and the lines of the repairs.
const char summary_end[] = "code page: none needed, no accented or special characters\n";

// A database file's place among the five, by its name.
int file_named(const std::string& file) {
  // The index found here serves both `files.of` and `database_record_sizes`, so the names, the
  // files and the record sizes must stand in the same order.
  for (int which = 0; which < database_files::count; ++which)
    if (file == database_file_names[which]) return which;
  // ADD_FAILURE marks the test as failed and goes on. The ASSERT macros cannot be used here, since
  // they return without a value and this function returns an int.
  ADD_FAILURE() << "no database file " << file;
  // An index that exists, so that the caller can go on to use it as a subscript; the test has
  // failed already.
  return 0;
}

struct owner_case {
  const char* what;
  // A plain function pointer, so the lambdas in the tables can capture nothing. A case either
  // fills only `db` and lets `check` take the files from it, or takes `db.files()` into `files`
  // itself and then damages the bytes.
  void (*build)(database_builder& db, database_files& files);
  const char* records;  // from the first record to the trailer
  const char* err;      // the whole report but its code page line: the summary, then the lines
};

// The report without its code page line, which is the same in every
// case, and the blank line after it.
std::string without_code_page(std::string err) {
  // Finds the line by its full text. The wording is that of a database with plain characters only,
  // so a case whose names or notes needed a code page would not match here.
  const std::size_t at = err.find(summary_end);
  // A report without the line comes back as it is. `check` looks for the line by itself, so its
  // absence is told there and not only as a difference in the rest.
  if (at == std::string::npos) return err;
  // Looks at the one character after the line. Where the report ends with the line, the position
  // equals the length of the string, which `compare` allows: it compares an empty piece and finds
  // it unequal, so `blank_after` is false.
  const bool blank_after = err.compare(at + sizeof summary_end - 1, 1, "\n") == 0;
  // With a blank line after it, 59 characters go: the 58 of the line and the line break that makes
  // the blank line. Without one, 58 go. The summary and the repair lines then follow each other
  // directly, as the tables write them.
  err.erase(at, sizeof summary_end - (blank_after ? 0 : 1));
  return err;
}

// Builds the case's database, writes it into a folder of its own, runs the export there and
// compares three things: the exit status, the records of family.ged and the report. Damage in the
// database is no failure of the run: the status must be 0 in every case, with the repairs told in
// the report.
void check(const owner_case& c) {
  // The cases of a table pass through the same lines below, so a failure could not be told from
  // another's without the name of the case.
  SCOPED_TRACE(c.what);
  scratch_dir here;
  database_builder db;
  database_files files;
  c.build(db, files);
  // Empty persons and control files mean that `build` left `files` alone, and the database is
  // taken undamaged from `db`. A case that has set `files` itself must not come here, or its
  // damage would be overwritten.
  if (files.persons.empty() && files.control.empty()) files = db.files();
  // A failed ASSERT returns from `check` only; the loop that called it goes on with the next case.
  ASSERT_TRUE(write_database(here.path(), files));
  const program_run r = run_export(here.path(), {"-o", "family.ged"});
  EXPECT_EQ(0, r.status);
  // With the output file named by -o, standard output must stay empty: the summary and the repairs
  // go to standard error.
  EXPECT_EQ("", r.out);
  EXPECT_EQ(c.records, standard_records(read_file(here.file("family.ged"))));
  // Needed beside the comparison below, which takes the code page line out and so would not notice
  // a report that lacks it.
  EXPECT_NE(std::string::npos, r.err.find(summary_end));
  EXPECT_EQ(c.err, without_code_page(r.err));
}

// Every byte of records `first` to `last` of a file of records of `size`
// bytes made 0, as a bad sector leaves them.
void zero(std::string* file, std::size_t size, int first, int last) {
  // Both ends are included and records count from 0: with records of 117 bytes, `first` 1 and
  // `last` 4 clear bytes 117 to 584. The test against the file's size keeps the loop inside a file
  // that ends sooner. The length of the file does not change, so the records after the cleared
  // ones keep their places.
  for (std::size_t i = std::size_t(first) * size; i < std::size_t(last + 1) * size && i < file->size(); ++i)
    (*file)[i] = '\0';
}


}  // namespace

// Two links lead to one record, and the number the record holds decides between them, not the
// order of the persons. The refused link is told as a repair on the person or family that holds
// it, and the events and notes that person has otherwise stay.
TEST(export_owners, a_link_into_a_record_another_person_owns) {
  static const owner_case cases[] = {
      {"a death link into another person's birth",
       [](database_builder& db, database_files&) {
         // John is person 0 and is exported before Mary. If the first link to reach a record won,
         // York would become his death; the expected text shows that the owner's link wins even
         // when it comes later.
         person_values john = named_person("JOHN", "SMITH");
         john.date_birth = "01/01/1870";
         // The third argument is the number of the person the record names. Mary is not added yet:
         // 1 is the number she gets as the second person, so the order of the `add_person` calls
         // below must stay.
         const int york = db.add_place("02/02/1860", "York", 1);
         john.death = york;
         db.add_person(john);
         person_values mary = named_person("MARY", "SMITH", 'F');
         // The link that agrees with the record: it names person 1, and person 1 reaches it from
         // her birth. Both conditions together make it hers.
         mary.birth = york;
         db.add_person(mary);
         // Tom comes after Mary, so the refusal is tried on both sides of the owner. He also has a
         // date in his own record, which gives him a DEAT without a place; John has none, and no
         // DEAT is written for him.
         person_values tom = named_person("TOM", "BROWN");  // his own date of death stays
         tom.death = york;
         tom.date_death = "03/03/1930";
         db.add_person(tom);
       },
       "0 @I1@ INDI\n1 NAME John /Smith/\n2 GIVN John\n2 SURN Smith\n1 SEX M\n1 BIRT\n2 DATE 1 JAN 1870\n"
       "0 @I2@ INDI\n1 NAME Mary /Smith/\n2 GIVN Mary\n2 SURN Smith\n1 SEX F\n1 BIRT\n2 DATE 2 FEB 1860\n2 PLAC York\n"
       "0 @I3@ INDI\n1 NAME Tom /Brown/\n2 GIVN Tom\n2 SURN Brown\n1 SEX M\n1 DEAT\n2 DATE 3 MAR 1930\n",
       "zelpers.dta: 3 persons, all in family.ged as I1 to I3\n"
       "zelmarr.dta: no marriages\n"
       "zelplace.dta: 1 event record, kept on the event of its person or family\n"
       "zelnotes.dta: no note lines\n"
       "zelcont.dta: counts 3 persons and 0 marriages\n"
       "2 repairs, each told on a line of its own\n"
       "I1 John Smith: the death's event record 1 is the birth of I2 Mary Smith (2 Feb 1860, York); left "
       "out here\n"
       "I3 Tom Brown: the death's event record 1 is the birth of I2 Mary Smith (2 Feb 1860, York); left out "
       "here\n"},
      {"a marriage's event record is the marriage's, one of a spouse's names",
       [](database_builder& db, database_files&) {
         const int john = db.add_person(named_person("JOHN", "SMITH"));
         const int mary = db.add_person(named_person("MARY", "SMITH", 'F'));
         person_values ann = named_person("ANN", "SMITH", 'F');
         // The record names Mary, and it is the marriage that links to it. A spouse's number
         // counts as agreement with the marriage, so Ann's birth link into the same record is the
         // one left out, although her own record is otherwise sound.
         const int wedding = db.add_place("18/06/1865", "Inverness", mary);  // the wife's number
         ann.birth = wedding;
         // The number 2 is the one Ann gets from `add_person` on the next line. With it the record
         // names her and her christening reaches it, which settles the claim of the second
         // marriage below.
         ann.christening = db.add_place("", "Leith", 2);
         const int a = db.add_person(ann);
         db.add_child(db.marry(john, mary, wedding), a);
         // A marriage with neither husband nor wife, whose link nobody's number can support. It is
         // exported as an empty FAM all the same, so that each record of zelmarr.dta keeps its
         // number.
         db.marry(-1, -1, ann.christening);  // a marriage's link into Ann's christening
       },
       "0 @I1@ INDI\n1 NAME John /Smith/\n2 GIVN John\n2 SURN Smith\n1 SEX M\n1 FAMS @F1@\n"
       "0 @I2@ INDI\n1 NAME Mary /Smith/\n2 GIVN Mary\n2 SURN Smith\n1 SEX F\n1 FAMS @F1@\n"
       "0 @I3@ INDI\n1 NAME Ann /Smith/\n2 GIVN Ann\n2 SURN Smith\n1 SEX F\n1 CHR\n2 PLAC Leith\n1 FAMC @F1@\n"
       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 MARR\n2 DATE 18 JUN 1865\n2 PLAC Inverness\n"
       "0 @F2@ FAM\n",
       "zelpers.dta: 3 persons, all in family.ged as I1 to I3\n"
       "zelmarr.dta: 2 marriages, all in family.ged as F1 and F2\n"
       "zelplace.dta: 2 event records, all kept on the events of their persons and families\n"
       "zelnotes.dta: no note lines\n"
       "zelcont.dta: counts 3 persons and 2 marriages\n"
       "2 repairs, each told on a line of its own\n"
       "I3 Ann Smith: the birth's event record 1 is the marriage of F1 (18 Jun 1865, Inverness); left out "
       "here\n"
       "F2: the marriage's event record 2 is the christening of I3 Ann Smith (Leith); left out here\n"},
      {"one person's two events in one record",
       [](database_builder& db, database_files&) {
         person_values al = named_person("AL", "X");
         // Both links belong to the person concerned, so ownership cannot choose between them. The
         // birth is written and the christening is told as a repair; the record does not appear
         // twice.
         al.birth = al.christening = db.add_place("03/11/1910", "Leith");
         db.add_person(al);
       },
       "0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n1 BIRT\n2 DATE 3 NOV 1910\n2 PLAC Leith\n",
       "zelpers.dta: 1 person, in family.ged as I1\n"
       "zelmarr.dta: no marriages\n"
       "zelplace.dta: 1 event record, kept on the event of its person or family\n"
       "zelnotes.dta: no note lines\n"
       "zelcont.dta: counts 1 person and 0 marriages\n"
       "1 repair, told on a line of its own\n"
       "I1 Al X: the christening's event record 1 is this person's birth (3 Nov 1910, Leith); left out "
       "here\n"},
      {"a note that runs into another person's, and one that begins in it",
       [](database_builder& db, database_files&) {
         person_values john = named_person("JOHN", "SMITH");
         // The arguments of `add_note` are the text, the number of the next line (-1 ends the
         // chain) and the number of the person the line names. The numbers are given by the order
         // of the calls: this line is 0 and its next line is 1.
         john.notes = db.add_note("Born at sea.", 1, 0);
         db.add_note("Sailor.", 3, 0);  // damaged: leads on into Mary's note
         person_values mary = named_person("MARY", "SMITH", 'F');
         mary.notes = db.add_note("Married 1885.", 3, 1);
         db.add_note("Convicted of theft 1890.", 4, 1);
         db.add_note("Died 1901.", -1, 1);
         person_values tom = named_person("TOM", "BROWN");
         tom.notes = 3;
         db.add_person(john);
         db.add_person(mary);
         db.add_person(tom);
       },
       "0 @I1@ INDI\n1 NAME John /Smith/\n2 GIVN John\n2 SURN Smith\n1 SEX M\n1 NOTE Born at sea.\n2 CONT Sailor.\n"
       "0 @I2@ INDI\n1 NAME Mary /Smith/\n2 GIVN Mary\n2 SURN Smith\n1 SEX F\n1 NOTE Married 1885.\n"
       "2 CONT Convicted of theft 1890.\n2 CONT Died 1901.\n"
       "0 @I3@ INDI\n1 NAME Tom /Brown/\n2 GIVN Tom\n2 SURN Brown\n1 SEX M\n",
       "zelpers.dta: 3 persons, all in family.ged as I1 to I3\n"
       "zelmarr.dta: no marriages\n"
       "zelplace.dta: no event records\n"
       "zelnotes.dta: 5 note lines, all kept in the notes of their persons\n"
       "zelcont.dta: counts 3 persons and 0 marriages\n"
       "2 repairs, each told on a line of its own\n"
       "I1 John Smith: the note's next line, 4, belongs to the note of I2 Mary Smith; the note ends there, "
       "after 2 lines\n"
       "I3 Tom Brown: the note, line 4, belongs to the note of I2 Mary Smith; left out here\n"},
      {"a line its owner's chain reaches only through another's is kept on its owner",
       [](database_builder& db, database_files&) {
         person_values al = named_person("AL", "X");
         al.notes = 2;
         db.add_person(al);
         person_values bo = named_person("BO", "X");
         bo.notes = db.add_note("Bo's first line.", 1, 1);
         db.add_note("Cy's line.", 2, 2);
         db.add_note("Bo's last line.", -1, 1);
         db.add_person(bo);
         person_values cy = named_person("CY", "X");
         cy.notes = 1;
         db.add_person(cy);
       },
       "0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n"
       "0 @I2@ INDI\n1 NAME Bo /X/\n2 GIVN Bo\n2 SURN X\n1 SEX M\n1 NOTE Bo's first line.\n"
       "1 NOTE Note lines not linked in the database, whose records name this person:\n2 CONT Bo's last line.\n"
       "0 @I3@ INDI\n1 NAME Cy /X/\n2 GIVN Cy\n2 SURN X\n1 SEX M\n1 NOTE Cy's line.\n",
       "zelpers.dta: 3 persons, all in family.ged as I1 to I3\n"
       "zelmarr.dta: no marriages\n"
       "zelplace.dta: no event records\n"
       "zelnotes.dta: 3 note lines, 2 kept in the notes of their persons, and 1 kept on the person its "
       "record names, as no link reaches it\n"
       "zelcont.dta: counts 3 persons and 0 marriages\n"
       "3 repairs, each told on a line of its own\n"
       "I1 Al X: the note, line 3, belongs to the note of I2 Bo X; left out here\n"
       "I2 Bo X: the note's next line, 2, belongs to the note of I3 Cy X; the note ends there, after 1 "
       "line\n"
       "I3 Cy X: the note's next line, 3, belongs to the note of I2 Bo X; the note ends there, after 1 "
       "line\n"},
  };
  // Each call builds a new database in a new folder, so the numbers of one case do not depend on
  // the cases before it.
  for (const auto& c : cases) check(c);
}

// A record whose number decides nothing is written where the first link
// reaches it, and the summary counts such records.
TEST(export_owners, a_record_linked_more_than_once) {
  static const owner_case cases[] = {
      {"an event record two persons link, naming no person",
       [](database_builder& db, database_files&) {
         person_values al = named_person("AL", "X");
         // The number 900 lies beyond the two persons of this database, so the record names nobody
         // and cannot decide. Al is exported first and keeps the event; Bo's equal link is the
         // repair.
         al.birth = db.add_place("03/11/1910", "Leith", 900);
         db.add_person(al);
         person_values bo = named_person("BO", "X");
         bo.birth = al.birth;
         db.add_person(bo);
       },
       "0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n1 BIRT\n2 DATE 3 NOV 1910\n2 PLAC Leith\n"
       "0 @I2@ INDI\n1 NAME Bo /X/\n2 GIVN Bo\n2 SURN X\n1 SEX M\n",
       "zelpers.dta: 2 persons, all in family.ged as I1 and I2\n"
       "zelmarr.dta: no marriages\n"
       "zelplace.dta: 1 event record, kept on the event of its person or family\n"
       "zelnotes.dta: no note lines\n"
       "zelcont.dta: counts 2 persons and 0 marriages\n"
       "zelplace.dta: 1 event record names no person of zelpers.dta as its owner: it is kept where a link "
       "reaches it, as nothing says otherwise\n"
       "1 repair, told on a line of its own\n"
       "I2 Bo X: the birth's event record 1 is written as the birth of I1 Al X (3 Nov 1910, Leith), which "
       "links to it first; left out here\n"},
      {"an event record naming a person whose links do not reach it",
       [](database_builder& db, database_files&) {
         person_values al = named_person("AL", "X");
         // The record names person 1, Bo, but no link of his leads to it. A number that no link
         // supports does not take the event from Al: it stays with him and is counted in the
         // summary, with no repair.
         al.birth = db.add_place("03/11/1910", "Leith", 1);
         db.add_person(al);
         // Bo has to exist, or the record would name no person at all and the case would be the
         // one before.
         db.add_person(named_person("BO", "X"));
       },
       "0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n1 BIRT\n2 DATE 3 NOV 1910\n2 PLAC Leith\n"
       "0 @I2@ INDI\n1 NAME Bo /X/\n2 GIVN Bo\n2 SURN X\n1 SEX M\n",
       "zelpers.dta: 2 persons, all in family.ged as I1 and I2\nzelmarr.dta: no marriages\n"
       "zelplace.dta: 1 event record, kept on the event of its person or family\nzelnotes.dta: no note lines\n"
       "zelcont.dta: counts 2 persons and 0 marriages\n"
       "zelplace.dta: 1 event record names a person whose own links do not reach it: it is kept where a link reaches "
       "it, as nothing says otherwise\n"
       "no repairs were needed\n"},
      {"one note chain four persons link, and one that runs into its middle",
       [](database_builder& db, database_files&) {
         // The last argument makes the lines name person -1, which is nobody. The order of the
         // links alone decides, and Al, the first, gets the whole chain.
         const int shared = db.add_note_chain({"Emigrated 1880.", "Settled in Ohio."}, -1);
         for (const char* given : {"AL", "BO", "CY", "DI"}) {
           person_values p = named_person(given, "X");
           p.notes = shared;
           db.add_person(p);
         }
         person_values ed = named_person("ED", "X");
         ed.notes = db.add_note("Ed's own line.", shared + 1, 4);
         db.add_person(ed);
       },
       "0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n1 NOTE Emigrated 1880.\n2 CONT Settled in Ohio.\n"
       "0 @I2@ INDI\n1 NAME Bo /X/\n2 GIVN Bo\n2 SURN X\n1 SEX M\n"
       "0 @I3@ INDI\n1 NAME Cy /X/\n2 GIVN Cy\n2 SURN X\n1 SEX M\n"
       "0 @I4@ INDI\n1 NAME Di /X/\n2 GIVN Di\n2 SURN X\n1 SEX M\n"
       "0 @I5@ INDI\n1 NAME Ed /X/\n2 GIVN Ed\n2 SURN X\n1 SEX M\n1 NOTE Ed's own line.\n",
       "zelpers.dta: 5 persons, all in family.ged as I1 to I5\n"
       "zelmarr.dta: no marriages\n"
       "zelplace.dta: no event records\n"
       "zelnotes.dta: 3 note lines, all kept in the notes of their persons\n"
       "zelcont.dta: counts 5 persons and 0 marriages\n"
       "zelnotes.dta: 2 note lines name no person of zelpers.dta as their owner: each is kept where a link "
       "reaches it, as nothing says otherwise\n"
       "4 repairs, told in 2 lines\n"
       "I2 to I4, 3 persons: the note, line 1, is written in the note of I1 Al X, which reaches it first; "
       "left out here\n"
       "I5 Ed X: the note's next line, 2, is written in the note of I1 Al X, which reaches it first; the "
       "note ends there, after 1 line\n"},
  };
  for (const auto& c : cases) check(c);
}

// A blank record is named, and none of its links, which all read 0, is
// followed; a link into one takes nothing from it.
TEST(export_owners, blank_records) {
  static const owner_case cases[] = {
      {"a sector of zeros over four person records",
       [](database_builder& db, database_files& files) {
         person_values john = named_person("JOHN", "SMITH");
         // John's event and his note are record 0 of their files. That gives the case its point: 0
         // is also the number of a real record, so if the links of a blank person were followed,
         // each of the four would be given John's birth and John's note.
         john.birth = db.add_place("03/11/1850", "Leith");
         john.notes = db.add_note_chain({"A note of John's."});
         const int j = db.add_person(john);
         for (const char* given : {"AL", "BO", "CY", "DI"}) {
           person_values p = named_person(given, "SMITH");
           p.birth = db.add_place("01/01/1880", "York");
           db.add_person(p);
         }
         const int mary = db.add_person(named_person("MARY", "SMITH", 'F'));
         const int jane = db.add_person(named_person("JANE", "SMITH", 'F'));
         const int f = db.marry(j, mary);
         // The children hang in a chain in which each child's own record leads to the next. Bo is
         // reached from the family and is kept as a child; his blank record holds no next child,
         // so the chain ends. Jane is kept by the link to her parents' family in her own record,
         // which is whole. Cy's link of that kind is lost with his record.
         db.add_child(f, 2);  // BO, then CY and JANE
         db.add_child(f, 3);
         db.add_child(f, jane);
         // The marriage record is whole and names person 4 as the husband, so the blank I5 stays a
         // spouse of F2, though his own record no longer leads there.
         db.marry(4, -1);  // DI as a husband
         // The files are taken only after the last call on `db`, and the damage is done to that
         // copy. A person or marriage added later would be missing from it.
         files = db.files();
         // Clears persons 1 to 4, which are I2 to I5. The count of 7 repairs is made of these 4
         // records, told in one line, and one each for I5's marriage, the broken chain of
         // children, and Jane.
         zero(&files.persons, person_size, 1, 4);
       },
       "0 @I1@ INDI\n1 NAME John /Smith/\n2 GIVN John\n2 SURN Smith\n1 SEX M\n1 BIRT\n2 DATE 3 NOV 1850\n"
       "2 PLAC Leith\n1 NOTE A note of John's.\n1 FAMS @F1@\n"
       // The four blank records: their events, which name them, are kept
       // on them; BO is a child as the family's chain says, CY no more.
       "0 @I2@ INDI\n1 SEX U\n1 NOTE Nothing of this person is known: the record in the database is blank (every "
       "byte 0).\n1 EVEN\n2 TYPE Event not linked in the database\n2 DATE 1 JAN 1880\n2 PLAC York\n"
       "0 @I3@ INDI\n1 SEX U\n1 NOTE Nothing of this person is known: the record in the database is blank (every "
       "byte 0).\n1 EVEN\n2 TYPE Event not linked in the database\n2 DATE 1 JAN 1880\n2 PLAC York\n1 FAMC @F1@\n"
       "0 @I4@ INDI\n1 SEX U\n1 NOTE Nothing of this person is known: the record in the database is blank (every "
       "byte 0).\n1 EVEN\n2 TYPE Event not linked in the database\n2 DATE 1 JAN 1880\n2 PLAC York\n"
       "0 @I5@ INDI\n1 SEX U\n1 NOTE Nothing of this person is known: the record in the database is blank (every "
       "byte 0).\n1 EVEN\n2 TYPE Event not linked in the database\n2 DATE 1 JAN 1880\n2 PLAC York\n1 FAMS @F2@\n"
       "0 @I6@ INDI\n1 NAME Mary /Smith/\n2 GIVN Mary\n2 SURN Smith\n1 SEX F\n1 FAMS @F1@\n"
       "0 @I7@ INDI\n1 NAME Jane /Smith/\n2 GIVN Jane\n2 SURN Smith\n1 SEX F\n1 FAMC @F1@\n"
       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I6@\n1 CHIL @I3@\n1 CHIL @I7@\n0 @F2@ FAM\n1 HUSB @I5@\n",
       "zelpers.dta: 7 persons, all in family.ged as I1 to I7\n"
       "zelmarr.dta: 2 marriages, all in family.ged as F1 and F2\n"
       "zelplace.dta: 5 event records, 1 kept on the event of its person or family, and 4 kept on the "
       "persons their records name, as no link reaches them\n"
       "zelnotes.dta: 1 note line, kept in the note of its person\n"
       "zelcont.dta: counts 7 persons and 2 marriages\n"
       "zelpers.dta: I2 to I5 are blank (every byte 0, as a bad sector or an interrupted copy leaves them)\n"
       "7 repairs, told in 4 lines\n"
       "I2 to I5, 4 persons: the record is blank (every byte 0, as a bad sector or an interrupted copy "
       "leaves it); kept with no name, events, notes or families of its own\n"
       "I5: F2 has this person as a spouse, but the chain of marriages does not reach F2; kept as a spouse "
       "there\n"
       "F1: the chain of children reaches I3, whose record is blank; kept as a child, and the chain ends "
       "there\n"
       "F1: I7 has F1 as its parents' family, but the chain of children does not reach I7; kept as a child\n"},
      {"a blank marriage record",
       [](database_builder& db, database_files& files) {
         const int al = db.add_person(named_person("AL", "X"));
         const int bo = db.add_person(named_person("BO", "X", 'F'));
         const int cy = db.add_person(named_person("CY", "X"));
         // Cy's own record keeps the link to the family, and that is how F1 still gets a child
         // once the marriage record is blank. Al and Bo have links into F1 too, but only the
         // marriage record could say that they are its husband and wife.
         db.add_child(db.marry(al, bo, db.add_place("01/01/1900", "Leith")), cy);
         files = db.files();
         // In the cleared record the husband's and the wife's numbers both read 0, which is Al's
         // number. The expected F1 has neither HUSB nor WIFE, which shows that the zeros are not
         // taken for links.
         zero(&files.marriages, marriage_size, 0, 0);
       },
       // The marriage's event record names Al, its husband: no link reaches
       // it now, and it is kept on him.
       "0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n"
       "1 EVEN\n2 TYPE Event not linked in the database\n2 DATE 1 JAN 1900\n2 PLAC Leith\n"
       "0 @I2@ INDI\n1 NAME Bo /X/\n2 GIVN Bo\n2 SURN X\n1 SEX F\n"
       "0 @I3@ INDI\n1 NAME Cy /X/\n2 GIVN Cy\n2 SURN X\n1 SEX M\n1 FAMC @F1@\n"
       "0 @F1@ FAM\n1 CHIL @I3@\n"
       "1 NOTE Nothing of this family is known: the record in the database is blank (every byte 0).\n",
       "zelpers.dta: 3 persons, all in family.ged as I1 to I3\n"
       "zelmarr.dta: 1 marriage, in family.ged as F1\n"
       "zelplace.dta: 1 event record, kept on the person its record names, as no link reaches it\n"
       "zelnotes.dta: no note lines\n"
       "zelcont.dta: counts 3 persons and 1 marriage\n"
       "zelmarr.dta: F1 is blank (every byte 0, as a bad sector or an interrupted copy leaves it)\n"
       "4 repairs, each told on a line of its own\n"
       "I1 Al X: the chain of marriages leads on to F1, whose record is blank; it ends there\n"
       "I2 Bo X: the chain of marriages leads on to F1, whose record is blank; it ends there\n"
       "F1: I3 has F1 as its parents' family, but the chain of children does not reach I3; kept as a child\n"
       "F1: the record is blank (every byte 0, as a bad sector or an interrupted copy leaves it); kept with "
       "no husband, wife, children or marriage of its own\n"},
      {"a blank event record and note lines that links reach; an empty event record of person 0's",
       [](database_builder& db, database_files& files) {
         person_values al = named_person("AL", "X");
         // A record with no date and no place that names person 0 has the same bytes as a damaged
         // one. It must not be reported as blank: the summary tells only of event record 2, and no
         // repair is told for Al. It is still counted among the 2 records left out for giving
         // neither date nor place.
         al.birth = db.add_place("", "", 0);  // every byte 0: as the old program leaves it for person 0
         al.date_birth = "01/01/1900";
         db.add_person(al);
         person_values bo = named_person("BO", "X");
         bo.birth = db.add_place("02/02/1902", "Leith");
         // The date stands in Bo's own record as well, so his BIRT survives the loss of the event
         // record with its date, but without Leith.
         bo.date_birth = "02/02/1902";
         bo.notes = db.add_note_chain({"Bo's first line.", "Bo's second line."});
         db.add_person(bo);
         person_values cy = named_person("CY", "X");
         // Leads into the second line of Bo's chain, which is cleared below. One blank line is
         // thus met in both ways: as the next line of Bo's note, which ends before it, and as the
         // first line of Cy's, which is left out whole.
         cy.notes = bo.notes + 1;
         cy.birth = db.add_place("03/03/1903", "York");
         db.add_person(cy);
         files = db.files();
         // The event record cleared is number 1, Bo's birth. Cy's, number 2, comes after it and
         // must still be read at its place.
         zero(&files.place, place_size, 1, 1);
         zero(&files.notes, notes_size, 1, 1);
       },
       "0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n1 BIRT\n2 DATE 1 JAN 1900\n"
       "0 @I2@ INDI\n1 NAME Bo /X/\n2 GIVN Bo\n2 SURN X\n1 SEX M\n1 BIRT\n2 DATE 2 FEB 1902\n"
       "1 NOTE Bo's first line.\n"
       "0 @I3@ INDI\n1 NAME Cy /X/\n2 GIVN Cy\n2 SURN X\n1 SEX M\n1 BIRT\n2 DATE 3 MAR 1903\n2 PLAC York\n",
       "zelpers.dta: 3 persons, all in family.ged as I1 to I3\n"
       "zelmarr.dta: no marriages\n"
       "zelplace.dta: 3 event records, 1 kept on the event of its person or family, and 2 left out, as they "
       "give neither date nor place\n"
       "zelnotes.dta: 2 note lines, 1 kept in the note of its person, and 1 left out, as it holds no text\n"
       "zelcont.dta: counts 3 persons and 0 marriages\n"
       "zelplace.dta: event record 2 is blank (every byte 0, as a bad sector or an interrupted copy leaves "
       "it)\n"
       "zelnotes.dta: note line 2 is blank (every byte 0, as a bad sector or an interrupted copy leaves "
       "it)\n"
       "3 repairs, each told on a line of its own\n"
       "I2 Bo X: the birth's event record 2 is blank (every byte 0, as a bad sector or an interrupted copy "
       "leaves it); nothing is taken from it\n"
       "I2 Bo X: the note's next line, 2, is blank (every byte 0, as a bad sector or an interrupted copy "
       "leaves it); the note ends there, after 1 line\n"
       "I3 Cy X: the note, line 2, is blank (every byte 0, as a bad sector or an interrupted copy leaves "
       "it); left out\n"},
  };
  for (const auto& c : cases) check(c);
}

// A whole file of zeros, as an interrupted copy leaves it: the summary
// says so, and nothing of it is followed.
TEST(export_owners, a_whole_file_of_zeros) {
  // The cases share one database, and each clears one of its files. The expected records show what
  // the other files still say: with zelpers.dta cleared, for example, the marriages still name
  // their spouses, and the event and note records still name Al.
  static const struct {
    const char* file;
    // A pointer to a member of `database_files`, which lets the loop reach the file of the case
    // without a branch for each.
    std::string database_files::*bytes;
    const char* told;  // the summary's line of blank records
    const char* records;
  } cases[] = {
      {"zelpers.dta", &database_files::persons,
       "zelpers.dta: all its 3 persons are blank (every byte 0, as a bad sector or an interrupted copy leaves them): "
       "the file holds nothing of the database; a copy from the old computer or a backup may still hold it\n",
       "0 @I1@ INDI\n1 SEX U\n1 NOTE Nothing of this person is known: the record in the database is blank (every "
       "byte 0).\n1 EVEN\n2 TYPE Event not linked in the database\n2 DATE 1 JAN 1900\n2 PLAC Leith\n"
       "1 NOTE Note lines not linked in the database, whose records name this person:\n2 CONT Al's note.\n"
       "1 FAMS @F1@\n"
       "0 @I2@ INDI\n1 SEX U\n1 NOTE Nothing of this person is known: the record in the database is blank (every "
       "byte 0).\n1 FAMS @F1@\n"
       "0 @I3@ INDI\n1 SEX U\n1 NOTE Nothing of this person is known: the record in the database is blank (every "
       "byte 0).\n1 FAMC @F1@\n"
       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 MARR\n2 DATE 2 FEB 1920\n2 PLAC York\n"
       "0 @F2@ FAM\n"},
      {"zelmarr.dta", &database_files::marriages,
       "zelmarr.dta: all its 2 marriages are blank (every byte 0, as a bad sector or an interrupted copy leaves "
       "them): the file holds nothing of the database; a copy from the old computer or a backup may still hold it\n",
       "0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n1 BIRT\n2 DATE 1 JAN 1900\n2 PLAC Leith\n"
       "1 EVEN\n2 TYPE Event not linked in the database\n2 DATE 2 FEB 1920\n2 PLAC York\n1 NOTE Al's note.\n"
       "0 @I2@ INDI\n1 NAME Bo /X/\n2 GIVN Bo\n2 SURN X\n1 SEX F\n"
       "0 @I3@ INDI\n1 NAME Cy /X/\n2 GIVN Cy\n2 SURN X\n1 SEX M\n1 FAMC @F1@\n"
       "0 @F1@ FAM\n1 CHIL @I3@\n"
       "1 NOTE Nothing of this family is known: the record in the database is blank (every byte 0).\n"
       "0 @F2@ FAM\n1 NOTE Nothing of this family is known: the record in the database is blank (every byte 0).\n"},
      {"zelplace.dta", &database_files::place,
       "zelplace.dta: all its 2 event records are blank (every byte 0, as a bad sector or an interrupted copy leaves "
       "them): the file holds nothing of the database; a copy from the old computer or a backup may still hold it\n",
       "0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n1 NOTE Al's note.\n1 FAMS @F1@\n"
       "0 @I2@ INDI\n1 NAME Bo /X/\n2 GIVN Bo\n2 SURN X\n1 SEX F\n1 FAMS @F1@\n"
       "0 @I3@ INDI\n1 NAME Cy /X/\n2 GIVN Cy\n2 SURN X\n1 SEX M\n1 FAMC @F1@\n"
       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n0 @F2@ FAM\n"},
      {"zelnotes.dta", &database_files::notes, "",
       "0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n1 BIRT\n2 DATE 1 JAN 1900\n2 PLAC Leith\n"
       "1 FAMS @F1@\n"
       "0 @I2@ INDI\n1 NAME Bo /X/\n2 GIVN Bo\n2 SURN X\n1 SEX F\n1 FAMS @F1@\n"
       "0 @I3@ INDI\n1 NAME Cy /X/\n2 GIVN Cy\n2 SURN X\n1 SEX M\n1 FAMC @F1@\n"
       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 MARR\n2 DATE 2 FEB 1920\n2 PLAC York\n"
       "0 @F2@ FAM\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    scratch_dir here;
    database_builder db;
    person_values al = named_person("AL", "X");
    al.birth = db.add_place("01/01/1900", "Leith");
    al.notes = db.add_note_chain({"Al's note."});
    const int a = db.add_person(al);
    const int b = db.add_person(named_person("BO", "X", 'F'));
    const int cy = db.add_person(named_person("CY", "X"));
    db.add_child(db.marry(a, b, db.add_place("02/02/1920", "York")), cy);
    // A second marriage, with nothing in it, so that zelmarr.dta has more than one record and its
    // line in the summary speaks of all its 2 marriages.
    db.marry(-1, -1);
    database_files files = db.files();
    // Must be a reference: a copy would be cleared and the database written undamaged.
    std::string& bytes = files.*c.bytes;
    // The length stays the same, so the number of records can still be worked out from the file,
    // and I1 to I3 and F1 and F2 can still be named.
    bytes.assign(bytes.size(), '\0');
    ASSERT_TRUE(write_database(here.path(), files));
    const program_run r = run_export(here.path(), {"-o", "family.ged"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(c.records, standard_records(read_file(here.file("family.ged"))));
    EXPECT_NE(std::string::npos, r.err.find(c.told)) << r.err;
  }
}

// 5,000 persons whose notes all lead into one chain of 5,000 lines: the
// chain is written once, and the other links are told, in one line.
TEST(export_owners, one_chain_that_every_note_leads_into) {
  scratch_dir here;
  database_builder db;
  std::vector<std::string> lines;
  for (int i = 0; i < 5000; ++i) lines.push_back("Line " + std::to_string(i + 1) + " of the one long note there is.");
  // The lines name nobody, so the first person to reach a line gets it. Person 0 enters at the
  // first line and takes the whole chain.
  const int chain = db.add_note_chain(lines, -1);
  for (int i = 0; i < 5000; ++i) {
    person_values p = named_person("AL", "X");
    p.notes = chain + i % 50;  // into the chain at one of its first 50 lines
    db.add_person(p);
  }
  const database_files files = db.files();
  ASSERT_TRUE(write_database(here.path(), files));
  const program_run r = run_export(here.path(), {"-o", "family.ged"});
  EXPECT_EQ(0, r.status);
  const std::string ged = read_file(here.file("family.ged"));
  // The measure for the size of the export. The marriages and control files are left out of it,
  // which only makes the bound below tighter.
  const std::size_t database = files.place.size() + files.persons.size() + files.notes.size();
  // Catches a chain written again for each person. That would be up to 5,000 times 5,000 lines,
  // far beyond twice the database, while one copy stays well below it.
  EXPECT_LT(ged.size(), 2 * database);
  EXPECT_NE(std::string::npos, ged.find("0 @I1@ INDI\n1 NAME Al /X/\n2 GIVN Al\n2 SURN X\n1 SEX M\n"
                                        "1 NOTE Line 1 of the one long note there is.\n"
                                        "2 CONT Line 2 of the one long note there is.\n"));
  // The last line of the chain must be followed at once by the next person, so the whole chain
  // lies in the record of I1.
  EXPECT_NE(std::string::npos, ged.find("2 CONT Line 5000 of the one long note there is.\n0 @I2@ INDI\n"));
  const std::size_t after_summary = r.err.find(summary_end) + sizeof summary_end;  // and a blank line
  // Compares positions: the two lines must come directly after the summary and its blank line, as
  // the first of the repairs, and not just somewhere in the report.
  EXPECT_EQ(after_summary,
            r.err.find("I2 to I50, 49 persons: the note, line 2 to 50, is written in the note of I1 Al X, "
                       "which reaches it first; left out here\n"
                       "I51 to I100, 50 persons: the note, line 1 to 50, is written in the note of I1 Al X, "
                       "which reaches it first; left out here\n"));
  // The count must stand inside the summary. A missing text fails as well, since `find` then gives
  // npos, the largest value of its type, which is not below the position.
  EXPECT_LT(r.err.find("\n4999 repairs, told in 100 lines\n"), after_summary);
}

// A last record cut short keeps the fields that lie whole in the bytes
// the file holds, a note line's text as far as it goes; the summary says
// which. Each file's last record is cut after each of its fields: Tom's
// record, his marriage's, its event record and his note's second line.
TEST(export_owners, a_last_record_cut_short) {
  // What Tom's record gives while its names are whole: the name he was born with first, then the
  // surname he bears as a married name. At 16 bytes only the surname is left, and the case writes
  // that shorter name itself.
  static const char tom_names[] =
      "0 @I3@ INDI\n1 NAME Tom Hugh /Brown/\n2 NPFX Rev.\n2 GIVN Tom Hugh\n2 SURN Brown\n"
      "1 NAME Tom Hugh /Smith/\n2 GIVN Tom Hugh\n2 SURN Smith\n2 TYPE married\n";
  // What the records naming Tom keep of him where his links are lost.
  static const char kept_on_tom[] =
      "1 EVEN\n2 TYPE Event not linked in the database\n2 DATE 3 MAR 1850\n2 PLAC Leith\n"
      "1 NOTE Note lines not linked in the database, whose records name this person:\n"
      "2 CONT Minister of the parish.\n2 CONT Emigrated to Canada in 1885.\n1 FAMS @F1@\n";
  // The birth has two dates that differ, the event record's and the one in Tom's own record. The
  // event record's is written as the DATE and the other is kept in a NOTE; where the link is lost,
  // his own date becomes the DATE.
  static const char tom_whole[] =
      "1 SEX M\n1 BIRT\n2 DATE 3 MAR 1850\n2 PLAC Leith\n2 NOTE Date also recorded as 01/01/1850\n"
      "1 DEAT\n2 DATE 2 FEB 1920\n";
  // The part of F1 that depends on the marriage's spouses and on Cy. The cases that cut into
  // zelmarr.dta before the wife's number is whole do not use it.
  static const char family_start[] = "0 @F1@ FAM\n1 HUSB @I3@\n1 WIFE @I1@\n1 CHIL @I2@\n";
  // The cuts of a file go from the shortest to the longest, and each adds the fields that have
  // become whole. In zelmarr.dta, 1 byte leaves no whole field and the record is left out; with 2
  // the husband is kept, with 19 also the wife and the date, with 20 the divorce and with 24 the
  // links.
  static const struct {
    const char* file;
    std::size_t bytes;   // of the last record, that the file keeps
    const char* from;    // where the record that tells of it begins in family.ged
    std::string record;  // that record, up to the next
    const char* told;    // the file's line in the summary
  } cases[] = {
      {"zelpers.dta", 3, "0 @F1@", "0 @F1@ FAM\n1 WIFE @I1@\n1 CHIL @I2@\n1 MARR\n2 DATE 5 MAY 1875\n2 PLAC Ottawa\n"
       "2 NOTE Date also recorded as 04/04/1875\n1 DIV\n",
       "zelpers.dta: 2 persons, all in family.ged as I1 and I2; after them, a last record cut short (3 of 117 bytes) "
       "is left out"},
      {"zelpers.dta", 16, "0 @I3@", std::string("0 @I3@ INDI\n1 NAME /Smith/\n2 SURN Smith\n1 SEX U\n") + kept_on_tom,
       "zelpers.dta: 3 persons, all in family.ged as I1 to I3; the last of them, I3, is cut short (16 of its 117 "
       "bytes) and keeps its names; the rest is lost"},
      {"zelpers.dta", 77, "0 @I3@", std::string(tom_names) + "1 SEX M\n" + kept_on_tom,
       "zelpers.dta: 3 persons, all in family.ged as I1 to I3; the last of them, I3, is cut short (77 of its 117 "
       "bytes) and keeps its names and sex; the rest is lost"},
      {"zelpers.dta", 88, "0 @I3@", std::string(tom_names) + "1 SEX M\n1 BIRT\n2 DATE 1 JAN 1850\n" + kept_on_tom,
       "zelpers.dta: 3 persons, all in family.ged as I1 to I3; the last of them, I3, is cut short (88 of its 117 "
       "bytes) and keeps its names, sex and own dates; the rest is lost"},
      {"zelpers.dta", 101, "0 @I3@", std::string(tom_names) + tom_whole +
       "1 NOTE Note lines not linked in the database, whose records name this person:\n"
       "2 CONT Minister of the parish.\n2 CONT Emigrated to Canada in 1885.\n1 FAMS @F1@\n",
       "zelpers.dta: 3 persons, all in family.ged as I1 to I3; the last of them, I3, is cut short (101 of its 117 "
       "bytes) and keeps its names, sex, own dates and links; the rest is lost"},
      {"zelpers.dta", 116, "0 @I3@", std::string(tom_names) + tom_whole +
       "1 NOTE Minister of the parish.\n2 CONT Emigrated to Canada in 1885.\n1 FAMS @F1@\n",
       "zelpers.dta: 3 persons, all in family.ged as I1 to I3; the last of them, I3, is cut short (116 of its 117 "
       "bytes) and keeps its names, sex, own dates and links; the rest is lost"},
      {"zelmarr.dta", 1, "0 @I2@", "0 @I2@ INDI\n1 NAME Cy /Smith/\n2 GIVN Cy\n2 SURN Smith\n1 SEX M\n",
       "zelmarr.dta: no marriages; a last record cut short (1 of 28 bytes) is left out"},
      {"zelmarr.dta", 2, "0 @F1@", "0 @F1@ FAM\n1 HUSB @I3@\n1 CHIL @I2@\n",
       "zelmarr.dta: 1 marriage, in family.ged as F1; the last of them, F1, is cut short (2 of its 28 bytes) and "
       "keeps its husband; the rest is lost"},
      {"zelmarr.dta", 19, "0 @F1@", std::string(family_start) + "1 MARR\n2 DATE 4 APR 1875\n",
       "zelmarr.dta: 1 marriage, in family.ged as F1; the last of them, F1, is cut short (19 of its 28 bytes) and "
       "keeps its husband, wife and date; the rest is lost"},
      {"zelmarr.dta", 20, "0 @F1@", std::string(family_start) + "1 MARR\n2 DATE 4 APR 1875\n1 DIV\n",
       "zelmarr.dta: 1 marriage, in family.ged as F1; the last of them, F1, is cut short (20 of its 28 bytes) and "
       "keeps its husband, wife, date and divorce; the rest is lost"},
      {"zelmarr.dta", 24, "0 @F1@",
       std::string(family_start) + "1 MARR\n2 DATE 5 MAY 1875\n2 PLAC Ottawa\n2 NOTE Date also recorded as "
       "04/04/1875\n1 DIV\n",
       "zelmarr.dta: 1 marriage, in family.ged as F1; the last of them, F1, is cut short (24 of its 28 bytes) and "
       "keeps its husband, wife, date, divorce and links; the rest is lost"},
      {"zelplace.dta", 10, "0 @F1@", std::string(family_start) + "1 MARR\n2 DATE 4 APR 1875\n1 DIV\n",
       "zelplace.dta: 1 event record, kept on the event of its person or family; after it, a last record "
       "cut short (10 of 55 bytes) is left out"},
      {"zelplace.dta", 14, "0 @F1@",
       std::string(family_start) + "1 MARR\n2 DATE 5 MAY 1875\n2 NOTE Date also recorded as 04/04/1875\n1 DIV\n",
       "zelplace.dta: 2 event records, all kept on the events of their persons and families; the last of them, "
       "event record 2, is cut short (14 of its 55 bytes) and keeps its date; the rest is lost"},
      {"zelplace.dta", 20, "0 @F1@",
       std::string(family_start) + "1 MARR\n2 DATE 5 MAY 1875\n2 NOTE Date also recorded as 04/04/1875\n1 DIV\n",
       "zelplace.dta: 2 event records, all kept on the events of their persons and families; the last of them, "
       "event record 2, is cut short (20 of its 55 bytes) and keeps its date; the rest is lost"},
      {"zelplace.dta", 21, "0 @F1@",
       std::string(family_start) + "1 MARR\n2 DATE 5 MAY 1875\n2 PLAC Ottawa\n2 NOTE Date also recorded as "
       "04/04/1875\n1 DIV\n",
       "zelplace.dta: 2 event records, all kept on the events of their persons and families; the last of them, "
       "event record 2, is cut short (21 of its 55 bytes) and keeps its date and place; the rest is lost"},
      {"zelnotes.dta", 3, "0 @I3@",
       std::string(tom_names) + tom_whole + "1 NOTE Minister of the parish.\n1 FAMS @F1@\n",
       "zelnotes.dta: 1 note line, kept in the note of its person; after it, a last record cut short (3 of 57 "
       "bytes) is left out"},
      {"zelnotes.dta", 12, "0 @I3@",
       std::string(tom_names) + tom_whole +
           "1 NOTE Minister of the parish.\n2 CONT Emigrated [cut short here: the rest of the line is lost]\n"
           "1 FAMS @F1@\n",
       "zelnotes.dta: 2 note lines, all kept in the notes of their persons; the last of them, note line 2, is cut "
       "short (12 of its 57 bytes) and keeps its text as far as it goes, marked as cut short; the rest is lost"},
      {"zelnotes.dta", 31, "0 @I3@",
       std::string(tom_names) + tom_whole +
           "1 NOTE Minister of the parish.\n2 CONT Emigrated to Canada in 1885.\n1 FAMS @F1@\n",
       "zelnotes.dta: 2 note lines, all kept in the notes of their persons; the last of them, note line 2, is cut "
       "short (31 of its 57 bytes) and keeps its text; the rest is lost"},
  };
  for (const auto& c : cases) {
    // A file occurs in several cases, so its name alone would not tell which one failed.
    SCOPED_TRACE(std::string(c.file) + " cut after " + std::to_string(c.bytes) + " bytes");
    scratch_dir here;
    database_builder db;
    // Tom is added last because only the last record of a file is cut. Ann and Cy come before him
    // and stay whole as I1 and I2, and they show what remains when Tom is lost.
    const int ann = db.add_person(named_person("ANN", "SMITH", 'F'));
    const int cy = db.add_person(named_person("CY", "SMITH"));
    person_values tom = named_person("TOM", "SMITH");
    tom.maiden_name = "BROWN";
    tom.given_2 = "HUGH";
    tom.title = "REV.";
    // On purpose not the date of the event record below. The expected text can then show which of
    // the two was read: 1 JAN 1850 when the record is cut at 88 bytes and the links are gone, 3
    // MAR 1850 when it is cut at 101.
    tom.date_birth = "01/01/1850";
    tom.date_death = "02/02/1920";
    tom.birth = db.add_place("03/03/1850", "Leith");
    // The two lines are the whole of zelnotes.dta, so the second, which is the one cut, is Tom's
    // own.
    tom.notes = db.add_note_chain({"Minister of the parish.", "Emigrated to Canada in 1885."});
    const int t = db.add_person(tom);
    // The wedding's event record is made after Tom's birth and is the last of zelplace.dta, so
    // cutting that file damages the marriage and leaves the birth alone. The 'Y' gives the DIV
    // line.
    const int f = db.marry(t, ann, db.add_place("05/05/1875", "Ottawa"), 'Y');
    // The marriage record gets a date of its own that differs from the event record's, for the
    // same reason as Tom's birth. It has to be set before the files are taken from `db`.
    db.marriage(f).marriage = "04/04/1875";
    db.add_child(f, cy);
    database_files files = db.files();
    const std::string file = c.file;
    std::string& bytes = files.of(file_named(file));
    // Takes the whole last record off and puts its first `bytes` bytes back. zelpers.dta has 3
    // records of 117 bytes, 351 in all: with 16 bytes kept it becomes 351 - 117 + 16 = 250.
    bytes.resize(bytes.size() - database_record_sizes[file_named(file)] + c.bytes);
    ASSERT_TRUE(write_database(here.path(), files));
    const program_run r = run_export(here.path(), {"-o", "family.ged"});
    EXPECT_EQ(0, r.status);
    const std::string ged = read_file(here.file("family.ged"));
    const std::size_t from = ged.find(c.from);
    // An ASSERT, because `substr` throws when it is given npos as its start; the whole export is
    // printed to show what was written instead.
    ASSERT_NE(std::string::npos, from) << ged;
    // The record ends before the next line of level 0. The line break found here belongs to the
    // record, so the length taken below is one more than the distance.
    const std::size_t to = ged.find("\n0 ", from);
    EXPECT_EQ(c.record, ged.substr(from, to - from + 1));
    // The line break put in front lets the search below find a file name at the start of a line,
    // even if it is the first line of the report.
    const std::string err = "\n" + r.err;
    const std::size_t line = err.find("\n" + file + ": ");
    ASSERT_NE(std::string::npos, line) << r.err;
    // Takes the line without the line break on either side. It is compared whole, so a line that
    // says more than expected fails too.
    EXPECT_EQ(c.told, err.substr(line + 1, err.find('\n', line + 1) - line - 1));
  }
}

namespace {

// Twelve persons, each with a birth and a death of their own and a note
// of two lines, married two by two with a wedding of their own: six
// generations 30 years apart, each couple the parents of the next
// husband, who marry at 25 and 24 and die at 60.
database_builder twelve_persons() {
  database_builder db;
  const char* const given[] = {"AL", "BO", "CY", "DI", "ED", "FI", "GUS", "HAL", "IDA", "JO", "KAY", "LEN"};
  // Even numbers are husbands and odd ones their wives, a year younger. Person 0 is born in 1700,
  // person 1 in 1701, person 2 in 1730 and person 11 in 1851.
  const auto born = [](int i) { return 1700 + 30 * (i / 2) + i % 2; };
  for (int i = 0; i < 12; ++i) {
    person_values p = named_person(given[i], "SMITH", i % 2 == 0 ? 'M' : 'F');
    // The remainder by 9 keeps the day to one digit after the fixed first one: 01 to 09 here, and
    // 10 to 18 for the death. Each date is thus ten characters long and a real day of its month.
    p.birth = db.add_place("0" + std::to_string(1 + i % 9) + "/03/" + std::to_string(born(i)), "Leith");
    p.death = db.add_place("1" + std::to_string(i % 9) + "/11/" + std::to_string(born(i) + 60), "York");
    p.notes = db.add_note_chain({std::string("First line of ") + given[i] + "'s note.", "And its second line."});
    db.add_person(p);
  }
  for (int i = 0; i < 12; i += 2) {
    const int f = db.marry(i, i + 1, db.add_place("01/06/" + std::to_string(born(i) + 25), "Perth"));
    // The child of couple 0 and 1 is person 2, the husband of the next couple. The last couple, 10
    // and 11, has no one after it.
    if (i + 2 < 12) db.add_child(f, i + 2);
  }
  return db;
}

}  // namespace

// A file whose records lie shifted by a byte too many or too few, at its
// start or before one of its records, is read where they lie: the export
// is the same as of the file undamaged, but for the record a byte went
// out of, and the summary tells the evidence.
TEST(export_owners, a_file_whose_records_lie_shifted) {
  static const char persons[] = "zelpers.dta: 12 persons, all in family.ged as I1 to I12\n";
  static const char marriages[] = "zelmarr.dta: 6 marriages, all in family.ged as F1 to F6\n";
  static const char places[] = "zelplace.dta: 30 event records, all kept on the events of their persons and families\n";
  static const char notes[] = "zelnotes.dta: 24 note lines, all kept in the notes of their persons\n";
  static const char control[] = "zelcont.dta: counts 12 persons and 6 marriages\n";
  // The lines that are the same whenever no record is lost or changes its owner. The case that
  // cuts into Di's note writes its own, because the count of the note lines differs there.
  static const std::string files_told = std::string(persons) + marriages + places + notes + control;
  static const std::string no_repairs = "no repairs were needed\n";
  static const std::string one_repair = "1 repair, told on a line of its own\n";
  static const struct {
    const char* file;
    std::size_t record;  // the byte goes in before this record (from 0), or out of the one before it
    bool missing;
    std::string told;   // the summary but its code page line
    bool as_undamaged;  // else the record the byte went out of has lost the link its last byte held
    // The default lets the cases without repairs leave it out; an empty text also tells the
    // comparison at the end that no blank line follows the summary.
    std::string lines = "";  // the lines after the summary
  } cases[] = {
      {"zelplace.dta", 0, false,
       files_told + "zelplace.dta: a byte too many at its start; read from there one byte later: 30 of 30 records "
                    "then name the person who links to them, against 2\n" + no_repairs,
       true},
      {"zelplace.dta", 9, false,
       files_told + "zelplace.dta: a byte too many before event record 10; read from there one byte later: 21 of 21 "
                    "records then name the person who links to them, against 1\n" + no_repairs,
       true},
      {"zelplace.dta", 9, true,
       files_told + "zelplace.dta: a byte missing before event record 10; read from there one byte earlier: 21 of "
                    "21 records then name the person who links to them, against 1\n" + no_repairs,
       true},
      {"zelnotes.dta", 0, false,
       files_told + "zelnotes.dta: a byte too many at its start; read from there one byte later: 12 of 12 records "
                    "then name the person who links to them, against 0\n" + no_repairs,
       true},
      {"zelnotes.dta", 7, false,
       files_told + "zelnotes.dta: a byte too many before note line 8; read from there one byte later: 9 of 9 "
                    "records then name the person who links to them, against 0\n" + no_repairs,
       true},
      // Line 7 lost its link's last byte: line 8 is kept on Di, whom it names.
      {"zelnotes.dta", 7, true,
       std::string(persons) + marriages + places +
           "zelnotes.dta: 24 note lines, 23 kept in the notes of their persons, and 1 kept on the person its "
           "record names, as no link reaches it\n" + control +
           "zelnotes.dta: a byte missing before note line 8; read from there one byte earlier: 8 of 8 records then "
           "name the person who links to them, against 0\n" + one_repair,
       false,
       "I4 Di Smith: the note's next line, 776, is not in zelnotes.dta, which holds 24 note lines; the note ends "
       "there, after 1 line\n"},
      {"zelpers.dta", 0, false,
       files_told + "zelpers.dta: a byte too many at its start; read from there one byte later: 12 of 12 records "
                    "then hold the number of their place, against 1\n" + no_repairs,
       true},
      {"zelpers.dta", 5, false,
       files_told + "zelpers.dta: a byte too many before I6; read from there one byte later: 7 of 7 records then "
                    "hold the number of their place, against 0\n" + no_repairs,
       true},
      {"zelpers.dta", 5, true,
       files_told +
           "zelpers.dta: a byte missing before I6; read from there one byte earlier: 7 of 7 records then hold the "
           "number of their place, against 0\n" + one_repair,
       true,
       "I5 Ed Smith: the record's own number is 1284, not the one of its place in zelpers.dta; exported at its "
       "place all the same\n"},
      {"zelmarr.dta", 0, false,
       files_told + "zelmarr.dta: a byte too many at its start; read from there one byte later: 6 of 6 records "
                    "then hold the number of their place, against 1\n" + no_repairs,
       true},
      {"zelmarr.dta", 1, false,
       files_told + "zelmarr.dta: a byte too many before F2; read from there one byte later: 5 of 5 records then "
                    "hold the number of their place, against 0\n" + no_repairs,
       true},
      {"zelmarr.dta", 1, true,
       files_told +
           "zelmarr.dta: a byte missing before F2; read from there one byte earlier: 5 of 5 records then hold the "
           "number of their place, against 0\n" + one_repair,
       true,
       "F1: the record's own number is 512, not the one of its place in zelmarr.dta; exported at its place all the "
       "same\n"},
  };
  // The export of the sound database, made once by the same program. Comparing with it tests that
  // the shift is undone in full, without writing out the records of twelve persons here.
  std::string undamaged;
  {
    scratch_dir here;
    ASSERT_TRUE(write_database(here.path(), twelve_persons().files()));
    // Both checks are ASSERTs: without this export there is nothing to compare the cases with.
    ASSERT_EQ(0, run_export(here.path(), {"-o", "family.ged"}).status);
    undamaged = standard_records(read_file(here.file("family.ged")));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.missing ? ": a byte out before record " : ": a byte in before record ") +
                 std::to_string(c.record));
    scratch_dir here;
    database_files files = twelve_persons().files();
    std::string& bytes = files.of(file_named(c.file));
    const std::size_t size = database_record_sizes[file_named(c.file)];
    if (c.missing)
      bytes.erase(c.record * size - 1, 1);
    else
      bytes.insert(c.record * size, 1, '\x7f');
    ASSERT_TRUE(write_database(here.path(), files));
    const program_run r = run_export(here.path(), {"-o", "family.ged"});
    EXPECT_EQ(0, r.status);
    const std::string ged = standard_records(read_file(here.file("family.ged")));
    // The one case that differs is the missing byte in zelnotes.dta. Di's note then ends after its
    // first line, and the second is still written on her, as an unlinked line that names her.
    if (c.as_undamaged)
      EXPECT_EQ(undamaged, ged);
    else
      EXPECT_NE(std::string::npos, ged.find("1 NOTE First line of DI's note.\n1 NOTE Note lines not linked in the "
                                            "database, whose records name this person:\n2 CONT And its second "
                                            "line.\n"))
          << ged;
    // Compares the entire report, so a repair too many fails as well. The code page line goes
    // between the two parts because it ends the summary; the blank line comes only when repairs
    // follow.
    EXPECT_EQ(c.told + summary_end + (c.lines.empty() ? "" : "\n") + c.lines, r.err);
  }
}

// Where from some record on the records disagree however they are read,
// the file is read as it lies, and the summary says what was seen.
TEST(export_owners, a_file_whose_records_disagree_however_read) {
  scratch_dir here;
  database_files files = twelve_persons().files();
  // Overwrites the first byte of event records 10 to 30, which is part of the number of the person
  // they name. The values run from 49 to 69, while the persons are 0 to 11, so none of the 21
  // records agrees with a link. Records 1 to 9 stay sound, which is why the summary speaks of
  // event record 10 on.
  for (std::size_t k = 9; k < files.place.size() / place_size; ++k) files.place[k * place_size] = char(40 + k);
  ASSERT_TRUE(write_database(here.path(), files));
  const program_run r = run_export(here.path(), {"-o", "family.ged"});
  // Records that cannot be brought into agreement are no error either: the export still ends with
  // status 0.
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos,
            r.err.find("\nzelplace.dta: from event record 10 on, 0 of the 21 event records that links reach name the "
                       "person who links to them, and read a few bytes earlier or later none would: the file is read "
                       "as it lies\n"))
      << r.err;
}
