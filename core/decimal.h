// core/decimal.h
// Plain decimal text of an integer, as "%d" gives it.
#ifndef DEZURUVI_CORE_DECIMAL_H
#define DEZURUVI_CORE_DECIMAL_H

// Writes the digits (and a leading '-') into `to`, which must hold 21
// bytes, and terminates them. Returns the number of characters.
int format_decimal(long long value, char* to);

#endif
