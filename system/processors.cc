// system/processors.cc
#include "system/processors.h"

#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#endif

// Asks the system how many processors the process may use, and starts threads with a stack of a
// wanted least size; both fall back to something plainer where a call fails.
int usable_processors() {
#ifdef __linux__
  cpu_set_t set;
  // Fails where the kernel's mask is larger than cpu_set_t; the count below then serves.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
#ifdef _SC_NPROCESSORS_ONLN
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (online >= 1) return online < 1024 ? int(online) : 1024;
#endif
  return 1;
}

bool start_thread(pthread_t* thread, void* (*run)(void*), void* arg, std::size_t stack_bytes) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return pthread_create(thread, nullptr, run, arg) == 0;
  std::size_t now = 0;
  // The size is only ever raised: with a default of 8 MiB, a request for 64 KiB changes nothing.
  if (pthread_attr_getstacksize(&attributes, &now) == 0 && now < stack_bytes)
    pthread_attr_setstacksize(&attributes, stack_bytes);  // kept at the default where refused
  const bool started = pthread_create(thread, &attributes, run, arg) == 0;
  pthread_attr_destroy(&attributes);
  return started;
}
