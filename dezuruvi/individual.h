// dezuruvi/individual.h
// One individual record, from the person in `who`: opening line, NAME,
// SEX and TITL, the four events, the note lines, a FAMS line for each
// marriage along the person's spouse chain, and FAMC.
#ifndef DEZURUVI_DEZURUVI_INDIVIDUAL_H
#define DEZURUVI_DEZURUVI_INDIVIDUAL_H

#include "dezuruvi/run_state.h"

void write_individual(run_state& s);

#endif
