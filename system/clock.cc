// system/clock.cc
#include "system/clock.h"

#include <time.h>

const std::tm* local_now(std::tm* storage) {
  const std::time_t now = std::time(nullptr);
  if (now == std::time_t(-1)) return nullptr;
  return localtime_r(&now, storage);
}

long long monotonic_ms() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanoseconds are cut to whole milliseconds: 2 s and 1,999,999 ns give 2000 + 1 = 2001.
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}
