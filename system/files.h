// system/files.h
// Opening, listing and reading files: by name in a folder, and by byte
// offset.
#ifndef DEZURUVI_SYSTEM_FILES_H
#define DEZURUVI_SYSTEM_FILES_H

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

// Opens the file `name` in the directory `dir` (an open directory, or
// AT_FDCWD for the current one) for reading, and reads its first byte: a
// file that opens but cannot be read (a directory, say) is an error.
// Returns 0 and sets *fd, or returns the error number.
int open_readable(int dir, const char* name, int* fd);

// Calls visit(name, context) for each entry of `dir` (as above); false
// when it cannot be listed.
bool list_directory(int dir, void (*visit)(const char* name, void* context), void* context);

// Reads up to `size` bytes at `offset`, going on after short reads until
// the end of the file. Returns the count, or -1 with errno set.
long read_at(int fd, unsigned char* to, std::size_t size, std::int64_t offset);

// The size of the open file `fd`, 0 where it cannot be told.
std::int64_t file_bytes(int fd);

// Whether `fd` is open on the file `st` describes (the same device and
// inode), under whatever name.
bool same_file(int fd, const struct stat& st);

#endif
