// export/record_numbers.h
// Every whole record of zelpers.dta is a person and every whole record of
// zelmarr.dta a family, at its position, whatever the records' own
// numbers and the control record's counts say: the old converter's
// passes stop at the first record those make them stop at. What differs
// is told to the log: the records whose own number is not their
// position, those past the counts, and a last record cut short (of the
// note and place files too).
#ifndef DEZURUVI_EXPORT_RECORD_NUMBERS_H
#define DEZURUVI_EXPORT_RECORD_NUMBERS_H

#include "export/exporter.h"
#include "export/repair_log.h"

// Reads the person and marriage files through `db`. False when a read
// failed: the files tell why.
bool report_record_numbers(database_input& db, repair_log& log);

#endif
