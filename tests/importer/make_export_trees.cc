// tests/importer/make_export_trees.cc
// Writes the databases that the real readers get from dezuruvi-export:
//   make_export_trees consistent|damaged|lossless|agreed|850|1252|typed|sanchez DIRECTORY
// The consistent one is a few hundred persons over five generations, with
// names typed on DOS in code page 437 (accented letters, several words,
// maiden names, titles, a title alone), dates with unknown parts, places,
// notes (one with an "@"), remarriages and divorces. The damaged one is
// the same tree with links past the ends of the files, loops, marriage
// records that name neither spouse, impossible spouses, records cut short
// and control counts past the files. The lossless one holds what the
// export keeps of a damaged database that the old converter loses:
// records past the counts and with wrong numbers, broken note chains and
// event records no link reaches, husband and wife links against the
// sexes and partners of one sex, a marriage with its own date and no
// event record, dates of every shape. The agreed one holds links its
// records do not agree with, blank records, a file whose records lie
// shifted and records cut short. 850 and 1252 are the consistent
// tree with names, places and notes typed in that code page. "typed"
// holds what people typed into the fields on DOS, in code page 437:
// dates in the layout with other signs, with a stray letter, and typed
// as words (a year, a month, "ca", "bef.", "after"); a byte 0, a tab and
// no-break spaces in names, places and notes; Roman numerals; a frame
// drawn with box characters in a note; an event record no link reaches
// that holds only "?". "sanchez" is a small database typed in 1252 whose
// only accented letter is an "á".
// The same databases every time.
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
// The texts of a tree, typed in one code page.
struct texts {
  const char* men[9];
  const char* women[8];
  const char* surnames[10];
  const char* towns[8];
};

const texts page_437 = {
    {"JOHN", "J\x90R\x93ME", "JAMES", "J\x9aRGEN", "HUGH", "FRAN\x80OIS", "PETER", "ANGUS", "S\x99REN"},
    {"MARY ANN", "ANN", "\x90LISE", "MARGARET", "J\x9aTTA", "IN\x90S", "CATHERINE", "ZO\x89"},
    {"SMITH", "M\x9aLLER", "MCDONALD", "O'NEIL", "DE LA MARE", "LEF\x8aVRE", ("PE\xa5" "A"), ("STRA\xe1" "ER"),
     "SMITH-JONES", ("\x8e" "BERG")},
    {"Inverness", "M\x81nchen, Bayern", "Cork, Ireland", "Z\x81rich", "St Mary's, Dundee", "Malm\x94", "Perth",
     ("Qu\x82" "bec")},
};
// Code page 850: 0x9b ø, 0x9d Ø, 0x86 å, 0x8f Å, 0x91 æ, 0xc6 ã, 0xb5 Á,
// 0xe0 Ó, 0xe4 õ, 0xa2 ó, 0x87 ç, 0x82 é.
const texts page_850 = {
    {"JOHN", "S\x9bREN", "JO\xc6O", "\x8fGE", "HUGH", "FRAN\x87OIS", "PETER", "\xb5LVARO", "BJ\x9bRN"},
    {"MARY ANN", "ANN", "\x8fSE", "MARGARET", "IN\x82S", "CONCEI\x87\xc6O", "CATHERINE", "GUNHILD"},
    {"SMITH", "S\x9dRENSEN", "MCDONALD", "O'NEIL", "DE LA MARE", "\xe0RNELAS", ("GON\xe4" "ALVES"), "L\x9bKKE",
     "SMITH-JONES", ("\x8f" "BERG")},
    {"Inverness", "S\xc6o Paulo", "Cork, Ireland", ("F\x91r\x9b" "erne"), "St Mary's, Dundee", "\x8frhus",
     "Perth", "Bel\x82m"},
};
// Code page 1252: 0xe9 é, 0xe8 è, 0xfc ü, 0xf6 ö, 0xe7 ç, 0xc5 Å, 0xc9 É,
// 0xd6 Ö, 0xdc Ü, 0xf1 ñ, 0xe3 ã, 0xf8 ø, 0xdf ß.
const texts page_1252 = {
    {"JOHN", "REN\xc9", "JAMES", "J\xdcRGEN", "HUGH", "FRAN\xc7OIS", "PETER", "ANGUS", "S\xd8REN"},
    {"MARY ANN", "ANN", "\xc9LISE", "MARGARET", "J\xdcTTA", "IN\xc9S", "CATHERINE", "ZO\xcb"},
    {"SMITH", "M\xdcLLER", "MCDONALD", "O'NEIL", "DE LA MARE", "LEF\xc8VRE", ("PE\xd1" "A"), ("STRA\xdf" "ER"),
     "SMITH-JONES", ("\xc5" "BERG")},
    {"Inverness", "M\xfcnchen, Bayern", "Cork, Ireland", "Z\xfcrich", "St Mary's, Dundee", "Malm\xf6", "Perth",
     ("Qu\xe9" "bec")},
};

const texts* typed = &page_437;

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
    p.given_1 = sex == 'M' ? typed->men[next_random(9)] : typed->women[next_random(8)];
    if (next_random(3) == 0) p.given_2 = sex == 'M' ? typed->men[next_random(9)] : typed->women[next_random(8)];
    p.surname = surname;
    if (next_random(20) == 0) p.title = sex == 'M' ? "REV." : "DR.";
    if (next_random(2) == 0)
      p.birth = db.add_place(date(year), next_random(4) == 0 ? "" : typed->towns[next_random(8)]);
    else
      p.date_birth = date(year);
    if (next_random(3) == 0) p.christening = db.add_place(date(year), typed->towns[next_random(8)]);
    if (year < 1900) {
      if (next_random(2) == 0)
        p.death = db.add_place(date(year + 40 + int(next_random(40))), typed->towns[next_random(8)]);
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
  for (int i = 0; i < 20; ++i) generation.push_back(t.add('M', typed->surnames[i % 10], 1780 + i));
  for (int g = 0; g < 6 && t.born.size() < 300; ++g) {
    std::vector<int> children;
    for (int husband : generation) {
      if (t.gender[std::size_t(husband)] != 'M') continue;
      const int marriages = next_random(5) == 0 ? 2 : 1;
      for (int m = 0; m < marriages; ++m) {
        const int year = t.born[std::size_t(husband)] + 2;
        const int wife = t.add('F', typed->surnames[next_random(10)], year);
        t.db.person(wife).maiden_name = t.db.person(wife).surname;
        t.db.person(wife).surname = t.db.person(husband).surname;
        const int place = next_random(4) == 0 ? -1 : t.db.add_place(date(year + 22), typed->towns[next_random(8)]);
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

// What the export keeps of a damaged database that the old converter
// loses, in one small database.
database_files lossless_files() {
  database_builder db;
  auto add = [&db](const char* given, const char* surname, char sex) {
    return db.add_person(named_person(given, surname, sex));
  };
  // Dates of every shape, and the three dates of an event.
  const int ann = add("ANN", "SHORE", 'F');
  db.person(ann).birth = db.add_place("??/??/????", "Leith", ann);
  db.person(ann).date_birth = "03/11/1910";
  db.person(ann).death = db.add_place("3/4/1970", "", ann);
  db.person(ann).date_death = "05/04/1970";
  db.person(ann).christening = db.add_place("12/ 3/1911", "", ann);
  db.person(ann).burial = db.add_place("          ", "", ann);  // known to be buried: the tag alone
  const int bob = add("BOB", "SHORE", 'M');
  db.person(bob).birth = db.add_place("03/11/99", "", bob);
  db.person(bob).date_death = std::string("03/11\0" "1980", 10);
  db.person(bob).christening = db.add_place("(1910)", "London\tKent", bob);
  // A husband link to a woman and a wife link to a man, with a child.
  const int kid = add("KIT", "SHORE", 'M');
  db.add_child(db.marry(ann, bob), kid);
  // Two men, and two women, with a child each.
  const int dan = add("DAN", "WEST", 'M');
  const int lee = add("LEE", "WEST", 'M');
  db.add_child(db.marry(dan, lee), add("JO", "WEST", 'F'));
  const int eve = add("EVE", "NORTH", 'F');
  const int kim = add("KIM", "NORTH", 'F');
  db.add_child(db.marry(eve, kim), add("AL", "NORTH", 'M'));
  // A person of unknown sex, first a husband, then named as a wife.
  const int pat = add("PAT", "EAST", '?');
  db.marry(pat, add("MAY", "EAST", 'F'));
  db.marry(add("SUE", "EAST", 'F'), pat);
  // A marriage with its own date and no event record, one whose own text
  // is no date, one whose event record gives no year.
  marriage_values m;
  m.spouse_male = add("TOM", "SOUTH", 'M');
  m.spouse_female = add("ZOE", "SOUTH", 'F');
  m.marriage = "12/05/1890";
  db.add_marriage(m);
  m.spouse_male = m.spouse_female = -1;
  m.marriage = "in church";
  db.add_marriage(m);
  m.marriage = "12/05/1891";
  m.place = db.add_place("??/05/????", "Leith");
  db.add_marriage(m);
  // A note chain broken after its first line; the rest names its owner.
  const int ned = add("NED", "LOST", 'M');
  db.person(ned).notes = db.add_note("First line.", -1, ned);
  const int third = db.add_note("Third line.", -1, ned);
  db.add_note("Second line.", third, ned);
  db.add_note("@I2@", -1, ned);
  db.add_note("Nobody's line.", -1, 900);
  // Event records no link reaches.
  db.add_place("01/02/1900", "Perth", ned);
  db.add_place("", "Nowhere", -3);
  // Records whose numbers are wrong, and records past the counts.
  const int odd = add("ODD", "NUMBER", 'M');
  db.person(odd).person_num = 32767;
  add("PAST", "COUNT", 'F');
  db.control_person = odd;
  db.control_marriage = 1;
  database_files files = db.files();
  files.notes.resize(files.notes.size() + 20);  // a last note record cut short
  return files;
}

// Links the records do not agree with, and the damage that old disks and
// failed copies do, in one small database (the facts the readers must
// show are checked by export_readers.py): a death link into another
// person's birth, a note that runs into another's, a sector of zeros over
// four persons, a blank marriage, a blank event record and note line that
// links reach, one note chain five persons link, a byte too many before an
// event record, and the last record of each file cut short.
database_files agreed_files() {
  database_builder db;
  person_values john = named_person("JOHN", "SMITH", 'M');
  john.date_birth = "01/01/1870";
  const int york = db.add_place("02/02/1860", "York", 1);
  john.death = york;
  john.notes = db.add_note("Born at sea.", 1, 0);
  db.add_note("Sailor.", 3, 0);  // leads on into Mary's note
  const int j = db.add_person(john);
  person_values mary = named_person("MARY", "SMITH", 'F');
  mary.birth = york;
  mary.notes = db.add_note("Married 1885.", 3, 1);
  db.add_note("Convicted of theft 1890.", 4, 1);
  db.add_note("Died 1901.", -1, 1);
  const int m = db.add_person(mary);
  for (const char* given : {"AL", "BO", "CY", "DI"}) db.add_person(named_person(given, "GREY", 'M'));  // zeroed below
  const int f = db.marry(j, m, db.add_place("18/06/1884", "Leith"));
  db.add_child(f, 2);
  db.marry(4, 5);  // zeroed below
  const int shared = db.add_note_chain({"Emigrated 1880.", "Settled in Ohio."}, -1);
  for (const char* given : {"EVA", "FAY", "GIL", "HAL", "IVY"}) {
    person_values p = named_person(given, "WHITE", 'F');
    p.notes = shared;
    db.add_person(p);
  }
  int first_of_twenty = -1, blank_event = -1, blank_note = -1;
  for (int i = 0; i < 20; ++i) {
    person_values p = named_person("PAT", "BLACK", i % 2 == 0 ? 'M' : 'F');
    p.given_2 = std::string(1, char('A' + i));
    p.birth = db.add_place(two(1 + i) + "/05/1900", "Perth");
    if (i == 2) p.death = blank_event = db.add_place("09/09/1999", "Zero");
    if (i == 3) {
      p.notes = db.add_note_chain({"Pat D's first line.", "A line a bad sector took."});
      blank_note = p.notes + 1;
    }
    const int at = db.add_person(p);
    if (i == 0) first_of_twenty = at;
  }
  person_values tom = named_person("TOM", "BROWN", 'M');
  tom.notes = db.add_note("Emigrated to Canada in 1885, with his brothers.", -1, db.next_person());
  db.add_person(tom);
  const int last = db.marry(first_of_twenty, first_of_twenty + 1, -1, 'Y');
  db.marriage(last).marriage = "04/04/1925";
  db.add_place("05/05/1925", "Ottawa", first_of_twenty);  // the last event record, which no link reaches
  database_files files = db.files();
  auto zero = [](std::string* bytes, std::size_t at, std::size_t n) {
    for (std::size_t i = at; i < at + n; ++i) (*bytes)[i] = '\0';
  };
  zero(&files.persons, 2 * person_size, 4 * person_size);
  zero(&files.marriages, 1 * marriage_size, marriage_size);
  zero(&files.place, std::size_t(blank_event) * place_size, place_size);
  zero(&files.notes, std::size_t(blank_note) * notes_size, notes_size);
  // A byte too many before the sixth of the twenty's births.
  files.place.insert(std::size_t(blank_event + 3) * place_size, 1, '\x01');
  // The last record of each file cut short: Tom after his sex, the last
  // marriage after its divorce flag, the last event record after its
  // date, Tom's note line inside its text.
  files.persons.resize(files.persons.size() - person_size + 77);
  files.marriages.resize(files.marriages.size() - marriage_size + 20);
  files.place.resize(files.place.size() - place_size + 14);
  files.notes.resize(files.notes.size() - notes_size + 24);
  return files;
}

// What people typed into the fields on DOS, in code page 437.
database_files typed_files() {
  database_builder db;
  const char nbsp = '\xff';  // Alt+255
  auto add = [&db](const std::string& given, const std::string& surname, char sex) {
    return db.add_person(named_person(given, surname, sex));
  };
  const int henry = add("HENRY", std::string("TUDOR\0JONES", 11), 'M');
  db.person(henry).given_2 = "VIII";
  db.person(henry).birth = db.add_place("12,03,1491", "Greenwich", henry);
  db.person(henry).christening = db.add_place("12/1a/1491", std::string(1, nbsp) + "Greenwich" + nbsp, henry);
  db.person(henry).date_death = "ca 1547";
  db.person(henry).burial = db.add_place("bef. 1548", "Windsor\tCastle", henry);
  db.person(henry).notes = db.add_note_chain(
      {"\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbb", "\xba King of England \xba",
       "\xc8\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbc", std::string(2, nbsp) + "Ren\x82 wrote of him."},
      henry);
  const int anne = add(std::string("ANNE") + nbsp + "MARIE", std::string(1, nbsp) + "BOLEYN", 'F');
  db.person(anne).birth = db.add_place("1501", "Blickling", anne);
  db.person(anne).death = db.add_place("2 May 1536", "London", anne);
  db.person(anne).christening = db.add_place("MAR 1501", "", anne);
  db.person(anne).burial = db.add_place("after 1536", "", anne);
  db.person(anne).notes = db.add_note_chain({std::string(3, nbsp), std::string(1, nbsp)}, anne);  // no text
  const int louis = add("LOUIS XIV", "BOURBON", 'M');
  db.person(louis).date_birth = "5 Sep 1638";
  db.person(louis).christening = db.add_place("c.1638", "Paris", louis);
  db.person(louis).date_death = "01:09:1715";
  db.person(louis).burial = db.add_place("3x/09/1715", "Saint-Denis", louis);
  const int mary = add(std::string("MARY\tANN"), "SMITH", 'F');
  db.person(mary).birth = db.add_place("189?", "Leith", mary);
  db.person(mary).death = db.add_place("1950s", "Leith", mary);  // a phrase: no year is made up
  marriage_values m;
  m.spouse_male = henry;
  m.spouse_female = anne;
  m.marriage = "25 JAN1533";
  m.place = db.add_place("ABT 1533", "Whitehall", henry);
  db.add_marriage(m);
  db.person(henry).family_num = db.person(anne).family_num = 0;
  db.add_place("?", "", henry);  // no link reaches it, and it gives nothing
  db.add_place("AFT 1536", "Tower of London", anne);
  return db.files();
}

// Typed in 1252, with one accented letter: "á", which the DOS pages read
// as "ß".
database_files sanchez_files() {
  database_builder db;
  person_values p;
  p.given_1 = "MARIA";
  p.surname = "S\xe1nchez";
  p.gender = 'F';
  p.birth = db.add_place("03/11/1910", "Madrid");
  db.add_person(p);
  return db.files();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc == 3 ? argv[1] : "";
  if (kind == "850") typed = &page_850;
  if (kind == "1252") typed = &page_1252;
  database_files files;
  if (kind == "consistent" || kind == "850" || kind == "1252") {
    files = consistent_tree().db.files();
  } else if (kind == "damaged") {
    files = damaged_files();
  } else if (kind == "lossless") {
    files = lossless_files();
  } else if (kind == "agreed") {
    files = agreed_files();
  } else if (kind == "typed") {
    files = typed_files();
  } else if (kind == "sanchez") {
    files = sanchez_files();
  } else {
    std::fprintf(stderr, "usage: make_export_trees consistent|damaged|lossless|agreed|850|1252|typed|sanchez DIRECTORY\n");
    return 2;
  }
  if (!write_database(argv[2], files)) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
