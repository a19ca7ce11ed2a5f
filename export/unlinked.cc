// export/unlinked.cc
#include "export/unlinked.h"

#include <algorithm>
#include <string>

#include "core/records.h"
#include "export/date.h"
#include "export/links.h"
#include "export/report.h"

namespace {

// Whether an event record's date says anything: "?" or "??/??/????"
// gives no date, as no event of one is made.
bool gives_date(const place& where) {
  return convert_date(where.date_chars(), where.date_length()).gives_anything();
}

// Whether a text says anything: in `page`, once it is known; before, in
// every page, `*depends` set where that depends on the page.
bool says(const unsigned char* chars, int length, const code_page_decoder* page, bool* depends) {
  if (page != nullptr) return page->says_something(chars, length);
  if (says_something_in_every_page(chars, length)) return true;
  if (says_something(chars, length)) *depends = true;
  return false;
}

}  // namespace

void unlinked_records::start(std::int64_t persons, const owned_records& written) {
  persons_ = persons;
  written_ = &written;
  for (by_owner* b : {&notes_, &events_}) {
    for (int o = 0; o <= owners; ++o) b->start[o] = 0;
    b->kept = b->others = 0;
    b->depend_on_page = false;
  }
}

int unlinked_records::owner_of(int person_num) const {
  return person_num >= 0 && person_num < persons_ && person_num < owners ? person_num : -1;
}

bool unlinked_records::unreached_note(std::int64_t k, const unsigned char* raw, const code_page_decoder* page,
                                      bool* depends, int* owner) const {
  if (k < owners && written_->note_writer(int(k)) >= 0) return false;
  const text_at<51> line = note_text(raw);
  if (!says(line.chars(), line.length(), page, depends)) return false;
  *owner = owner_of(decode_owner(raw));
  return true;
}

bool unlinked_records::unreached_place(std::int64_t k, const unsigned char* raw, const code_page_decoder* page,
                                       bool* depends, int* owner) const {
  if (k < owners && !written_->event_writer(int(k)).none()) return false;
  place where;
  decode_record(raw, &where);
  if (!gives_date(where) && !says(where.place_chars(), where.place_length(), page, depends)) return false;
  *owner = owner_of(decode_owner(raw));
  return true;
}

void unlinked_records::count(by_owner& b, int owner) {
  if (owner >= 0 && b.kept < most_records) {
    ++b.start[owner + 1];
    ++b.kept;
  } else {
    ++b.others;
  }
}

void unlinked_records::count_note(std::int64_t k, const unsigned char* raw) {
  int owner;
  if (unreached_note(k, raw, nullptr, &notes_.depend_on_page, &owner)) count(notes_, owner);
}

void unlinked_records::count_place(std::int64_t k, const unsigned char* raw) {
  int owner;
  if (unreached_place(k, raw, nullptr, &events_.depend_on_page, &owner)) count(events_, owner);
}

// Counted again in the page, where some record's text says something in
// one page and not in another.
bool unlinked_records::recount(record_file& file, bool notes, const code_page_decoder& page, by_owner& b) {
  for (int o = 0; o <= owners; ++o) b.start[o] = 0;
  b.kept = b.others = 0;
  file.rewind();
  std::int64_t k = 0;
  int owner;
  for (const unsigned char* raw; (raw = file.next_record()) != nullptr; ++k)
    if (notes ? unreached_note(k, raw, &page, nullptr, &owner) : unreached_place(k, raw, &page, nullptr, &owner))
      count(b, owner);
  return file.error() == 0;
}

// The second pass of a kind: each record counted to be kept goes to its
// owner's place, in file order; any other is told.
report::unlinked_record unlinked_records::told(const record_file& file, const char* person_file, std::int64_t k,
                                       const unsigned char* raw, int owner) const {
  const int named = decode_owner(raw);
  return {file.name(), k + 1, named >= 0 ? named + 1LL : 0, owner >= 0, person_file, persons_};
}

bool unlinked_records::place_notes(record_file& note_file, const char* person_file, code_page_decoder& page,
                                   repair_log& log) {
  static_assert(owners <= linkable_records, "the buckets' fill has linkable_records places");
  int* const fill = begin_buckets(notes_.start, owners);
  note_file.rewind();
  std::int64_t k = 0;
  for (const unsigned char* raw; (raw = note_file.next_record()) != nullptr; ++k) {
    int owner;
    if (!unreached_note(k, raw, &page, nullptr, &owner)) continue;
    if (owner >= 0 && fill[owner] < notes_.start[owner + 1]) {
      notes_.record[fill[owner]++] = std::int32_t(k);
      continue;
    }
    log.repair(report::unlinked_note(told(note_file, person_file, k, raw, owner),
                                     report_text(page, note_text(raw).chars(), note_text(raw).length(), false)));
  }
  return note_file.error() == 0;
}

bool unlinked_records::place_events(record_file& place_file, const char* person_file, code_page_decoder& page,
                                    repair_log& log) {
  int* const fill = begin_buckets(events_.start, owners);
  place_file.rewind();
  std::int64_t k = 0;
  place where;
  for (const unsigned char* raw; (raw = place_file.next_record()) != nullptr; ++k) {
    int owner;
    if (!unreached_place(k, raw, &page, nullptr, &owner)) continue;
    if (owner >= 0 && fill[owner] < events_.start[owner + 1]) {
      events_.record[fill[owner]++] = std::int32_t(k);
      continue;
    }
    decode_record(raw, &where);
    const std::string date = gives_date(where)
                                 ? report_text(page, where.date_chars(), where.date_length(), false)
                                 : std::string();
    const std::string at = page.says_something(where.place_chars(), where.place_length())
                               ? report_text(page, where.place_chars(), where.place_length(), false)
                               : std::string();
    log.repair(report::unlinked_event(told(place_file, person_file, k, raw, owner), date, at));
  }
  return place_file.error() == 0;
}

bool unlinked_records::finish(database_input& db, code_page_decoder& page, repair_log& log) {
  if (notes_.depend_on_page && !recount(db.notes, true, page, notes_)) return false;
  if (events_.depend_on_page && !recount(db.place, false, page, events_)) return false;
  // Nearly every database has none of either: no second pass at all.
  if ((notes_.kept > 0 || notes_.others > 0) && !place_notes(db.notes, db.persons.name(), page, log)) return false;
  return (events_.kept == 0 && events_.others == 0) || place_events(db.place, db.persons.name(), page, log);
}

bool chain_order(record_file& note_file, record_list lines, std::vector<std::int32_t>* order) {
  order->clear();
  const std::size_t n = std::size_t(lines.end() - lines.begin());
  // Where each line leads among them: an index, or -1.
  std::vector<std::int64_t> next(n, -1);
  std::vector<bool> led_to(n, false), placed(n, false);
  notes jottings;
  for (std::size_t i = 0; i < n; ++i) {
    if (!fetch_record(note_file, lines.begin()[i], &jottings)) return false;
    const std::int32_t* at = std::lower_bound(lines.begin(), lines.end(), jottings.next_entry);
    if (jottings.next_entry >= 0 && at != lines.end() && *at == jottings.next_entry &&
        std::size_t(at - lines.begin()) != i) {
      next[i] = at - lines.begin();
      led_to[std::size_t(next[i])] = true;
    }
  }
  auto follow = [&](std::size_t i) {
    for (std::int64_t k = std::int64_t(i); k >= 0 && !placed[std::size_t(k)]; k = next[std::size_t(k)]) {
      placed[std::size_t(k)] = true;
      order->push_back(lines.begin()[k]);
    }
  };
  for (std::size_t i = 0; i < n; ++i)
    if (!led_to[i]) follow(i);
  for (std::size_t i = 0; i < n; ++i) follow(i);
  return true;
}
