// export/links.cc
#include "export/links.h"

#include <string>

#include "core/records.h"

namespace {

std::string number(long long n) { return std::to_string(n); }

}  // namespace

char family_links::sex_of(unsigned char gender) {
  if (gender == 'M' || gender == 'm') return 'M';
  if (gender == 'F' || gender == 'f') return 'F';
  return 'U';
}

std::string family_links::person_target_fault(int link) const {
  if (link >= person_records_) return "is past the end of zelpers.dta";
  return "names person record " + number(link + 1LL) + ", after the last person exported (" +
         number(persons_) + ")";
}

std::string family_links::family_target_fault(int link) const {
  if (link >= family_records_) return "is past the end of zelmarr.dta";
  return "names marriage record " + number(link + 1LL) + ", past the " + number(families_) +
         " that the control record counts";
}

// Every record that a link can reach is read, exported or not (a chain
// of siblings may pass through one that is not); the count of persons
// may go on past them.
bool family_links::read(record_file& person_file, int person_count, record_file& marriage_file,
                        int families) {
  std::int64_t reachable = person_file.record_count();
  if (reachable > linkable_records) reachable = linkable_records;
  person_file.rewind();
  person_relations who;
  std::int64_t counted = -1;  // the first whose number is not below the count
  std::int64_t p = 0;
  for (; p < reachable && read_next(person_file, &who); ++p) {
    if (counted < 0 && who.person_num >= person_count) counted = p;
    sex_[p] = (unsigned char)sex_of(who.gender);
    next_sibling_[p] = std::int16_t(who.next_sibling);
    childs_family_[p] = std::int16_t(who.childs_family);
  }
  if (person_file.error() != 0) return false;
  if (counted < 0 && p == reachable) {
    for (counted = p; read_next(person_file, &who) && who.person_num < person_count;) ++counted;
    if (person_file.error() != 0) return false;
  }
  persons_ = counted < 0 ? p : counted;
  person_records_ = p;

  families_ = families;
  family_records_ = marriage_file.record_count();
  marriage_file.rewind();
  marriage wed;
  for (int f = 0; f < families_; ++f) {
    if (!read_next(marriage_file, &wed)) return false;
    family_[f] = {wed.spouse_male, wed.spouse_female, wed.next_wed_his, wed.next_wed_hers,
                  wed.child_1, -1, -1};
  }
  return true;
}

// The spouses' repairs are told before the children's.
void family_links::link(repair_log& log) {
  choose_spouses(log);
  index_spouses();
  children_full_ = false;
  gather_children(log);
  index_parents();
}

void family_links::choose_spouses(repair_log& log) {
  // 0: no role yet; 'H' or 'W', with the family that gave it.
  static unsigned char role[linkable_records];
  static int role_family[linkable_records];
  for (int p = 0; p < linkable_records; ++p) role[p] = 0;

  for (int f = 0; f < families_; ++f) {
    family_record& fam = family_[f];
    struct {
      int link;
      int* chosen;
      const char* name;
      unsigned char role;
      char wrong_sex;
    } sides[] = {{fam.spouse_male, &fam.husband, "husband", 'H', 'F'},
                 {fam.spouse_female, &fam.wife, "wife", 'W', 'M'}};
    for (const auto& side : sides) {
      const int s = side.link;
      if (s < 0) continue;
      // The message's start is made only for a repair: most links need none.
      auto link = [&] { return "family " + number(f + 1LL) + ": " + side.name + " link " + number(s) + " "; };
      if (s >= persons_ || s >= person_records_) {
        log.repair(link() + person_target_fault(s) + "; dropped");
      } else if (sex_[s] == side.wrong_sex) {
        log.repair(link() + "names person " + number(s + 1LL) + ", whose sex is " +
                   side.wrong_sex + "; dropped");
      } else if (role[s] != 0 && role[s] != side.role) {
        log.repair(link() + "names person " + number(s + 1LL) + ", already the " +
                   (role[s] == 'H' ? "husband" : "wife") + " in family " +
                   number(role_family[s] + 1LL) + "; dropped");
      } else {
        *side.chosen = s;
        role[s] = side.role;
        role_family[s] = f;
      }
    }
  }
}

void family_links::add_child(int family, int person) {
  const int used = child_start_[family + 1];
  if (used == most_children) {
    if (!children_full_) {
      children_full_ = true;
      // No database entered by hand comes near this; a damaged one whose
      // chains all run through the same persons can.
    }
    return;
  }
  child_[used] = std::int16_t(person);
  child_start_[family + 1] = used + 1;
}

void family_links::gather_children(repair_log& log) {
  // Who names each family as the family of its parents, in file order.
  const int linked = persons_ < person_records_ ? int(persons_) : int(person_records_);
  for (int f = 0; f <= families_; ++f) member_start_[f] = 0;
  for (int p = 0; p < linked; ++p)
    if (childs_family_[p] >= 0 && childs_family_[p] < families_) ++member_start_[childs_family_[p] + 1];
  for (int f = 0; f < families_; ++f) member_start_[f + 1] += member_start_[f];
  {
    static int fill[linkable_records + 1];
    for (int f = 0; f <= families_; ++f) fill[f] = member_start_[f];
    for (int p = 0; p < linked; ++p)
      if (childs_family_[p] >= 0 && childs_family_[p] < families_)
        member_[fill[childs_family_[p]]++] = std::int16_t(p);
  }

  child_start_[0] = 0;
  for (int f = 0; f < families_; ++f) {
    child_start_[f + 1] = child_start_[f];
    // The messages' pieces are made only for a repair.
    auto where = [&] { return "family " + number(f + 1LL) + ": "; };
    int previous = -1;  // the child whose sibling link leads on, -1 for the family's own link
    auto holder = [&] {
      return previous < 0 ? std::string("child link ") : "person " + number(previous + 1LL) + "'s sibling link ";
    };
    visited_.start();
    for (int c = family_[f].child_1; c >= 0; c = next_sibling_[c]) {
      if (c >= person_records_) {
        log.repair(where() + holder() + number(c) + " " + person_target_fault(c) +
                   "; the chain of children ends there");
        break;
      }
      if (!visited_.first_visit(c)) {
        log.repair(where() + "the chain of children leads back to person " + number(c + 1LL) +
                   "; it ends there");
        break;
      }
      if (c < persons_)
        add_child(f, c);
      else
        log.repair(where() + holder() + number(c) + " " + person_target_fault(c) + "; left out");
      previous = c;
    }
    for (int m = member_start_[f]; m < member_start_[f + 1]; ++m) {
      const int p = member_[m];
      if (!visited_.first_visit(p)) continue;
      log.repair(where() + "person " + number(p + 1LL) +
                 " names it as its parents' family, but its chain of children does not "
                 "reach that person; added");
      add_child(f, p);
    }
  }
  if (children_full_)
    log.repair("the children of the families come to more than " + number(most_children) +
               " in all; those past that number are left out");
}

// Families of each person as a child: a count, then a fill in file order
// of the families.
void family_links::index_parents() {
  for (int p = 0; p <= linkable_records; ++p) parent_start_[p] = 0;
  for (int i = 0; i < child_start_[families_]; ++i) ++parent_start_[child_[i] + 1];
  for (int p = 0; p < linkable_records; ++p) parent_start_[p + 1] += parent_start_[p];
  static int fill[linkable_records];
  for (int p = 0; p < linkable_records; ++p) fill[p] = parent_start_[p];
  for (int f = 0; f < families_; ++f)
    for (int i = child_start_[f]; i < child_start_[f + 1]; ++i) parent_[fill[child_[i]]++] = std::int16_t(f);
}

// Families of each person as a spouse, the same way.
void family_links::index_spouses() {
  for (int p = 0; p <= linkable_records; ++p) spouse_start_[p] = 0;
  for (int f = 0; f < families_; ++f) {
    if (family_[f].husband >= 0) ++spouse_start_[family_[f].husband + 1];
    if (family_[f].wife >= 0) ++spouse_start_[family_[f].wife + 1];
  }
  for (int p = 0; p < linkable_records; ++p) spouse_start_[p + 1] += spouse_start_[p];
  static int fill[linkable_records];
  for (int p = 0; p < linkable_records; ++p) fill[p] = spouse_start_[p];
  for (int f = 0; f < families_; ++f) {
    if (family_[f].husband >= 0) spouse_[fill[family_[f].husband]++] = std::int16_t(f);
    if (family_[f].wife >= 0) spouse_[fill[family_[f].wife]++] = std::int16_t(f);
  }
}

positions family_links::children(int family) const {
  return {child_ + child_start_[family], child_ + child_start_[family + 1]};
}

positions family_links::parent_families(std::int64_t person) const {
  if (person >= linkable_records) return {parent_, parent_};
  return {parent_ + parent_start_[person], parent_ + parent_start_[person + 1]};
}

positions family_links::spouse_list(std::int64_t person) const {
  if (person >= linkable_records) return {spouse_, spouse_};
  return {spouse_ + spouse_start_[person], spouse_ + spouse_start_[person + 1]};
}
