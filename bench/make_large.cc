// bench/make_large.cc
// Writes a database at the format's own limits into the directory named
// on the command line, consistent as one entered by hand: 32767 persons;
// 32767 event records, one for each person (a birth, a christening, a
// death or a burial in turn), named by the person who links to it; 32767
// note lines, a two-line note for each of the first 16383 persons and a
// last line no link reaches, named by its person; 16383 marriages, most
// with three children, every tenth husband married twice. Links are
// 16-bit, so no more records can be reached, and each is reached once.
// The dates agree as a family's do: each child is born 26 to 30 years
// after the mean of its parents' years of birth, so that every parent is
// 14 to 42 at a birth, christened in the year of its birth, and dies and
// is buried 60 years on.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fixture/database_builder.h"

namespace {

constexpr int persons = 32767;
constexpr int places = 32767;
constexpr int note_records = 32767;
constexpr int marriages = 16383;

const char* const given[] = {"JOHN", "MARY", "WILLIAM", "ELIZABETH", "JAMES", "ANN", "THOMAS", "SARAH"};
const char* const surnames[] = {"SMITH", "MCDONALD", "O'BRIEN", "VAN DER BERG", "JONES", "MACLEOD"};
const char* const towns[] = {"Inverness, Scotland", "Cork, Ireland", "Leeds, Yorkshire",
                             "St Mary's, Glasgow", "Old High Church, Inverness"};

std::string two_digits(int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_large DIRECTORY\n");
    return 2;
  }
  // Marriage m's children are persons 3m + 3 to 3m + 5 (see below): the
  // first three have no parents.
  std::vector<int> born(persons);
  for (int p = 0; p < persons; ++p) {
    if (p < 3) {
      born[p] = 1250 + p;
      continue;
    }
    const int m = (p - 3) / 3;
    const int husband = m % 10 == 9 ? 2 * (m - 1) : 2 * m;
    born[p] = (born[husband] + born[2 * m + 1]) / 2 + 26 + p % 3 * 2;
  }
  database_builder db;
  for (int i = 0; i < places; ++i) {
    // Person i's birth, christening, death or burial.
    const std::string year = std::to_string(born[i] + (i % 4 >= 2 ? 60 : 0));
    const std::string date = two_digits(1 + i % 28) + "/" + two_digits(1 + i % 12) + "/" + year;
    db.add_place(i % 17 == 0 ? "??/??/" + year : date, towns[i % 5], i);
  }
  for (int i = 0; i + 1 < note_records; i += 2) {
    db.add_note("Born in the parish; the family moved often in those", i + 1, i / 2);
    db.add_note("years, and the records of it are few.", -1, i / 2);
  }
  db.add_note("A last, lone line of notes.", -1, persons - 1);

  for (int i = 0; i < persons; ++i) {
    person_values p;
    p.given_1 = given[i % 8];
    p.given_2 = given[(i / 8) % 8];
    p.surname = surnames[i % 6];
    if (i % 2 == 1 && i % 3 == 0) p.maiden_name = surnames[(i / 6) % 6];
    if (i % 50 == 0) p.title = "REV.";
    p.gender = i % 2 == 0 ? 'M' : 'F';
    p.date_birth = "01/01/" + std::to_string(born[i]);
    int* const event[] = {&p.birth, &p.christening, &p.death, &p.burial};
    *event[i % 4] = i;
    if (i < note_records / 2) p.notes = 2 * i;
    db.add_person(p);
  }
  // Marriage m joins persons 2m and 2m + 1 (every tenth husband is the
  // previous marriage's, married again); its children are persons
  // 3m + 3 to 3m + 5, where they exist.
  for (int m = 0; m < marriages; ++m) {
    const int husband = m % 10 == 9 ? 2 * (m - 1) : 2 * m;
    const int f = db.marry(husband, 2 * m + 1, -1, m % 4 == 0 ? 'N' : ' ');
    for (int c = 3 * m + 3; c <= 3 * m + 5 && c < persons; ++c) db.add_child(f, c);
  }
  if (!write_database(argv[1], db.files())) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
