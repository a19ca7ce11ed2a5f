// tests/e2e/screen_test.cc
// The introductory screen and its two keys: from redirected input, and at
// a real terminal (a pseudo-terminal), where keys come without echo and
// the terminal must be left as it was found.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dezuruvi/writer.h"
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

struct session_options {
  // Run under a shell of our own, as a job in its own process group: the
  // group is then not orphaned, and the kernel lets a ^Z stop it.
  bool as_job = false;
  // A library to preload into the program.
  const char* preload = nullptr;
};

// The program on the slave side of a pseudo-terminal, as at a console.
class terminal_session {
 public:
  explicit terminal_session(const std::string& dir, session_options options = {}) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) std::abort();
    tcgetattr(slave_, &before_);
    int job_pid[2];
    if (pipe(job_pid) != 0) std::abort();
    child_ = fork();
    if (child_ == 0) {
      close(master_);
      close(job_pid[0]);
      if (chdir(dir.c_str()) != 0 || login_tty(slave_) != 0) _exit(120);
      setenv("TZ", "UTC", 1);
      if (options.preload != nullptr) {
        setenv("LD_PRELOAD", options.preload, 1);
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
      }
      for (int s : {SIGINT, SIGTSTP, SIGPIPE}) signal(s, SIG_DFL);
      if (options.as_job) run_as_job(job_pid[1]);
      execl(DEZURUVI_BINARY_PATH, "dezuruvi", static_cast<char*>(nullptr));
      _exit(121);
    }
    close(job_pid[1]);
    if (!options.as_job || read(job_pid[0], &program_, sizeof program_) != sizeof program_)
      program_ = child_;
    close(job_pid[0]);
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
  // Reads what the screen shows for `ms` milliseconds.
  void read_for(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) read_some(20);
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

  // The process of the program itself, and whether it is stopped now.
  pid_t program() const { return program_; }
  bool wait_until_stopped() const {
    for (int i = 0; i < 200; ++i) {
      char state = '?';
      if (std::FILE* f = std::fopen(("/proc/" + std::to_string(program_) + "/stat").c_str(), "r")) {
        if (std::fscanf(f, "%*d (%*[^)]) %c", &state) != 1) state = '?';
        std::fclose(f);
      }
      if (state == 'T') return true;
      usleep(10 * 1000);
    }
    return false;
  }
  // Waits until the terminal no longer echoes: the program has it again.
  bool wait_until_taken() const {
    for (int i = 0; i < 200; ++i) {
      termios now;
      tcgetattr(slave_, &now);
      if ((now.c_lflag & ECHO) == 0) return true;
      usleep(10 * 1000);
    }
    return false;
  }

 private:
  // In the child, which leads the terminal's session: starts the program
  // in a process group of its own, in the foreground, and waits for it.
  [[noreturn]] static void run_as_job(int report_fd) {
    int go[2];
    if (pipe(go) != 0) _exit(122);
    const pid_t job = fork();
    if (job == 0) {
      close(go[1]);
      char ready;
      if (read(go[0], &ready, 1) != 1) _exit(123);
      execl(DEZURUVI_BINARY_PATH, "dezuruvi", static_cast<char*>(nullptr));
      _exit(121);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    if (write(report_fd, &job, sizeof job) != sizeof job || write(go[1], "g", 1) != 1) _exit(124);
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }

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
  pid_t child_ = -1, program_ = -1;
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

// Each form a key can take at a terminal is one keystroke: it answers the
// first prompt alone and leaves the second waiting. Two plain keys typed
// at once answer both prompts in turn.
TEST_F(screen, terminal_keystrokes) {
  static const struct {
    const char* key;
    const char* label;
  } cases[] = {
      {"\x1b[A", "cursor up"},
      {"\x1bOP", "F1, application mode"},
      {"\x1b[[A", "F1 at the Linux console"},
      {"\x1b[15~", "F5"},
      {"\x1b", "Escape alone"},
      {"\xc3\xa9", "a UTF-8 letter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    scratch_dir here;
    ASSERT_TRUE(write_database(here.path(), one_person().files()));
    terminal_session t(here.path());
    ASSERT_TRUE(t.wait_for(first_prompt));
    t.type(c.key);
    ASSERT_TRUE(t.wait_for(second_prompt));
    usleep(200 * 1000);  // the second prompt is waiting, not answered
    t.type("x");
    EXPECT_EQ(2, t.finish());
    EXPECT_TRUE(t.settings_restored());
  }
  scratch_dir here;
  ASSERT_TRUE(write_database(here.path(), one_person().files()));
  terminal_session t(here.path());
  ASSERT_TRUE(t.wait_for(first_prompt));
  t.type("ab");
  EXPECT_EQ(0, t.finish());
  EXPECT_TRUE(file_exists(here.file("zelmor.ged")));
}

// A Ctrl-C in the instant the terminal leaves echo mode still puts it
// back: a preloaded tcsetattr raises SIGINT right after its first change.
TEST_F(screen, terminal_signal_as_the_terminal_changes) {
  write(one_person());
  session_options options;
  options.preload = SIGNAL_AFTER_TCSETATTR_LIBRARY;
  terminal_session t(dir_.path(), options);
  EXPECT_EQ(128 + SIGINT, t.finish());
  EXPECT_TRUE(t.settings_restored());
  EXPECT_FALSE(file_exists(dir_.file("zelmor.ged")));
}

// A ^Z at a prompt gives the terminal back while the run is stopped; when
// it is continued, it takes the terminal again and goes on.
TEST_F(screen, terminal_stop_and_continue) {
  write(one_person());
  session_options options;
  options.as_job = true;
  terminal_session t(dir_.path(), options);
  ASSERT_TRUE(t.wait_for(first_prompt));
  ASSERT_TRUE(t.wait_until_taken());
  t.type("\x1a");
  ASSERT_TRUE(t.wait_until_stopped());
  EXPECT_TRUE(t.settings_restored());
  ASSERT_EQ(0, kill(t.program(), SIGCONT));
  ASSERT_TRUE(t.wait_until_taken());
  t.type("k");
  ASSERT_TRUE(t.wait_for(second_prompt));
  t.type("s");
  EXPECT_EQ(0, t.finish());
  EXPECT_TRUE(t.settings_restored());
  EXPECT_TRUE(file_exists(dir_.file("zelmor.ged")));
}

// While the writer waits on a slow disk, the console shows the record
// being written: zelmor.ged is a FIFO that nobody reads for a while. Each
// person has a long note, so that the console's own buffer would fill
// only long after the writer has had to wait.
TEST_F(screen, terminal_progress_while_the_disk_waits) {
  database_builder db;
  person_values p;
  p.given_1 = "JOHN";
  p.surname = "SMITH";
  p.notes = db.add_note_chain(std::vector<std::string>(50, std::string(50, 'n')));
  for (int i = 0; i < 800; ++i) db.add_person(p);
  write(db);
  ASSERT_EQ(0, mkfifo(dir_.file("zelmor.ged").c_str(), 0644));
  const int fifo = open(dir_.file("zelmor.ged").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  const long capacity = fcntl(fifo, F_GETPIPE_SZ);
  terminal_session t(dir_.path());
  ASSERT_TRUE(t.wait_for(first_prompt));
  t.type("ab");
  ASSERT_TRUE(t.wait_for("Processing person number"));
  t.read_for(500);  // the writer is blocked by now
  const std::string shown = t.shown();
  const std::size_t last = shown.rfind("Processing person number ");
  const int person = std::atoi(shown.c_str() + last + std::strlen("Processing person number "));

  // Drains the file, and the screen beside it, so that neither blocks.
  std::string file;
  char bytes[65536];
  for (ssize_t n; (n = read(fifo, bytes, sizeof bytes)) != 0;) {
    if (n > 0) file.append(bytes, std::size_t(n));
    else if (errno == EAGAIN) t.read_for(5);
    else break;
  }
  close(fifo);
  EXPECT_EQ(0, t.finish());
  // The writer waits with the pipe full, in a write that holds the start
  // of the record shown.
  auto opening = [&](int n) { return file.find("\r\n0 @I" + std::to_string(n) + "@ INDI\r\n"); };
  ASSERT_NE(std::string::npos, opening(person));
  EXPECT_GT(opening(person + 1), std::size_t(capacity)) << "person " << person;
  EXPECT_LE(opening(person), std::size_t(capacity) + output::buffer_size) << "person " << person;
}
