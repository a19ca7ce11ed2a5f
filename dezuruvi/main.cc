// dezuruvi/main.cc
// dezuruvi: converts the ZELMOR genealogy database in the current
// directory into the GEDCOM file "zelmor.ged". It takes no options; any
// arguments are ignored.
#include <csignal>

#include "dezuruvi/console.h"
#include "dezuruvi/conversion.h"
#include "dezuruvi/screen.h"

int main() {
  // The console is only a view: a reader that goes away must not end the
  // run, whose console writes then fail and are dropped. And a file size
  // limit shows as a failed write of zelmor.ged, reported as such.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const int number = message();
  if (number > 0) return number;
  console_write("\n\n");
  return convert_database();
}
