// export/page_finder.cc
#include "export/page_finder.h"

#include "core/records.h"
#include "core/words.h"

namespace {

const char* const page_names[] = {"437", "850", "1252"};

// A letter of a Latin script as these pages have them: À to ɏ, but for
// "×" and "÷". Greek letters, "µ", "ª" and the like do not count.
bool is_latin_letter(char32_t c) { return c >= 0xc0 && c <= 0x24f && c != 0xd7 && c != 0xf7; }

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

char32_t decoded(code_page_decoder& d, unsigned char b) {
  unicode_text t;
  d.decode(&b, 1, &t);
  return t.empty() ? 0 : t.chars[0];
}

// How well a text reads in a page: one up for each byte above 127 that
// stands in a word (next to a letter or another such byte) as a letter
// of the word, one down for one that does not.
int reading_score(code_page_decoder& d, const unsigned char* chars, int length) {
  int score = 0;
  for (int i = 0; i < length; ++i) {
    const unsigned char b = chars[i];
    if (b < 0x80) continue;
    auto wordlike = [&](int k) {
      return k >= 0 && k < length && (is_ascii_letter(chars[k]) || chars[k] >= 0x80);
    };
    if (!wordlike(i - 1) && !wordlike(i + 1)) continue;
    const char32_t c = decoded(d, b);
    bool fits = is_latin_letter(c);
    // A capital right after a small letter: no word is typed so.
    if (fits && i > 0 && is_upper(c)) {
      const unsigned char p = chars[i - 1];
      fits = !(p < 0x80 ? is_lower(p) : is_lower(decoded(d, p)));
    }
    score += fits ? 1 : -1;
  }
  return score;
}

}  // namespace

int page_finder::load() {
  if (!loaded_) {
    loaded_ = true;
    for (int p = 0; p < page_count && load_error_ == 0; ++p)
      load_error_ = decoders_[p].load(*find_code_page(page_names[p]));
  }
  return load_error_;
}

void page_finder::look_at(const unsigned char* chars, int length, const char* kind, long long number) {
  // As nearly every text: nothing above 127, so it reads alike in every page.
  if (!any_byte(chars, std::size_t(length), [](byte_vector v) { return byte_vector(v > 127); })) return;
  any_high_ = true;
  if (load() != 0) return;
  int scores[page_count];
  for (int p = 0; p < page_count; ++p) {
    scores[p] = reading_score(decoders_[p], chars, length);
    score_[p] += scores[p];
  }
  for (int a = 0; a < page_count; ++a)
    for (int b = 0; b < page_count; ++b)
      if (scores[a] > scores[b] && evidence_[a][b].empty())
        evidence_[a][b] = kind + std::to_string(number) + " '" + report_text(decoders_[a], chars, length, true) +
                          "' would read '" + report_text(decoders_[b], chars, length, true) + "' in " + page_names[b];
}

page_finder::finding page_finder::best() const {
  finding f;
  if (!any_high_) return f;
  int best = 0;
  for (int p = 1; p < page_count; ++p)
    if (score_[p] > score_[best]) best = p;
  // The evidence against the next best page, or failing that any other.
  int next = -1;
  for (int p = 0; p < page_count; ++p)
    if (p != best && (next < 0 || score_[p] > score_[next])) next = p;
  f.page = find_code_page(page_names[best]);
  f.evidence = evidence_[best][next];
  for (int p = 0; p < page_count && f.evidence.empty(); ++p)
    if (p != best) f.evidence = evidence_[best][p];
  return f;
}

void page_finder::look_at_person(const unsigned char* raw, long long k) {
  // Most records have no byte above 127 anywhere in their texts' bytes
  // (lengths and what follows the characters included): looked at once,
  // from 0 to 75.
  if (!any_byte(raw, 76, [](byte_vector v) { return byte_vector(v > 127); })) return;
  static const struct {
    int offset, size;
  } texts[] = {{0, 16}, {16, 16}, {32, 11}, {43, 11}, {54, 11}, {65, 11}};
  for (const auto& f : texts)
    look_at(raw + f.offset + 1, clamp_length(decode_int8(raw[f.offset]), f.size - 1), "person I", k);
}

void page_finder::look_at_place(const unsigned char* raw, long long k) {
  look_at(raw + 15, clamp_length(decode_int8(raw[14]), place_text_capacity), "event record ", k);
}

void page_finder::look_at_note(const unsigned char* raw, long long k) {
  look_at(raw + 3, clamp_length(decode_int8(raw[2]), 50), "note line ", k);
}
