// export/page_finder.h
// Which code page a database was typed in, found from its texts: among
// 437 (DOS), 850 (Western European DOS) and 1252 (Windows), the one whose
// bytes above 127 make letters where words are. A byte between letters
// that one page reads as a letter and another as box drawing, a block, a
// Greek letter, a sign or nothing at all tells them apart ("S\xc6o Paulo"
// is "São Paulo" in 850 and "S╞o Paulo" in 437). A letter that every page
// reads as one decides by the letters around it: a capital after a small
// letter ("Ren\xe9" is "René" in 1252, "RenÚ" in 850), and "ß" or "ÿ"
// after anything but a vowel ("S\xe1nchez" is "Sánchez" in 1252,
// "Sßnchez" in 437; "ANN\xffMARIE" is "ANN MARIE" in 437, with a no-break
// space, "ANNÿMARIE" in 1252), are no word. Three box characters or more
// in a row are a line or a frame drawn on DOS: they count for the pages
// that read them so, and as no letters in any other. A no-break space is
// a blank.
// Pages that read every text alike go in that order: 437 first.
// 8859-1 is never found (1252 reads every text as well or better), but a
// page given by hand, 8859-1 too, is judged against the page found.
#ifndef DEZURUVI_EXPORT_PAGE_FINDER_H
#define DEZURUVI_EXPORT_PAGE_FINDER_H

#include <string>

#include "export/text.h"

class page_finder {
 public:
  // With `given`, a page chosen by hand, to judge it too (8859-1 is
  // looked at only then).
  explicit page_finder(const code_page* given = nullptr);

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
    // The page that reads the texts next best (one that reads some text
    // otherwise, where there is one), to try where few texts decide.
    const code_page* other = nullptr;
    // "person I12 'SØRENSEN' would read 'S¥RENSEN' in 437": the first
    // text that reads better in the page found than in the other; empty
    // when every text reads alike in both.
    std::string evidence;
    long long deciding = 0;  // the texts that read better in the page found than in the other
  };
  finding best() const;

  // Against `given`, a page chosen by hand: the page found, where it
  // reads the texts better than `given` does, with the first text that
  // shows it ("person I12 'SØRENSEN' would read 'S¥RENSEN' in 437") and
  // how many texts read better in it; no page where `given` reads them
  // as well.
  struct against {
    const code_page* better = nullptr;
    std::string evidence;
    long long texts = 0;
  };
  against judge(const code_page& given) const;

 private:
  // The pages found from, and 8859-1, judged only.
  static constexpr int found_pages = 3, page_count = 4;
  int pages_ = found_pages;  // looked at
  code_page_decoder decoders_[page_count];
  long long score_[page_count] = {};
  bool any_high_ = false;
  bool loaded_ = false;
  int load_error_ = 0;
  // Of the texts looked at, how many read better in page a than in b,
  // and whether any reads otherwise in a than in b.
  long long better_[page_count][page_count] = {};
  bool differs_[page_count][page_count] = {};
  bool all_differ_ = false;
  // evidence_[a][b]: the first text that reads better in page a than in b.
  std::string evidence_[page_count][page_count];
};

#endif
