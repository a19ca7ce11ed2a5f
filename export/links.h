// export/links.h
// The relations between the exported persons and families, made whole:
// every pointer names a record that is written, and every relation stands
// on both sides (a family's HUSB, WIFE and CHIL lines and the persons'
// FAMS and FAMC lines). Links are 16-bit, so only the first 32768 records
// of a file can be linked to; the tables are sized for that and do not
// grow with the database.
//
// A family's husband and wife come from its spouse links when they name
// an exported person, and no link between two persons is lost: the roles
// follow the sexes (a husband link to a woman makes her the wife), a
// person of unknown sex keeps, in every family, the role the first link
// naming them records, and where both would take one role, the one
// recorded in it keeps it and the other is tied to them as a partner (an
// ASSO on both persons). Its children are its chain of siblings, then
// every exported person whose own link names the family. Each link that
// is dropped, cut short or added is told to the repair log.
#ifndef DEZURUVI_EXPORT_LINKS_H
#define DEZURUVI_EXPORT_LINKS_H

#include <cstdint>

#include "core/chain.h"
#include "core/record_file.h"
#include "core/records.h"
#include "export/positions.h"
#include "export/repair_log.h"
#include "export/report.h"

constexpr int linkable_records = 32768;


class family_links {
 public:
  // What relates each record, taken as a pass over the files meets it:
  // person record p (every whole record of the person file is a person,
  // and those a link can reach are kept) and marriage record f, of the
  // first `families`; then, both passes over, the files themselves.
  // A blank record (every byte 0) comes with no links.
  void take_person(std::int64_t p, const person_relations& who, bool blank = false);
  void take_family(int f, const marriage& wed, bool blank = false);
  void files_read(const record_file& person_file, const record_file& marriage_file, int families);
  // Then makes the tables, telling each repair to the log.
  void link(repair_log& log);

  std::int64_t persons() const { return persons_; }
  int families() const { return families_; }

  // -1 when the family has none.
  int husband(int family) const { return family_[family].husband; }
  int wife(int family) const { return family_[family].wife; }
  positions<std::int16_t> children(int family) const;

  // The persons tied to the person as a partner, in family order.
  positions<std::int16_t> partners(std::int64_t person) const;

  // The families that have the person as a child, in file order.
  positions<std::int16_t> parent_families(std::int64_t person) const;

  // The families that have the person as husband or wife: those along the
  // person's own chain of marriages first, starting at `first_marriage`,
  // then the others in file order. Calls `visit` for each; the chain's
  // faults go to the log, about `who`. `visited` is the caller's, so that
  // threads can ask at once.
  template <class Visit>
  void spouse_families(std::int64_t person, int first_marriage, chain_guard& visited, repair_log& log,
                       const report_record& who, Visit visit) const;

  // The sex an exported person's gender byte gives: 'M', 'F' or 'U'.
  static char sex_of(unsigned char gender);

  // Why a link into a file leads to no exported record: past the end of
  // the file, or to a record the export leaves out.
  link_fault person_fault(int link) const;
  link_fault family_fault(int link) const;

 private:
  struct family_record {
    int spouse_male, spouse_female, next_wed_his, next_wed_hers, child_1;
    int husband, wife;
    bool blank;
  };
  void first_roles(unsigned char* role) const;
  void choose_spouses(repair_log& log);
  void index_partners();
  void gather_children(repair_log& log);
  void index_parents();
  void index_spouses();
  void add_child(int family, int person);
  positions<std::int16_t> spouse_list(std::int64_t person) const;

  std::int64_t persons_ = 0;
  std::int64_t person_records_ = 0;
  const char* person_file_ = "";  // the files' names, as on disk
  const char* marriage_file_ = "";
  int families_ = 0;
  std::int64_t family_records_ = 0;
  bool children_full_ = false;

  // Of the first linkable_records persons in the file.
  unsigned char sex_[linkable_records];
  bool blank_[linkable_records];
  std::int16_t next_sibling_[linkable_records];
  std::int16_t childs_family_[linkable_records];
  family_record family_[linkable_records];

  // Children of family f: child_[child_start_[f] .. child_start_[f + 1]).
  static constexpr int most_children = 1 << 20;
  int child_start_[linkable_records + 1];
  std::int16_t child_[most_children];
  // The inverse: the families of each person as a child.
  int parent_start_[linkable_records + 1];
  std::int16_t parent_[most_children];
  // The families of each person as a spouse.
  int spouse_start_[linkable_records + 1];
  std::int16_t spouse_[2 * linkable_records];
  // Partners: one pair at most for each family, and of each person.
  struct partner_pair {
    std::int16_t keeps, tied;
  };
  partner_pair partner_[linkable_records];
  int partner_count_ = 0;
  int partner_start_[linkable_records + 1];
  std::int16_t partner_of_[2 * linkable_records];
  // The persons whose own link names each family.
  int member_start_[linkable_records + 1];
  std::int16_t member_[linkable_records];

  chain_guard visited_;  // while the tables are built
};

template <class Visit>
void family_links::spouse_families(std::int64_t person, int first_marriage, chain_guard& visited,
                                   repair_log& log, const report_record& who, Visit visit) const {
  if (person >= linkable_records) return;
  const int p = int(person);
  visited.start();
  for (int number = first_marriage; number >= 0;) {
    if (number >= families_) {
      log.repair(report::family_link_fault(who, "marriage", number + 1LL, family_fault(number),
                                           link_end::chain_ends));
      break;
    }
    if (!visited.first_visit(number)) {
      log.repair(report::marriage_loop(who, number + 1LL));
      break;
    }
    const family_record& f = family_[number];
    if (f.blank) {
      log.repair(report::marriage_blank(who, number + 1LL));
      break;
    }
    int next;
    if (f.spouse_male == p) {
      next = f.next_wed_his;
      if (f.husband == p || f.wife == p) visit(number);
    } else if (f.spouse_female == p) {
      next = f.next_wed_hers;
      if (f.husband == p || f.wife == p) visit(number);
    } else {
      log.repair(report::marriage_of_others(who, number + 1LL));
      break;
    }
    number = next;
  }
  for (const std::int16_t family : spouse_list(person)) {
    if (!visited.first_visit(family)) continue;
    log.repair(report::marriage_added(who, family + 1LL));
    visit(family);
  }
}

// Buckets of entries in one array, made by counting: `start` holds the
// count of bucket b at start[b + 1], for b from 0 to n - 1 (n at most
// linkable_records), and becomes where each bucket begins (start[n] its
// end). Returns where each bucket's next entry goes: n places in one
// array that every index shares, as they are made one after another on
// the calling thread before the batches begin.
int* begin_buckets(int* start, int n);

#endif
