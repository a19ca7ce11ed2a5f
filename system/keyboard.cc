// system/keyboard.cc
#include "system/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

namespace {

termios saved;
termios raw;
volatile std::sig_atomic_t raw_on = 0;
bool at_terminal = false;
int held = -1;  // a byte read ahead that belongs to the next key

const int caught_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
struct sigaction previous[sizeof caught_signals / sizeof caught_signals[0]];

void restore_terminal() {
  if (raw_on) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  raw_on = 0;
}

// Puts the terminal back, then lets the signal do what it would have
// done; a stopped run that is continued goes back to reading its key.
void on_signal(int signal) {
  const int error = errno;
  const bool was_raw = raw_on;
  restore_terminal();
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  struct sigaction mine;
  sigaction(signal, &plain, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  // Only a stop returns here, once the run is continued.
  sigaction(signal, &mine, nullptr);
  if (was_raw && tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) raw_on = 1;
  errno = error;
}

void catch_signals() {
  for (std::size_t i = 0; i < sizeof caught_signals / sizeof caught_signals[0]; ++i) {
    sigaction(caught_signals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler == SIG_IGN) continue;  // keep what the caller chose
    struct sigaction mine = {};
    mine.sa_handler = on_signal;
    sigemptyset(&mine.sa_mask);
    sigaction(caught_signals[i], &mine, nullptr);
  }
}

void release_signals() {
  for (std::size_t i = 0; i < sizeof caught_signals / sizeof caught_signals[0]; ++i)
    sigaction(caught_signals[i], &previous[i], nullptr);
}

int read_byte() {
  for (;;) {
    unsigned char c;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

// The next byte if one arrives within a moment, else -1.
int byte_soon() {
  pollfd p = {STDIN_FILENO, POLLIN, 0};
  int ready;
  do ready = poll(&p, 1, 50);
  while (ready < 0 && errno == EINTR);
  return ready > 0 ? read_byte() : -1;
}

// Reads the rest of the keystroke that began with `first`.
void finish_keystroke(int first) {
  if (first == 0x1b) {
    const int second = byte_soon();  // none: the Escape key alone
    if (second == 'O') {
      byte_soon();
    } else if (second == '[') {
      // Parameters and intermediates, then one final byte; the Linux
      // console's F1 to F5 send "ESC [ [" and a letter.
      int c = byte_soon();
      if (c == '[') c = byte_soon();
      while (c >= 0x20 && c < 0x40) c = byte_soon();
    }
    return;
  }
  const int continuations = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : first >= 0xc0 ? 1 : 0;
  for (int i = 0; i < continuations; ++i) {
    const int c = byte_soon();
    if (c < 0x80 || c >= 0xc0) {  // not part of this character
      held = c;
      return;
    }
  }
}

}  // namespace

keyboard::keyboard() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return;
  raw = saved;
  raw.c_lflag &= tcflag_t(~(ICANON | ECHO | ECHONL));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  catch_signals();
  // Set before the change, so that a signal that comes while it is made
  // still puts the terminal back.
  raw_on = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) raw_on = 0;
  at_terminal = true;
}

keyboard::~keyboard() {
  if (!at_terminal) return;
  restore_terminal();
  release_signals();
  at_terminal = false;
}

int keyboard::read_key() {
  if (held >= 0) {
    const int key = held;
    held = -1;
    return key;
  }
  const int key = read_byte();
  if (at_terminal && key >= 0) finish_keystroke(key);
  return key;
}
