// export/shifts.cc
#include "export/shifts.h"

#include <cstdlib>

#include "core/records.h"
#include "export/database_input.h"

namespace {

// Who each record names, were it as the links say.
std::int16_t event_first[linkable_records], event_second[linkable_records], note_first[linkable_records];

// Whether record k, read at `raw`, agrees with what links or its place
// say of it; whether it has anything to agree with. A record that names
// no person (-1) says nothing either way: as many a note or event record
// that no one is meant to own does.
struct evidence {
  char kind;
  bool has(std::int64_t k) const {
    if (k >= linkable_records) return false;
    if (kind == 'E') return event_first[k] >= 0;
    if (kind == 'N') return note_first[k] >= 0;
    return true;
  }
  bool silent(const unsigned char* raw) const { return (kind == 'E' || kind == 'N') && decode_owner(raw) == -1; }
  bool agrees(std::int64_t k, const unsigned char* raw) const {
    switch (kind) {
      case 'I': return decode_int16(raw + person_layout::person_num) == k;
      case 'F': return decode_int16(raw + marriage_layout::family_num) == k;
      case 'E': {
        const int owner = decode_owner(raw);
        return owner == event_first[k] || (event_second[k] >= 0 && owner == event_second[k]);
      }
      default: return decode_owner(raw) == note_first[k];
    }
  }
};

// At most this many of the first records that disagree choose the
// offset; the rest then bear it out, or not.
constexpr int choosing = 8;

shift_finding find_shift(record_file& file, char kind) {
  const evidence ev{kind};
  const std::size_t size = record_size_of(kind);
  shift_finding found;
  // As the records lie: the first that disagrees, and the last before it
  // that agrees, after which the shift would begin.
  long long total = 0, agreeing = 0, before = 0;
  std::int64_t first_disagreeing = -1, start = 0;
  std::int64_t choosers[choosing];
  int chosen = 0;
  const std::int64_t records = file.record_count();
  for (std::int64_t k = 0; k < records && k < linkable_records; ++k) {
    if (!ev.has(k)) continue;
    const unsigned char* raw = file.record_at(k);
    if (raw == nullptr) break;
    // A blank record agrees with nothing, as it lies or not; a last record
    // cut short has no own number.
    if (is_blank(raw, size) || file.is_cut_record(k) || ev.silent(raw)) continue;
    ++total;
    const bool agrees = ev.agrees(k, raw);
    agreeing += agrees;
    if (first_disagreeing < 0 && agrees) {
      ++before;
      start = k + 1;
    }
    if (!agrees && first_disagreeing < 0) first_disagreeing = k;
    if (first_disagreeing >= 0 && chosen < choosing) choosers[chosen++] = k;
  }
  // Disagreements here and there, with most records from there agreeing,
  // are each told where they are met: no more to say.
  if (file.error() != 0 || total - agreeing < 3 || (agreeing - before) * 2 >= total - before) return found;
  found.kind = kind;
  found.from = start;
  found.evidence = total - before;
  found.agree_as_lying = agreeing - before;

  // The offset at which most of the first records from there agree: each
  // is read once with a record's bytes on either side.
  int votes[2 * person_size] = {};
  const int widest = int(size) - 1;
  static bool agree_at[choosing][2 * person_size];
  for (int c = 0; c < chosen; ++c) {
    unsigned char window[3 * person_size];
    const std::int64_t at = file.offset_of(choosers[c]) - std::int64_t(size);
    const std::size_t got =
        file.read_bytes(at < 0 ? 0 : at, at < 0 ? window + size : window, at < 0 ? 2 * size : 3 * size);
    const std::size_t present = got + (at < 0 ? size : 0);
    for (int by = -widest; by <= widest; ++by) {
      const unsigned char* shifted = window + size + by;
      agree_at[c][by + widest] = by != 0 && file.offset_of(choosers[c]) + by >= 0 &&
                                 std::size_t(int(size) + by) + size <= present && !ev.silent(shifted) &&
                                 ev.agrees(choosers[c], shifted);
      votes[by + widest] += agree_at[c][by + widest];
    }
  }
  // The most votes; among as many, the smallest shift, a later one first.
  int best = 0, best_votes = 0;
  for (int distance = 1; distance <= widest; ++distance)
    for (const int by : {distance, -distance})
      if (votes[by + widest] > best_votes) {
        best = by;
        best_votes = votes[by + widest];
      }
  if (best_votes * 2 <= chosen) return found;
  // The shift begins at the first of them that agrees so: any before it
  // is the record the byte went into or out of, which neither way reads.
  // Where the first agrees, records before it may too (one that agrees
  // either way, as a number 0 read a byte on may): the shift begins after
  // the last before it that does not, as early as no record says
  // otherwise.
  int first_agreeing = 0;
  while (!agree_at[first_agreeing][best + widest]) ++first_agreeing;
  std::int64_t shifted_from = choosers[first_agreeing];
  if (first_agreeing == 0) {
    shifted_from = 0;
    int looked = 0;  // records that agree both ways say nothing: a few are enough
    for (std::int64_t k = choosers[0] - 1; k >= 0; --k) {
      if (!ev.has(k)) continue;
      unsigned char raw[person_size];
      const std::int64_t at = file.offset_of(k) + best;
      if (++looked > choosing || at < 0 || file.read_bytes(at, raw, size) < size || ev.silent(raw) ||
          !ev.agrees(k, raw)) {
        shifted_from = k + 1;
        break;
      }
    }
  }

  // Read so from there: do the records bear it out? Those from there on
  // are counted anew, as they lie and shifted.
  long long evidence = 0, lying_evidence = 0, as_lying = 0, agree_shifted = 0;
  for (std::int64_t k = shifted_from; k < records && k < linkable_records; ++k) {
    if (!ev.has(k)) continue;
    const unsigned char* raw = file.record_at(k);
    if (raw == nullptr) break;
    if (is_blank(raw, size) || file.is_cut_record(k) || ev.silent(raw)) continue;
    ++lying_evidence;
    as_lying += ev.agrees(k, raw);
  }
  file.shift(shifted_from, best);
  const std::int64_t shifted_records = file.record_count();
  for (std::int64_t k = shifted_from; k < shifted_records && k < linkable_records; ++k) {
    if (!ev.has(k)) continue;
    const unsigned char* raw = file.record_at(k);
    if (raw == nullptr) break;
    if (is_blank(raw, size) || ev.silent(raw)) continue;
    ++evidence;
    agree_shifted += ev.agrees(k, raw);
  }
  found.by = best;
  found.evidence_shifted = evidence;
  found.agree_shifted = agree_shifted;
  found.read_shifted = file.error() == 0 && agree_shifted >= 3 && agree_shifted * 10 >= evidence * 9 &&
                       as_lying * 2 < lying_evidence;
  if (found.read_shifted) {
    found.from = shifted_from;
    found.evidence = evidence;
    found.agree_as_lying = as_lying;
  } else {
    file.shift(0, 0);
  }
  return found;
}

}  // namespace

shift_finding find_number_shift(record_file& file, char kind) { return find_shift(file, kind); }

shift_finding find_owner_shift(record_file& file, char kind, owned_records& owners) {
  owners.expected_owners(event_first, event_second, note_first);
  return find_shift(file, kind);
}
