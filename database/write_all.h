// database/write_all.h
// Writing a whole buffer to a file descriptor, as both programs' writers
// and the console do: a short write is continued, an interrupted one
// tried again.
#ifndef DEZURUVI_DATABASE_WRITE_ALL_H
#define DEZURUVI_DATABASE_WRITE_ALL_H

#include <cstddef>

// Returns 0, or the error number of the write that failed (EIO for a
// write that took nothing).
int write_all(int fd, const void* data, std::size_t size);

// Empties the file, as opening it to truncate would have. Returns 0 or
// the error number.
int empty_file(int fd);

#endif
