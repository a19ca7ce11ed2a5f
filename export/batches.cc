// export/batches.cc
#include "export/batches.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

#include "system/write_all.h"

namespace {

constexpr std::size_t huge_page = std::size_t(1) << 21;
constexpr std::size_t storage_size =
    std::size_t(batch_turns::most_outputs) * batch_turns::output_buffers * gedcom_lines::buffer_size;

char* new_storage() {
  void* storage = std::aligned_alloc(huge_page, storage_size);
  if (storage == nullptr) throw std::bad_alloc();
  return static_cast<char*>(storage);
}

}  // namespace

// One thread's buffers are not worth a huge page: a small database's run
// would clear two megabytes to use a few kilobytes. The first thread's
// page is taken at once, before the threads start: the header, written
// later, would otherwise wait for it while a helper's work holds up the
// kernel's memory (letting go of the old file's pages, say).
void batch_turns::expect_outputs(int count) {
#ifdef MADV_HUGEPAGE
  if (count < 2) return;
  madvise(storage_, storage_size, MADV_HUGEPAGE);
  *static_cast<volatile char*>(storage_) = 0;
#else
  (void)count;
#endif
}

batch_turns::batch_turns(int fd, bool write_back, repair_log& log)
    : fd_(fd), write_back_(write_back), log_(log), storage_(new_storage()) {
  pthread_mutex_init(&lock_, nullptr);
  pthread_cond_init(&changed_, nullptr);
}

batch_turns::~batch_turns() {
  pthread_cond_destroy(&changed_);
  pthread_mutex_destroy(&lock_);
  std::free(storage_);
}

void batch_turns::join(batch_output* output) {
  pthread_mutex_lock(&lock_);
  int index = 0;
  while (index < output_count_ && outputs_[index] != nullptr) ++index;
  if (index == output_count_) ++output_count_;
  output->storage_ = storage_ + std::size_t(index) * output_buffers * gedcom_lines::buffer_size;
  outputs_[index] = output;
  pthread_mutex_unlock(&lock_);
}

void batch_turns::begin(std::int64_t last) {
  pthread_mutex_lock(&lock_);
  last_ = last;
  pthread_cond_broadcast(&changed_);
  pthread_mutex_unlock(&lock_);
}

std::int64_t batch_turns::next_batch() {
  pthread_mutex_lock(&lock_);
  while (last_ < 0 && !stopped_) pthread_cond_wait(&changed_, &lock_);
  const std::int64_t batch = !stopped_ && next_ <= last_ ? next_++ : -1;
  pthread_mutex_unlock(&lock_);
  return batch;
}

void batch_turns::stop() {
  pthread_mutex_lock(&lock_);
  stopped_ = true;
  pthread_cond_broadcast(&changed_);
  pthread_mutex_unlock(&lock_);
}

bool batch_turns::read_failed(int* input) const {
  *input = failed_input_;
  return failed_input_ >= 0;
}

// The lock is not held while a part is written: the other thread goes on
// posting meanwhile. Once the run has stopped, what is posted is dropped.
void batch_turns::write_due() {
  if (writing_) return;
  writing_ = true;
  for (;;) {
    batch_output* owner = nullptr;
    for (int i = 0; i < output_count_; ++i) {
      if (outputs_[i] == nullptr) continue;
      batch_output& o = *outputs_[i];
      if (stopped_) {
        for (const batch_output::part& p : o.posted_)
          if (p.data != nullptr) o.free_buffer(p.data);
        o.posted_.clear();
      } else if (!o.posted_.empty() && o.posted_.front().batch == turn_) {
        owner = &o;
      }
    }
    if (owner == nullptr) break;
    // Posted until written: its owner waits for it, and only adds parts
    // behind it.
    const batch_output::part& p = owner->posted_.front();
    pthread_mutex_unlock(&lock_);
    for (const std::string& line : p.repairs) log_.repair(line);
    if (p.data != nullptr) write_out(p.data, p.size);
    if (p.last && !p.read_failed) add(p.found);
    pthread_mutex_lock(&lock_);
    if (p.data != nullptr) owner->free_buffer(p.data);
    if (p.last && p.read_failed) {
      stopped_ = true;
      failed_input_ = owner->input_;
    } else if (p.last) {
      ++turn_;
    }
    owner->posted_.pop_front();
    pthread_cond_broadcast(&changed_);
  }
  writing_ = false;
}

void batch_turns::write_out(const char* data, std::size_t size) {
  if (size == 0 || error_ != 0) return;
  error_ = write_all(fd_, data, size);
  if (error_ == 0 && write_back_) back_.written(fd_, size);
}

// The first text outside ASCII is the first batch's that decoded one,
// named with the first value written outside ASCII from then on.
void batch_turns::add(const batch_findings& found) {
  found_.note_lines += found.note_lines;
  found_.non_ascii += found.non_ascii;
  found_.upper_controls += found.upper_controls;
  if (found.first_owner.empty()) return;
  if (found_.first_owner.empty()) found_.first_owner = found.first_owner;
  if (first_non_ascii_.empty() && !found.first_written.empty())
    first_non_ascii_ = found_.first_owner + ": " + found.first_written;
}

// Joined last, once whole: another thread may look at it from then on.
batch_output::batch_output(batch_turns& turns, int input) : turns_(turns), input_(input) {
  for (bool& f : free_) f = true;
  turns.join(this);
}

// The parts posted are written from the buffers: the output waits for
// them, or for the run to stop.
batch_output::~batch_output() {
  pthread_mutex_lock(&turns_.lock_);
  while (!posted_.empty() && !turns_.stopped_) pthread_cond_wait(&turns_.changed_, &turns_.lock_);
  for (int i = 0; i < turns_.output_count_; ++i)
    if (turns_.outputs_[i] == this) turns_.outputs_[i] = nullptr;
  pthread_mutex_unlock(&turns_.lock_);
}

void batch_output::post(char* data, std::size_t size, bool last, bool read_failed, batch_findings found) {
  part p{batch_, data, size, std::move(kept_), last, read_failed, std::move(found)};
  kept_.clear();
  pthread_mutex_lock(&turns_.lock_);
  posted_.push_back(std::move(p));
  turns_.write_due();
  pthread_mutex_unlock(&turns_.lock_);
}

char* batch_output::take(char* data, std::size_t size) {
  if (data != nullptr) post(data, size, false, false, {});
  pthread_mutex_lock(&turns_.lock_);
  for (;;) {
    for (int k = 0; k < buffers; ++k)
      if (free_[k]) {
        free_[k] = false;
        pthread_mutex_unlock(&turns_.lock_);
        return storage_ + std::size_t(k) * gedcom_lines::buffer_size;
      }
    pthread_cond_wait(&turns_.changed_, &turns_.lock_);
  }
}

void batch_output::finish(batch_findings found, bool read_failed) {
  post(nullptr, 0, true, read_failed, std::move(found));
}

void batch_output::repair(const std::string& line) {
  kept_.push_back(line);
  if (kept_.size() < most_kept) return;
  post(nullptr, 0, false, false, {});
  pthread_mutex_lock(&turns_.lock_);
  while (posted_.size() >= most_parts) pthread_cond_wait(&turns_.changed_, &turns_.lock_);
  pthread_mutex_unlock(&turns_.lock_);
}
