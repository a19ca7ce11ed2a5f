// export/unlinked.cc
#include "export/unlinked.h"

#include <algorithm>
#include <string>

#include "core/records.h"

namespace {

std::string number(long long n) { return std::to_string(n); }

bool says_something(const unsigned char* chars, int length) {
  for (int i = 0; i < length; ++i)
    if (chars[i] > ' ' && chars[i] != 127) return true;
  return false;
}

// A stored text for the log, in quotes: decoded, control bytes as blanks.
std::string quoted(const unsigned char* chars, int length, code_page_decoder& page) {
  unicode_text t;
  page.decode(chars, length, &t, true);
  trim_blanks(&t, false);
  char bytes[utf8_capacity];
  return "'" + std::string(bytes, std::size_t(utf8_of(t, bytes))) + "'";
}

}  // namespace

bool unlinked_records::mark_reached(database_input& db, std::int64_t persons, int families) {
  for (int k = 0; k < owners; ++k) note_reached_[k] = event_reached_[k] = false;
  auto reach_event = [this](int link) {
    if (link >= 0 && link < owners) event_reached_[link] = true;
  };
  notes jottings;
  db.persons.rewind();
  for (std::int64_t p = 0; p < persons; ++p) {
    // Only the links: the event links at 99 to 105, the note link at 113.
    const unsigned char* raw = db.persons.next_record();
    if (raw == nullptr) return false;
    for (int at = 99; at <= 105; at += 2) reach_event(decode_int16(raw + at));
    const int first_note = decode_int16(raw + 113);
    // The chain as the person's NOTE follows it: to its end, a record
    // already visited, or past the end of the file.
    visited_.start();
    for (int k = first_note; k >= 0 && visited_.first_visit(k); k = jottings.next_entry) {
      if (!fetch_record(db.notes, k, &jottings)) break;
      note_reached_[k] = true;
    }
    if (db.notes.error() != 0) return false;
  }
  marriage wed;
  for (int f = 0; f < families; ++f) {
    if (!fetch_record(db.marriages, f, &wed)) return false;
    reach_event(wed.place);
  }
  return true;
}

// Each kind goes through its file twice: once to count the records of
// each owner, once to put them in place, in file order.
bool unlinked_records::gather_notes(database_input& db, std::int64_t persons, code_page_decoder& page,
                                    repair_log& log) {
  int total = 0;  // kept on persons
  // The second pass only where the first found any to keep.
  for (int pass = 0; pass < 2 && (pass == 0 || total > 0); ++pass) {
    if (pass == 0)
      for (int o = 0; o <= owners; ++o) notes_.start[o] = 0;
    static int fill[owners];
    if (pass == 1) {
      for (int o = 0; o < owners; ++o) notes_.start[o + 1] += notes_.start[o];
      for (int o = 0; o < owners; ++o) fill[o] = notes_.start[o];
    }
    db.notes.rewind();
    std::int64_t k = 0;
    for (const unsigned char* raw; (raw = db.notes.next_record()) != nullptr; ++k) {
      if (k < owners && note_reached_[k]) continue;
      const int length = clamp_length(decode_int8(raw[2]), 50);
      if (!says_something(raw + 3, length)) continue;
      const int owner = decode_int16(raw);
      const bool kept = owner >= 0 && owner < persons && owner < owners;
      if (pass == 0) {
        if (kept && total < most_records) {
          ++notes_.start[owner + 1];
          ++total;
        } else {
          log.repair("note record " + number(k + 1) + ": no link reaches it" +
                     (kept ? "" : " and its owner " + number(owner) + " names no person") + "; its text is " +
                     quoted(raw + 3, length, page));
        }
      } else if (kept && fill[owner] < notes_.start[owner + 1]) {
        notes_.record[fill[owner]++] = std::int32_t(k);
      }
    }
    if (db.notes.error() != 0) return false;
  }
  return true;
}

bool unlinked_records::gather_events(database_input& db, std::int64_t persons, code_page_decoder& page,
                                     repair_log& log) {
  int total = 0;  // kept on persons
  // The second pass only where the first found any to keep.
  for (int pass = 0; pass < 2 && (pass == 0 || total > 0); ++pass) {
    if (pass == 0)
      for (int o = 0; o <= owners; ++o) events_.start[o] = 0;
    static int fill[owners];
    if (pass == 1) {
      for (int o = 0; o < owners; ++o) events_.start[o + 1] += events_.start[o];
      for (int o = 0; o < owners; ++o) fill[o] = events_.start[o];
    }
    db.place.rewind();
    std::int64_t k = 0;
    place where;
    for (const unsigned char* raw; (raw = db.place.next_record()) != nullptr; ++k) {
      if (k < owners && event_reached_[k]) continue;
      decode_record(raw, &where);
      const int date = where.date_length(), text = where.place_length();
      if (!says_something(where.date_chars(), date) && !says_something(where.place_chars(), text)) continue;
      const int owner = decode_int16(raw);
      const bool kept = owner >= 0 && owner < persons && owner < owners;
      if (pass == 0) {
        if (kept && total < most_records) {
          ++events_.start[owner + 1];
          ++total;
        } else {
          std::string holds;
          if (says_something(where.date_chars(), date))
            holds = "; its date is " + quoted(where.date_chars(), date, page);
          if (says_something(where.place_chars(), text))
            holds += "; its place is " + quoted(where.place_chars(), text, page);
          log.repair("place record " + number(k + 1) + ": no link reaches it" +
                     (kept ? "" : " and its owner " + number(owner) + " names no person") + holds);
        }
      } else if (kept && fill[owner] < events_.start[owner + 1]) {
        events_.record[fill[owner]++] = std::int32_t(k);
      }
    }
    if (db.place.error() != 0) return false;
  }
  return true;
}

bool unlinked_records::gather(database_input& db, std::int64_t persons, int families, code_page_decoder& page,
                              repair_log& log) {
  return mark_reached(db, persons, families) && gather_notes(db, persons, page, log) &&
         gather_events(db, persons, page, log);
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
