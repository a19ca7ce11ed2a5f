// system/processors.h
// How many processors the process may run on: the export converts on a
// second thread only where there is a second processor to run it.
#ifndef DEZURUVI_SYSTEM_PROCESSORS_H
#define DEZURUVI_SYSTEM_PROCESSORS_H

// 1 where the system cannot tell.
int usable_processors();

#endif
