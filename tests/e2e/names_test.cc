// tests/e2e/names_test.cc
// NAME, SEX and TITL lines, checked on the bytes of the output file.
#include "tests/fixture/program_test.h"

namespace {

using names = program_test;

struct patch {
  int offset;  // within the person record: a person_field and a few bytes
  unsigned char byte;
};

}  // namespace

TEST_F(names, name_sex_and_title_lines) {
  static const struct {
    const char *given_1, *given_2, *given_3, *surname, *maiden_name, *title;
    char gender;
    std::vector<patch> patches;
    const char* lines;
  } cases[] = {
      {"JOHN", "HENRY", "", "SMITH", "", "", 'M', {}, "1 NAME John Henry /Smith/\n1 SEX M\n"},
      {"ANNE", "", "", "SMITH", "JONES", "", 'F', {}, "1 NAME Anne /Jones/\n1 SEX F\n"},
      {"JOHN", "", "", "", "", "", 'M', {}, "1 NAME John //\n1 SEX M\n"},
      {"", "HENRY", "", "SMITH", "", "", 'M', {}, "1 NAME  Henry /Smith/\n1 SEX M\n"},
      {"", "", "", "SMITH", "", "", 'M', {}, "1 NAME  /Smith/\n1 SEX M\n"},
      {"A", "B", "C", "MCCOY", "", "", 'M', {}, "1 NAME A B C /McCoy/\n1 SEX M\n"},
      {"MARY ANN", "", "", "DE LA MARE", "", "", 'F', {}, "1 NAME Maryann /Delamare/\n1 SEX F\n"},
      {"JOHN", "", "", "SMITH", "", "DR.", 'M', {}, "1 NAME John /Smith/\n1 SEX M\n1 TITL Dr.\n"},
      {"JOHN", "", "", "SMITH", "", "REV DR", 'M', {}, "1 NAME John /Smith/\n1 SEX M\n1 TITL Revdr\n"},
      // The gender byte goes out as stored; a byte 10 as CR LF like any line break.
      {"JO", "", "", "X", "", "", '?', {}, "1 NAME Jo /X/\n1 SEX ?\n"},
      {"JO", "", "", "X", "", "", '\x01', {}, "1 NAME Jo /X/\n1 SEX \x01\n"},
      {"JO", "", "", "X", "", "", '\n', {}, "1 NAME Jo /X/\n1 SEX \n\n"},
      // A byte 0 among the counted characters ends the name there.
      {"JOXHN", "", "", "X", "", "", 'M', {{person_field::given_1 + 3, 0}}, "1 NAME Jo /X/\n1 SEX M\n"},
      // A given name whose first byte is 0 has a length, so its blank stands.
      {"JOHN", "ZZ", "", "X", "", "", 'M', {{person_field::given_2 + 1, 0}}, "1 NAME John  /X/\n1 SEX M\n"},
      // Length bytes: 128 and above mean empty; above the capacity, cut to it.
      {"JOHN", "", "", "SMITH", "JONES", "", 'M', {{person_field::maiden_name, 128}}, "1 NAME John /Smith/\n1 SEX M\n"},
      {"JOHN", "", "", "SMITH", "JONES", "", 'M', {{person_field::maiden_name, 255}}, "1 NAME John /Smith/\n1 SEX M\n"},
      {"JOHN", "", "", "SMITH", "", "", 'M', {{person_field::surname, 0}}, "1 NAME John //\n1 SEX M\n"},
      {"ABCDEFGHIJ", "KL", "", "ABCDEFGHIJKLMNO", "", "", 'M', {{person_field::given_1, 127}, {person_field::surname, 127}},
       "1 NAME Abcdefghij Kl /Abcdefghijklmno/\n1 SEX M\n"},
      {"JOHN", "", "", "X", "", "ABCDEFGHIJ", 'M', {{person_field::title, 11}},
       "1 NAME John /X/\n1 SEX M\n1 TITL Abcdefghij\n"},
      // The title's field ends at 10 characters; the gender byte follows it.
      {"JOHN", "", "", "X", "", "ABCDEFGHIJ", 'M', {{person_field::title, 127}},
       "1 NAME John /X/\n1 SEX M\n1 TITL Abcdefghij\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    scratch_dir here;
    database_builder db;
    person_values p;
    p.given_1 = c.given_1;
    p.given_2 = c.given_2;
    p.given_3 = c.given_3;
    p.surname = c.surname;
    p.maiden_name = c.maiden_name;
    p.title = c.title;
    p.gender = c.gender;
    db.add_person(p);
    database_files files = db.files();
    for (const patch& change : c.patches) files.persons[std::size_t(change.offset)] = char(change.byte);
    ASSERT_TRUE(write_database(here.path(), files));
    const program_run r = run_dezuruvi(here.path());
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(expected_ged(std::string("0 @I1@ INDI\n") + c.lines),
              masked_date(read_file(here.file("zelmor.ged"))));
  }
}
