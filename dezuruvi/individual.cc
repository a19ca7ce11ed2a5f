// dezuruvi/individual.cc
#include "dezuruvi/individual.h"

#include "dezuruvi/name.h"
#include "dezuruvi/event.h"

namespace {

template <int N>
void write_name_part(run_state& s, const text<N>& field) {
  s.fp_out.bytes(s.buffer, name_convert(field.chars(), field.length(), s.buffer));
}

// Each part is converted on its own, so each gets its own first-letter
// rule and its own blank removal.
void write_name_sex_title(run_state& s) {
  const person& who = s.who;
  s.fp_out.text("\r\n1 NAME ");
  if (who.given_1.length() >= 1) write_name_part(s, who.given_1);
  if (who.given_2.length() >= 1) {
    s.fp_out.text(" ");
    write_name_part(s, who.given_2);
  }
  if (who.given_3.length() >= 1) {
    s.fp_out.text(" ");
    write_name_part(s, who.given_3);
  }
  s.fp_out.text(" /");
  if (who.maiden_name.length() >= 1)
    write_name_part(s, who.maiden_name);
  else
    write_name_part(s, who.surname);
  s.fp_out.text("/");
  s.fp_out.text("\r\n1 SEX ");
  s.fp_out.character(who.gender);
  if (who.title.length() >= 1) {
    s.fp_out.text("\r\n1 TITL ");
    write_name_part(s, who.title);
  }
}

void write_events(run_state& s) {
  write_own_or_place_event(s, "\r\n1 BIRT\r\n2 DATE ", s.who.birth, s.who.date_birth);
  write_own_or_place_event(s, "\r\n1 DEAT\r\n2 DATE ", s.who.death, s.who.date_death);
  write_place_event(s, "\r\n1 BURI ", s.who.burial);
  write_place_event(s, "\r\n1 CHR ", s.who.christening);
}

// One line per note record, in chain order; the chain ends at a negative
// link, a record past the end of the file, or a record already written.
void write_notes(run_state& s) {
  s.visited.start();
  int level = 1;
  for (int number = s.who.notes; number >= 0; number = s.jottings.next_entry) {
    if (!s.visited.first_visit(number) || !fetch_record(s.fp_notes, number, &s.jottings)) return;
    s.fp_out.text(level == 1 ? "\r\n1 NOTE " : "\r\n2 CONT ");
    level = 2;
    s.fp_out.bytes(s.jottings.notes.chars(), s.jottings.notes.length());
  }
}

// The FAMS line is written from the link, before its record is read. The
// record then tells which spouse's chain to follow; one that names the
// person as neither spouse ends the chain.
void write_spouse_families(run_state& s) {
  s.visited.start();
  int number = s.who.family_num;
  while (number >= 0 && s.visited.first_visit(number)) {
    s.fp_out.text("\r\n1 FAMS ");
    write_xref(s.fp_out, 'F', number);
    if (!fetch_record(s.fp_marr, number, &s.wed)) return;
    if (s.wed.spouse_male == s.who.person_num)
      number = s.wed.next_wed_his;
    else if (s.wed.spouse_female == s.who.person_num)
      number = s.wed.next_wed_hers;
    else
      return;
  }
}

}  // namespace

void write_individual(run_state& s) {
  write_individual_opening(s.fp_out, s.who.person_num);
  write_name_sex_title(s);
  write_events(s);
  write_notes(s);
  write_spouse_families(s);
  if (s.who.childs_family >= 0) {
    s.fp_out.text("\r\n1 FAMC ");
    write_xref(s.fp_out, 'F', s.who.childs_family);
  }
}
