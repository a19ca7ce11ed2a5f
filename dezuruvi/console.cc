// dezuruvi/console.cc
#include "dezuruvi/console.h"

#include <cstdlib>
#include <cstring>
#include "core/decimal.h"
#include "system/clock.h"
#include "system/write_all.h"

namespace {

char pending[1 << 16];
std::size_t used = 0;
long long last_shown_ms = -1000;

// Console output that cannot be written is not worth stopping the
// conversion for; it is dropped.
void show(int fd, const char* p, std::size_t n) { (void)write_all(fd, p, n); }

}  // namespace

void console_write(const char* text, std::size_t n) {
  if (used + n > sizeof pending) console_flush();
  if (n > sizeof pending) {
    show(1, text, n);
    return;
  }
  std::memcpy(pending + used, text, n);
  used += n;
}

void console_number(long long value) {
  if (used + 21 > sizeof pending) console_flush();
  used += std::size_t(format_decimal(value, pending + used));
}

void console_flush() {
  show(1, pending, used);
  used = 0;
}

void console_progress() {
  // Reading the clock costs more than a line; every 32nd line is enough.
  static unsigned lines = 0;
  if (lines++ % 32 != 0) return;
  const long long now = monotonic_ms();
  if (now - last_shown_ms < 40) return;
  last_shown_ms = now;
  console_flush();
}

void fail(const char* message, int error) {
  console_flush();
  show(2, message, std::strlen(message));
  show(2, ": ", 2);
  const char* reason = std::strerror(error);
  show(2, reason, std::strlen(reason));
  show(2, "\n", 1);
  std::exit(error > 0 && error < 256 ? error : 1);
}
