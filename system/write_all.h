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

#endif
