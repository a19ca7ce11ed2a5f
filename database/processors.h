// database/processors.h
// How many processors the process may run on: the programs convert on a
// second thread only where there is a second processor to run it.
#ifndef DEZURUVI_DATABASE_PROCESSORS_H
#define DEZURUVI_DATABASE_PROCESSORS_H

// 1 where the system cannot tell.
int usable_processors();

#endif
