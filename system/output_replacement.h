// system/output_replacement.h
// Opening a file that a run writes anew, in place of an old one. Emptying
// a large old file makes the kernel free its blocks, telling the disk of
// each freed range before the call returns, and every write to the file
// waits behind it: for a file of megabytes that can be the longest part
// of a run. So where nothing but the waiting can tell the difference, the
// new file is made beside the old one and renamed over it, and the old
// one, gone from the directory, is freed on a thread of its own while the
// run writes the new one.
//
// Nothing else can tell when the old file is a large regular file, not a
// symbolic link, with no other name and no extended attributes (an access
// list, a security label), that this user owns and may write: the new one
// gets its permissions and group. Any other old file is emptied where it
// is, as opening it to truncate would have.
#ifndef DEZURUVI_SYSTEM_OUTPUT_REPLACEMENT_H
#define DEZURUVI_SYSTEM_OUTPUT_REPLACEMENT_H

#include <pthread.h>

#include "system/write_all.h"

class output_replacement : public room_maker {
 public:
  output_replacement() = default;
  ~output_replacement() { finish(); }
  output_replacement(const output_replacement&) = delete;
  output_replacement& operator=(const output_replacement&) = delete;

  // Opens `name` for writing, creating it where it is missing; a new
  // file for an old one is made beside it. Returns 0 and sets *fd, and *regular for a regular
  // file, which the caller is to empty; or returns the error number.
  int open(const char* name, int* fd, bool* regular);

  // A write found no room on the disk: waits until the old file's blocks
  // are free, so that it can be tried again. False when there was nothing
  // to wait for.
  bool make_room() override;

  // Waits until the old file is freed: at the end of the run.
  void finish() { make_room(); }

 private:
  // Makes the new file in place of `old`, open on *fd; false, with
  // nothing changed, where it is not to be done.
  bool replace(const char* name, int old, int* fd);
  static void* free_old(void* self);

  int old_ = -1;
  bool freeing_ = false;
  pthread_t thread_{};
};

#endif
