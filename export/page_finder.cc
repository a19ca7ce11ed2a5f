// export/page_finder.cc
#include "export/page_finder.h"

#include <cstring>

#include "core/records.h"
#include "core/words.h"
#include "export/report.h"

namespace {

const char* const page_names[] = {"437", "850", "1252", "8859-1"};

constexpr char32_t no_break_space = 0xa0;
constexpr char32_t sharp_s = 0xdf;
constexpr char32_t small_y_diaeresis = 0xff;

// A letter of a Latin script as these pages have them: À to ɏ, but for
// "×", "÷" and the florin sign "ƒ". Greek letters, "µ", "ª" and the like
// do not count.
bool is_latin_letter(char32_t c) { return c >= 0xc0 && c <= 0x24f && c != 0xd7 && c != 0xf7 && c != 0x192; }

// Box drawing and blocks: "─", "═", "│", "┌", "╔", "░", "█".
bool is_box(char32_t c) { return c >= 0x2500 && c <= 0x259f; }

// Letter case of the Latin letters these pages have: À to Þ capitals and
// ß to ÿ small, then capitals and small ones by turns from Ā (of the few
// letters of that block here, Œ œ Š š Ž ž Ÿ, all but Ÿ keep the rule).
bool is_upper(char32_t c) {
  if (c < 0x80) return is_ascii_upper(c);
  if (c == 0x178) return true;
  return (c >= 0xc0 && c <= 0xde && c != 0xd7) || (c >= 0x100 && c <= 0x17f && c % 2 == 0);
}
bool is_lower(char32_t c) {
  if (c < 0x80) return is_ascii_lower(c);
  return (c >= 0xdf && c <= 0xff && c != 0xf7) || (c >= 0x100 && c <= 0x17f && c != 0x178 && c % 2 == 1);
}

// The vowels, with their accents.
bool is_vowel(char32_t c) {
  if (c < 0x80) return c != 0 && std::strchr("AEIOUYaeiouy", int(c)) != nullptr;
  return (c >= 0xc0 && c <= 0xc6) || (c >= 0xc8 && c <= 0xcf) || (c >= 0xd2 && c <= 0xd6) ||
         (c >= 0xd8 && c <= 0xdd) || (c >= 0xe0 && c <= 0xe6) || (c >= 0xe8 && c <= 0xef) ||
         (c >= 0xf2 && c <= 0xf6) || (c >= 0xf8 && c <= 0xfd) || c == 0xff || c == 0x152 || c == 0x153;
}

// The texts are record texts, of 50 bytes at most; a longer one is looked
// at as far as that.
constexpr int most_bytes = 64;

// Marks in `drawn` the bytes that page d reads as box drawing or blocks
// three or more in a row.
void mark_drawn(const code_page_decoder& d, const unsigned char* chars, int length, bool* drawn) {
  for (int i = 0; i < length;) {
    int j = i;
    while (j < length && chars[j] >= 0x80 && is_box(d.character(chars[j]))) ++j;
    if (j - i >= 3)
      for (int k = i; k < j; ++k) drawn[k] = true;
    i = j > i ? j : i + 1;
  }
}

// How well a text reads in page d: for each byte above 127 in a drawn
// line, one up where the page reads it as drawing; for any other that
// stands in a word (next to a letter or another such byte) and is no
// blank, one up where the page reads it as a letter of the word, one
// down where it does not.
int reading_score(const code_page_decoder& d, const unsigned char* chars, int length, const bool* drawn) {
  auto at = [&](int k) -> char32_t { return k < 0 || k >= length ? 0 : d.character(chars[k]); };
  int score = 0;
  for (int i = 0; i < length; ++i) {
    const unsigned char b = chars[i];
    if (b < 0x80) continue;
    const char32_t c = d.character(b);
    if (drawn[i]) {
      score += is_box(c) ? 1 : 0;
      continue;
    }
    if (c == no_break_space) continue;
    auto wordlike = [&](int k) {
      return k >= 0 && k < length && !drawn[k] &&
             (is_ascii_letter(chars[k]) || (chars[k] >= 0x80 && at(k) != no_break_space));
    };
    if (!wordlike(i - 1) && !wordlike(i + 1)) continue;
    const char32_t before = at(i - 1);
    bool fits = is_latin_letter(c);
    // A capital right after a small letter: no word is typed so.
    if (fits && is_upper(c)) fits = !is_lower(before);
    // "ß" and "ÿ" follow a vowel, in every word that has one ("Straße",
    // "L'Haÿ").
    if (fits && (c == sharp_s || c == small_y_diaeresis)) fits = is_vowel(before);
    score += fits ? 1 : -1;
  }
  return score;
}

// A text as page d reads it, for the evidence: control bytes as blanks,
// blanks at its ends left out and runs of them made one, and a
// character that looks blank kept as it is, so that the report can name
// it.
std::string as_read(const code_page_decoder& d, const unsigned char* chars, int length) {
  unicode_text t;
  for (int i = 0; i < length; ++i) {
    const char32_t c = d.character(chars[i]);
    t.push(c == 0 || c < ' ' || c == 127 ? ' ' : c);
  }
  trim_blanks(&t, true);
  char bytes[utf8_capacity];
  return std::string(bytes, std::size_t(utf8_of(t, bytes)));
}

}  // namespace

page_finder::page_finder(const code_page* given) {
  if (given != nullptr && given == find_code_page(page_names[found_pages])) pages_ = page_count;
}

int page_finder::load() {
  if (!loaded_) {
    loaded_ = true;
    for (int p = 0; p < pages_ && load_error_ == 0; ++p)
      load_error_ = decoders_[p].load(*find_code_page(page_names[p]));
  }
  return load_error_;
}

void page_finder::look_at(const unsigned char* chars, int length, const char* kind, long long number) {
  // As nearly every text: nothing above 127, so it reads alike in every page.
  if (!any_byte(chars, std::size_t(length), [](byte_vector v) { return byte_vector(v > 127); })) return;
  any_high_ = true;
  if (load() != 0) return;
  if (length > most_bytes) length = most_bytes;
  // A drawn line is a run of three bytes above 127 or more, as few texts
  // have.
  bool drawn[most_bytes] = {};
  for (int i = 0, run = 0; i < length; ++i) {
    run = chars[i] >= 0x80 ? run + 1 : 0;
    if (run == 3) {
      for (int p = 0; p < pages_; ++p) mark_drawn(decoders_[p], chars, length, drawn);
      break;
    }
  }
  int scores[page_count];
  for (int p = 0; p < pages_; ++p) {
    scores[p] = reading_score(decoders_[p], chars, length, drawn);
    score_[p] += scores[p];
  }
  // Whether the pages read it otherwise, until every two are known to.
  for (int a = 0; a < found_pages && !all_differ_; ++a)
    for (int b = a + 1; b < found_pages; ++b)
      for (int i = 0; i < length && !differs_[a][b]; ++i)
        differs_[a][b] = differs_[b][a] = decoders_[a].character(chars[i]) != decoders_[b].character(chars[i]);
  all_differ_ = differs_[0][1] && differs_[0][2] && differs_[1][2];
  for (int a = 0; a < pages_; ++a)
    for (int b = 0; b < pages_; ++b) {
      if (scores[a] <= scores[b]) continue;
      ++better_[a][b];
      if (evidence_[a][b].empty())
        evidence_[a][b] = report::page_evidence(kind, number, report_text(decoders_[a], chars, length, true),
                                                as_read(decoders_[b], chars, length), page_names[b]);
    }
}

page_finder::finding page_finder::best() const {
  finding f;
  if (!any_high_) return f;
  int best = 0;
  for (int p = 1; p < found_pages; ++p)
    if (score_[p] > score_[best]) best = p;
  // The other page: the next best of those that read some text otherwise,
  // or failing that of all.
  int next = -1;
  for (const bool must_differ : {true, false})
    for (int p = 0; p < found_pages && next < 0; ++p)
      if (p != best && (!must_differ || differs_[best][p])) {
        next = p;
        for (int q = p + 1; q < found_pages; ++q)
          if (q != best && (!must_differ || differs_[best][q]) && score_[q] > score_[next]) next = q;
      }
  f.page = find_code_page(page_names[best]);
  f.other = find_code_page(page_names[next]);
  f.deciding = better_[best][next];
  // The evidence against the other page, or failing that against any.
  f.evidence = evidence_[best][next];
  for (int p = 0; p < found_pages && f.evidence.empty(); ++p)
    if (p != best) f.evidence = evidence_[best][p];
  return f;
}

page_finder::against page_finder::judge(const code_page& given) const {
  against a;
  const finding found = best();
  if (found.page == nullptr || found.page == &given) return a;
  int b = 0, g = 0;
  for (int p = 0; p < pages_; ++p) {
    if (find_code_page(page_names[p]) == found.page) b = p;
    if (find_code_page(page_names[p]) == &given) g = p;
  }
  if (score_[b] <= score_[g] || better_[b][g] == 0) return a;
  a.better = found.page;
  a.evidence = evidence_[b][g];
  a.texts = better_[b][g];
  return a;
}

void page_finder::look_at_person(const unsigned char* raw, long long k) {
  // Most records have no byte above 127 anywhere in their texts' bytes
  // (lengths and what follows the characters included): all of them are
  // looked at together first.
  if (!any_byte(raw, person_layout::texts_end, [](byte_vector v) { return byte_vector(v > 127); })) return;
  for (const auto& f : person_layout::texts)
    look_at(raw + f.offset + 1, clamp_length(decode_int8(raw[f.offset]), f.size - 1), "person I", k);
}

void page_finder::look_at_place(const unsigned char* raw, long long k) {
  look_at(place_text(raw).chars(), place_text(raw).length(), "event record ", k);
}

void page_finder::look_at_note(const unsigned char* raw, long long k) {
  look_at(note_text(raw).chars(), note_text(raw).length(), "note line ", k);
}
