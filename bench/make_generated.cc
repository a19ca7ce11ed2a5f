// bench/make_generated.cc
// Writes one generated database into a folder, for comparing two builds
// of the programs on thousands of databases (bench/compare_builds.sh):
//   make_generated consistent|realistic|damaged|random|largest SEED DIRECTORY
// The same KIND and SEED give the same bytes every time. DIRECTORY is made
// if it is not there; it should hold no database yet.
//   consistent  a family tree over several generations, typed in code
//               page 437, 850 or 1252: accented names of several words,
//               maiden names, titles, dates of many shapes (partial and
//               odd ones too), places, note chains, remarriages, divorces.
//   realistic   the same, larger, with the habits of real data: unknown
//               parts of dates, blank fields, lone persons, names typed in
//               lower case, a page mixed in, files named in capitals.
//   damaged     a consistent or realistic one, then damaged as old disks
//               and old programs do: bytes flipped, a sector zeroed, links
//               past the ends, loops in note, spouse and sibling chains,
//               a file cut short or with a byte inserted, wrong control
//               counts and own numbers, overlong length bytes, now and
//               then a file missing or empty.
//   random      each file random bytes of a random length (often a whole
//               number of records); half of them of a few byte values
//               only, so that links reach records and texts have lengths.
//   largest     a tree at the format's limits: 32767 persons, and up to
//               32767 event records and note lines.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/words.h"
#include "tests/fixture/database_builder.h"

namespace {

// A small generator of our own, so that the bytes do not depend on the
// standard library's distributions.
class random_source {
 public:
  // The seed is mixed first: neighbouring seeds must not give the same
  // sequence shifted by one.
  explicit random_source(std::uint64_t seed) : state_(mix(seed)) {}
  std::uint64_t next() { return mix(state_ += 0x9e3779b97f4a7c15ull); }
  // 0 to n - 1; 0 when n is 0.
  int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  // True once in `n` times.
  bool one_in(int n) { return below(n) == 0; }
  template <typename T, std::size_t N>
  const T& pick(const T (&list)[N]) {
    return list[std::size_t(below(int(N)))];
  }

 private:
  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
};

// The texts are written here in UTF-8 and typed into the database in one
// code page, as a user at that machine would have typed them: a letter
// the page lacks becomes its plain letter.
enum class page { cp437, cp850, cp1252 };

struct letter {
  const char* utf8;
  unsigned char cp437, cp850, cp1252;  // 0: not in that page
  char plain;
};

const letter letters[] = {
    {"Ç", 0x80, 0x80, 0xc7, 'C'}, {"ü", 0x81, 0x81, 0xfc, 'u'}, {"é", 0x82, 0x82, 0xe9, 'e'},
    {"â", 0x83, 0x83, 0xe2, 'a'}, {"ä", 0x84, 0x84, 0xe4, 'a'}, {"à", 0x85, 0x85, 0xe0, 'a'},
    {"å", 0x86, 0x86, 0xe5, 'a'}, {"ç", 0x87, 0x87, 0xe7, 'c'}, {"ê", 0x88, 0x88, 0xea, 'e'},
    {"ë", 0x89, 0x89, 0xeb, 'e'}, {"è", 0x8a, 0x8a, 0xe8, 'e'}, {"ï", 0x8b, 0x8b, 0xef, 'i'},
    {"î", 0x8c, 0x8c, 0xee, 'i'}, {"ì", 0x8d, 0x8d, 0xec, 'i'}, {"Ä", 0x8e, 0x8e, 0xc4, 'A'},
    {"Å", 0x8f, 0x8f, 0xc5, 'A'}, {"É", 0x90, 0x90, 0xc9, 'E'}, {"æ", 0x91, 0x91, 0xe6, 'e'},
    {"Æ", 0x92, 0x92, 0xc6, 'E'}, {"ô", 0x93, 0x93, 0xf4, 'o'}, {"ö", 0x94, 0x94, 0xf6, 'o'},
    {"ò", 0x95, 0x95, 0xf2, 'o'}, {"û", 0x96, 0x96, 0xfb, 'u'}, {"ù", 0x97, 0x97, 0xf9, 'u'},
    {"ÿ", 0x98, 0x98, 0xff, 'y'}, {"Ö", 0x99, 0x99, 0xd6, 'O'}, {"Ü", 0x9a, 0x9a, 0xdc, 'U'},
    {"ø", 0, 0x9b, 0xf8, 'o'},    {"£", 0x9c, 0x9c, 0xa3, 'L'}, {"Ø", 0, 0x9d, 0xd8, 'O'},
    {"á", 0xa0, 0xa0, 0xe1, 'a'}, {"í", 0xa1, 0xa1, 0xed, 'i'}, {"ó", 0xa2, 0xa2, 0xf3, 'o'},
    {"ú", 0xa3, 0xa3, 0xfa, 'u'}, {"ñ", 0xa4, 0xa4, 0xf1, 'n'}, {"Ñ", 0xa5, 0xa5, 0xd1, 'N'},
    {"ß", 0xe1, 0xe1, 0xdf, 's'}, {"Á", 0, 0xb5, 0xc1, 'A'},    {"Â", 0, 0xb6, 0xc2, 'A'},
    {"À", 0, 0xb7, 0xc0, 'A'},    {"ã", 0, 0xc6, 0xe3, 'a'},    {"Ã", 0, 0xc7, 0xc3, 'A'},
    {"Ê", 0, 0xd2, 0xca, 'E'},    {"Ë", 0, 0xd3, 0xcb, 'E'},    {"È", 0, 0xd4, 0xc8, 'E'},
    {"Í", 0, 0xd6, 0xcd, 'I'},    {"Î", 0, 0xd7, 0xce, 'I'},    {"Ï", 0, 0xd8, 0xcf, 'I'},    {"Ó", 0, 0xe0, 0xd3, 'O'},    {"Ô", 0, 0xe2, 0xd4, 'O'},
    {"õ", 0, 0xe4, 0xf5, 'o'},    {"Õ", 0, 0xe5, 0xd5, 'O'},    {"Ú", 0, 0xe9, 0xda, 'U'},
    {"Š", 0, 0, 0x8a, 'S'},       {"š", 0, 0, 0x9a, 's'},       {"Œ", 0, 0, 0x8c, 'E'},
    {"œ", 0, 0, 0x9c, 'e'},       {"Ž", 0, 0, 0x8e, 'Z'},       {"ž", 0, 0, 0x9e, 'z'},
    {"°", 0xf8, 0xf8, 0xb0, 'o'},
};

std::string typed_in(page in, const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    bool found = false;
    for (const letter& l : letters) {
      const std::size_t n = std::strlen(l.utf8);
      if (utf8.compare(i, n, l.utf8) != 0) continue;
      const unsigned char byte = in == page::cp437 ? l.cp437 : in == page::cp850 ? l.cp850 : l.cp1252;
      out += byte != 0 ? char(byte) : l.plain;
      i += n;
      found = true;
      break;
    }
    if (!found) {
      std::fprintf(stderr, "make_generated: no letter for byte %02x in the table\n", unsigned(utf8[i] & 0xff));
      std::exit(3);
    }
  }
  return out;
}

const char* const men[] = {"JOHN", "WILLIAM", "JAMES", "HUGH", "PETER", "ANGUS", "THOMAS", "ROBERT",
                           "JÉRÔME", "JÜRGEN", "FRANÇOIS", "SØREN", "JOÃO", "ÅGE", "ÁLVARO", "BJØRN",
                           "JOSÉ", "RENÉ", "ANDRÉ", "ÉMILE", "ZOLTÁN", "GÜNTHER", "ÓLAFUR", "JEAN PAUL",
                           "JAN WILLEM", "KARL-HEINZ", "ÍVAR", "NIÑO", "BENOÎT", "JOËL"};
const char* const women[] = {"MARY", "ANN", "MARY ANN", "ÉLISE", "MARGARET", "JÜTTA", "INÉS", "ZOË",
                             "CATHERINE", "ÅSE", "CONCEIÇÃO", "GUNHILD", "BRIGITTE", "ANNE-MARIE",
                             "MARIA JOSÉ", "HÉLÈNE", "BÄRBEL", "DÖRTE", "MAÏTÉ", "RENÉE", "MÁIRE",
                             "ELIZABETH", "SARAH", "CHRISTINA", "ÆSA", "LOUISE", "GRÂCE", "MÓNICA"};
const char* const surnames[] = {"SMITH", "MÜLLER", "MCDONALD", "MACLEOD", "O'NEIL", "DE LA MARE", "LEFÈVRE",
                                "PEÑA", "STRAßER", "SMITH-JONES", "ÅBERG", "SØRENSEN", "GONÇALVES", "LØKKE",
                                "ÓRNELAS", "VAN DER BERG", "VON HÖFEN", "D'ARCY", "ST. JOHN", "MC KAY",
                                "NÚÑEZ", "JOHANSSON", "ŠIMEK", "FRÖHLICH", "CÔTÉ", "BOUCHÉ", "JØRGENSEN",
                                "DUBOIS", "FERNÁNDEZ", "HÄMÄLÄINEN", "MACDONALD", "BJÖRK"};
// Habits of real data: words typed in lower case, a name that does not
// begin with a letter.
const char* const odd_surnames[] = {"van Dyke", "MacLeod", "de Vries", "'T HOOFT", "(UNKNOWN)", "?",
                                    "Smith", "müller", "MC DONALD", "O NEIL", "SMITH ", " JONES", "DE  LA MARE",
                                    "1ST WIFE", "-", "X"};
const char* const titles[] = {"REV.", "DR.", "CAPT.", "SIR", "LADY", "COL.", "MME", "PFARRER", "JR.", "SR.",
                              "HERR DR.", "FRÖKEN", "SGT.", "PROF.", "HON."};
const char* const towns[] = {"Inverness", "München, Bayern", "Cork, Ireland", "Zürich", "St Mary's, Dundee",
                             "Malmö", "Perth", "Québec", "São Paulo", "Færøerne", "Århus", "Belém",
                             "Old High Church, Inverness", "Kirchspiel Groß Düngen", "Ste-Anne-de-Beaupré, Québec",
                             "Málaga", "Köln", "Göteborg", "Nykøbing Falster", "Besançon", "Saint-Étienne",
                             "Coimbra, Portugal", "at sea", "prob. Leith", "Leith?",
                             "Kirchspiel St. Johannis zu Göttingen, Hannover, Preußen", "Lodz, Poland", "Ørsted",
                             "Sankt Pölten", "Ålesund, Norway", "Hörby", "Cádiz", "Ceará, Brasil"};
const char* const note_words[] = {"born", "in", "the", "parish", "of", "Groß", "Düngen;", "emigrated", "to",
                                  "Québec", "in", "1854.", "Letters", "j.smith@example.org", "@I2@", "@", "farm",
                                  "50%", "\"Old", "Hugh\"", "Kirchenbuch", "S.", "14,", "Nr.", "3", "-", "see",
                                  "also", "mother's", "side", "Søren's", "diary", "p.", "née", "MÜLLER", "(?)",
                                  "£5", "witness:", "Café", "Ærø", "1°", "the", "and", "was", "a", "weaver."};

// Dates of many shapes, as the ten characters of a date field hold them.
std::string two(int n) { return std::string(1, char('0' + n / 10 % 10)) + char('0' + n % 10); }

std::string usual_date(random_source& r, int year) {
  return two(r.between(1, 28)) + "/" + two(r.between(1, 12)) + "/" + std::to_string(year);
}

std::string date_of(random_source& r, int year, bool unknown_parts) {
  const std::string y = std::to_string(year);
  const int shape = unknown_parts ? r.below(40) : r.below(80);
  switch (shape) {
    case 0: return "??/??/" + y;
    case 1: return two(r.between(1, 28)) + "/??/" + y;
    case 2: return "??/" + two(r.between(1, 12)) + "/" + y;
    case 3: return "??/??/" + y.substr(0, 3) + "?";
    case 4: return "??/??/" + y.substr(0, 2) + "??";
    case 5: return two(r.between(1, 28)) + "/" + two(r.between(1, 12)) + "/????";
    case 6: return "??/??/????";
    case 7: return "31/09/" + y;  // a day September does not have
    case 8: return "29/02/" + y;
    case 9: return "00/00/" + y;
    case 10: return "13/13/" + y;
    case 11: return std::to_string(r.between(1, 28)) + "/" + std::to_string(r.between(1, 12)) + "/" + y;
    case 12: return two(r.between(1, 28)) + "/ " + std::to_string(r.between(1, 9)) + "/" + y;
    case 13: return two(r.between(1, 28)) + "/" + two(r.between(1, 12)) + "/" + y.substr(2);
    case 14: return "(" + y + ")";
    case 15: return "ABT " + y;
    case 16: return y;
    case 17: return "c." + y;
    case 18: return "  /  /" + y;
    case 19: return two(r.between(1, 28)) + "." + two(r.between(1, 12)) + "." + y;
    case 20: return two(r.between(1, 28)) + "-" + two(r.between(1, 12)) + "-" + y;
    case 21: return "          ";
    case 22: return "";
    case 23: return "unknown";
    case 24: return std::string("03/11\0", 6) + y.substr(0, 4);
    case 25: return "BEF " + y;
    case 26: return two(r.between(1, 28)) + "/" + two(r.between(1, 12)) + "/" + y + "?";
    case 27: return "?/?/" + y;
    case 28: return y + "-" + two(r.between(1, 12)) + "-" + two(r.between(1, 28));
    case 29: return "99/99/9999";
    default: return usual_date(r, year);
  }
}

// A text cut to what its field holds, as the old program stored it.
std::string fit(const std::string& s, std::size_t capacity) { return s.substr(0, capacity); }

constexpr int most_records = 32767;  // a link is a 16-bit position

struct habits {
  bool unknown_parts = false;  // more dates with unknown parts
  bool blanks = false;         // blank fields, lone persons, typing habits
  int events_in_8 = 8;         // how often an event gets its own record
};

class family_tree {
 public:
  family_tree(random_source& r, page in, habits h) : r_(r), page_(in), h_(h) {}

  database_builder db;

  int persons() const { return int(born_.size()); }

  std::string typed(const char* utf8) { return typed_in(page_, utf8); }

  // A second page now and then, as a database moved between machines.
  void type_in(page in) { page_ = in; }

  int place(const std::string& date, const std::string& where, int owner) {
    if (places_ >= most_records) return -1;
    ++places_;
    return db.add_place(fit(date, 10), fit(where, 40), owner);
  }

  int note_chain(int owner) {
    const int lines = r_.one_in(4) ? r_.between(2, 8) : r_.between(1, 2);
    if (notes_ + lines > most_records) return -1;
    notes_ += lines;
    std::vector<std::string> text;
    for (int l = 0; l < lines; ++l) {
      std::string line;
      if (r_.one_in(5)) line = "  ";
      const std::size_t length = r_.one_in(6) ? 50 : std::size_t(r_.between(0, 50));
      while (line.size() < length) {
        if (!line.empty() && line.back() != ' ') line += ' ';
        line += typed(r_.pick(note_words));
      }
      if (r_.one_in(10)) line.clear();
      text.push_back(fit(line, 50));
    }
    return db.add_note_chain(text, owner);
  }

  std::string given(char sex) { return typed(sex == 'F' ? r_.pick(women) : r_.pick(men)); }

  std::string surname() {
    if (h_.blanks && r_.one_in(15)) return typed(r_.pick(odd_surnames));
    return typed(r_.pick(surnames));
  }

  int add(char sex, const std::string& family_name, int year) {
    person_values p;
    const int at = db.next_person();
    p.gender = sex;
    if (h_.blanks && r_.one_in(30)) p.gender = r_.pick({' ', '?', 'm', 'f', 'U', '\0'});
    p.given_1 = fit(given(sex), 10);
    if (r_.one_in(3)) p.given_2 = fit(given(sex), 10);
    if (r_.one_in(12)) p.given_3 = fit(given(sex), 10);
    if (h_.blanks && r_.one_in(25)) p.given_1.clear();
    p.surname = fit(family_name, 15);
    if (h_.blanks && r_.one_in(40)) p.surname.clear();
    if (r_.one_in(20)) p.title = fit(typed(r_.pick(titles)), 10);
    const bool event_record = r_.below(8) < h_.events_in_8;
    // A birth: its own record, the person's date, both, or nothing.
    switch (r_.below(6)) {
      case 0: case 1: p.date_birth = fit(date_of(r_, year, h_.unknown_parts), 10); break;
      case 2: case 3:
        if (event_record) p.birth = place(date_of(r_, year, h_.unknown_parts), town(), at);
        break;
      case 4:
        p.date_birth = fit(date_of(r_, year, h_.unknown_parts), 10);
        if (event_record) p.birth = place(r_.one_in(3) ? p.date_birth : date_of(r_, year, true), town(), at);
        break;
      default: break;
    }
    if (event_record && r_.one_in(3)) p.christening = place(date_of(r_, year, h_.unknown_parts), town(), at);
    if (year < 1930 && !r_.one_in(4)) {
      const int died = year + r_.between(0, 95);
      if (r_.one_in(2)) {
        p.date_death = fit(date_of(r_, died, h_.unknown_parts), 10);
        if (event_record && r_.one_in(4)) p.death = place(date_of(r_, died, true), town(), at);
      } else if (event_record) {
        p.death = place(date_of(r_, died, h_.unknown_parts), town(), at);
      }
      if (event_record && r_.one_in(3))
        p.burial = place(r_.one_in(5) ? "??/??/????" : date_of(r_, died, h_.unknown_parts),
                         r_.one_in(3) ? "" : town(), at);
    }
    if (r_.below(8) < (event_record ? 3 : 1)) p.notes = note_chain(at);
    if (h_.blanks && r_.one_in(30)) {
      p.date_birth.clear();
      p.birth = -1;
    }
    gender_.push_back(sex);
    born_.push_back(year);
    return db.add_person(p);
  }

  std::string town() {
    if (h_.blanks && r_.one_in(6)) return "";
    return typed(r_.pick(towns));
  }

  // A marriage with its event record (or none), its own date now and
  // then, and the divorce flag.
  int marry(int husband, int wife, int year, char divorce) {
    const int event = r_.one_in(4) ? -1 : place(date_of(r_, year, h_.unknown_parts), town(), husband);
    const int family = db.marry(husband, wife, event, divorce);
    if (r_.one_in(6)) db.marriage(family).marriage = fit(date_of(r_, year, h_.unknown_parts), 10);
    return family;
  }

  // A lone person: no family, sometimes only a name, sometimes nothing at
  // all (a record left blank).
  void lone_person() {
    const char sex = r_.one_in(2) ? 'M' : 'F';
    if (r_.one_in(4)) {
      person_values p;
      if (!r_.one_in(3)) p.given_1 = fit(given(sex), 10);
      if (!r_.one_in(3)) p.surname = fit(surname(), 15);
      if (r_.one_in(3)) p.title = fit(typed(r_.pick(titles)), 10);
      p.gender = r_.one_in(3) ? ' ' : sex;
      db.add_person(p);
      gender_.push_back(sex);
      born_.push_back(1800);
    } else {
      add(sex, surname(), r_.between(1650, 2000));
    }
  }

  // Founders, then each generation's marriages and children, until the
  // tree holds `target` persons (or the generations run out).
  void grow(int target) {
    std::vector<int> generation;
    const int founders = std::min(target / 6 + 2, r_.between(4, 40));
    const int first_year = r_.between(1600, 1850);
    for (int i = 0; i < founders && persons() < target; ++i) {
      const char sex = r_.one_in(6) ? 'F' : 'M';
      generation.push_back(add(sex, surname(), first_year + r_.below(30)));
    }
    for (int g = 0; g < 40 && persons() < target && !generation.empty(); ++g) {
      std::vector<int> children;
      for (int spouse : generation) {
        if (persons() >= target) break;
        if (h_.blanks && r_.one_in(12)) lone_person();
        if (r_.one_in(5)) continue;  // never married
        const char sex = gender_[std::size_t(spouse)];
        const int marriages = r_.one_in(6) ? (r_.one_in(5) ? 3 : 2) : 1;
        for (int m = 0; m < marriages && persons() < target; ++m) {
          const int year = born_[std::size_t(spouse)] + 20 + 6 * m + r_.below(10);
          const std::string name = db.person(spouse).surname;
          int husband = spouse, wife = spouse;
          if (sex == 'F') {
            husband = add('M', surname(), year - 22);
          } else {
            wife = add('F', name, year - 20);
            // Her birth surname as the maiden name, her married one as the
            // surname; sometimes only the maiden name, or only one of them.
            person_values& w = db.person(wife);
            const int kept = r_.below(10);
            w.maiden_name = kept == 0 ? std::string() : fit(surname(), 15);
            if (kept == 1) w.surname.clear();
            if (kept == 2) w.surname = w.maiden_name;
          }
          const bool later = m + 1 < marriages;
          const char divorce = later && r_.one_in(2) ? 'Y' : r_.one_in(8) ? 'N' : r_.one_in(40) ? 'y' : ' ';
          const int family = marry(husband, wife, year, divorce);
          const int count = r_.one_in(5) ? 0 : r_.between(1, r_.one_in(4) ? 10 : 5);
          for (int c = 0; c < count && persons() < target; ++c) {
            const char child_sex = r_.one_in(2) ? 'M' : 'F';
            const std::string child_name = db.person(husband).surname.empty() ? surname()
                                                                              : db.person(husband).surname;
            const int child = add(child_sex, child_name, year + 1 + 2 * c + r_.below(2));
            db.add_child(family, child);
            children.push_back(child);
          }
        }
      }
      generation = children;
      // A new founder family now and then, so the tree goes on.
      if (generation.size() < 4 && persons() < target)
        generation.push_back(add('M', surname(), first_year + 30 * g));
    }
  }

 private:
  random_source& r_;
  page page_;
  habits h_;
  int places_ = 0, notes_ = 0;
  std::vector<char> gender_;
  std::vector<int> born_;
};

page some_page(random_source& r) { return r.pick({page::cp437, page::cp850, page::cp1252}); }

// The five files and how they are named on disk; an absent file is not
// written.
struct generated {
  database_files files;
  bool present[5] = {true, true, true, true, true};
  bool capitals = false;
};

generated consistent(random_source& r) {
  family_tree t(r, some_page(r), habits{});
  t.grow(r.between(20, 400));
  if (r.one_in(3)) t.lone_person();
  generated g;
  g.files = t.db.files();
  return g;
}

generated realistic(random_source& r) {
  habits h;
  h.unknown_parts = true;
  h.blanks = true;
  h.events_in_8 = r.between(3, 8);
  family_tree t(r, some_page(r), h);
  const int target = r.between(300, 3000);
  t.grow(r.one_in(8) ? target / 2 : target);
  // Part of the database typed on another machine.
  if (r.one_in(10)) t.type_in(some_page(r));
  while (t.persons() < target && r.one_in(3) == false) t.lone_person();
  if (r.one_in(5)) t.grow(t.persons() + r.between(10, 200));
  generated g;
  g.files = t.db.files();
  g.capitals = r.one_in(4);
  return g;
}

generated largest(random_source& r) {
  habits h;
  h.unknown_parts = r.one_in(2);
  h.blanks = r.one_in(2);
  h.events_in_8 = 4;
  family_tree t(r, some_page(r), h);
  t.grow(most_records);
  while (t.persons() < most_records) t.lone_person();
  generated g;
  g.files = t.db.files();
  return g;
}

// The records' sizes, in the order of database_files.
const int sizes[database_files::count] = {int(place_size), int(person_size), int(marriage_size), int(notes_size),
                                          int(zelcont_size)};

void put16(std::string* bytes, std::size_t at, int v) {
  if (at + 2 > bytes->size()) return;
  (*bytes)[at] = char(v & 0xff);
  (*bytes)[at + 1] = char((v >> 8) & 0xff);
}

// Damage to the records' meaning, made in the tree before its bytes are
// taken: links past the ends, loops, wrong numbers and counts.
void damage_links(random_source& r, database_builder& db, int persons, int marriages, int places, int notes) {
  const int count = r.between(1, 6);
  for (int d = 0; d < count; ++d) {
    const int who = r.below(persons), wed = r.below(marriages);
    const int past = r.one_in(3) ? 32767 : r.between(0, 40) + r.pick({persons, marriages, places, notes});
    switch (r.below(14)) {
      case 0: db.person(who).birth = r.one_in(2) ? places + r.below(5) : past; break;
      case 1: db.person(who).notes = r.one_in(2) ? notes + r.below(5) : past; break;
      case 2: db.person(who).childs_family = r.one_in(2) ? marriages + r.below(5) : past; break;
      case 3: db.person(who).family_num = r.one_in(2) ? marriages + r.below(5) : past; break;
      case 4: db.person(who).next_sibling = r.one_in(2) ? persons + r.below(5) : past; break;
      case 5:
        if (marriages > 0) db.marriage(wed).child_1 = persons + r.below(40);
        break;
      case 6:
        if (marriages > 0) (r.one_in(2) ? db.marriage(wed).spouse_male : db.marriage(wed).spouse_female) = past;
        break;
      case 7:
        if (marriages > 0) db.marriage(wed).place = places + r.below(40);
        break;
      case 8:  // a spouse chain that loops
        if (marriages > 0) {
          marriage_values& m = db.marriage(wed);
          (r.one_in(2) ? m.next_wed_his : m.next_wed_hers) = r.one_in(2) ? wed : r.below(wed + 1);
        }
        break;
      case 9:  // a sibling chain that loops
        if (marriages > 0 && db.marriage(wed).child_1 >= 0) {
          int child = db.marriage(wed).child_1;
          while (db.person(child).next_sibling >= 0 && db.person(child).next_sibling < persons && r.one_in(3) == false)
            child = db.person(child).next_sibling;
          db.person(child).next_sibling = r.one_in(2) ? db.marriage(wed).child_1 : child;
        }
        break;
      case 10:  // a person's own number that is not its place
        db.person(who).person_num = r.one_in(2) ? r.below(persons) : r.between(-5, 32767);
        break;
      case 11:
        if (marriages > 0) db.marriage(wed).family_num = r.one_in(2) ? r.below(marriages) : r.between(-5, 32767);
        break;
      case 12:  // impossible spouses: a man as the wife, one person as both
        if (marriages > 0) {
          marriage_values& m = db.marriage(wed);
          if (r.one_in(2)) std::swap(m.spouse_male, m.spouse_female);
          else m.spouse_female = m.spouse_male;
        }
        break;
      default:  // the control record's counts
        if (r.one_in(2)) db.control_person = r.pick({0, 1, persons - 1, persons + 1, 32767, -1, r.below(persons)});
        else db.control_marriage = r.pick({0, 1, marriages - 1, marriages + 1, 32767, -1, r.below(marriages + 1)});
        break;
    }
  }
}

// Damage to the bytes, as old disks do it.
void damage_bytes(random_source& r, generated& g) {
  database_files& f = g.files;
  const int count = r.between(1, 5);
  for (int d = 0; d < count; ++d) {
    const int which = r.below(5);
    std::string& bytes = f.of(which);
    const std::size_t size = bytes.size();
    switch (r.below(10)) {
      case 0: case 1:  // bytes flipped
        for (int k = r.between(1, 20); k > 0 && size > 0; --k)
          bytes[std::size_t(r.below(int(size)))] ^= char(1 << r.below(8));
        break;
      case 2:  // a sector of zeros
        if (size > 0) {
          const std::size_t at = std::size_t(r.below(int(size / 512 + 1))) * 512;
          for (std::size_t i = at; i < at + 512 && i < size; ++i) bytes[i] = '\0';
        }
        break;
      case 3:  // cut short at any byte
        bytes.resize(std::size_t(r.below(int(size) + 1)));
        break;
      case 4:  // a byte inserted
        bytes.insert(std::size_t(r.below(int(size) + 1)), 1, char(r.below(256)));
        break;
      case 5:  // a loop in a note chain: a line's next line is itself or one before
        if (f.notes.size() >= notes_size) {
          const int lines = int(f.notes.size() / notes_size);
          const int line = r.below(lines);
          put16(&f.notes, std::size_t(line) * notes_size + notes_layout::next_entry,
                r.one_in(3) ? line : r.below(line + 1));
        }
        break;
      case 6:  // an overlong length byte in a text field
        if (f.persons.size() >= person_size) {
          using namespace person_layout;
          const std::size_t record = std::size_t(r.below(int(f.persons.size() / person_size))) * person_size;
          const int field = r.pick({surname, maiden_name, given_1, given_2, given_3, title, date_birth, date_death});
          f.persons[record + std::size_t(field)] = char(r.pick({11, 15, 16, 20, 100, 127, 128, 200, 255}));
        }
        if (f.place.size() >= place_size) {
          const std::size_t record = std::size_t(r.below(int(f.place.size() / place_size))) * place_size;
          f.place[record + std::size_t(r.pick({place_layout::date_length, place_layout::place}))] = char(r.pick({10, 11, 40, 41, 60, 127, 128, 255}));
        }
        break;
      case 7:  // the control counts wrong, or the control file cut short
        if (r.one_in(2)) put16(&f.control, r.one_in(2) ? 0 : 2, r.between(-3, 32767));
        else f.control.resize(std::size_t(r.below(6)));
        break;
      case 8:  // a file missing, or empty
        if (r.one_in(3)) g.present[which] = false;
        else bytes.clear();
        break;
      default:  // a stretch of records copied over others
        if (size >= std::size_t(2 * sizes[which])) {
          const int records = int(size) / sizes[which];
          const int from = r.below(records), to = r.below(records), n = r.between(1, 5);
          for (int k = 0; k < n && from + k < records && to + k < records; ++k)
            bytes.replace(std::size_t((to + k) * sizes[which]), std::size_t(sizes[which]),
                          bytes, std::size_t((from + k) * sizes[which]), std::size_t(sizes[which]));
        }
        break;
    }
  }
}

generated damaged(random_source& r) {
  const bool large = r.one_in(4);
  habits h;
  h.unknown_parts = large;
  h.blanks = large;
  family_tree t(r, some_page(r), h);
  t.grow(large ? r.between(300, 2000) : r.between(20, 400));
  database_builder& db = t.db;
  const database_files before = db.files();
  const int persons = t.persons();
  const int marriages = int(before.marriages.size() / marriage_size);
  const int places = int(before.place.size() / place_size);
  const int notes = int(before.notes.size() / notes_size);
  generated g;
  const int what = r.below(4);  // the links, the bytes, or both
  if (what != 1 && marriages > 0) damage_links(r, db, persons, marriages, places, notes);
  g.files = db.files();
  if (what != 0) damage_bytes(r, g);
  g.capitals = r.one_in(5);
  return g;
}

std::string random_bytes(random_source& r, std::size_t size, bool few_values) {
  static const unsigned char few[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0xff, 0xfe, ' ', 'A', 'Y', 'N', 'M', 'F',
                                      '/', '?', '1', '9', 0x82, 0x9b, 0xe9, 0x80, 0x0a, 0x7f, 0x0d};
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char(few_values ? few[r.below(int(sizeof few))] : r.below(256));
  return bytes;
}

generated random(random_source& r) {
  generated g;
  const bool few_values = r.one_in(2);
  for (int which = 0; which < 5; ++which) {
    const int size = sizes[which];
    std::size_t length;
    switch (r.below(which == 4 ? 3 : 6)) {
      case 0: length = which == 4 ? 6 : std::size_t(size) * std::size_t(r.between(1, 30)); break;
      case 1: length = std::size_t(r.below(which == 4 ? 13 : 4000)); break;
      case 2: length = which == 4 ? std::size_t(r.below(7)) : std::size_t(size) * std::size_t(r.between(0, 3)); break;
      case 3: length = std::size_t(size) * std::size_t(r.between(1, 30)) + std::size_t(r.between(1, size - 1)); break;
      case 4: length = std::size_t(size) * std::size_t(r.between(30, 2000)); break;
      default:  // past the last position a link can name
        length = r.one_in(10) ? std::size_t(size) * std::size_t(r.between(32768, 33000)) : 0;
        break;
    }
    g.files.of(which) = random_bytes(r, length, few_values);
  }
  if (r.one_in(20)) g.present[r.below(5)] = false;
  return g;
}

bool write_generated(const std::string& dir, const generated& g) {
  for (int which = 0; which < database_files::count; ++which) {
    if (!g.present[which]) continue;
    std::string name = database_file_names[which];
    if (g.capitals)
      for (char& c : name) c = to_ascii_upper(c);
    if (!write_file(dir + "/" + name, g.files.of(which))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  static const char* const kinds[] = {"consistent", "realistic", "damaged", "random", "largest"};
  int kind = -1;
  for (int k = 0; k < 5 && argc == 4; ++k)
    if (std::strcmp(argv[1], kinds[k]) == 0) kind = k;
  char* end = nullptr;
  const unsigned long long seed = argc == 4 ? std::strtoull(argv[2], &end, 10) : 0;
  if (kind < 0 || end == argv[2] || *end != '\0') {
    std::fprintf(stderr, "usage: make_generated consistent|realistic|damaged|random|largest SEED DIRECTORY\n");
    return 2;
  }
  // Each kind draws its own sequence: seed 1 of two kinds are not one tree.
  random_source r(seed ^ (std::uint64_t(kind + 1) << 56));
  generated g;
  switch (kind) {
    case 0: g = consistent(r); break;
    case 1: g = realistic(r); break;
    case 2: g = damaged(r); break;
    case 3: g = random(r); break;
    default: g = largest(r); break;
  }
  const char* dir = argv[3];
  if (mkdir(dir, 0777) != 0 && errno != EEXIST) {
    std::perror(dir);
    return 1;
  }
  if (!write_generated(dir, g)) {
    std::perror(dir);
    return 1;
  }
  return 0;
}
