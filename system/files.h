// system/files.h
// Opening and reading the database's files: by name in a folder, in any
// letter case, and by byte offset.
#ifndef DEZURUVI_SYSTEM_FILES_H
#define DEZURUVI_SYSTEM_FILES_H

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

// Opens a database file for reading in the directory `dir` (an open
// directory, or AT_FDCWD for the current one): the exact name first,
// then, on a file system that tells letter case apart, the all-capitals
// name, then the first directory entry in byte order that equals the name
// ignoring ASCII letter case. Returns 0 and sets *fd, or returns the error
// number. A file that opens but cannot be read (a directory, say) is an
// error too. `found`, when given, has room for the name and its 0: it
// gets the name as it is on disk ("ZELPERS.DTA"), of the file opened or
// of the one that would not open, and `name` itself when there is none.
int open_database_file(int dir, const char* name, int* fd, char* found = nullptr);

// Reads up to `size` bytes at `offset`, going on after short reads until
// the end of the file. Returns the count, or -1 with errno set.
long read_at(int fd, unsigned char* to, std::size_t size, std::int64_t offset);

// The size of the open file `fd`, 0 where it cannot be told.
std::int64_t file_bytes(int fd);

// Whether `fd` is open on the file `st` describes (the same device and
// inode), under whatever name.
bool same_file(int fd, const struct stat& st);

#endif
