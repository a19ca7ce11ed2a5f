// tests/e2e/events_test.cc
// BIRT, DEAT, BURI and CHR: dates and places from the place records that
// the person's links lead to, and the person's own birth and death dates.
#include <functional>

#include "tests/fixture/program_test.h"

namespace {

using events = program_test;

const char opening[] = "0 @I1@ INDI\n1 NAME  //\n1 SEX M\n";

}  // namespace

TEST_F(events, combinations) {
  static const struct {
    const char* what;
    std::function<void(database_builder&, person_values&)> setup;
    const char* lines;
  } cases[] = {
      {"birth place record with date and place",
       [](database_builder& db, person_values& p) { p.birth = db.add_place("12/03/1900", "London"); },
       "1 BIRT\n2 DATE 12 Mar 1900\n2 PLAC London\n"},
      {"own birth date, no link",
       [](database_builder&, person_values& p) { p.date_birth = "05/06/1901"; },
       "1 BIRT\n2 DATE 05 Jun 1901\n"},
      {"the place record's date wins over the own date",
       [](database_builder& db, person_values& p) {
         p.birth = db.add_place("12/03/1900", "");
         p.date_birth = "05/06/1901";
       },
       "1 BIRT\n2 DATE 12 Mar 1900\n"},
      {"place only, no own date: an empty DATE line",
       [](database_builder& db, person_values& p) { p.birth = db.add_place("", "York"); },
       "1 BIRT\n2 DATE \n2 PLAC York\n"},
      {"place only, with the own date",
       [](database_builder& db, person_values& p) {
         p.birth = db.add_place("", "York");
         p.date_birth = "05/06/1901";
       },
       "1 BIRT\n2 DATE 05 Jun 1901\n2 PLAC York\n"},
      {"place record with neither, own date",
       [](database_builder& db, person_values& p) {
         p.birth = db.add_place("", "");
         p.date_birth = "05/06/1901";
       },
       "1 BIRT\n2 DATE 05 Jun 1901\n"},
      {"place record with neither, no own date",
       [](database_builder& db, person_values& p) { p.birth = db.add_place("", ""); }, ""},
      {"birth link past the end of the place file, own date",
       [](database_builder& db, person_values& p) {
         db.add_place("01/01/1800", "Wrong");
         p.birth = 1;
         p.date_birth = "05/06/1901";
       },
       "1 BIRT\n2 DATE 05 Jun 1901\n"},
      {"birth link past the end, no own date",
       [](database_builder&, person_values& p) { p.birth = 32767; }, ""},
      {"death from its place record and its own date",
       [](database_builder& db, person_values& p) {
         p.death = db.add_place("", "Leeds");
         p.date_death = "??/??/1950";
       },
       "1 DEAT\n2 DATE ?? ??? 1950\n2 PLAC Leeds\n"},
      {"own death date, link past the end",
       [](database_builder&, person_values& p) {
         p.death = 5;
         p.date_death = "31/12/1999";
       },
       "1 DEAT\n2 DATE 31 Dec 1999\n"},
      {"burial with date and place",
       [](database_builder& db, person_values& p) { p.burial = db.add_place("03/04/1950", "Kirkby"); },
       "1 BURI \n2 DATE 03 Apr 1950\n2 PLAC Kirkby\n"},
      {"christening with a place only",
       [](database_builder& db, person_values& p) { p.christening = db.add_place("", "St Anne's"); },
       "1 CHR \n2 DATE \n2 PLAC St Anne's\n"},
      {"christening with a date only",
       [](database_builder& db, person_values& p) { p.christening = db.add_place("01/02/1903", ""); },
       "1 CHR \n2 DATE 01 Feb 1903\n"},
      {"burial with neither date nor place",
       [](database_builder& db, person_values& p) { p.burial = db.add_place("", ""); }, ""},
      {"burial and christening links past the end",
       [](database_builder&, person_values& p) {
         p.burial = 0;
         p.christening = 9;
       },
       ""},
      {"all four, in order: birth, death, burial, christening",
       [](database_builder& db, person_values& p) {
         p.christening = db.add_place("04/01/1900", "C");
         p.burial = db.add_place("03/01/1900", "B");
         p.death = db.add_place("02/01/1900", "D");
         p.birth = db.add_place("01/01/1900", "A");
       },
       "1 BIRT\n2 DATE 01 Jan 1900\n2 PLAC A\n1 DEAT\n2 DATE 02 Jan 1900\n2 PLAC D\n"
       "1 BURI \n2 DATE 03 Jan 1900\n2 PLAC B\n1 CHR \n2 DATE 04 Jan 1900\n2 PLAC C\n"},
      {"one place record serving two events",
       [](database_builder& db, person_values& p) { p.birth = p.christening = db.add_place("12/??/1900", "Hull"); },
       "1 BIRT\n2 DATE 12 ??? 1900\n2 PLAC Hull\n1 CHR \n2 DATE 12 ??? 1900\n2 PLAC Hull\n"},
      {"place text keeps its case and blanks",
       [](database_builder& db, person_values& p) { p.birth = db.add_place("", "  st. MARY'S,  london "); },
       "1 BIRT\n2 DATE \n2 PLAC   st. MARY'S,  london \n"},
      {"short dates read '?' past their end",
       [](database_builder& db, person_values& p) {
         p.birth = db.add_place("12/03", "");
         p.date_death = "5";
       },
       "1 BIRT\n2 DATE 12 Mar\n1 DEAT\n2 DATE 5? ???\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir here;
    database_builder db;
    person_values p;
    c.setup(db, p);
    db.add_person(p);
    ASSERT_TRUE(write_database(here.path(), db.files()));
    const program_run r = run_dezuruvi(here.path());
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(expected_ged(std::string(opening) + c.lines),
              masked_date(read_file(here.file("zelmor.ged"))));
  }
}

// Length bytes the format cannot hold are cut to their field; a byte 10
// in a place is a line break like any other; a byte 0 is written as it is.
TEST_F(events, damaged_place_records) {
  database_builder db;
  person_values p;
  p.birth = db.add_place("12/03/1900", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
  p.death = db.add_place("", std::string("Line\nbreak \0zero", 16));
  p.burial = db.add_place("01/01/1901", "X");
  p.date_birth = "05/06/1901";
  db.add_person(p);
  database_files files = db.files();
  // Length bytes beyond their fields of 10 and 40 characters, and a
  // negative one, which means no date.
  files.place[place_field::date] = char(127);
  files.place[place_field::place] = char(127);
  files.place[2 * place_field::record + place_field::date] = char(0x80);
  expect_records(files, std::string(opening) +
                            "1 BIRT\n2 DATE 12 Mar 1900\n"
                            "2 PLAC ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd\n"
                            "1 DEAT\n2 DATE \n2 PLAC Line\nbreak " + std::string("\0zero", 5) + "\n"
                            "1 BURI \n2 DATE \n2 PLAC X\n");
}
