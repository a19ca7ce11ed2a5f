// sample/sample_database.cc
// Texts are stored as the old program stored them: names in capitals,
// dates as dd/mm/yyyy with "?" for what is not known.
#include "sample/sample_database.h"

database_builder sample_database() {
  database_builder db;
  // Each event and note record names the person it belongs to, as the old
  // program stored it; a marriage's event names the husband.

  // First generation.
  person_values william;
  const int william_at = db.next_person();
  william.given_1 = "WILLIAM";
  william.given_2 = "HENRY";
  william.surname = "MCDONALD";
  william.birth = db.add_place("14/02/1842", "Inverness, Scotland", william_at);
  william.christening = db.add_place("02/03/1842", "Old High Church, Inverness", william_at);
  william.death = db.add_place("03/11/1910", "Glasgow, Scotland", william_at);
  william.burial = db.add_place("07/11/1910", "Southern Necropolis, Glasgow", william_at);
  william.notes = db.add_note_chain({"Ship's carpenter on the Clyde from 1861.",
                                     "Moved the family to Glasgow in 1871."}, william_at);
  const int w = db.add_person(william);

  person_values margaret;
  const int margaret_at = db.next_person();
  margaret.given_1 = "MARGARET";
  margaret.surname = "MCDONALD";
  margaret.maiden_name = "ROSS";
  margaret.gender = 'F';
  margaret.date_birth = "21/07/1845";
  margaret.date_death = "??/??/1923";
  margaret.notes = db.add_note_chain({"Known as Peggy."}, margaret_at);
  const int m = db.add_person(margaret);
  const int wm = db.marry(w, m, db.add_place("18/06/1865", "Inverness", w), 'N');

  // Second generation.
  person_values james;
  const int james_at = db.next_person();
  james.given_1 = "JAMES";
  james.surname = "MCDONALD";
  james.birth = db.add_place("09/04/1867", "Inverness, Scotland", james_at);
  james.date_death = "30/01/1931";
  james.notes = db.add_note_chain({"Engine fitter.", "", "Served in the Boer War, 1899-1902."}, james_at);
  const int j = db.add_person(james);
  db.add_child(wm, j);

  person_values elizabeth;
  elizabeth.given_1 = "ELIZABETH";
  elizabeth.given_2 = "ANN";
  elizabeth.surname = "MCDONALD";
  elizabeth.gender = 'F';
  elizabeth.date_birth = "??/??/1869";
  const int e = db.add_person(elizabeth);
  db.add_child(wm, e);

  person_values anne;
  const int anne_at = db.next_person();
  anne.given_1 = "ANNE";
  anne.surname = "MCDONALD";
  anne.maiden_name = "BLACK";
  anne.gender = 'F';
  anne.date_birth = "02/05/1870";
  anne.death = db.add_place("14/12/1896", "Govan, Glasgow", anne_at);
  const int a = db.add_person(anne);
  const int ja = db.marry(j, a, db.add_place("11/08/1892", "Govan Parish Church", j), 'N');

  person_values mary;
  const int mary_at = db.next_person();
  mary.given_1 = "MARY";
  mary.given_2 = "KATE";
  mary.surname = "MCDONALD";
  mary.maiden_name = "O'BRIEN";
  mary.gender = 'F';
  mary.date_birth = "17/03/1875";
  mary.birth = db.add_place("", "Cork, Ireland", mary_at);
  const int k = db.add_person(mary);
  const int jk = db.marry(j, k, db.add_place("05/??/1898", "", j), ' ');

  // Third generation: a son of the first marriage, two of the second.
  person_values thomas;
  const int thomas_at = db.next_person();
  thomas.given_1 = "THOMAS";
  thomas.surname = "MCDONALD";
  thomas.title = "CAPT.";
  thomas.birth = db.add_place("23/09/1893", "Govan, Glasgow", thomas_at);
  thomas.death = db.add_place("??/??/????", "At sea", thomas_at);
  thomas.notes = db.add_note_chain({"Master mariner, Anchor Line."}, thomas_at);
  const int t = db.add_person(thomas);
  db.add_child(ja, t);

  person_values robert;
  const int robert_at = db.next_person();
  robert.given_1 = "ROBERT";
  robert.surname = "MCDONALD";
  robert.date_birth = "01/01/1900";
  robert.christening = db.add_place("14/01/1900", "St Mary's, Glasgow", robert_at);
  const int r = db.add_person(robert);
  db.add_child(jk, r);

  person_values jane;
  jane.given_1 = "JANE";
  jane.surname = "MCDONALD";
  jane.gender = 'F';
  jane.date_birth = "12/??/1902";
  const int n = db.add_person(jane);
  db.add_child(jk, n);

  person_values sarah;
  sarah.given_1 = "SARAH";
  sarah.surname = "MCDONALD";
  sarah.maiden_name = "COOK";
  sarah.gender = 'F';
  sarah.date_birth = "08/10/1896";
  const int s = db.add_person(sarah);
  const int ts = db.marry(t, s, db.add_place("30/04/1919", "Greenock", t), ' ');

  // Fourth generation.
  person_values young;
  const int young_at = db.next_person();
  young.given_1 = "WILLIAM";
  young.given_2 = "JAMES";
  young.surname = "MCDONALD";
  young.birth = db.add_place("15/02/1921", "Greenock, Scotland", young_at);
  const int y = db.add_person(young);
  db.add_child(ts, y);

  return db;
}
