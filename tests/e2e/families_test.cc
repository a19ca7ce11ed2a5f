// tests/e2e/families_test.cc
// The end of each individual record (NOTE and CONT, FAMS, FAMC) and the
// family records (HUSB, WIFE, CHIL, MARR, DIV), and chains that loop.
#include "tests/fixture/program_test.h"

namespace {

using families = program_test;

person_values named(const char* given, char gender = 'M') {
  person_values p;
  p.given_1 = given;
  p.gender = gender;
  return p;
}

}  // namespace

TEST_F(families, notes_in_chain_order) {
  database_builder db;
  person_values p = named("A");
  p.notes = db.add_note_chain({"First line", "", "Third, with  blanks "});
  db.add_person(p);
  person_values q = named("B");
  q.notes = db.add_note_chain({"Only line"});
  db.add_person(q);
  expect_records(db,
                 "0 @I1@ INDI\n1 NAME A //\n1 SEX M\n"
                 "1 NOTE First line\n2 CONT \n2 CONT Third, with  blanks \n"
                 "0 @I2@ INDI\n1 NAME B //\n1 SEX M\n1 NOTE Only line\n");
}

TEST_F(families, damaged_note_chains) {
  database_builder db;
  db.add_note(std::string(50, 'x'), 1);      // 0 -> 1
  db.add_note("Line\nbreak", 7);             // 1 -> past the end
  db.add_note("Lost");                       // 2
  person_values p = named("A");
  p.notes = 0;
  db.add_person(p);
  person_values q = named("B");
  q.notes = 3;  // past the end: no line at all
  db.add_person(q);
  database_files files = db.files();
  files.notes[note_field::text] = char(120);  // a length beyond 50 characters
  expect_records(files,
                 "0 @I1@ INDI\n1 NAME A //\n1 SEX M\n1 NOTE " + std::string(50, 'x') +
                     "\n2 CONT Line\nbreak\n"
                     "0 @I2@ INDI\n1 NAME B //\n1 SEX M\n");
}

// Each spouse follows his or her own chain through the marriage records.
TEST_F(families, married_twice) {
  database_builder db;
  const int tom = db.add_person(named("TOM"));
  const int ann = db.add_person(named("ANN", 'F'));
  const int liz = db.add_person(named("LIZ", 'F'));
  const int bob = db.add_person(named("BOB"));
  db.marry(tom, ann);  // F1
  db.marry(bob, liz);  // F2
  db.marry(tom, liz);  // F3
  expect_records(db,
                 "0 @I1@ INDI\n1 NAME Tom //\n1 SEX M\n1 FAMS @F1@\n1 FAMS @F3@\n"
                 "0 @I2@ INDI\n1 NAME Ann //\n1 SEX F\n1 FAMS @F1@\n"
                 "0 @I3@ INDI\n1 NAME Liz //\n1 SEX F\n1 FAMS @F2@\n1 FAMS @F3@\n"
                 "0 @I4@ INDI\n1 NAME Bob //\n1 SEX M\n1 FAMS @F2@\n"
                 "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n"
                 "0 @F2@ FAM\n1 HUSB @I4@\n1 WIFE @I3@\n"
                 "0 @F3@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n");
}

// A FAMS line is written from its link; a record that names the person
// as neither spouse, or a link past the end, ends the chain after it.
TEST_F(families, spouse_chain_ends) {
  database_builder db;
  person_values a = named("A");
  a.family_num = 0;
  db.add_person(a);
  person_values b = named("B");
  b.family_num = 1;
  db.add_person(b);
  person_values c = named("C");
  c.childs_family = 40;  // FAMC from the link alone
  db.add_person(c);
  marriage_values stranger;  // names persons 7 and 8, then leads on to 1
  stranger.spouse_male = 7;
  stranger.spouse_female = 8;
  stranger.next_wed_his = stranger.next_wed_hers = 1;
  db.add_marriage(stranger);
  marriage_values wed;  // B's first marriage leads past the end
  wed.spouse_female = 1;
  wed.next_wed_hers = 9;
  db.add_marriage(wed);
  db.control_marriage = 0;
  expect_records(db,
                 "0 @I1@ INDI\n1 NAME A //\n1 SEX M\n1 FAMS @F1@\n"
                 "0 @I2@ INDI\n1 NAME B //\n1 SEX M\n1 FAMS @F2@\n1 FAMS @F10@\n"
                 "0 @I3@ INDI\n1 NAME C //\n1 SEX M\n1 FAMC @F41@\n");
}

TEST_F(families, family_records) {
  database_builder db;
  const int dad = db.add_person(named("DAD"));
  const int mum = db.add_person(named("MUM", 'F'));
  const int f1 = db.marry(dad, mum, db.add_place("12/03/1900", "London"), 'N');
  for (const char* child : {"KIT", "KAT", "KEN"}) db.add_child(f1, db.add_person(named(child)));

  marriage_values no_husband;  // no children, a lower-case y
  no_husband.spouse_female = mum;
  no_husband.divorce = 'y';
  db.add_marriage(no_husband);

  marriage_values place_only;
  place_only.spouse_male = dad;
  place_only.place = db.add_place("", "Paris");
  place_only.divorce = 'Y';
  db.add_marriage(place_only);

  marriage_values empty_event;  // a place record with neither: no MARR
  empty_event.place = db.add_place("", "");
  empty_event.divorce = 'n';
  db.add_marriage(empty_event);

  marriage_values lost;  // marriage place and first child past the end
  lost.place = 99;
  lost.child_1 = 500;
  db.add_marriage(lost);

  db.control_person = 0;
  expect_records(db,
                 "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n"
                 "1 MARR \n2 DATE 12 Mar 1900\n2 PLAC London\n1 DIV N\n"
                 "0 @F2@ FAM\n1 WIFE @I2@\n"
                 "0 @F3@ FAM\n1 HUSB @I1@\n1 MARR \n2 DATE \n2 PLAC Paris\n1 DIV Y\n"
                 "0 @F4@ FAM\n"
                 "0 @F5@ FAM\n1 CHIL @I501@\n");
}

// Chains a damaged database leads back into: every chain ends, and each
// position appears once.
TEST_F(families, looping_chains_end) {
  database_builder db;
  db.add_note("N0", 1);
  db.add_note("N1", 0);  // back to the first
  db.add_note("N2", 2);  // to itself
  person_values a = named("A");
  a.notes = 0;
  a.family_num = 0;
  const int pa = db.add_person(a);
  person_values b = named("B");
  b.notes = 2;
  b.family_num = 2;
  const int pb = db.add_person(b);
  person_values kid1 = named("K");
  kid1.next_sibling = 3;
  db.add_person(kid1);  // 2
  person_values kid2 = named("L");
  kid2.next_sibling = 2;  // back to K
  db.add_person(kid2);  // 3
  person_values kid3 = named("M");
  kid3.next_sibling = 4;  // to itself
  db.add_person(kid3);  // 4

  marriage_values m0;  // A's chain: 0 -> 1 -> 0
  m0.spouse_male = pa;
  m0.next_wed_his = 1;
  m0.child_1 = 2;
  db.add_marriage(m0);
  marriage_values m1;
  m1.spouse_male = pa;
  m1.next_wed_his = 0;
  m1.child_1 = 4;
  db.add_marriage(m1);
  marriage_values m2;  // B's chain: 2 -> 2
  m2.spouse_female = pb;
  m2.next_wed_hers = 2;
  db.add_marriage(m2);
  db.control_person = 2;
  expect_records(db,
                 "0 @I1@ INDI\n1 NAME A //\n1 SEX M\n1 NOTE N0\n2 CONT N1\n1 FAMS @F1@\n1 FAMS @F2@\n"
                 "0 @I2@ INDI\n1 NAME B //\n1 SEX M\n1 NOTE N2\n1 FAMS @F3@\n"
                 "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I3@\n1 CHIL @I4@\n"
                 "0 @F2@ FAM\n1 HUSB @I1@\n1 CHIL @I5@\n"
                 "0 @F3@ FAM\n1 WIFE @I2@\n");
}
