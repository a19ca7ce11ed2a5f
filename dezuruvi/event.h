// dezuruvi/event.h
// Events: a tag line, its "2 DATE " line and its "2 PLAC " line, taken
// from the place record that an event link points to.
#ifndef DEZURUVI_DEZURUVI_EVENT_H
#define DEZURUVI_DEZURUVI_EVENT_H

#include "dezuruvi/run_state.h"

// Birth and death: `tag` is "\r\n1 BIRT\r\n2 DATE " or "\r\n1 DEAT\r\n2 DATE ".
// The place record's date wins over the person's own date; the own date
// stands alone when the link is negative or leads past the end of the
// place file.
void write_own_or_place_event(run_state& s, own_text tag, int link, const text<11>& own_date);

// Burial, christening and marriage: `tag` is "\r\n1 BURI ", "\r\n1 CHR " or
// "\r\n1 MARR ". Nothing is written unless the place record has a date or
// a place.
void write_place_event(run_state& s, own_text tag, int link);

#endif
