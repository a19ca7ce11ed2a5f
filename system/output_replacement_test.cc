// system/output_replacement_test.cc
// An old output file is replaced by a new one only where nothing but the
// time it takes can tell; any other is opened where it is, as before.
#include "system/output_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/fixture/database_builder.h"
#include "tests/fixture/run_program.h"
#include "tests/fixture/scratch_dir.h"

namespace {

const std::string large(2 << 20, 'x');  // past the size from which files are replaced

ino_t inode_of(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct opened {
  int error;
  bool regular;
  ino_t inode;  // of the open file
};

opened open_with(output_replacement& r, const std::string& path) {
  int fd = -1;
  bool regular = false;
  opened o{r.open(path.c_str(), &fd, &regular), regular, 0};
  struct stat st;
  if (o.error == 0 && fstat(fd, &st) == 0) o.inode = st.st_ino;
  if (fd >= 0) close(fd);
  return o;
}

}  // namespace

// A large file of its own is replaced by a new one with its permissions,
// and nothing is left beside it. A small file, a file with a second name,
// a symbolic link, a file with an extended attribute: each is opened
// where it is (the caller empties it), its other name, link or attribute
// as they were.
TEST(output_replacement, only_a_large_file_of_its_own_is_replaced) {
  static const struct {
    const char* what;
    bool replaced;
    bool small;
    bool second_name;
    bool symbolic_link;
    bool attribute;
  } cases[] = {
      {"a large file of its own", true, false, false, false, false},
      {"a small file", false, true, false, false, false},
      {"a file with a second name", false, false, true, false, false},
      {"a symbolic link", false, false, false, true, false},
      {"a file with an extended attribute", false, false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    const std::string name = dir.file("zelmor.ged");
    const std::string file = c.symbolic_link ? dir.file("target.ged") : name;
    ASSERT_TRUE(write_file(file, c.small ? std::string(100, 'x') : large));
    ASSERT_EQ(0, chmod(file.c_str(), 0604));
    if (c.second_name) {
      ASSERT_EQ(0, link(name.c_str(), dir.file("other.ged").c_str()));
    }
    if (c.symbolic_link) {
      ASSERT_EQ(0, symlink("target.ged", name.c_str()));
    }
    if (c.attribute && setxattr(name.c_str(), "user.kept", "1", 1, 0) != 0) {
      EXPECT_TRUE(errno == ENOTSUP || errno == EPERM) << errno;
      continue;  // a file system without them
    }
    const std::string before = listing(dir.path());
    const ino_t old = inode_of(file);
    output_replacement r;
    const opened o = open_with(r, name);
    ASSERT_EQ(0, o.error);
    EXPECT_TRUE(o.regular);
    EXPECT_EQ(c.replaced, o.inode != old);
    EXPECT_EQ(o.inode, inode_of(file));
    r.finish();
    EXPECT_FALSE(r.make_room());  // nothing left to wait for
    EXPECT_EQ(before, listing(dir.path()));
    struct stat st;
    ASSERT_EQ(0, stat(name.c_str(), &st));
    EXPECT_EQ(0604u, st.st_mode & 07777);
    ASSERT_EQ(0, lstat(name.c_str(), &st));
    EXPECT_EQ(c.symbolic_link, S_ISLNK(st.st_mode));
    if (c.second_name) {
      EXPECT_EQ(old, inode_of(dir.file("other.ged")));
    }
    if (c.attribute) {
      char value[4] = {};
      EXPECT_EQ(1, getxattr(name.c_str(), "user.kept", value, sizeof value));
    }
  }
}

TEST(output_replacement, a_missing_file_is_created_and_a_missing_directory_is_an_error) {
  scratch_dir dir;
  output_replacement r;
  const opened made = open_with(r, dir.file("zelmor.ged"));
  EXPECT_EQ(0, made.error);
  EXPECT_TRUE(made.regular);
  EXPECT_TRUE(file_exists(dir.file("zelmor.ged")));
  EXPECT_EQ(ENOENT, open_with(r, dir.file("no-such-dir/zelmor.ged")).error);
  const opened device = open_with(r, "/dev/null");
  EXPECT_EQ(0, device.error);
  EXPECT_FALSE(device.regular);
}

namespace {

// Room that is freed once.
class freed_once : public room_maker {
 public:
  bool make_room() override {
    ++asked;
    return asked == 1;
  }
  int asked = 0;
};

}  // namespace

// A write that finds no room waits for the room being freed and is tried
// again, once for each time room was made.
TEST(write_all, a_write_that_finds_no_room_is_tried_again_after_room_is_made) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  freed_once room;
  EXPECT_EQ(ENOSPC, write_all(full, "abc", 3, &room));
  EXPECT_EQ(2, room.asked);
  EXPECT_EQ(ENOSPC, write_all(full, "abc", 3));
  close(full);
}
