// system/processors.h
// How many processors the process may run on: the programs convert on a
// second thread only where there is a second processor to run it. And the
// starting of such a thread.
#ifndef DEZURUVI_SYSTEM_PROCESSORS_H
#define DEZURUVI_SYSTEM_PROCESSORS_H

#include <pthread.h>

#include <cstddef>

// 1 where the system cannot tell.
int usable_processors();

// Starts a thread that runs `run(arg)` on a stack of `stack_bytes`; false
// where no thread can start.
bool start_thread(pthread_t* thread, void* (*run)(void*), void* arg, std::size_t stack_bytes);

#endif
