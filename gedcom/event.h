// gedcom/event.h
// Events: a tag line, its "2 DATE " line and its "2 PLAC " line, taken
// from the place record that an event link points to.
#ifndef DEZURUVI_GEDCOM_EVENT_H
#define DEZURUVI_GEDCOM_EVENT_H

#include "gedcom/run_state.h"

// Birth and death: `tag` is "\n1 BIRT\n2 DATE " or "\n1 DEAT\n2 DATE ".
// The place record's date wins over the person's own date; the own date
// stands alone when the link is negative or leads past the end of the
// place file.
void write_own_or_place_event(run_state& s, const char* tag, int link, const text<11>& own_date);

// Burial, christening and marriage: `tag` is "\n1 BURI ", "\n1 CHR " or
// "\n1 MARR ". Nothing is written unless the place record has a date or
// a place.
void write_place_event(run_state& s, const char* tag, int link);

#endif
