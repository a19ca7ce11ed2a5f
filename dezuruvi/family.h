// dezuruvi/family.h
// The lines of one family record, from the marriage in `wed`: HUSB, WIFE,
// a CHIL line for each child along the sibling chain, the marriage event
// and DIV. The opening line is written by the family pass.
#ifndef DEZURUVI_DEZURUVI_FAMILY_H
#define DEZURUVI_DEZURUVI_FAMILY_H

#include "dezuruvi/run_state.h"

void write_family(run_state& s);

#endif
