// system/processors.cc
#include "system/processors.h"

#ifdef __linux__
#include <sched.h>
#endif

int usable_processors() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return 1;
}

bool start_thread(pthread_t* thread, void* (*run)(void*), void* arg, std::size_t stack_bytes) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack_bytes);
  const bool started = pthread_create(thread, &attributes, run, arg) == 0;
  pthread_attr_destroy(&attributes);
  return started;
}
