// tests/importer/make_export_trees.cc
// Writes the databases that the real readers get from dezuruvi-export:
//   make_export_trees consistent DIRECTORY
//   make_export_trees damaged DIRECTORY
// The consistent one is a few hundred persons over five generations, with
// names typed on DOS in code page 437 (accented letters, several words,
// maiden names, titles, a title alone), dates with unknown parts, places,
// notes (one with an "@"), remarriages and divorces. The damaged one is
// the same tree with links past the ends of the files, loops, marriage
// records that name neither spouse, impossible spouses, records cut short
// and control counts past the files. The same databases every time.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fixture/database_builder.h"

namespace {

unsigned seed = 4242;
unsigned next_random(unsigned below) {
  seed = seed * 1103515245u + 12345u;
  return (seed >> 16) % below;
}

// Code page 437 bytes: 0x81 ü, 0x82 é, 0x84 ä, 0x8a è, 0x8e Ä, 0x90 É,
// 0x93 ô, 0x94 ö, 0x99 Ö, 0x9a Ü, 0xa4 ñ, 0xa5 Ñ, 0xe1 ß.
const char* const men[] = {"JOHN", "J\x90R\x93ME", "JAMES", "J\x9aRGEN", "HUGH", "FRAN\x80OIS",
                           "PETER", "ANGUS", "S\x99REN"};
const char* const women[] = {"MARY ANN", "ANN", "\x90LISE", "MARGARET", "J\x9aTTA", "IN\x90S",
                             "CATHERINE", "ZO\x89"};
const char* const surnames[] = {"SMITH",  "M\x9aLLER", "MCDONALD",  "O'NEIL",    "DE LA MARE",
                                "LEF\x8aVRE", "PE\xa5" "A", "STRA\xe1" "ER", "SMITH-JONES", "\x8e" "BERG"};
const char* const towns[] = {"Inverness", "M\x81nchen, Bayern", "Cork, Ireland", "Z\x81rich",
                             "St Mary's, Dundee", "Malm\x94", "Perth", ("Qu\x82" "bec")};

std::string two(int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

std::string date(int year) {
  const std::string y = std::to_string(year);
  switch (next_random(14)) {
    case 0: return "??/??/" + y;
    case 1: return two(1 + int(next_random(28))) + "/??/" + y;
    case 2: return "??/" + two(1 + int(next_random(12))) + "/" + y;
    case 3: return "??/??/" + y.substr(0, 2) + "??";
    case 4: return two(1 + int(next_random(28))) + "/" + two(1 + int(next_random(12))) + "/????";
    case 5: return "31/09/" + y;  // a day September does not have
    default:
      return two(1 + int(next_random(28))) + "/" + two(1 + int(next_random(12))) + "/" + y;
  }
}

struct tree {
  database_builder db;
  std::vector<char> gender;
  std::vector<int> born;

  int add(char sex, const std::string& surname, int year) {
    person_values p;
    p.gender = sex;
    p.given_1 = sex == 'M' ? men[next_random(9)] : women[next_random(8)];
    if (next_random(3) == 0) p.given_2 = sex == 'M' ? men[next_random(9)] : women[next_random(8)];
    p.surname = surname;
    if (next_random(20) == 0) p.title = sex == 'M' ? "REV." : "DR.";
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
      if (next_random(2) == 0) p.burial = db.add_place(next_random(5) == 0 ? "??/??/????" : date(year + 80), "");
    }
    switch (next_random(6)) {
      case 0: p.notes = db.add_note_chain({"A note of one line about " + p.given_1 + "."}); break;
      case 1: p.notes = db.add_note_chain({"First of two lines,", "  the second indented."}); break;
      case 2: p.notes = db.add_note_chain({"Letters to j.smith@example.org", "", "kept in a box."}); break;
      default: break;
    }
    gender.push_back(sex);
    born.push_back(year);
    return db.add_person(p);
  }
};

tree consistent_tree() {
  tree t;
  std::vector<int> generation;
  for (int i = 0; i < 20; ++i) generation.push_back(t.add('M', surnames[i % 10], 1780 + i));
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
        const char divorce = m == 0 && marriages == 2 ? 'Y' : next_random(6) == 0 ? 'N' : ' ';
        const int family = t.db.marry(husband, wife, place, divorce);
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
  // A title alone, and a person with no name at all.
  person_values p;
  p.title = "CAPT.";
  p.gender = 'M';
  t.db.add_person(p);
  p.title.clear();
  p.gender = ' ';
  t.db.add_person(p);
  return t;
}

// The first family from `from` on that has children, for planting faults.
int family_with_children(tree& t, int from) {
  for (int f = from;; ++f)
    if (t.db.marriage(f).child_1 >= 0) return f;
}

database_files damaged_files() {
  tree t = consistent_tree();
  database_builder& db = t.db;
  const int persons = int(t.born.size());
  // Links past the ends of their files.
  db.person(3).birth = 30000;
  db.person(4).notes = 30001;
  db.person(5).childs_family = 30002;
  db.person(6).family_num = 30003;
  db.marriage(2).child_1 = 30004;
  db.marriage(3).spouse_male = 30005;
  db.marriage(4).place = 30006;
  // A note chain and a chain of children that loop.
  const int looping = db.add_note("This note", db.add_note("loops back.", -1));
  db.person(7).notes = looping;
  db.add_note("never reached", looping);
  const int f = family_with_children(t, 5);
  db.person(db.marriage(f).child_1).next_sibling = db.marriage(f).child_1;
  // A marriage record that names neither of the person's spouses.
  const int g = family_with_children(t, f + 1);
  const int husband = db.marriage(g).spouse_male;
  db.person(husband).family_num = 0;
  db.marriage(0).spouse_male = persons - 1;  // the one with no name, sex unknown
  // A husband whose sex is F, and one person as husband and wife.
  db.marriage(6).spouse_male = db.marriage(7).spouse_female;
  db.marriage(8).spouse_female = db.marriage(8).spouse_male;
  // A spouse chain that loops.
  db.marriage(9).next_wed_his = 9;
  // Children named only by their own link.
  db.person(persons - 3).childs_family = 10;
  // Counts past the files; the last person and marriage records cut short.
  db.control_person = 32000;
  db.control_marriage = 30000;
  database_files files = db.files();
  files.persons.resize(files.persons.size() - 40);
  files.marriages.resize(files.marriages.size() - 10);
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "consistent") != 0 && std::strcmp(argv[1], "damaged") != 0)) {
    std::fprintf(stderr, "usage: make_export_trees consistent|damaged DIRECTORY\n");
    return 2;
  }
  const database_files files =
      std::strcmp(argv[1], "consistent") == 0 ? consistent_tree().db.files() : damaged_files();
  if (!write_database(argv[2], files)) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
