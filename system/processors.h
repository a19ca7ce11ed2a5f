// system/processors.h
// How many processors the process may run on, for the export's count of
// converting threads, and the starting of such a thread.
#ifndef DEZURUVI_SYSTEM_PROCESSORS_H
#define DEZURUVI_SYSTEM_PROCESSORS_H

#include <pthread.h>

#include <cstddef>

// The processors this process may run on (on Linux, those of its
// affinity mask); the processors online elsewhere; 1 where the system
// cannot tell.
int usable_processors();

// Starts a thread that runs `run(arg)` on a stack of at least
// `stack_bytes` (the system's default where that is more, or where the
// system takes no such size); false where no thread can start.
bool start_thread(pthread_t* thread, void* (*run)(void*), void* arg, std::size_t stack_bytes);

#endif
