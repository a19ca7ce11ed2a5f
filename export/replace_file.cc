// export/replace_file.cc
#include "export/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// The temporary file's name, for the signal handler: one at a time.
char pending[4096];

void remove_pending(int signal) {
  if (pending[0] != '\0') unlink(pending);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void watch_signals(bool on) {
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    struct sigaction now = {};
    sigaction(s, nullptr, &now);
    if (now.sa_handler == SIG_IGN) continue;
    now.sa_handler = on ? remove_pending : SIG_DFL;
    sigemptyset(&now.sa_mask);
    now.sa_flags = 0;
    sigaction(s, &now, nullptr);
  }
}

// The mode a new file gets: what the umask leaves of 0666.
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

replacement_file::~replacement_file() { discard(); }

int replacement_file::create(const std::string& target) {
  const std::string name = target + ".XXXXXX";
  if (name.size() >= sizeof pending) return ENAMETOOLONG;
  target_ = target;
  std::memcpy(pending, name.c_str(), name.size() + 1);
  watch_signals(true);
  fd_ = mkostemp(pending, O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    pending[0] = '\0';
    watch_signals(false);
    return error;
  }
  // An existing file keeps its owner and group where the user may give
  // them (root may give any; anyone, a group of their own), and its
  // permissions; a new one gets the usual.
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    if (fchown(fd_, st.st_uid, st.st_gid) != 0) (void)fchown(fd_, uid_t(-1), st.st_gid);
    fchmod(fd_, st.st_mode & 07777);
  } else {
    fchmod(fd_, new_file_mode());
  }
  return 0;
}

void replacement_file::remove_at_exit() {
  if (pending[0] != '\0') unlink(pending);
}

int replacement_file::commit() {
  int error = 0;
  if (::close(fd_) != 0) error = errno;
  fd_ = -1;
  if (error == 0 && std::rename(pending, target_.c_str()) != 0) error = errno;
  if (error != 0) {
    discard();
    return error;
  }
  pending[0] = '\0';
  watch_signals(false);
  return 0;
}

void replacement_file::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (pending[0] != '\0') unlink(pending);
  pending[0] = '\0';
  watch_signals(false);
}
