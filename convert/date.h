// convert/date.h
// Rewrites a stored date "dd/mm/yyyy" in place as "dd Mon yyyy": the day
// as stored, the month number as its English name ("???" when unknown or
// not 1 to 12), the year as stored, or no year when it is unknown ("?").
// The separators may be anything.
#ifndef DEZURUVI_CONVERT_DATE_H
#define DEZURUVI_CONVERT_DATE_H

// `store` holds a terminated text in an area of at least 12 bytes. A
// date shorter than ten characters reads as "?" at every position past
// its end, so "12/03" gives "12 Mar" and "5" gives "5? ???".
void date_convert(char* store);

#endif
