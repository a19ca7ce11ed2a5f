// system/output_replacement.cc
#include "system/output_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "system/processors.h"

namespace {

// Smaller files are emptied where they are: their blocks are soon freed.
constexpr long long least_replaced_blocks = 2048;  // of 512 bytes: 1 MiB

}  // namespace

int output_replacement::open(const char* name, int* fd, bool* regular) {
  finish();
#ifdef __linux__
  struct stat old_st;
  if (lstat(name, &old_st) == 0 && S_ISREG(old_st.st_mode)) {
    const int old = ::open(name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (old >= 0) {
      if (replace(name, old, fd)) {
        *regular = true;
        return 0;
      }
      ::close(old);
    }
  }
#endif
  *fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (*fd < 0) return errno;
  struct stat st;
  *regular = fstat(*fd, &st) != 0 || S_ISREG(st.st_mode);
  return 0;
}

bool output_replacement::replace(const char* name, int old, int* fd) {
#ifdef __linux__
  struct stat st;
  if (fstat(old, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid() ||
      st.st_blocks < least_replaced_blocks || flistxattr(old, nullptr, 0) != 0)
    return false;
  char temp[256];
  if (std::snprintf(temp, sizeof temp, "%s.XXXXXX", name) >= int(sizeof temp)) return false;
  const int fresh = mkostemp(temp, O_CLOEXEC);
  if (fresh < 0) return false;
  struct stat made;
  // A new file that a directory's default access list or label reaches
  // would differ from the old one too.
  const bool ok = fstat(fresh, &made) == 0 && flistxattr(fresh, nullptr, 0) == 0 &&
                  (made.st_gid == st.st_gid || fchown(fresh, uid_t(-1), st.st_gid) == 0) &&
                  fchmod(fresh, st.st_mode & 07777) == 0 && rename(temp, name) == 0;
  if (!ok) {
    ::close(fresh);
    unlink(temp);
    return false;
  }
  *fd = fresh;
  // The old file has no name now: closing it frees it.
  old_ = old;
  freeing_ = start_thread(&thread_, free_old, this, 64 * 1024);
  if (!freeing_) free_old(this);
  return true;
#else
  (void)name;
  (void)old;
  (void)fd;
  return false;
#endif
}

void* output_replacement::free_old(void* self) {
  output_replacement& r = *static_cast<output_replacement*>(self);
  ::close(r.old_);
  r.old_ = -1;
  return nullptr;
}

bool output_replacement::make_room() {
  if (!freeing_) return false;
  pthread_join(thread_, nullptr);
  freeing_ = false;
  return true;
}
