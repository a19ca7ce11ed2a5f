// dezuruvi/screen.cc
#include "dezuruvi/screen.h"

#include <cstddef>

#include "dezuruvi/console.h"
#include "system/keyboard.h"

namespace {

// The pieces are printed one after another with nothing added, so each carries its own line
// breaks. The last has none: the cursor stays on the prompt's line, which the second page's
// leading "\r" relies on.
const char* const first_page[] = {
    "\n      This programme will convert a ZELMOR genealogy database to a\n",
    "  GEDCON File format. This will enable you to exchange some of your data\n",
    "  with other people. It will also allow you to view your complete file\n",
    "  so as to see if you have any unlinked, or duplicate, people.\n\n",
    "  To use this programme:-                                     \n",
    "          Make a temporary directory and change to it         \n",
    "                          MD \\TEMP                            \n",
    "                          CD \\temp                            \n\n",
    "      Copy your data files from the ZELMOR data directory to this working\n",
    "      directory.\n\n",
    "                          XCOPY \\ZELMOR\\*.DTA\n\n",
    "      Also make sure that you have a backup copy of the data files BEFORE\n",
    "      you start.\n\n",
    "      To run this programme just type\n",
    "                          DEZURUVI\n",
    "      and the programme will take about one minute, or more, depending on\n",
    "      the speed of your computer, to complete.\n\n",
    "  Press any key to continue.....",
};

// Begins with "\r": the second page starts over the first prompt's line.
const char* const second_page[] = {
    "\r          This will produce an ASCII file named ZELMOR.GED that you can\n",
    "      view with any ASCII editor. Alternatively you can type\n",
    "                          TYPE ZELMOR.GED |MORE\n\n",
    "      to display the file on the screen.\n\n",
    "      If this programme finds an entry for a MAIDEN name, it will use\n",
    "  that in preference to the SURNAME entry. The programme will also\n",
    "  convert the names to lower case with the first character in uppercase.\n",
    "  Also it will capitalise the 'McCoy' type names.\n\n",
    "      The output file will not be able to go directly into another\n",
    "  programme, that supports the GEDCON file format, without some work.\n",
    "  The TITLE field is not supported by all programmes therefore you may\n",
    "  be queried by the importing programme as to what to do with it. The\n",
    "  PLACE names, such as the Birth PLACE, Death PLACE, Christening PLACE\n",
    "  and Burial PLACE will require some attention to fit into the importing\n",
    "  programme correctly. Other then that, the main data base consisting of\n",
    "  names and marriages should go straight into the importing programme   \n",
    "  OK.\n",
    "\n  Press X to stop or any other key to start.....\n",
};

// N is deduced from the array, so lines can be added to or taken from a page without keeping a
// count anywhere.
template <std::size_t N>
void show(const char* const (&pieces)[N]) {
  for (const char* piece : pieces) {
    console_write(piece);
    // Flushed after each piece, the prompt included: it may end without a line break, and
    // message() waits for a key straight after it.
    console_flush();
  }
}

}  // namespace

// One keyboard object serves both reads and is destroyed on return, before main starts the
// conversion. The first key only turns the page and its value is dropped, so an X pressed there
// does not stop the run; only the second key decides.
int message() {
  keyboard keys;
  show(first_page);
  keys.read_key();
  show(second_page);
  const int key = keys.read_key();
  // main returns a positive result as the exit status without calling convert_database, so
  // stopping exits with 2. Every key value other than 'x' and 'X' gives 0.
  return (key == 'x' || key == 'X') ? 2 : 0;
}
