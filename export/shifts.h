// export/shifts.h
// A file whose records lie a few bytes from their places: a byte too many
// or too few before one of its records (a copy that failed, an old disk)
// moves every record after it. The file's own records tell: a person or
// marriage record holds its own number, the number of its place, and an
// event record or note line names the person who links to it. Where, from
// some record on, the records disagree as they lie and agree read some
// bytes later or earlier (nearly all of them then, fewer than half as
// they lie), the file is read so from there; where they disagree whatever
// the offset, that is told, and the file is read as it lies. Only a file
// in which some records disagree is looked at again.
#ifndef DEZURUVI_EXPORT_SHIFTS_H
#define DEZURUVI_EXPORT_SHIFTS_H

#include <cstdint>

#include "core/record_file.h"
#include "export/owners.h"
#include "export/report.h"

// The person file and the marriage file, by their records' own numbers:
// `file` is left read shifted where the finding says so.
shift_finding find_number_shift(record_file& file, char kind);
// The place file and the notes file, by the persons their records name,
// against those whose links reach them (the links as `owners` has them).
shift_finding find_owner_shift(record_file& file, char kind, owned_records& owners);

#endif
