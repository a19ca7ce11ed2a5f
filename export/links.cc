// export/links.cc
#include "export/links.h"

#include "core/records.h"

char family_links::sex_of(unsigned char gender) {
  if (gender == 'M' || gender == 'm') return 'M';
  if (gender == 'F' || gender == 'f') return 'F';
  return 'U';
}

// A link past the records links reach: past the file's end, or past
// the first linkable_records.
link_fault family_links::person_fault(int link) const {
  return {'I', link < persons_, person_file_, persons_, person_records_};
}

link_fault family_links::family_fault(int link) const {
  return {'F', link < family_records_, marriage_file_, family_records_, families_};
}

int* begin_buckets(int* start, int n) {
  static int fill[linkable_records];
  for (int b = 0; b < n; ++b) start[b + 1] += start[b];
  for (int b = 0; b < n; ++b) fill[b] = start[b];
  return fill;
}

void family_links::take_person(std::int64_t p, const person_relations& who, bool blank) {
  if (p >= linkable_records) return;
  blank_[p] = blank;
  sex_[p] = (unsigned char)sex_of(who.gender);
  next_sibling_[p] = std::int16_t(who.next_sibling);
  childs_family_[p] = std::int16_t(who.childs_family);
}

void family_links::take_family(int f, const marriage& wed, bool blank) {
  family_[f] = {wed.spouse_male, wed.spouse_female, wed.next_wed_his, wed.next_wed_hers, wed.child_1, -1, -1, blank};
}

void family_links::files_read(const record_file& person_file, const record_file& marriage_file, int families) {
  persons_ = person_file.record_count();
  person_records_ = persons_ < linkable_records ? persons_ : linkable_records;
  person_file_ = person_file.name();
  families_ = families;
  family_records_ = marriage_file.record_count();
  marriage_file_ = marriage_file.name();
}

// The spouses' repairs are told before the children's.
void family_links::link(repair_log& log) {
  choose_spouses(log);
  index_spouses();
  index_partners();
  children_full_ = false;
  gather_children(log);
  index_parents();
}

// The role a person takes in every family: a man the husband's, a woman
// the wife's, a person of unknown sex the one the first link naming them
// records (the husband's first within a family). 'H', 'W', or 0 for a
// person no link names.
void family_links::first_roles(unsigned char* role) const {
  for (int p = 0; p < linkable_records; ++p) role[p] = sex_[p] == 'M' ? 'H' : sex_[p] == 'F' ? 'W' : 0;
  for (int f = 0; f < families_; ++f) {
    const int sides[] = {family_[f].spouse_male, family_[f].spouse_female};
    for (int side = 0; side < 2; ++side) {
      const int s = sides[side];
      if (s >= 0 && s < person_records_ && role[s] == 0) role[s] = side == 0 ? 'H' : 'W';
    }
  }
}

void family_links::choose_spouses(repair_log& log) {
  static unsigned char role[linkable_records];
  first_roles(role);
  partner_count_ = 0;

  auto why = [&](int s) {
    return spouse_sex{s + 1LL, sex_[s] == 'M' || sex_[s] == 'F' ? char(sex_[s]) : 'U', role[s] == 'H'};
  };
  for (int f = 0; f < families_; ++f) {
    family_record& fam = family_[f];
    int links[2] = {fam.spouse_male, fam.spouse_female};
    static const char* const names[] = {"husband", "wife"};
    for (int side = 0; side < 2; ++side) {
      const int s = links[side];
      if (s < 0) continue;
      if (s >= person_records_) {
        log.repair(report::spouse_link_fault(f + 1LL, names[side], s + 1LL, person_fault(s)));
        links[side] = -1;
      }
    }
    if (links[0] >= 0 && links[0] == links[1]) {
      log.repair(report::same_spouse_twice(f + 1LL, links[0] + 1LL));
      links[1] = -1;
    }
    const int h = links[0], w = links[1];
    const unsigned char want_h = h >= 0 ? role[h] : 0, want_w = w >= 0 ? role[w] : 0;
    if (h >= 0 && w >= 0 && want_h == want_w) {
      // Both would take one role: the one recorded in it keeps it, and
      // the other is the partner of the first.
      const bool husbands = want_h == 'H';
      const int keeps = husbands ? h : w, tied = husbands ? w : h;
      (husbands ? fam.husband : fam.wife) = keeps;
      partner_[partner_count_++] = {std::int16_t(keeps), std::int16_t(tied)};
      log.repair(report::spouses_of_one_role(f + 1LL, why(h), why(w), husbands));
      continue;
    }
    for (int side = 0; side < 2; ++side) {
      const int s = links[side];
      if (s < 0) continue;
      const bool husband = role[s] == 'H';
      (husband ? fam.husband : fam.wife) = s;
      if (husband != (side == 0)) log.repair(report::spouse_role_changed(f + 1LL, names[side], why(s)));
    }
  }
}

void family_links::add_child(int family, int person) {
  const int used = child_start_[family + 1];
  if (used == most_children) {
    // No database entered by hand comes near this; a damaged one whose
    // chains all run through the same persons can.
    children_full_ = true;
    return;
  }
  child_[used] = std::int16_t(person);
  child_start_[family + 1] = used + 1;
}

void family_links::gather_children(repair_log& log) {
  // Who names each family as the family of its parents, in file order.
  const int linked = int(person_records_);
  for (int f = 0; f <= families_; ++f) member_start_[f] = 0;
  for (int p = 0; p < linked; ++p)
    if (childs_family_[p] >= 0 && childs_family_[p] < families_) ++member_start_[childs_family_[p] + 1];
  {
    int* const fill = begin_buckets(member_start_, families_);
    for (int p = 0; p < linked; ++p)
      if (childs_family_[p] >= 0 && childs_family_[p] < families_)
        member_[fill[childs_family_[p]]++] = std::int16_t(p);
  }

  child_start_[0] = 0;
  for (int f = 0; f < families_; ++f) {
    child_start_[f + 1] = child_start_[f];
    int previous = -1;  // the child whose sibling link leads on, -1 for the family's own link
    visited_.start();
    for (int c = family_[f].child_1; c >= 0; c = next_sibling_[c]) {
      if (c >= person_records_) {
        log.repair(report::child_link_fault(f + 1LL, previous + 1LL, c + 1LL, person_fault(c), link_end::chain_ends));
        break;
      }
      if (!visited_.first_visit(c)) {
        log.repair(report::children_loop(f + 1LL, c + 1LL));
        break;
      }
      add_child(f, c);
      previous = c;
      if (blank_[c]) {
        log.repair(report::children_reach_blank(f + 1LL, c + 1LL));
        break;
      }
    }
    for (int m = member_start_[f]; m < member_start_[f + 1]; ++m) {
      const int p = member_[m];
      if (!visited_.first_visit(p)) continue;
      log.repair(report::child_added(f + 1LL, p + 1LL));
      add_child(f, p);
    }
  }
  if (children_full_) log.repair(report::children_overflow(most_children));
}

// Families of each person as a child: a count, then a fill in file order
// of the families.
void family_links::index_parents() {
  for (int p = 0; p <= linkable_records; ++p) parent_start_[p] = 0;
  for (int i = 0; i < child_start_[families_]; ++i) ++parent_start_[child_[i] + 1];
  int* const fill = begin_buckets(parent_start_, linkable_records);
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
  int* const fill = begin_buckets(spouse_start_, linkable_records);
  for (int f = 0; f < families_; ++f) {
    if (family_[f].husband >= 0) spouse_[fill[family_[f].husband]++] = std::int16_t(f);
    if (family_[f].wife >= 0) spouse_[fill[family_[f].wife]++] = std::int16_t(f);
  }
}

// Partners of each person, both ways, in family order.
void family_links::index_partners() {
  for (int p = 0; p <= linkable_records; ++p) partner_start_[p] = 0;
  for (int i = 0; i < partner_count_; ++i) {
    ++partner_start_[partner_[i].keeps + 1];
    ++partner_start_[partner_[i].tied + 1];
  }
  int* const fill = begin_buckets(partner_start_, linkable_records);
  for (int i = 0; i < partner_count_; ++i) {
    partner_of_[fill[partner_[i].keeps]++] = partner_[i].tied;
    partner_of_[fill[partner_[i].tied]++] = partner_[i].keeps;
  }
}

positions<std::int16_t> family_links::partners(std::int64_t person) const {
  if (person >= linkable_records) return {partner_of_, partner_of_};
  return {partner_of_ + partner_start_[person], partner_of_ + partner_start_[person + 1]};
}

positions<std::int16_t> family_links::children(int family) const {
  return {child_ + child_start_[family], child_ + child_start_[family + 1]};
}

positions<std::int16_t> family_links::parent_families(std::int64_t person) const {
  if (person >= linkable_records) return {parent_, parent_};
  return {parent_ + parent_start_[person], parent_ + parent_start_[person + 1]};
}

positions<std::int16_t> family_links::spouse_list(std::int64_t person) const {
  if (person >= linkable_records) return {spouse_, spouse_};
  return {spouse_ + spouse_start_[person], spouse_ + spouse_start_[person + 1]};
}
