// dezuruvi/conversion.h
// The conversion itself, from the opening of the six files to the exit
// status: header, person pass, family pass, trailer.
#ifndef DEZURUVI_DEZURUVI_CONVERSION_H
#define DEZURUVI_DEZURUVI_CONVERSION_H

// Converts the database in the current directory into "zelmor.ged".
// Returns 0; a file that cannot be opened, read or written ends the
// process with its error number instead.
int convert_database();

#endif
