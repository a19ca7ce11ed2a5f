// dezuruvi/event.cc
#include "dezuruvi/event.h"

#include "dezuruvi/date.h"

namespace {

void write_date(run_state& s, const unsigned char* chars, int length) {
  // The converted text lands in the shared buffer and the returned count says how much of it to
  // write, so nothing else may use s.buffer in between.
  s.fp_out.bytes(s.buffer, date_convert(chars, length, s.buffer));
}

// The place text goes out byte for byte: no conversion of any kind.
void write_place(run_state& s) {
  s.fp_out.text("\r\n2 PLAC ");
  s.fp_out.bytes(s.where.place_chars(), s.where.place_length());
}

}  // namespace

void write_own_or_place_event(run_state& s, own_text tag, int link, const text<11>& own_date) {
  const int own = own_date.length();
  // A negative link is never passed to fetch_record, and after a failed fetch s.where is not
  // looked at.
  if (link < 0 || !fetch_record(s.fp_place, link, &s.where)) {
    if (own >= 1) {
      s.fp_out.text(tag);
      write_date(s, own_date.chars(), own);
    }
    return;
  }
  const int date = s.where.date_length();
  const int place = s.where.place_length();
  // The tag already ends in "2 DATE ", so a record with only a place leaves that value empty
  // before the PLAC line.
  if (date >= 1 || place >= 1 || own >= 1) s.fp_out.text(tag);
  if (date >= 1)
    write_date(s, s.where.date_chars(), date);
  else if (own >= 1)
    write_date(s, own_date.chars(), own);
  if (place >= 1) write_place(s);
}

void write_place_event(run_state& s, own_text tag, int link) {
  if (link < 0 || !fetch_record(s.fp_place, link, &s.where)) return;
  const int date = s.where.date_length();
  const int place = s.where.place_length();
  if (date < 1 && place < 1) return;
  s.fp_out.text(tag);
  // Written for a place without a date too, which leaves the DATE value empty.
  s.fp_out.text("\r\n2 DATE ");
  if (date >= 1) write_date(s, s.where.date_chars(), date);
  if (place >= 1) write_place(s);
}
