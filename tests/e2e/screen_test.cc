// tests/e2e/screen_test.cc
// The introductory screen and its two keys: from redirected input, and at
// a real terminal (a pseudo-terminal), where keys come without echo and
// the terminal must be left as it was found.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <csignal>
#include <cstring>

#include "tests/fixture/program_test.h"

namespace {

using screen = program_test;

database_builder one_person() {
  database_builder db;
  person_values p;
  p.given_1 = "JOHN";
  db.add_person(p);
  return db;
}

}  // namespace

TEST_F(screen, keys_from_redirected_input) {
  static const struct {
    const char* keys;
    bool stops;
  } cases[] = {
      {"", false},    // end of input at both prompts
      {"a", false},   // end of input at the second
      {"ab", false},
      {"a\n", false},
      {"a ", false},
      {"ax", true},
      {"aX", true},
      {"xa", false},  // the first key never matters
      {"\n\n", false},
      {"XX", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    scratch_dir here;
    ASSERT_TRUE(write_database(here.path(), one_person().files()));
    ASSERT_TRUE(write_file(here.file("zelmor.ged"), "an earlier run"));
    const program_run r = run_dezuruvi(here.path(), c.keys);
    EXPECT_EQ("", r.err);
    const std::string ged = read_file(here.file("zelmor.ged"));
    if (c.stops) {
      EXPECT_EQ(2, r.status);
      EXPECT_EQ(screen_text(), r.out);
      EXPECT_EQ("an earlier run", ged);
    } else {
      EXPECT_EQ(0, r.status);
      EXPECT_EQ(screen_text() + "\n\nProcessing person number 1 \r\n\n", r.out);
      EXPECT_EQ(expected_ged("0 @I1@ INDI\n1 NAME John //\n1 SEX M\n"), masked_date(ged));
    }
  }
}

TEST_F(screen, a_stop_creates_no_file) {
  write(one_person());
  const program_run r = run("?x");
  EXPECT_EQ(2, r.status);
  EXPECT_FALSE(file_exists(dir_.file("zelmor.ged")));
}

namespace {

// The program on the slave side of a pseudo-terminal, as at a console.
class terminal_session {
 public:
  explicit terminal_session(const std::string& dir) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) std::abort();
    tcgetattr(slave_, &before_);
    child_ = fork();
    if (child_ == 0) {
      close(master_);
      if (chdir(dir.c_str()) != 0 || login_tty(slave_) != 0) _exit(120);
      setenv("TZ", "UTC", 1);
      signal(SIGINT, SIG_DFL);
      execl(DEZURUVI_BINARY_PATH, "dezuruvi", static_cast<char*>(nullptr));
      _exit(121);
    }
  }
  ~terminal_session() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
    close(slave_);
  }

  // Reads the screen until `text` has appeared (or a few seconds pass).
  bool wait_for(const std::string& text) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (shown_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      read_some(100);
    }
    return true;
  }
  void type(const std::string& keys) { ASSERT_EQ(ssize_t(keys.size()), write(master_, keys.data(), keys.size())); }

  // Waits for the end of the program; returns its status as run_dezuruvi does.
  int finish() {
    int status = 0;
    for (int i = 0; i < 200 && waitpid(child_, &status, WNOHANG) == 0; ++i) read_some(50);
    if (waitpid(child_, &status, WNOHANG) == 0) return -1;
    child_ = -1;
    read_some(0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // True when the terminal's settings are those it had before the run.
  bool settings_restored() const {
    termios after;
    tcgetattr(slave_, &after);
    return after.c_iflag == before_.c_iflag && after.c_oflag == before_.c_oflag &&
           after.c_cflag == before_.c_cflag && after.c_lflag == before_.c_lflag &&
           std::memcmp(after.c_cc, before_.c_cc, sizeof after.c_cc) == 0;
  }

  const std::string& shown() const { return shown_; }

 private:
  void read_some(int wait_ms) {
    pollfd p = {master_, POLLIN, 0};
    while (poll(&p, 1, wait_ms) > 0) {
      char bytes[4096];
      const ssize_t n = read(master_, bytes, sizeof bytes);
      if (n <= 0) return;
      shown_.append(bytes, std::size_t(n));
      wait_ms = 0;
    }
  }

  int master_ = -1, slave_ = -1;
  pid_t child_ = -1;
  termios before_{};
  std::string shown_;
};

const char first_prompt[] = "Press any key to continue.....";
const char second_prompt[] = "Press X to stop or any other key to start.....";

}  // namespace

// An arrow key at the first prompt is one key: its bytes do not answer
// the second prompt, and nothing typed is echoed.
TEST_F(screen, terminal_arrow_key_then_x) {
  write(one_person());
  terminal_session t(dir_.path());
  ASSERT_TRUE(t.wait_for(first_prompt));
  t.type("\x1b[A");
  ASSERT_TRUE(t.wait_for(second_prompt));
  usleep(200 * 1000);  // the second prompt is waiting, not already answered
  t.type("x");
  EXPECT_EQ(2, t.finish());
  EXPECT_TRUE(t.settings_restored());
  // Nothing typed shows: each prompt is followed by the program's own text.
  EXPECT_NE(std::string::npos, t.shown().find(std::string(first_prompt) + "\r          This"));
  const std::string last = std::string(second_prompt) + "\r\n";
  ASSERT_GE(t.shown().size(), last.size());
  EXPECT_EQ(last, t.shown().substr(t.shown().size() - last.size()));
  EXPECT_FALSE(file_exists(dir_.file("zelmor.ged")));
}

TEST_F(screen, terminal_any_key_starts) {
  write(one_person());
  terminal_session t(dir_.path());
  ASSERT_TRUE(t.wait_for(first_prompt));
  t.type("q");
  ASSERT_TRUE(t.wait_for(second_prompt));
  t.type("\xc3\xa9");  // one key, é, in UTF-8
  EXPECT_EQ(0, t.finish());
  EXPECT_TRUE(t.settings_restored());
  EXPECT_NE(std::string::npos, t.shown().find(std::string(first_prompt) + "\r          This"));
  EXPECT_NE(std::string::npos,
            t.shown().find(std::string(second_prompt) + "\r\n\r\n\r\nProcessing person number 1"));
  EXPECT_TRUE(file_exists(dir_.file("zelmor.ged")));
}

TEST_F(screen, terminal_ctrl_c_restores_the_terminal) {
  for (const char* prompt : {first_prompt, second_prompt}) {
    SCOPED_TRACE(prompt);
    scratch_dir here;
    ASSERT_TRUE(write_database(here.path(), one_person().files()));
    terminal_session t(here.path());
    ASSERT_TRUE(t.wait_for(first_prompt));
    if (prompt == second_prompt) {
      t.type("k");
      ASSERT_TRUE(t.wait_for(second_prompt));
    }
    t.type("\x03");
    EXPECT_EQ(128 + SIGINT, t.finish());
    EXPECT_TRUE(t.settings_restored());
    EXPECT_FALSE(file_exists(here.file("zelmor.ged")));
  }
}
