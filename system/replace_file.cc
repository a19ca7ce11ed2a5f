// system/replace_file.cc
#include "system/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Links followed at most, as the kernel follows them in a path before it
// gives up with ELOOP.
constexpr int most_links = 40;

// The file that `path` names once its last part's symbolic links are
// followed (the kernel follows those of the folders on the way). A link
// to a relative name is read from the link's own folder. Returns 0 or the
// error number.
int followed(const std::string& path, std::string* file) {
  std::string at = path;
  for (int links = 0;; ++links) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      break;  // a name not made yet: the file is made there
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (links == most_links) return ELOOP;
    char to[4096];
    const ssize_t n = readlink(at.c_str(), to, sizeof to);
    if (n < 0) return errno;
    if (std::size_t(n) == sizeof to) return ENAMETOOLONG;
    const std::string named(to, std::size_t(n));
    const std::size_t slash = at.find_last_of('/');
    at = named[0] == '/' || slash == std::string::npos ? named : at.substr(0, slash + 1) + named;
  }
  *file = at;
  return 0;
}

}  // namespace

replacement_file::~replacement_file() { discard(); }

int replacement_file::create(const std::string& target) {
  std::string file;
  if (const int error = followed(target, &file)) return error;
  const std::string name = file + ".XXXXXX";
  if (name.size() >= sizeof pending) return ENAMETOOLONG;
  target_ = file;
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
  if (stat(file.c_str(), &st) == 0) {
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
