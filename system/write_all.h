// system/write_all.h
// Writing a whole buffer to a file descriptor, as both programs' writers
// and the console do: a short write is continued, an interrupted one
// tried again.
#ifndef DEZURUVI_SYSTEM_WRITE_ALL_H
#define DEZURUVI_SYSTEM_WRITE_ALL_H

#include <cstddef>

// Returns 0, or the error number of the write that failed (EIO for a
// write that took nothing).
int write_all(int fd, const void* data, std::size_t size);

// Starts the writing back to the disk of what is written to a file, a
// megabyte at a time, as it is written: ext4 writes a file back at the
// rename that replaces another, or at the close of one emptied and
// written anew (so that a crash leaves the old file or the new one, not
// an empty one), and that would take milliseconds at the very end of a
// run. Nothing waits for the disk; a pipe or a terminal refuses, and
// nothing changes.
class write_back {
 public:
  // After `bytes` more were written to `fd`.
  void written(int fd, std::size_t bytes);

 private:
  std::size_t since_ = 0;
};

#endif
