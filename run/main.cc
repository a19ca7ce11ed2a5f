// run/main.cc
// dezuruvi: converts the ZELMOR genealogy database in the current
// directory into the GEDCOM file "zelmor.ged". It takes no options; any
// arguments are ignored.
#include "run/console.h"
#include "run/conversion.h"
#include "run/screen.h"

int main() {
  const int number = message();
  if (number > 0) return number;
  console_write("\n\n");
  return convert_database();
}
