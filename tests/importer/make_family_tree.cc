// tests/importer/make_family_tree.cc
// Writes a consistent database of a few hundred persons into the
// directory named on the command line: five generations of families with
// remarriages, maiden names, titles, known and unknown dates, places and
// notes, one of them an empty one-line note. The same database every time.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fixture/database_builder.h"

namespace {

unsigned seed = 12345;
unsigned next_random(unsigned below) {
  seed = seed * 1103515245u + 12345u;
  return (seed >> 16) % below;
}

const char* const men[] = {"JOHN", "WILLIAM", "JAMES", "THOMAS", "ROBERT", "HUGH", "ANGUS", "PETER"};
const char* const women[] = {"MARY", "ANN", "ELIZABETH", "MARGARET", "JANE", "ISABELLA", "CATHERINE"};
const char* const surnames[] = {"SMITH", "MCDONALD", "MACLEOD", "O'NEIL", "GRANT", "FRASER",
                                "MCKAY", "ROSS", "DE LA MARE", "CAMPBELL"};
const char* const towns[] = {"Inverness", "Glasgow, Lanarkshire", "Cork, Ireland", "Leith",
                             "St Mary's, Dundee", "Aberdeen", "Perth", "Stirling"};

std::string two(int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

std::string date(int year) {
  switch (next_random(10)) {
    case 0: return "??/??/" + std::to_string(year);
    case 1: return two(1 + int(next_random(28))) + "/??/" + std::to_string(year);
    default: return two(1 + int(next_random(28))) + "/" + two(1 + int(next_random(12))) + "/" + std::to_string(year);
  }
}

struct tree {
  database_builder db;
  std::vector<char> gender;
  std::vector<int> born;

  int add(char sex, const std::string& surname, int year) {
    person_values p;
    p.gender = sex;
    p.given_1 = sex == 'M' ? men[next_random(8)] : women[next_random(7)];
    if (next_random(3) == 0) p.given_2 = sex == 'M' ? men[next_random(8)] : women[next_random(7)];
    p.surname = surname;
    if (next_random(25) == 0) p.title = sex == 'M' ? "REV." : "DR.";
    if (next_random(2) == 0)
      p.birth = db.add_place(date(year), next_random(4) == 0 ? "" : towns[next_random(8)]);
    else
      p.date_birth = date(year);
    if (next_random(3) == 0) p.christening = db.add_place(date(year), towns[next_random(8)]);
    if (year < 1900) {
      if (next_random(2) == 0)
        p.death = db.add_place(date(year + 40 + int(next_random(40))), towns[next_random(8)]);
      else
        p.date_death = date(year + 40 + int(next_random(40)));
      if (next_random(2) == 0) p.burial = db.add_place(date(year + 80), towns[next_random(8)]);
    }
    switch (next_random(6)) {
      case 0: p.notes = db.add_note_chain({"A note of one line about " + p.given_1 + "."}); break;
      case 1: p.notes = db.add_note_chain({"First of two lines.", "Second of two lines."}); break;
      default: break;
    }
    gender.push_back(sex);
    born.push_back(year);
    return db.add_person(p);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_family_tree DIRECTORY\n");
    return 2;
  }
  tree t;
  std::vector<int> generation;
  for (int i = 0; i < 24; ++i) generation.push_back(t.add('M', surnames[i % 10], 1780 + i));
  for (int g = 0; g < 6 && t.born.size() < 300; ++g) {
    std::vector<int> children;
    for (int husband : generation) {
      if (t.gender[std::size_t(husband)] != 'M') continue;
      const int marriages = next_random(5) == 0 ? 2 : 1;
      for (int m = 0; m < marriages; ++m) {
        const int year = t.born[std::size_t(husband)] + 2;
        const int wife = t.add('F', surnames[next_random(10)], year);
        t.db.person(wife).maiden_name = t.db.person(wife).surname;
        t.db.person(wife).surname = t.db.person(husband).surname;
        const int place = next_random(4) == 0 ? -1 : t.db.add_place(date(year + 22), towns[next_random(8)]);
        const int family = t.db.marry(husband, wife, place, next_random(8) == 0 ? 'N' : ' ');
        const int count = int(next_random(5));
        for (int c = 0; c < count; ++c) {
          const char sex = next_random(2) == 0 ? 'M' : 'F';
          const int child = t.add(sex, t.db.person(husband).surname, year + 24 + 2 * c);
          t.db.add_child(family, child);
          children.push_back(child);
        }
      }
    }
    generation = children;
  }
  // One empty one-line note, which importers drop.
  t.db.person(0).notes = t.db.add_note("");
  if (!write_database(argv[1], t.db.files())) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("%zu persons\n", t.born.size());
  return 0;
}
