// export/second_look.cc
#include "export/second_look.h"

#include "export/date.h"

namespace {

// Compares exact dates as plain integers and writes each contradiction into an array the caller
// supplies, returning how many it wrote. Each of the three checks starts its own count at zero, so
// a second call with the same array overwrites the first call's results. The child and marriage
// checks share one test against the other person's birth, then add their own tests against the
// death. A date of 0 means none and has to be ruled out before a comparison, as it would sort
// before every real date.
int year_of(exact_day d) { return d / 10000; }
int month_of(exact_day d) { return d / 100 % 100; }
int day_of(exact_day d) { return d % 100; }

// Where a check puts what it finds.
struct findings {
  doubt* at;
  int count = 0;
  void add(doubt_rule rule, life_fact fact, exact_day date, life_fact other, exact_day other_date,
           int years = 0) {
    // Nothing bounds the index here: the caller's array must have room for the most_ constant of
    // the check it calls.
    at[count++] = {rule, fact, date, other, other_date, years};
  }
};

// A birth or a marriage on `when` against the other person's birth: before
// it, or when they were under 12.
void against_birth(findings& f, life_fact fact, exact_day when, exact_day born) {
  if (when == 0 || born == 0) return;
  if (when < born) {
    f.add(doubt_rule::before, fact, when, life_fact::born, born);
    // Returning here keeps this to one doubt a call, since a date before the birth is also before
    // the 12th birthday.
    return;
  }
  if (when < years_on(born, 12))
    f.add(doubt_rule::too_young, fact, when, life_fact::born, born, whole_years(born, when));
}

}  // namespace

std::string exact_text(exact_day d) {
  std::string year = std::to_string(year_of(d));
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');  // "0099", as every value's year
  // Needs a real date: a month of 0 would index before the first name.
  return std::to_string(day_of(d)) + " " + std::string(month_names[month_of(d) - 1], 3) + " " + year;
}

int whole_years(exact_day from, exact_day to) {
  // Takes a year off while the month and day are still short of the birthday: 18500202 to 19610201
  // gives 111 - 1 = 110, as 201 < 202.
  return year_of(to) - year_of(from) - (to % 10000 < from % 10000 ? 1 : 0);
}

exact_day months_on(exact_day from, int months) {
  // Counting months from 0 lets the division carry the year: 18490531 and 9 months give m = 13, so
  // 18500231, which sorts between 28 February and 1 March.
  const int m = month_of(from) - 1 + months;
  return (year_of(from) + m / 12) * 10000 + (m % 12 + 1) * 100 + day_of(from);
}

int person_doubts(const life_dates& w, doubt* found) {
  findings f{found};
  if (w.birth != 0) {
    if (w.death != 0 && w.death < w.birth)
      f.add(doubt_rule::before, life_fact::died, w.death, life_fact::born, w.birth);
    if (w.burial != 0 && w.burial < w.birth)
      f.add(doubt_rule::before, life_fact::buried, w.burial, life_fact::born, w.birth);
    if (w.christening != 0 && w.christening < w.birth)
      f.add(doubt_rule::before, life_fact::christened, w.christening, life_fact::born, w.birth);
  }
  if (w.death != 0 && w.burial != 0 && w.burial < w.death)
    f.add(doubt_rule::before, life_fact::buried, w.burial, life_fact::died, w.death);
  const bool born = w.birth != 0;
  const exact_day start = born ? w.birth : w.christening;
  const bool died = w.death != 0;
  const exact_day end = died ? w.death : w.burial;
  // An absent end needs no test, as 0 is below any start plus 111 years.
  if (start != 0 && end >= years_on(start, 111))
    f.add(doubt_rule::years_after, died ? life_fact::died : life_fact::buried, end,
          born ? life_fact::born : life_fact::christened, start, whole_years(start, end));
  return f.count;
}

int child_doubts(exact_day born, const life_dates& parent, bool mother, doubt* found) {
  findings f{found};
  if (born == 0) return 0;
  against_birth(f, life_fact::born, born, parent.birth);
  if (mother && parent.birth != 0 && born >= years_on(parent.birth, 56))
    f.add(doubt_rule::too_old, life_fact::born, born, life_fact::born, parent.birth, whole_years(parent.birth, born));
  if (parent.death != 0) {
    if (mother && born > parent.death)
      f.add(doubt_rule::after_death, life_fact::born, born, life_fact::died, parent.death);
    // The ninth month's own day still passes: after a death on 18490202 the bound is 18491102, so
    // 18491103 is the first birth told.
    if (!mother && born > parent.death && born > months_on(parent.death, 9))
      f.add(doubt_rule::months_after_death, life_fact::born, born, life_fact::died, parent.death);
  }
  return f.count;
}

int marriage_doubts(exact_day married, const life_dates& spouse, doubt* found) {
  findings f{found};
  if (married == 0) return 0;
  against_birth(f, life_fact::married, married, spouse.birth);
  if (spouse.death != 0 && married > spouse.death)
    f.add(doubt_rule::after_death, life_fact::married, married, life_fact::died, spouse.death);
  return f.count;
}
