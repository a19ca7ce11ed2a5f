// dezuruvi/conversion.h
// The conversion itself, from the opening of the six files to the exit
// status: header, person pass, family pass, trailer.
#ifndef DEZURUVI_DEZURUVI_CONVERSION_H
#define DEZURUVI_DEZURUVI_CONVERSION_H

// Where there are two processors or more, a database of more than one
// batch is converted a batch at a time on two or three threads; a
// thousand records are about half a millisecond's work.
constexpr long long default_batch_records = 1024;

// Converts the database in the current directory into "zelmor.ged".
// Returns 0; a file that cannot be opened, read or written ends the
// process with its error number instead.
int convert_database(long long batch_records = default_batch_records);

#endif
