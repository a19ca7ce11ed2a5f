// export/batches.cc
#include "export/batches.h"

#include <utility>

#include "system/write_all.h"

// The first text outside ASCII is the first batch's that decoded one,
// named with the first value written outside ASCII from then on.
void findings_total::add(const batch_findings& found) {
  sum_.note_lines += found.note_lines;
  sum_.non_ascii += found.non_ascii;
  if (found.first_owner.empty()) return;
  if (sum_.first_owner.empty()) sum_.first_owner = found.first_owner;
  if (first_non_ascii_.empty() && !found.first_written.empty())
    first_non_ascii_ = sum_.first_owner + ": " + found.first_written;
}

file_writer::file_writer(int fd, bool write_back)
    : fd_(fd), write_back_(write_back), buffer_(new char[gedcom_lines::buffer_size]) {}

char* file_writer::take(char* data, std::size_t size) {
  if (data != nullptr) write(data, size);
  return buffer_.get();
}

void file_writer::write(const char* data, std::size_t size) {
  if (size == 0 || error_ != 0) return;
  error_ = write_all(fd_, data, size);
  if (error_ == 0 && write_back_) back_.written(fd_, size);
}

std::int64_t batch_queue::next_batch() {
  std::lock_guard<std::mutex> hold(lock_);
  return !stopped_ && next_ <= last_ ? next_++ : -1;
}

// The parts of one batch come from the one thread that took it, in the
// order it posted them: the first of them in the queue is the next.
batch_part batch_queue::next_part(std::int64_t batch) {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    for (auto at = parts_.begin(); at != parts_.end(); ++at) {
      if (at->batch != batch) continue;
      batch_part part = std::move(*at);
      parts_.erase(at);
      return part;
    }
    posted_.wait(hold);
  }
}

void batch_queue::done(const batch_part& part) {
  std::lock_guard<std::mutex> hold(lock_);
  give_back(part);
  returned_.notify_all();
}

void batch_queue::stop() {
  std::lock_guard<std::mutex> hold(lock_);
  stopped_ = true;
  for (const batch_part& part : parts_) give_back(part);
  parts_.clear();
  returned_.notify_all();
}

void batch_queue::post(batch_part part) {
  std::unique_lock<std::mutex> hold(lock_);
  batch_output& owner = *part.owner;
  returned_.wait(hold, [&] { return stopped_ || owner.posted_ < batch_output::most_posted; });
  ++owner.posted_;
  if (stopped_) {
    give_back(part);
    return;
  }
  parts_.push_back(std::move(part));
  posted_.notify_one();
}

void batch_queue::give_back(const batch_part& part) {
  batch_output& owner = *part.owner;
  --owner.posted_;
  if (part.data != nullptr)
    owner.free_[(part.data - owner.storage_.get()) / std::ptrdiff_t(gedcom_lines::buffer_size)] = true;
}

batch_output::batch_output(batch_queue& queue, int input)
    : queue_(queue), input_(input), storage_(new char[std::size_t(buffers) * gedcom_lines::buffer_size]) {
  for (bool& f : free_) f = true;
}

void batch_output::post(char* data, std::size_t size, bool last, bool read_failed, batch_findings found) {
  batch_part part;
  part.owner = this;
  part.batch = batch_;
  part.repairs = std::move(kept_);
  kept_.clear();
  part.data = data;
  part.size = size;
  part.last = last;
  part.read_failed = read_failed;
  part.found = std::move(found);
  queue_.post(std::move(part));
}

char* batch_output::take(char* data, std::size_t size) {
  if (data != nullptr) post(data, size, false, false, {});
  std::unique_lock<std::mutex> hold(queue_.lock_);
  for (;;) {
    for (int k = 0; k < buffers; ++k)
      if (free_[k]) {
        free_[k] = false;
        return storage_.get() + std::size_t(k) * gedcom_lines::buffer_size;
      }
    queue_.returned_.wait(hold);
  }
}

void batch_output::finish(batch_findings found, bool read_failed) {
  post(nullptr, 0, true, read_failed, std::move(found));
}

void batch_output::repair(const std::string& line) {
  kept_.push_back(line);
  if (kept_.size() >= most_kept) post(nullptr, 0, false, false, {});
}
