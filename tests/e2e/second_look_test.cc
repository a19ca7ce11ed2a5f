// tests/e2e/second_look_test.cc
// The second look on a small family whose dates cannot all be true: the
// report names each pair of facts, the summary counts them, and
// family.ged gives every date as it is stored.
#include "tests/fixture/program_test.h"

namespace {

using second_look_program = program_test;

person_values born(const char* given, char gender, const char* birth, const char* death = "") {
  person_values p;
  p.given_1 = given;
  p.surname = "SMITH";
  p.gender = gender;
  p.date_birth = birth;
  p.date_death = death;
  return p;
}

}  // namespace

TEST_F(second_look_program, facts_that_cannot_all_be_true) {
  database_builder db;
  const int john = db.add_person(born("JOHN", 'M', "01/01/1800", "02/02/1849"));
  const int mary = db.add_person(born("MARY", 'F', "03/03/1838", "01/01/1900"));
  // Born more than nine months after the father died, on the mother's
  // twelfth birthday (she is 12: nothing is told of it).
  const int ann = db.add_person(born("ANN", 'F', "03/03/1850"));
  // Died the day before he was born, within nine months of his father's death.
  const int tom = db.add_person(born("TOM", 'M', "01/11/1849", "31/10/1849"));
  // No date of his is exact: nothing is told of him.
  const int kay = db.add_person(born("KAY", 'M', "MAR 1851", "ca 1840"));
  person_values old = born("OLD", 'M', "01/01/1700");
  old.burial = db.add_place("01/01/1811", "York");
  db.add_person(old);
  const int family = db.marry(john, mary, db.add_place("01/06/1849", "Leith"));
  for (const int child : {ann, tom, kay}) db.add_child(family, child);
  write(db);

  const program_run r = run_export(dir_.path(), {"-o", "family.ged"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(
      "zelpers.dta: 6 persons, all in family.ged as I1 to I6\n"
      "zelmarr.dta: 1 marriage, in family.ged as F1\n"
      "zelplace.dta: 2 event records, all kept on the events of their persons and families\n"
      "zelnotes.dta: no note lines\n"
      "zelcont.dta: counts 6 persons and 1 marriage\n"
      "1 date is given otherwise than stored, told below with its stored text\n"
      "6 pairs of facts cannot both be true, each told on a line of its own; family.ged gives them as stored\n"
      "code page: none needed, no accented or special characters\n"
      "\n"
      "I3 Ann Smith: born 3 MAR 1850, more than nine months after her father I1 John Smith died, 2 FEB 1849\n"
      "I4 Tom Smith: died 31 OCT 1849, before he was born, 1 NOV 1849\n"
      "I4 Tom Smith: born 1 NOV 1849, when his mother I2 Mary Smith was 11 (born 3 MAR 1838)\n"
      "I5 Kay Smith: the death date 'ca 1840' is given as ABT 1840; the stored text is kept in a note\n"
      "I6 Old Smith: buried 1 JAN 1811, 111 years after he was born, 1 JAN 1700\n"
      "F1: married 1 JUN 1849, after the husband I1 John Smith died, 2 FEB 1849\n"
      "F1: married 1 JUN 1849, when the wife I2 Mary Smith was 11 (born 3 MAR 1838)\n",
      r.err);
  EXPECT_EQ(
      "0 @I1@ INDI\n1 NAME John /Smith/\n2 GIVN John\n2 SURN Smith\n1 SEX M\n"
      "1 BIRT\n2 DATE 1 JAN 1800\n1 DEAT\n2 DATE 2 FEB 1849\n1 FAMS @F1@\n"
      "0 @I2@ INDI\n1 NAME Mary /Smith/\n2 GIVN Mary\n2 SURN Smith\n1 SEX F\n"
      "1 BIRT\n2 DATE 3 MAR 1838\n1 DEAT\n2 DATE 1 JAN 1900\n1 FAMS @F1@\n"
      "0 @I3@ INDI\n1 NAME Ann /Smith/\n2 GIVN Ann\n2 SURN Smith\n1 SEX F\n"
      "1 BIRT\n2 DATE 3 MAR 1850\n1 FAMC @F1@\n"
      "0 @I4@ INDI\n1 NAME Tom /Smith/\n2 GIVN Tom\n2 SURN Smith\n1 SEX M\n"
      "1 BIRT\n2 DATE 1 NOV 1849\n1 DEAT\n2 DATE 31 OCT 1849\n1 FAMC @F1@\n"
      "0 @I5@ INDI\n1 NAME Kay /Smith/\n2 GIVN Kay\n2 SURN Smith\n1 SEX M\n"
      "1 BIRT\n2 DATE MAR 1851\n1 DEAT\n2 DATE ABT 1840\n2 NOTE Date as recorded: ca 1840\n1 FAMC @F1@\n"
      "0 @I6@ INDI\n1 NAME Old /Smith/\n2 GIVN Old\n2 SURN Smith\n1 SEX M\n"
      "1 BIRT\n2 DATE 1 JAN 1700\n1 BURI\n2 DATE 1 JAN 1811\n2 PLAC York\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n"
      "1 MARR\n2 DATE 1 JUN 1849\n2 PLAC Leith\n",
      standard_records(read_file(dir_.file("family.ged"))));
}

// A wife who is a child of her own family too (the export keeps both) is
// not looked at as her own mother; against her husband she is.
TEST_F(second_look_program, a_spouse_who_is_a_child_of_the_family_too) {
  database_builder db;
  const int john = db.add_person(born("JOHN", 'M', "01/01/1860"));
  const int anne = db.add_person(born("ANNE", 'F', "02/05/1870"));
  const int family = db.marry(john, anne);
  db.add_child(family, anne);
  write(db);
  const program_run r = run_export(dir_.path(), {"-o", "family.ged"});
  EXPECT_EQ(0, r.status);
  const std::string lines = r.err.substr(r.err.find("\n\n") + 2);
  EXPECT_EQ(std::string::npos, lines.find("her mother I2")) << r.err;
  EXPECT_NE(std::string::npos, lines.find("I2 Anne Smith: born 2 MAY 1870, when her father I1 John Smith was 10 (born 1 JAN 1860)\n"))
      << r.err;
}

// Quiet, the report and its summary are left out: the lines too.
TEST_F(second_look_program, quiet) {
  database_builder db;
  db.add_person(born("TOM", 'M', "01/11/1849", "31/10/1849"));
  write(db);
  const program_run r = run_export(dir_.path(), {"-q", "-o", "family.ged"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
}
