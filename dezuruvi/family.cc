// dezuruvi/family.cc
#include "dezuruvi/family.h"

#include "dezuruvi/event.h"

namespace {

// Each CHIL line is written from its link before the person record is
// read; the record serves only to find the next child, so only that link
// is taken from it.
void write_children(run_state& s) {
  s.visited.start();
  int number = s.wed.child_1;
  while (number >= 0 && s.visited.first_visit(number)) {
    s.fp_out.text("\r\n1 CHIL ");
    write_xref(s.fp_out, 'I', number);
    const unsigned char* raw = s.fp_per.record_at(number);
    if (raw == nullptr) return;
    number = decode_next_sibling(raw);
  }
}

}  // namespace

void write_family(run_state& s) {
  if (s.wed.spouse_male >= 0) {
    s.fp_out.text("\r\n1 HUSB ");
    write_xref(s.fp_out, 'I', s.wed.spouse_male);
  }
  if (s.wed.spouse_female >= 0) {
    s.fp_out.text("\r\n1 WIFE ");
    write_xref(s.fp_out, 'I', s.wed.spouse_female);
  }
  write_children(s);
  write_place_event(s, "\r\n1 MARR ", s.wed.place);
  if (s.wed.divorce == 'N' || s.wed.divorce == 'Y') {
    s.fp_out.text("\r\n1 DIV ");
    s.fp_out.character(s.wed.divorce);
  }
}
