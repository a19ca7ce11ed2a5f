// system/write_behind.h
// Writing a file on a thread of its own. Copying a buffer into the file
// is kernel work of about the same length as building the buffer; done on
// the other processor, the two overlap and a run takes the longer of them
// rather than their sum. The caller keeps two buffers: it fills one while
// the thread writes the other.
//
// Until `overlap` is called, and where no thread can be started (a
// platform without them, or a system that refuses one), every write
// happens at once on the caller's thread: the same bytes in the same
// order, only without the overlap.
#ifndef DEZURUVI_SYSTEM_WRITE_BEHIND_H
#define DEZURUVI_SYSTEM_WRITE_BEHIND_H

#include <pthread.h>

#include <cstddef>

#include "system/write_all.h"

class write_behind {
 public:
  write_behind();
  ~write_behind();
  write_behind(const write_behind&) = delete;
  write_behind& operator=(const write_behind&) = delete;

  // Writes that follow go to `fd`, which the caller keeps open until
  // `finish` has returned. With `empty_first`, the file is emptied before
  // the first write, or by `finish` when nothing was written: emptying a
  // large file costs the kernel as long as filling a buffer does, and the
  // thread does it while the program works on. Until then the file keeps
  // what it held; it never holds old bytes after new ones. A write that
  // finds no room waits for the `room` being freed, if any, and is tried
  // again.
  void open(int fd, bool empty_first = false, room_maker* room = nullptr);

  // Starts the thread, unless it runs already.
  void overlap();

  // Waits for the write handed over before to end. Returns 0, or the
  // error number of the first write that failed.
  int idle();

  // Waits for the write handed over before, then hands over `size` bytes
  // at `data`: they must stay as they are until the next `write`, `idle`
  // or `finish`. After a write has failed nothing more is written.
  void write(const void* data, std::size_t size);

  // Waits until everything handed over is in the file and ends the
  // thread. Returns 0, or the error number of the first write that failed.
  int finish();

 private:
  static void* run(void* self);
  void write_now(const void* data, std::size_t size);
  void empty_if_due();

  int fd_ = -1;
  int error_ = 0;
  bool empty_first_ = false;
  room_maker* room_ = nullptr;
  bool threaded_ = false;
  bool stopping_ = false;
  const void* data_ = nullptr;  // handed over and not yet written
  std::size_t size_ = 0;
  pthread_t thread_{};
  pthread_mutex_t lock_;
  pthread_cond_t changed_;
};

#endif
