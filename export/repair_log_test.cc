// export/repair_log_test.cc
// Repairs held for another thread's come out after them, in their order,
// however many there are.
#include "export/repair_log.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

namespace {

class kept_log : public repair_log {
 public:
  void repair(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

struct teller {
  held_log* log;
  int count;
};

void* tell(void* self) {
  const teller& t = *static_cast<teller*>(self);
  for (int i = 0; i < t.count; ++i) t.log->repair("held " + std::to_string(i));
  return nullptr;
}

}  // namespace

// Fewer than it holds, as many, and more: the thread that tells more waits
// for the other's repairs to be told first.
TEST(held_log, repairs_come_out_after_the_other_threads_in_their_order) {
  for (const int count : {0, 3, 5, 12}) {
    SCOPED_TRACE(count);
    kept_log out;
    held_log held(out, 5);
    teller t{&held, count};
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(&thread, nullptr, tell, &t));
    out.repair("first");  // the other thread's own, while the first holds
    out.repair("second");
    held.let_through();
    pthread_join(thread, nullptr);
    std::vector<std::string> expected = {"first", "second"};
    for (int i = 0; i < count; ++i) expected.push_back("held " + std::to_string(i));
    EXPECT_EQ(expected, out.lines);
  }
}
