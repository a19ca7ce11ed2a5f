// system/replace_file.h
// A file written whole or not at all: the bytes go into a temporary file
// beside the target, which is renamed over the target only once the last
// byte is written and the file closed. A target that is a symbolic link
// is followed to the file it names, as git's lock files do: that file is
// replaced, or made where the link leads, and the link stays. The new
// file keeps the old one's permissions, and its owner and group where the
// user may give them. On any failure, and when the run is interrupted,
// the target stays as it was and the temporary file is removed.
#ifndef DEZURUVI_SYSTEM_REPLACE_FILE_H
#define DEZURUVI_SYSTEM_REPLACE_FILE_H

#include <string>

class replacement_file {
 public:
  replacement_file() = default;
  ~replacement_file();
  replacement_file(const replacement_file&) = delete;
  replacement_file& operator=(const replacement_file&) = delete;

  // Creates the temporary file beside the file `target` names, its
  // symbolic links followed. Returns 0 or the error number: ELOOP for
  // links that lead round, ENOENT for one into a folder that is not
  // there.
  int create(const std::string& target);
  int fd() const { return fd_; }

  // Closes the temporary file and renames it over the target. Returns 0,
  // or the error number (the temporary file is then gone).
  int commit();

  // Removes the temporary file.
  void discard();
  // Removes the temporary file of the one replacement under way, if any,
  // from anywhere (a handler of a fatal failure on any thread): the
  // program is about to end.
  static void remove_at_exit();

 private:
  std::string target_;
  int fd_ = -1;
};

#endif
