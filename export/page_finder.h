// export/page_finder.h
// Which code page a database was typed in, found from its texts: among
// 437 (DOS), 850 (Western European DOS) and 1252 (Windows), the one whose
// bytes above 127 make letters where words are. A byte between letters
// that one page reads as a letter and another as box drawing, a block, a
// Greek letter, a sign or nothing at all tells them apart ("S\xc6o Paulo"
// is "São Paulo" in 850 and "S╞o Paulo" in 437), and so does a capital
// after a small letter ("Ren\xe9" is "René" in 1252, "RenÚ" in 850).
// Pages that read every text alike go in that order: 437 first.
#ifndef DEZURUVI_EXPORT_PAGE_FINDER_H
#define DEZURUVI_EXPORT_PAGE_FINDER_H

#include <string>

#include "export/text.h"

class page_finder {
 public:
  // Loads the pages, once the first text above 127 needs them: a
  // database of plain ASCII costs no iconv at all. Returns 0, or iconv's
  // error number, which look_at leaves in load_error().
  int load();
  int load_error() const { return load_error_; }

  // A stored text, and whose it is for the evidence: `kind` "person I"
  // and `number` 12 for "person I12".
  void look_at(const unsigned char* chars, int length, const char* kind, long long number);

  // The texts of a record as it lies in its file, the records counted
  // from 1: a person's six name texts, a place record's place, a note
  // record's line.
  void look_at_person(const unsigned char* raw, long long k);
  void look_at_place(const unsigned char* raw, long long k);
  void look_at_note(const unsigned char* raw, long long k);

  struct finding {
    const code_page* page = nullptr;  // nullptr when no text has a byte above 127
    // "person I12 'SØRENSEN' would read 'S¥RENSEN' in 437": the first
    // text that reads better in the page found than in the next best;
    // empty when every text reads alike in all three.
    std::string evidence;
  };
  finding best() const;

 private:
  static constexpr int page_count = 3;
  code_page_decoder decoders_[page_count];
  long long score_[page_count] = {};
  bool any_high_ = false;
  bool loaded_ = false;
  int load_error_ = 0;
  // evidence_[a][b]: the first text that reads better in page a than in b.
  std::string evidence_[page_count][page_count];
};

#endif
