// dezuruvi/date.h
// A stored date "dd/mm/yyyy" as it is written out, "dd Mon yyyy": the day
// as stored, the month number as its English name ("???" when unknown or
// not 1 to 12), the year as stored, or no year when it is unknown ("?").
// The separators may be anything.
#ifndef DEZURUVI_DEZURUVI_DATE_H
#define DEZURUVI_DEZURUVI_DATE_H

// `field` holds the ten bytes of a date field, of which the first
// `length` are the text, or fewer when a byte 0 ends them. A date shorter
// than ten characters reads as "?" at every position past its end, so
// "12/03" gives "12 Mar" and "5" gives "5? ???". The result goes into
// `store` (12 bytes), terminated; returns its length: 11, or 6 without a
// year.
int date_convert(const unsigned char* field, int length, char* store);

#endif
