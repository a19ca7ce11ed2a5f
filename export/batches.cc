// export/batches.cc
#include "export/batches.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "system/processors.h"
#include "system/write_all.h"

// The first text outside ASCII is the first batch's that decoded one,
// named with the first value written outside ASCII from then on.
void findings_total::add(const batch_findings& found) {
  sum_.note_lines += found.note_lines;
  sum_.non_ascii += found.non_ascii;
  sum_.upper_controls += found.upper_controls;
  for (int b = 0; b < 128; ++b) sum_.undefined[b] += found.undefined[b];
  if (found.first_owner.empty()) return;
  if (sum_.first_owner.empty()) sum_.first_owner = found.first_owner;
  if (first_non_ascii_.empty() && !found.first_written.empty())
    first_non_ascii_ = sum_.first_owner + ": " + found.first_written;
}

void file_writer::write(const char* data, std::size_t size) {
  if (size == 0 || error_ != 0) return;
  error_ = write_all(fd_, data, size);
}

void batch_queue::begin(std::int64_t last) {
  std::lock_guard<std::mutex> hold(lock_);
  last_ = last;
  returned_.notify_all();
}

std::int64_t batch_queue::next_batch() {
  std::unique_lock<std::mutex> hold(lock_);
  returned_.wait(hold, [this] { return last_ >= 0 || stopped_; });
  return !stopped_ && next_ <= last_ ? next_++ : -1;
}

void batch_queue::write_rest() {
  std::unique_lock<std::mutex> hold(lock_);
  while (!stopped_ && next_written_ <= last_ + 1)
    if (!write_next(hold)) posted_.wait(hold);
}

bool batch_queue::read_failed(int* input) const {
  *input = failed_input_;
  return failed_input_ >= 0;
}

void batch_queue::post_part(batch_part part) {
  batch_output& owner = *part.owner;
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
  returned_.notify_all();
}

// The parts of a batch come from the one thread that took it, in the
// order it posted them: the first of them in the queue is the next. A
// read that failed stops the run once its batch is written: what is
// posted after it is dropped.
bool batch_queue::write_next(std::unique_lock<std::mutex>& hold) {
  auto at = parts_.begin();
  while (at != parts_.end() && at->batch != next_written_) ++at;
  if (at == parts_.end()) return false;
  batch_part part = std::move(*at);
  parts_.erase(at);
  hold.unlock();
  for (repair_line& line : part.repairs) log_.repair(std::move(line));
  out_.write(part.data, part.size);
  if (part.last && part.read_failed)
    failed_input_ = part.owner->input_;
  else if (part.last)
    found_.add(part.found);
  hold.lock();
  give_back(part);
  if (part.last) ++next_written_;
  if (failed_input_ >= 0) {
    stopped_ = true;
    for (const batch_part& p : parts_) give_back(p);
    parts_.clear();
  }
  return true;
}

template <class Ready>
void batch_queue::wait_for(std::unique_lock<std::mutex>& hold, const batch_output& output, Ready ready) {
  while (!ready()) {
    if (!output.writer_)
      returned_.wait(hold);
    else if (!write_next(hold))
      posted_.wait(hold);
  }
}

batch_output::batch_output(batch_queue& queue, int input, bool writer)
    : queue_(queue), input_(input), writer_(writer), storage_(new char[std::size_t(buffers) * gedcom_lines::buffer_size]) {
  for (bool& f : free_) f = true;
}

// The writer writes what it can after each part it posts: its own parts,
// as a rule, once the helpers' batches before them are written.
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
  std::unique_lock<std::mutex> hold(queue_.lock_);
  queue_.wait_for(hold, *this, [this] { return posted_ < most_posted || queue_.stopped_; });
  queue_.post_part(std::move(part));
  if (writer_)
    while (queue_.write_next(hold)) {
    }
}

char* batch_output::free_buffer() {
  for (int k = 0; k < buffers; ++k)
    if (free_[k]) {
      free_[k] = false;
      return storage_.get() + std::size_t(k) * gedcom_lines::buffer_size;
    }
  return nullptr;
}

char* batch_output::take(char* data, std::size_t size) {
  if (data != nullptr) post(data, size, false, false, {});
  std::unique_lock<std::mutex> hold(queue_.lock_);
  char* buffer = nullptr;
  queue_.wait_for(hold, *this, [&] { return (buffer = free_buffer()) != nullptr; });
  return buffer;
}

void batch_output::finish(batch_findings found, bool read_failed) {
  post(nullptr, 0, true, read_failed, std::move(found));
}

void batch_output::repair(repair_line line) {
  kept_.push_back(std::move(line));
  if (kept_.size() >= most_kept) post(nullptr, 0, false, false, {});
}

namespace {

// A batch's records, persons then families: batch k (from 1) holds
// records (k - 1) * batch_records up to the next batch's first.
struct batch_plan {
  std::int64_t records;
  std::int64_t batch_records;
  std::int64_t last() const { return (records + batch_records - 1) / batch_records; }
  std::int64_t first(std::int64_t batch) const { return (batch - 1) * batch_records; }
  std::int64_t end(std::int64_t batch) const { return std::min(records, batch * batch_records); }
};

// One thread's part of the work: its own input, lines and repairs.
struct worker {
  worker(database_input& db, int input, bool writer, const export_settings& settings, const export_tables& tables,
         const code_page_decoder& decoder, batch_queue& queue)
      : output(queue, input, writer), lines(output), convert(db, settings, tables, decoder, lines, output) {}
  batch_output output;
  gedcom_lines lines;
  exporter convert;
};

// Converts the batches the queue hands out until there are none, or
// until one's read fails.
void convert_batches(worker& w, batch_queue& queue, const batch_plan& plan) {
  for (std::int64_t b; (b = queue.next_batch()) > 0;) {
    w.output.start(b);
    const bool whole = w.convert.write_records(plan.first(b), plan.end(b));
    if (whole)
      w.lines.hand_over();
    else
      w.lines.discard();
    w.output.finish(w.convert.take_findings(), !whole);
    if (!whole) return;
  }
}

// A thread beside the writer. It makes its worker itself, so that the
// worker's memory is its own, while the writer links the relations; the
// worker is kept until the thread is joined, when every part it posted
// has been written.
class helper {
 public:
  helper(database_input& db, int input, const export_settings& settings, const export_tables& tables,
         const code_page_decoder& decoder, batch_queue& queue, const batch_plan& plan)
      : db_(db), input_(input), settings_(settings), tables_(tables), decoder_(decoder), queue_(queue), plan_(plan) {}
  bool start() { return start_thread(&thread_, run, this, 1 << 20); }
  void join() { pthread_join(thread_, nullptr); }

 private:
  static void* run(void* self) {
    helper& h = *static_cast<helper*>(self);
    h.work_ = std::make_unique<worker>(h.db_, h.input_, false, h.settings_, h.tables_, h.decoder_, h.queue_);
    convert_batches(*h.work_, h.queue_, h.plan_);
    return nullptr;
  }
  database_input& db_;
  const int input_;
  const export_settings& settings_;
  const export_tables& tables_;
  const code_page_decoder& decoder_;
  batch_queue& queue_;
  const batch_plan& plan_;
  std::unique_ptr<worker> work_;
  pthread_t thread_{};
};

}  // namespace

bool export_batches(database_input* inputs, int input_count, const export_settings& settings, int families,
                    family_links& links, const export_tables& tables, const code_page_decoder& decoder,
                    file_writer& out, repair_log& log, findings_total* found, int* failed_input) {
  database_input& db = inputs[0];
  // Whether there will be two batches or more is known from the files'
  // sizes: the helpers start at once, and wait while the links are made.
  batch_plan plan{0, std::max(settings.batch_records, std::int64_t(1))};
  const bool batches = db.persons.record_count() + families > plan.batch_records;
  const int threads = batches ? std::min({settings.threads, input_count, most_threads}) : 1;
  batch_queue queue(out, log);
  std::unique_ptr<helper> helpers[most_threads];
  int started = 0;
  std::unique_ptr<worker> writer;
  // Memory that runs out on this thread must not unwind the queue from
  // under the helpers: it ends the run as it does on a helper, through
  // std::terminate and the front end's handler.
  try {
    for (int k = 1; k < threads; ++k) {
      helpers[started] = std::make_unique<helper>(inputs[k], k, settings, tables, decoder, queue, plan);
      if (!helpers[started]->start()) break;
      ++started;
    }
    writer = std::make_unique<worker>(db, 0, true, settings, tables, decoder, queue);
    links.link(log);
    plan.records = links.persons() + families;
    writer->output.start(0);
    writer->convert.write_header();
    writer->lines.hand_over();
    writer->output.finish({}, false);
    queue.begin(plan.last());
    convert_batches(*writer, queue, plan);
    writer->output.start(plan.last() + 1);
    writer->convert.write_trailer();
    writer->lines.hand_over();
    writer->output.finish({}, false);
    queue.write_rest();
  } catch (...) {
    std::terminate();
  }
  for (int k = 0; k < started; ++k) helpers[k]->join();
  *found = queue.found();
  if (queue.read_failed(failed_input)) return false;
  // Every person and family is written: the families are looked at
  // again, each against the dates of its members.
  writer->convert.look_at_families(log);
  if (db.persons.error() == 0) return true;
  *failed_input = 0;
  return false;
}
