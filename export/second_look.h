// export/second_look.h
// The second look: facts of the tree that cannot all be true, as a
// family historian checks them before trusting decades of work. They are
// told in the report and never changed in family.ged. Only exact dates
// count, as family.ged gives them: a day, a month and a year, with no
// ABT, BEF, AFT or range, and no phrase.
//
// A person's own facts: a death or burial before the birth, a burial
// before the death, a christening before the birth; a life of 111 years
// or more, from the birth (else the christening) to the death (else the
// burial). A child's birth against a parent's facts: before the parent
// was born, or when the parent was under 12; the mother 56 or older, or
// dead before it; the father dead more than nine months before it. A
// marriage against a spouse's: before the spouse was born or was 12, or
// after the spouse died. Ages are in whole years, as a birthday makes
// them; facts of the same day never contradict each other.
#ifndef DEZURUVI_EXPORT_SECOND_LOOK_H
#define DEZURUVI_EXPORT_SECOND_LOOK_H

#include <cstdint>
#include <string>


// An exact date as year * 10000 + month * 100 + day, so that an earlier
// date is a smaller number; 0 for none: a converted date's `exact` (see
// export/date.h).
using exact_day = std::int32_t;

// The date as family.ged gives it: "3 MAR 1850".
std::string exact_text(exact_day day);

// The whole years from one date to a later one, as a birthday counts
// them (a birthday of 29 February comes on 1 March of other years).
int whole_years(exact_day from, exact_day to);
// The day `years` or `months` on, on the same day of the month, to tell
// which dates come before it: one the month does not have (29 February
// of another year, 31 April) lies between the month's last day and the
// next month's first, so that "before 29 FEB 1851" is "by 28 FEB 1851".
inline exact_day years_on(exact_day from, int years) { return from + years * 10000; }
exact_day months_on(exact_day from, int months);

// The facts a line names, as a record of family.ged gives them.
enum class life_fact : unsigned char { born, christened, died, buried, married };

// What a pair of facts that cannot both be true is.
enum class doubt_rule : unsigned char {
  before,              // `fact` comes before `other` (of the same person, or of the other person)
  years_after,         // `fact` comes `years` after `other`: a life too long
  too_young,           // at `fact`, the other person, born on `other_date`, was `years` old
  too_old,             // at `fact` (a birth), the mother, born on `other_date`, was `years` old
  after_death,         // `fact` comes after the other person died
  months_after_death,  // `fact` (a birth) comes more than nine months after the father died
};

struct doubt {
  doubt_rule rule;
  life_fact fact;   // the record's own: a person's fact, a child's birth, a marriage
  exact_day date;
  life_fact other;  // the fact it cannot go with
  exact_day other_date;
  int years = 0;
};

// A person's exact dates, 0 where family.ged gives none.
struct life_dates {
  exact_day birth = 0, christening = 0, death = 0, burial = 0;
};

// The most doubts each check finds.
constexpr int most_person_doubts = 5, most_child_doubts = 2, most_marriage_doubts = 2;

// Each fills `found` and returns how many it found.
int person_doubts(const life_dates& who, doubt* found);
// A child born on `born` against a parent's facts.
int child_doubts(exact_day born, const life_dates& parent, bool mother, doubt* found);
// A marriage on `married` against a spouse's facts.
int marriage_doubts(exact_day married, const life_dates& spouse, doubt* found);

#endif
