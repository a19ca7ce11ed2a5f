// sample/sample_database.h
// The sample database that ships with the program: four generations of
// one family, with a remarriage and children of both marriages, notes,
// unknown dates, a maiden name, a title and an Mc name.
#ifndef DEZURUVI_SAMPLE_SAMPLE_DATABASE_H
#define DEZURUVI_SAMPLE_SAMPLE_DATABASE_H

#include "tests/fixture/database_builder.h"

database_builder sample_database();

#endif
