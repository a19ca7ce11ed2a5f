// dezuruvi/batches_test.cc
// Batches converted on two threads reach the file and the console in
// batch order, whichever thread converts which: a pass that ends inside
// a batch drops the rest of that pass, and a failed read stops the run
// where it is due.
#include "dezuruvi/batches.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <string>

#include "tests/fixture/database_builder.h"
#include "tests/fixture/scratch_dir.h"

namespace {

// The console of the test: the progress lines shown.
std::string shown;
void show(const char* text, std::size_t length) { shown.append(text, length); }
void before_write() {}

unsigned char storage[record_batches::buffers * record_batches::buffer_bytes];
record_batches::progress_room progress;

// A made-up database: batches 1 to 20 are persons, 21 to 35 families.
// Batch b holds b records, of b * 997 bytes each in every fifth batch,
// which then fills up to five buffers, and of 97 bytes in the others. A
// pass ends inside the batch `ends_...` names, and a read fails in batch
// `fails`.
constexpr std::int64_t persons_last = 20, families_last = 35;
struct plan {
  std::int64_t ends_persons = 0, ends_families = 0, fails = 0;
};

std::size_t record_size(std::int64_t b) { return b % 5 == 0 ? std::size_t(b) * 997 : 97; }
std::string record_bytes(std::int64_t b, int k) {
  return std::string(record_size(b), char('a' + (b + k) % 26));
}
std::string progress_line(std::int64_t b, int k) { return "rec " + std::to_string(b * 100 + k) + " \r"; }

// Converts batch b as a thread would; false on the failed read.
bool convert(batch_share& share, output& out, const plan& p, std::int64_t b) {
  share.start(b);
  const bool ends = b == p.ends_persons || b == p.ends_families;
  for (int k = 0; k < b; ++k) {
    if (b == p.fails && k == b / 2) {
      share.fail(out, 3, 5);
      return false;
    }
    if (ends && k == 1) break;
    share.progress_line(out, "rec ", b * 100 + k);
    const std::string bytes = record_bytes(b, k);
    out.bytes(bytes.data(), int(bytes.size()));
  }
  share.finish(out, ends);
  return true;
}

struct thread_args {
  record_batches* batches;
  const plan* p;
};

void* second_thread(void* raw) {
  const thread_args& a = *static_cast<thread_args*>(raw);
  batch_share share(*a.batches);
  output out(share);
  for (std::int64_t b; (b = a.batches->next_batch()) > 0;)
    if (!convert(share, out, *a.p, b)) break;
  return nullptr;
}

struct result {
  std::string file, progress;
  int write_error = -1;
  bool failed = false;
  int failure = 0, error = 0;
};

result run(const scratch_dir& dir, const plan& p) {
  const std::string path = dir.file("zelmor.ged");
  EXPECT_TRUE(write_file(path, "an earlier run"));
  shown.clear();
  result r;
  record_batches batches(storage, progress, show, before_write);
  EXPECT_TRUE(batches.start());
  thread_args args{&batches, &p};
  pthread_t thread;
  EXPECT_EQ(0, pthread_create(&thread, nullptr, second_thread, &args));
  batches.open(open(path.c_str(), O_WRONLY), true);
  {
    batch_share share(batches);
    output out(share);
    share.start(0);
    out.bytes("HEAD ", 5);
    share.finish(out, false);
    batches.begin(persons_last, families_last);
    for (std::int64_t b; (b = batches.next_batch()) > 0;)
      if (!convert(share, out, p, b)) break;
    share.start(families_last + 1);
    out.bytes(" TRLR", 5);
    share.finish(out, false);
    pthread_join(thread, nullptr);
    r.write_error = batches.finish();
  }
  r.failed = batches.read_failed(&r.failure, &r.error);
  r.file = read_file(path);
  r.progress = shown;
  return r;
}

// What one thread gives: every batch in order, up to the end of each
// pass, and no further than a failure.
result expected(const plan& p) {
  result r;
  r.write_error = 0;
  r.file = "HEAD ";
  for (std::int64_t b = 1; b <= families_last; ++b) {
    const std::int64_t end = b <= persons_last ? p.ends_persons : p.ends_families;
    if (end != 0 && b > end) continue;
    if (b == p.fails) {
      for (int k = 0; k < b / 2; ++k) r.progress += progress_line(b, k);
      r.failed = true;
      r.failure = 3;
      r.error = 5;
      return r;
    }
    for (int k = 0; k < (b == end ? 1 : b); ++k) {
      r.progress += progress_line(b, k);
      r.file += record_bytes(b, k);
    }
  }
  r.file += " TRLR";
  return r;
}

TEST(gedcom_batches, two_threads_write_in_batch_order) {
  static const struct {
    const char* name;
    plan p;
  } cases[] = {
      {"every batch", {}},
      {"the persons end in batch 7", {7, 0, 0}},
      {"the persons end in the last", {20, 0, 0}},
      {"the families end in their first", {0, 21, 0}},
      {"both passes end early", {3, 30, 0}},
      {"a read fails in batch 25", {0, 0, 25}},
      {"a read fails in a person batch dropped", {5, 0, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const result want = expected(c.p);
    for (int round = 0; round < 20; ++round) {
      scratch_dir dir;
      const result got = run(dir, c.p);
      EXPECT_EQ(want.write_error, got.write_error);
      EXPECT_EQ(want.failed, got.failed);
      EXPECT_EQ(want.failure, got.failure);
      EXPECT_EQ(want.error, got.error);
      EXPECT_EQ(want.progress, got.progress);
      if (want.failed) {
        // The failing batch's parts handed over before the failure are
        // written, and nothing after them.
        EXPECT_EQ(0u, want.file.compare(0, want.file.size(), got.file, 0, want.file.size()));
        EXPECT_LE(got.file.size(), want.file.size() + std::size_t(c.p.fails / 2) * record_size(c.p.fails));
      } else {
        EXPECT_EQ(want.file, got.file);
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A run stopped before its batches begin still empties the file it was
// given, as a run that failed before writing anything does.
TEST(gedcom_batches, a_run_stopped_before_it_begins_leaves_the_file_empty) {
  scratch_dir dir;
  const std::string path = dir.file("zelmor.ged");
  ASSERT_TRUE(write_file(path, "an earlier run"));
  record_batches batches(storage, progress, show, before_write);
  ASSERT_TRUE(batches.start());
  batches.open(open(path.c_str(), O_WRONLY), true);
  batches.stop();
  EXPECT_EQ(0, batches.finish());
  EXPECT_EQ(-1, batches.next_batch());
  EXPECT_EQ("", read_file(path));
}

}  // namespace
