// system/clock.h
// The clocks: the local calendar time, for the files' header dates, and
// a monotonic count of milliseconds, for pacing the console.
#ifndef DEZURUVI_SYSTEM_CLOCK_H
#define DEZURUVI_SYSTEM_CLOCK_H

#include <ctime>

// The local time now, in `storage`; nullptr where the system cannot tell.
const std::tm* local_now(std::tm* storage);

// Milliseconds from some fixed moment, never going back.
long long monotonic_ms();

#endif
