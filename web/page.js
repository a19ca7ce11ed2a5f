// web/page.js
// The page: picks the files, hands them to the two programs' workers,
// shows what came back, and offers both files to save.
"use strict";

const $ = (id) => document.getElementById(id);
// One worker for each program, so that both run at once, and one that
// reads family.ged back as the export writes it: the page hands it what
// the export's worker sends it.
const started = (id) => new Worker(URL.createObjectURL(new Blob([$(id).textContent], { type: "text/javascript" })));
const converter = started("converter-source"), exporter = started("export-source"), reader = started("reader-source");

// The five files of a database, as they are named on DOS disks, and the
// size of one record of each.
const databaseFiles = [
  { name: "ZELPLACE.DTA", size: 55, what: "event" },
  { name: "ZELPERS.DTA", size: 117, what: "person" },
  { name: "ZELMARR.DTA", size: 28, what: "marriage" },
  { name: "ZELNOTES.DTA", size: 57, what: "note" },
  { name: "ZELCONT.DTA", size: 6, what: "control" },
];
const codePageNames = {
  "437": "437 (DOS)", "850": "850 (DOS, Western Europe)", "1252": "1252 (Windows)", "8859-1": "8859-1 (Latin-1)",
};

let picked = [];        // the files of the database shown: [{name, size}]

// Every job posted to the workers has a sequence number. The page keeps
// the number of its database's conversion and of the newest export: an
// answer to any other is stale and dropped, so what is shown is always
// what the latest choices give.
let sequence = 0;
let databaseRun = 0;    // the conversion of the database shown
let latestRun = 0;      // the newest export: the one shown
let haveZelmor = false, haveFamily = false;
let answers = {};       // the newest export's answer and the reader's tree, as they come
// How far the conversion of the database is: the persons and families in
// the record files, and those each program has written so far.
let progress = { total: 1, "zelmor.ged": 0, "family.ged": 0 };

function setLink(id, blob) {
  const link = $(id);
  if (link.href.startsWith("blob:")) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(blob);
}

function clearLinks() {
  for (const id of ["save-family", "save-zelmor", "save-report"]) {
    const link = $(id);
    if (link.href.startsWith("blob:")) URL.revokeObjectURL(link.href);
    link.removeAttribute("href");
  }
}

function showMessage(text) {
  $("message").textContent = text;
}

function announce(text) {
  $("status").textContent = text;
}

function setState(state) {
  document.body.dataset.state = state;
}

// "A", "A and B", "A, B and C".
function listed(items) {
  return items.length < 2 ? items.join("") : items.slice(0, -1).join(", ") + " and " + items[items.length - 1];
}

// --- Dates in words -----------------------------------------------------

const months = { JAN: "Jan", FEB: "Feb", MAR: "Mar", APR: "Apr", MAY: "May", JUN: "Jun",
                 JUL: "Jul", AUG: "Aug", SEP: "Sep", OCT: "Oct", NOV: "Nov", DEC: "Dec" };
const dateWords = { BET: "between", AND: "and", ABT: "about", BEF: "before", AFT: "after", FROM: "from",
                    TO: "to", EST: "estimated", CAL: "calculated", INT: "" };

// A GEDCOM date as a person reads it: "14 FEB 1842" is "14 Feb 1842",
// "BET 1900 AND 1999" is "between 1900 and 1999". A date that is only
// words, in brackets, loses its brackets; the words of an interpreted
// date keep theirs.
function dateInWords(date) {
  const phrase = /^\((.*)\)$/.exec(date);
  if (phrase) return phrase[1].split(" ").map((w) => months[w] || w).join(" ");
  const open = date.indexOf("(");
  const head = open < 0 ? date : date.slice(0, open), words = open < 0 ? "" : date.slice(open);
  return [...head.split(" ").map((w) => (w in dateWords ? dateWords[w] : months[w] || w)), words]
    .filter(Boolean).join(" ");
}

// --- Search: case and accents do not count ------------------------------

function folded(text) {
  return text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
}

// --- The persons of family.ged -----------------------------------------

// As the export's worker read them: tables of numbers and one string of
// texts (worker.js tells how they are laid out). A person is known by
// their index in the tables; person(i) gives what the table and the chart
// show of them.
let tree = null;
let searched = null;  // each person's text for the search, made at the first search
const PERSON = 19, FAMILY = 8;
const personCount = () => (tree ? tree.persons.length / PERSON : 0);
const familyCount = () => (tree ? tree.families.length / FAMILY : 0);
const text = (k) => (k < 0 ? "" : tree.texts.slice(tree.at[k], tree.at[k + 1] - 1));
// A value as written, without the guards the export puts on "@" and on a
// leading blank.
const unescaped = (k) => text(k).replace(/@@/g, "@").replace(/^\u200b/, "");
const run = (list, at, count) => [...list.subarray(at, at + count)].filter((x) => x >= 0);
const personId = (i) => text(tree.persons[i * PERSON]);
const familyId = (f) => text(tree.families[f * FAMILY]);
const nameAt = (i) => unescaped(tree.persons[i * PERSON + 1]).replace(/\//g, "").replace(/\s+/g, " ").trim();
// A person's families: the partner in each, its children, its marriage date.
function familiesOf(i) {
  const t = tree, r = i * PERSON;
  return run(t.fams, t.persons[r + 13], t.persons[r + 14]).map((f) => {
    const s = f * FAMILY, spouse = [t.families[s + 1], t.families[s + 2]].find((q) => q >= 0 && q !== i);
    return { id: familyId(f), spouse: spouse === undefined ? null : spouse,
             children: run(t.children, t.families[s + 4], t.families[s + 5]), married: unescaped(t.families[s + 3]) };
  });
}

// The parents of a person, from the families they are a child in.
function parentsOf(i) {
  const t = tree, parents = [];
  for (const f of run(t.famc, t.persons[i * PERSON + 11], t.persons[i * PERSON + 12]))
    for (const q of [t.families[f * FAMILY + 1], t.families[f * FAMILY + 2]]) if (q >= 0 && !parents.includes(q)) parents.push(q);
  return parents;
}

function person(i) {
  const t = tree, r = i * PERSON, p = t.persons;
  const event = (slot) => ({ date: unescaped(p[r + slot]), place: unescaped(p[r + slot + 1]) });
  const none = { date: "", place: "" };
  const childIn = run(t.famc, p[r + 11], p[r + 12]);
  return { id: i, number: numberOf(text(p[r])), name: nameAt(i), sex: text(p[r + 2]),
           birth: p[r + 3] >= 0 ? event(3) : p[r + 5] >= 0 ? event(5) : none,
           death: p[r + 7] >= 0 ? event(7) : p[r + 9] >= 0 ? event(9) : none,
           parents: parentsOf(i), families: familiesOf(i), childIn };
}

// The chart's relatives of a person: the parents of each parent; the
// brothers and sisters, those of the person's own families as a child
// first, then those of the parents' other families (half-brothers and
// half-sisters where the other parent is another); and the partners family.ged ties to the
// person outside a family (ASSO), as they are not spouses in one.
function relatives(p) {
  const t = tree, r = p.id * PERSON;
  const grandparents = p.parents.map((q) => ({ of: q, parents: parentsOf(q) })).filter((g) => g.parents.length > 0);
  const siblings = [], seen = new Set([p.id]);
  const add = (list, half) => { for (const c of list) if (!seen.has(c)) { seen.add(c); siblings.push({ id: c, half }); } };
  for (const f of p.childIn) add(run(t.children, t.families[f * FAMILY + 4], t.families[f * FAMILY + 5]), false);
  // Another family of one parent with the other is of the same parents too.
  for (const q of p.parents)
    for (const f of familiesOf(q)) if (!p.childIn.some((g) => familyId(g) === f.id)) add(f.children, !p.parents.includes(f.spouse));
  const spouses = new Set(p.families.map((f) => f.spouse));
  const partners = run(t.partners, t.persons[r + 15], t.persons[r + 16]).filter((q, k, all) => !spouses.has(q) && all.indexOf(q) === k);
  return { grandparents, siblings, partners };
}

// What the search looks through, made at the first search from family.ged
// itself: every value of each person's record (every name, married names
// too, every event's date, in its words as well, and place, the notes)
// and of the families they are a spouse in, as one folded text a person.
let familyFile = null;  // family.ged of the tree shown, a Blob
let searching = null;   // the making of `searched`, while it runs

async function makeSearched() {
  const shown = tree, file = await familyFile.text();
  if (shown !== tree) return;
  const persons = [], families = [];
  let record = null;
  for (const line of file.split(/\r?\n/)) {
    const m = /^(\d+) (?:@[^@]*@ )?(\S+)(?: (.*))?$/.exec(line);
    if (!m) continue;
    if (m[1] === "0") {
      record = m[2] === "INDI" ? persons[persons.length] = [] : m[2] === "FAM" ? families[families.length] = [] : null;
      continue;
    }
    const value = m[3];
    if (!record || !value || /^@[^@]+@$/.test(value)) continue;
    const v = value.replace(/@@/g, "@").replace(/^\u200b/, "");
    record.push(v);
    if (m[2] === "DATE") record.push(dateInWords(v));
  }
  const t = tree;
  searched = Array.from({ length: personCount() }, (_, i) => {
    const own = [nameAt(i), ...(persons[i] || [])];
    for (const f of run(t.fams, t.persons[i * PERSON + 13], t.persons[i * PERSON + 14])) own.push(...(families[f] || []));
    return folded(own.join("\n"));
  });
}

// --- What the database looks like --------------------------------------

// Plain warnings when the files do not look like a ZELMOR database; none
// for a database that looks whole.
function warnings(files, report) {
  const found = [];
  for (const f of files) {
    const kind = databaseFiles.find((d) => d.name === f.name.toUpperCase());
    if (f.name.toUpperCase() === "ZELPERS.DTA" && f.size === 0) {
      found.push("ZELPERS.DTA, the file of the persons, is empty: this database holds no persons. A copy that failed, " +
                 "as from a floppy disk, leaves such a file.");
    } else if (kind.name === "ZELCONT.DTA" && f.size !== 6) {
      found.push(`ZELCONT.DTA is ${f.size} bytes long; in a ZELMOR database it is 6.`);
    } else if (f.size % kind.size !== 0) {
      found.push(`${kind.name} ends in a part of a ${kind.what} record: it is ${f.size} bytes long, and each ${kind.what} ` +
                 `takes ${kind.size} bytes. The copy may have stopped before the file's end.`);
    }
  }
  // The export's summary tells of a file most of whose records hold
  // another number than their place.
  for (const m of report.matchAll(/so (\S+) may not be a ZELMOR (person|marriage) file/g))
    found.push(`${m[1].toUpperCase()} may not be a ZELMOR ${m[2]} file: most of its records hold another number than their place.`);
  const nameless = tree.nameless, count = personCount();
  if (count === 0 && !files.some((f) => f.name.toUpperCase() === "ZELPERS.DTA" && f.size === 0))
    found.push("No person could be read from ZELPERS.DTA, the file of the persons.");
  if (count > 0 && nameless * 2 > count)
    found.push(`${nameless} of the ${count} persons have no letter in their name.`);
  return found;
}

let damaged = false;  // the database shown has warnings
function showWarnings(found) {
  damaged = found.length > 0;
  const box = $("warning");
  box.textContent = "";
  if (found.length === 0) return;
  const title = document.createElement("p");
  title.textContent = "These files look damaged, or they are not a ZELMOR database:";
  const items = document.createElement("ul");
  for (const text of found) items.appendChild(document.createElement("li")).textContent = text;
  const after = document.createElement("p");
  after.textContent = "What to do: copy the five files again, from the old computer or from a backup, and pick them " +
    "here again. If these are the only copies, the files to save below hold all that could be read from them: " +
    "look through the persons before you import them.";
  box.append(title, items, after);
}

// --- Results ------------------------------------------------------------

// The export's report, and the code page its summary names.
// Each person's and family's number in it (I9, F4) leads to them in the
// table and the chart; past the first thousand, the numbers are text.
function showReport(report) {
  reportText = report;
  linesNaming = null;
  const box = $("report");
  box.textContent = "";
  withNumbers(box, report.replace(/\n$/, ""), 1000);
  const named = /code page (437|850|1252|8859-1)\b/.exec(report);
  const chosen = $("code-page").value;
  showCodePageAdvice(report);
  $("code-page-found").textContent = /code page: none needed/.test(report)
    ? "The database has no accented letters: no code page was needed."
    : !named ? ""
    : chosen === "auto" ? `The page chose code page ${codePageNames[named[1]]}; the report below says why.` + tryOther(report)
    : `Read as code page ${codePageNames[named[1]]}, as chosen.`;
}

// Where few texts tell the page found from the next best, the report
// names the next best as the command line's option; the page names it
// as its menu does.
function tryOther(report) {
  const other = /try --code-page (\S+)/.exec(report);
  return other ? ` Few names tell it apart from code page ${codePageNames[other[1]] || other[1]}: if accented letters ` +
                 "read wrong in the table, choose that one in the menu." : "";
}

// A code page chosen by hand that reads the texts worse than another:
// the export's summary says so on a line of its own, with its evidence.
// The page warns in plain words, with a button that converts again with
// the better page, the menu set to it.
function showCodePageAdvice(report) {
  const box = $("code-page-advice");
  box.textContent = "";
  const m = /^code page ([^ ,]+), as chosen, though ([^ ]+) reads the texts better: (.*)$/m.exec(report);
  if (!m) return;
  const [, chosen, better, evidence] = m;
  const name = (page) => "code page " + (codePageNames[page] || page);
  const said = element(box, "p");
  element(said, "strong", "", `The ${name(chosen)}, as chosen, reads the names and notes of this database worse than ` +
    `${name(better)} does.`);
  said.append(" Accented letters read wrong in it: the names in the table and in family.ged are not as typed. " +
              "What the conversion found: ");
  withNumbers(said, evidence);
  const again = element(box, "p");
  if ([...$("code-page").options].some((o) => o.value === better)) {
    const button = element(again, "button", "", `Convert again with ${name(better)}`);
    button.type = "button";
    button.id = "better-page";
    button.dataset.page = better;
  }
  again.append(" Or look at a few names with accents in the table before you save.");
}

function showPeople(read) {
  tree = read;
  searched = null;
  searching = null;
  sortKeys = {};
  delete document.body.dataset.search;
  renderRows(true);
  const chosen = shownPerson();
  drawChart(chosen !== null && chosen < personCount() ? chosen : personCount() > 0 ? 0 : null, false);
}

// The person in the chart, or null.
const shownPerson = () => ($("chart").dataset.id ? Number($("chart").dataset.id) : null);
const nameOf = (i) => nameAt(i) || "(no name)";

// "born 14 Feb 1842, died 1900", or short "14 Feb 1842 – 1900" for the
// chart's boxes, where a day, month and year stay on one line.
function lifeDates(p, short) {
  const together = (date) => (short ? date.replace(/^(\d+) (\w+) (\d+)$/, "$1\u00a0$2\u00a0$3") : date);
  const born = together(dateInWords(p.birth.date)), died = together(dateInWords(p.death.date));
  if (short) return born || died ? (born || "?") + (died ? " – " + died : "") : "";
  return [born && "born " + born, died && "died " + died].filter(Boolean).join(", ");
}

// A date in words that breaks between its words but never inside a day,
// month and year: "between 1 Feb 1900 and 1999".
const unbroken = (words) => words.replace(/\b(\d{1,2}) ([A-Z][a-z]{2}) (\d+)/g, "$1\u00a0$2\u00a0$3")
  .replace(/\b([A-Z][a-z]{2}) (\d+)/g, "$1\u00a0$2");

function eventCell(cell, event) {
  if (event.date) cell.appendChild(document.createElement("span")).className = "date";
  if (event.date) cell.lastChild.textContent = unbroken(dateInWords(event.date));
  if (event.place) {
    const place = document.createElement("span");
    place.className = "place";
    place.textContent = event.place;
    cell.appendChild(place);
  }
}

// "I9" for "@I9@": a person's or a family's number in family.ged, as the
// report names them.
const numberOf = (id) => id.replace(/@/g, "");
const isNumber = (id, word) => numberOf(id).toLowerCase() === word;

// A word of the search: a person's number ("i9") finds that person alone,
// a family's ("f4") its spouses and children; any other word, the persons
// whose names, places or dates hold it.
function matcher(word) {
  const t = tree;
  if (/^i\d+$/.test(word)) return (i) => isNumber(personId(i), word);
  if (/^f\d+$/.test(word)) {
    const inFamily = (list, at, count) => run(list, at, count).some((f) => isNumber(familyId(f), word));
    return (i) => inFamily(t.fams, t.persons[i * PERSON + 13], t.persons[i * PERSON + 14]) ||
                  inFamily(t.famc, t.persons[i * PERSON + 11], t.persons[i * PERSON + 12]);
  }
  return (i) => searched[i].includes(word);
}

// --- Sorting by name, birth, death or number -----------------------------

let sortBy = "number", sortDown = false;
let sortKeys = {};  // for the tree shown: each kind's order, ascending

const monthNumber = Object.fromEntries(Object.keys(months).map((m, k) => [m, k + 1]));
// A date's place in time, by its first year, month and day ("BET 1900 AND
// 1999" is 1900); -1 for a date without a year.
function dateKey(date) {
  const m = /(?:\b(\d{1,2}) )?(?:\b(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC) )?\b(\d{3,4})\b/.exec(date);
  return m ? Number(m[3]) * 10000 + (m[2] ? monthNumber[m[2]] * 100 : 0) + (m[1] ? Number(m[1]) : 0) : -1;
}

// The persons in the order asked: by surname, then given names; by the date
// of birth (or christening) or death (or burial), those without one last;
// or by number, as in family.ged.
function sortedOrder() {
  const count = personCount(), p = tree.persons;
  if (!sortKeys[sortBy]) {
    const order = Array.from({ length: count }, (_, i) => i);
    if (sortBy === "name") {
      const key = order.map((i) => {
        const name = unescaped(p[i * PERSON + 1]), surname = /\/([^/]*)\//.exec(name);
        return folded((surname ? surname[1] : "") + "\u0001" + name.replace(/\/[^/]*\/?/, " ")).replace(/\s+/g, " ").trim();
      });
      order.sort((a, b) => (key[a] < key[b] ? -1 : key[a] > key[b] ? 1 : a - b));
    } else if (sortBy !== "number") {
      const [slot, other] = sortBy === "birth" ? [3, 5] : [7, 9];
      const key = order.map((i) => dateKey(unescaped(p[i * PERSON + slot] >= 0 ? p[i * PERSON + slot] : p[i * PERSON + other])));
      order.sort((a, b) => (key[a] < 0) - (key[b] < 0) || key[a] - key[b] || a - b);
      sortKeys[sortBy + "-without"] = key;
    }
    sortKeys[sortBy] = order;
  }
  const order = sortKeys[sortBy];
  if (!sortDown) return order;
  // Descending: those without a date stay last.
  const without = sortKeys[sortBy + "-without"];
  const dated = without ? order.filter((i) => without[i] >= 0) : order;
  return [...dated].reverse().concat(without ? order.filter((i) => without[i] < 0) : []);
}

function sortTable(by) {
  sortDown = by === sortBy ? !sortDown : false;
  sortBy = by;
  for (const th of document.querySelectorAll("#people thead th")) {
    const button = th.querySelector("button");
    if (button && button.dataset.sort === by) th.setAttribute("aria-sort", sortDown ? "descending" : "ascending");
    else th.removeAttribute("aria-sort");
  }
  if (tree) renderRows();
}

// Why a search found no one, where a number in it tells more.
function nothingFound(words) {
  const number = words.find((w) => /^[if]\d+$/.test(w));
  if (!number) return "0 persons";
  const id = "@" + number.toUpperCase() + "@";
  const [count, idOf] = number[0] === "i" ? [personCount(), personId] : [familyCount(), familyId];
  let known = false;
  for (let k = 0; k < count && !known; k++) known = idOf(k) === id;
  if (!known) return `No person or family ${numberOf(id)} in family.ged; where the report names it, it says why.`;
  if (words.length > 1) return "0 persons: no one matches all the words.";
  return `${numberOf(id)} has no spouse or child in family.ged.`;
}

// After a conversion the results show with the table's first rows; the
// others follow once that frame is drawn, so that the results show
// sooner. `rowsToCome` holds them meanwhile; the page is "ready" once they
// are in.
const firstRows = 40;
let rowsToCome = null;
const afterFrame = (then) => (document.hidden ? setTimeout(then, 0) : requestAnimationFrame(() => setTimeout(then, 0)));

function addRows(list, from) {
  const body = $("rows"), chosen = shownPerson();
  for (const [k, p] of list.map(person).entries()) {
    const row = body.insertRow();
    row.dataset.id = p.id;
    row.setAttribute("aria-rowindex", from + k + 2);
    if (p.id === chosen) row.className = "chosen";
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = p.name || "(no name)";
    if (p.id === chosen) button.setAttribute("aria-current", "true");
    row.insertCell().appendChild(button);
    eventCell(row.insertCell(), p.birth);
    eventCell(row.insertCell(), p.death);
    row.insertCell().textContent = p.parents.map(nameOf).join(", ");
    row.insertCell().textContent = p.families.filter((f) => f.spouse !== null).map((f) => nameOf(f.spouse)).join(", ");
    row.insertCell().textContent = p.number;
  }
}

function renderRows(soon) {
  const waited = rowsToCome !== null;
  rowsToCome = null;
  const words = folded($("search").value).split(/\s+/).filter(Boolean);
  const count = personCount();
  // A word that is no number looks through the texts, made once.
  if (!searched && words.some((w) => !/^[if]\d+$/.test(w))) {
    document.body.dataset.search = "busy";
    $("more").textContent = "Searching…";
    if (!searching) {
      const shown = tree;
      searching = makeSearched().then(() => {
        if (tree !== shown) return;
        searching = null;
        delete document.body.dataset.search;
        renderRows();
      });
    }
    return;
  }
  const order = sortedOrder();
  let matching = [];
  if (words.length === 0) {
    matching = order;
  } else {
    const tests = words.map(matcher);
    for (let k = 0; k < count; k++) if (tests.every((test) => test(order[k]))) matching.push(order[k]);
  }
  inTable = matching;
  $("table").setAttribute("aria-rowcount", inTable.length + 1);
  if (soon === true && inTable.length > firstRows) {
    drawWindow(0, firstRows);
    const drawn = (rowsToCome = inTable);
    afterFrame(() => {
      if (rowsToCome !== drawn) return;
      rowsToCome = null;
      drawWindow(0, shownRows, true);
      finished();
    });
  } else {
    drawWindow(0, shownRows, true);
    if (waited) finished();
  }
  const found = inTable.length;
  $("more").textContent = found === 0 ? nothingFound(words) : found + (found === 1 ? " person" : " persons");
}

// Only the rows in view and those near them are in the page: `inTable`
// holds all the persons the table lists, in its order, and the rows from
// `windowStart` on are drawn; what is above and below them is a space of
// their estimated height, measured on the rows drawn. As the page scrolls,
// the rows drawn follow, and the row at the top of the window stays where
// it was.
const shownRows = 100;
let inTable = [], windowStart = 0, rowHeight = 40;

function drawWindow(start, size, measure) {
  const body = $("rows"), focused = document.activeElement && document.activeElement.closest("#rows tr");
  body.textContent = "";
  windowStart = start;
  const end = Math.min(inTable.length, start + size);
  addRows(inTable.slice(start, end), start);
  if (measure && end > start && inTable.length > end) rowHeight = body.getBoundingClientRect().height / (end - start) || rowHeight;
  $("above").rows[0].cells[0].style.height = start * rowHeight + "px";
  $("below").rows[0].cells[0].style.height = (inTable.length - end) * rowHeight + "px";
  if (focused) {
    const again = body.querySelector(`tr[data-id="${focused.dataset.id}"]`);
    if (again) again.cells[0].firstChild.focus({ preventScroll: true });
  }
}

function followScroll() {
  const body = $("rows"), rows = body.rows;
  if (!tree || rowsToCome || rows.length === 0 || inTable.length <= rows.length) return;
  const box = body.getBoundingClientRect(), drawnWith = rowHeight, end = windowStart + rows.length;
  rowHeight = box.height / rows.length;
  // The row at the top of the window: drawn, or as far into the rows not
  // drawn as the window is into their space.
  const above = $("above").getBoundingClientRect(), below = $("below").getBoundingClientRect();
  let at, anchor = null;
  if (box.top > 0) at = Math.floor(Math.max(0, -above.top) / Math.max(1, above.height) * windowStart);
  else if (box.bottom <= 0) at = end + Math.floor(Math.min(1, -below.top / Math.max(1, below.height)) * (inTable.length - end));
  else {
    let j = 0;
    while (j < rows.length - 1 && rows[j].getBoundingClientRect().bottom <= 0) j++;
    at = windowStart + j;
    anchor = rows[j].getBoundingClientRect().top;
  }
  at = Math.max(0, Math.min(inTable.length - 1, at));
  const inView = Math.ceil(innerHeight / rowHeight), margin = Math.floor((shownRows - inView) / 4);
  // The rows drawn serve while they fill the view and its margins, and
  // the space of the others is about their height (a new width changes it).
  if ((at >= windowStart + margin || windowStart === 0) && (at + inView <= end - margin || end === inTable.length) &&
      Math.abs(rowHeight - drawnWith) < drawnWith / 10) { rowHeight = drawnWith; return; }
  const start = Math.max(0, Math.min(inTable.length - shownRows, at - Math.floor((shownRows - inView) / 2)));
  drawWindow(start, shownRows);
  const row = rows[at - start];
  if (row) window.scrollBy(0, row.getBoundingClientRect().top - (anchor === null ? 0 : anchor));
}
let following = false;
const follow = () => {
  if (following) return;
  following = true;
  requestAnimationFrame(() => { following = false; followScroll(); });
};
addEventListener("scroll", follow, { passive: true });
addEventListener("resize", follow);

// --- The chart ----------------------------------------------------------

function relation(p, kind) {
  const words = { grandparent: ["Grandfather", "Grandmother", "Grandparent"], parent: ["Father", "Mother", "Parent"],
                  sibling: ["Brother", "Sister", "Sibling"], half: ["Half-brother", "Half-sister", "Half-sibling"],
                  spouse: ["Husband", "Wife", "Partner"], partner: ["Partner", "Partner", "Partner"],
                  child: ["Son", "Daughter", "Child"], self: ["", "", ""] }[kind];
  return p.sex === "M" ? words[0] : p.sex === "F" ? words[1] : words[2];
}

// A person in the chart: a button with the name and dates, which walks
// the chart to that person. `row` is the chart's line for the arrow keys.
function personBox(id, kind, row) {
  const p = person(id);
  const button = document.createElement("button");
  button.type = "button";
  button.className = "person " + kind;
  button.dataset.id = id;
  button.dataset.row = row;
  // The button's text is its accessible name; the hidden words make it a
  // sentence for a screen reader ("Father: John Smith, born 1840").
  const add = (className, text) => {
    const span = button.appendChild(document.createElement("span"));
    span.className = className;
    span.textContent = text;
  };
  const said = relation(p, kind);
  if (said) { add("relation", said); add("visually-hidden", ": "); }
  add("name", p.name || "(no name)");
  const dates = lifeDates(p, true);
  if (dates) {
    add("visually-hidden", ", " + lifeDates(p, false));
    add("dates", dates);
    button.lastChild.setAttribute("aria-hidden", "true");
  }
  if (kind === "self") button.setAttribute("aria-current", "true");
  return button;
}

function group(className, label) {
  const g = document.createElement("div");
  g.className = className;
  g.setAttribute("role", "group");
  g.setAttribute("aria-label", label);
  return g;
}

// Above the person their grandparents and parents; on the person's line
// their brothers and sisters; under them each family: the partner with the
// children of that couple, and the partners family.ged ties to them
// outside a family. Under the chart what family.ged tells of the person:
// every event, with the marriages of their families, every note, and every
// line of the report that names them.
function drawChart(id, focus) {
  const chart = $("chart");
  chart.textContent = "";
  chart.dataset.id = id === null ? "" : id;
  if (id === null) {
    $("chart-title").textContent = "Family";
    showFacts(null);
    return;
  }
  const p = person(id), kin = relatives(p);
  $("chart-title").textContent = "Family of " + (p.name || "a person with no name");
  if (kin.grandparents.length > 0) {
    const line = chart.appendChild(document.createElement("div"));
    line.className = "grandparents";
    kin.grandparents.forEach((g, k) => {
      // Which parent's parents they are, said on the box too.
      const pair = line.appendChild(group("pair", ""));
      pair.removeAttribute("aria-label");
      pair.setAttribute("aria-labelledby", "pair-" + k);
      element(pair, "span", "caption", "Parents of " + nameOf(g.of)).id = "pair-" + k;
      for (const q of g.parents) pair.appendChild(personBox(q, "grandparent", 0));
    });
  }
  if (p.parents.length > 0) {
    const parents = chart.appendChild(group("parents", "Parents"));
    for (const q of p.parents) parents.appendChild(personBox(q, "parent", 1));
  }
  const self = chart.appendChild(document.createElement("div"));
  self.className = "self-line" + (p.parents.length ? " has-parents" : "");
  const own = self.appendChild(document.createElement("div"));
  own.className = "self-box" + (p.families.length && kin.siblings.length === 0 ? " has-families" : "");
  own.appendChild(personBox(p.id, "self", 2));
  if (kin.siblings.length > 0) {
    const siblings = self.appendChild(group("siblings", "Brothers and sisters"));
    for (const s of kin.siblings) siblings.appendChild(personBox(s.id, s.half ? "half" : "sibling", 2));
  }
  if (p.families.length > 0) {
    const families = chart.appendChild(document.createElement("div"));
    families.className = p.families.length > 1 ? "families many" : "families";
    for (const f of p.families) {
      const label = f.spouse !== null ? "With " + nameOf(f.spouse) : "With a partner not recorded";
      const family = families.appendChild(group("family", label));
      const couple = family.appendChild(document.createElement("div"));
      couple.className = "couple";
      if (f.spouse !== null) couple.appendChild(personBox(f.spouse, "spouse", 3));
      else couple.appendChild(document.createElement("span")).textContent = "Partner not recorded";
      if (f.married) couple.appendChild(document.createElement("span")).className = "married";
      if (f.married) couple.lastChild.textContent = "married " + dateInWords(f.married);
      if (f.children.length > 0) {
        const children = family.appendChild(group("children", "Children with " + (f.spouse !== null ? nameOf(f.spouse) : "a partner not recorded")));
        for (const c of f.children) children.appendChild(personBox(c, "child", 4));
      }
    }
  }
  if (kin.partners.length > 0) {
    const partners = chart.appendChild(group("partners", "Partners outside a family"));
    for (const q of kin.partners) partners.appendChild(personBox(q, "partner", 3));
  }
  for (const row of $("rows").rows) {
    row.className = Number(row.dataset.id) === id ? "chosen" : "";
    const button = row.cells[0].firstChild;
    if (Number(row.dataset.id) === id) button.setAttribute("aria-current", "true");
    else button.removeAttribute("aria-current");
  }
  showFacts(p);
  if (focus) chart.querySelector("button.self").focus();
}

// --- What family.ged and the report tell of the person in the chart ----

const eventWords = { BIRT: "Birth", CHR: "Christening", DEAT: "Death", BURI: "Burial", MARR: "Marriage", DIV: "Divorce",
                     EVEN: "Event", BAPM: "Baptism", CREM: "Cremation", ENGA: "Engagement", RESI: "Residence",
                     OCCU: "Occupation", EMIG: "Emigration", IMMI: "Immigration", CENS: "Census" };
// Tags of a record's lines that are no event.
const notEvents = new Set(["NAME", "SEX", "FAMS", "FAMC", "ASSO", "NOTE", "HUSB", "WIFE", "CHIL", "SOUR", "OBJE",
                           "CHAN", "REFN", "RIN", "SUBM"]);

// A record of family.ged as lines of level, tag and value.
function recordLines(record) {
  return record.split(/\r?\n/).map((line) => /^(\d+) (?:@[^@]*@ )?(\S+)(?: (.*))?$/.exec(line)).filter(Boolean)
    .map((m) => ({ level: Number(m[1]), tag: m[2], value: (m[3] || "").replace(/@@/g, "@").replace(/^\u200b/, "") }));
}

// The events and notes of a record: each event with its kind, date,
// place and its own notes; each note whole, its CONT lines as lines.
function eventsAndNotes(record) {
  const events = [], notes = [];
  let event = null, note = null;
  for (const { level, tag, value } of recordLines(record)) {
    if (level === 0) continue;
    if (level === 1) {
      event = note = null;
      if (tag === "NOTE") notes.push(note = { text: value });
      else if (!notEvents.has(tag)) events.push(event = { what: eventWords[tag] || tag, date: "", place: "", type: "", notes: [] });
      continue;
    }
    if (level === 2 && event) {
      note = null;
      if (tag === "DATE") event.date = value;
      else if (tag === "PLAC") event.place = value;
      else if (tag === "TYPE") event.type = value;
      else if (tag === "NOTE") event.notes.push(note = { text: value });
      continue;
    }
    const owner = note && (level === 2 || (level === 3 && event));
    if (owner && tag === "CONT") note.text += "\n" + value;
    else if (owner && tag === "CONC") note.text += value;
  }
  return { events, notes };
}

// Each line of the report after its summary by the persons and families
// it names: the lines that name "I12" as a whole number, not "I120", and
// those of a repair told once for a run of persons ("I5 to I369, 365
// persons: ..."), which are about every person of the run. Made once for
// each report.
let reportText = "", linesNaming = null, reportLines = [], runLines = [];
function reportLinesOf(numbers) {
  if (!linesNaming) {
    linesNaming = new Map();
    reportLines = reportText.replace(/\n$/, "").split("\n");
    runLines = [];
    const first = reportLines.indexOf("") + 1;  // 0: the summary alone
    reportLines.forEach((line, k) => {
      if (first === 0 || k < first) return;
      for (const n of new Set(line.match(/\b[IF]\d+\b/g) || [])) {
        if (!linesNaming.has(n)) linesNaming.set(n, []);
        linesNaming.get(n).push(k);
      }
      const run = /^([IF])(\d+) to \1(\d+), \d+ (?:persons|families): /.exec(line);
      if (run) runLines.push({ kind: run[1], from: Number(run[2]), to: Number(run[3]), k });
    });
  }
  const lines = new Set();
  for (const number of numbers) {
    for (const k of linesNaming.get(number) || []) lines.add(k);
    const n = Number(number.slice(1));
    for (const r of runLines) if (r.kind === number[0] && r.from <= n && n <= r.to) lines.add(r.k);
  }
  return [...lines].sort((a, b) => a - b).map((k) => reportLines[k]);
}

// A text of the report with each number in it (the first `most` of them)
// as a link to that person or family.
function withNumbers(parent, line, most = Infinity) {
  line.split(/\b([IF]\d+)\b/).forEach((part, k) => {
    if (k % 2 === 0 || k > 2 * most) { if (part) parent.append(part); return; }
    const link = parent.appendChild(document.createElement("a"));
    link.href = "#people";
    link.className = "number";
    link.textContent = part;
  });
}

const element = (parent, tag, className, text) => {
  const e = parent.appendChild(document.createElement(tag));
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
};

// The person's events and notes, read from their record in family.ged and
// those of their families, and the report's lines about them. The record
// is read from the file, so this comes a moment after the chart;
// data-busy is on #facts meanwhile.
let factsTurn = 0;
async function showFacts(p) {
  const box = $("facts"), turn = ++factsTurn;
  if (!p) { box.textContent = ""; delete box.dataset.busy; return; }
  box.dataset.busy = "true";
  const t = tree, file = familyFile, r = p.id * PERSON;
  const slice = (from, to) => (file ? file.slice(from, to).text() : Promise.resolve(""));
  const [own, ...theirs] = await Promise.all([slice(t.persons[r + 17], t.persons[r + 18]),
    ...run(t.fams, t.persons[r + 13], t.persons[r + 14]).map((f) => slice(t.families[f * FAMILY + 6], t.families[f * FAMILY + 7]))]);
  if (turn !== factsTurn || t !== tree) return;
  const { events, notes } = eventsAndNotes(own);
  p.families.forEach((f, k) => {
    const of = eventsAndNotes(theirs[k]);
    const other = f.spouse !== null ? " with " + nameOf(f.spouse) : "";
    for (const e of of.events) events.push({ ...e, what: e.what + other });
    for (const n of of.notes) notes.push({ text: n.text, about: "The family" + other + " (" + numberOf(f.id) + ")" });
  });
  box.textContent = "";
  const who = (p.name || "a person with no name") + " (" + p.number + ")";
  element(box, "h4", "", "Events of " + who);
  if (events.length === 0) element(box, "p", "none", "No events.");
  else {
    const list = element(box, "ul", "events");
    for (const e of events) {
      const item = element(list, "li");
      // An event of no standard kind is named by its type.
      element(item, "span", "what", e.what === "Event" && e.type ? e.type : e.what + (e.type ? " (" + e.type + ")" : ""));
      const said = [e.date && unbroken(dateInWords(e.date)), e.place].filter(Boolean).join(", ");
      if (said) item.append(": " + said);
      for (const n of e.notes) element(item, "span", "note", n.text);
    }
  }
  element(box, "h4", "", "Notes");
  if (notes.length === 0) element(box, "p", "none", "No notes.");
  for (const n of notes) {
    const note = element(box, "p", "note");
    if (n.about) element(note, "span", "about", n.about + ": ");
    note.append(n.text);
  }
  element(box, "h4", "", "What the report says about " + p.number + " and their families");
  const lines = reportLinesOf([p.number, ...p.families.map((f) => numberOf(f.id))]);
  if (lines.length === 0) element(box, "p", "none", "Nothing: no line of the report is about them.");
  else {
    const list = element(box, "ul", "said");
    for (const line of lines) withNumbers(element(list, "li"), line);
  }
  delete box.dataset.busy;
}

// The arrow keys walk the chart: left and right along a line of persons,
// up and down to the nearest person on the line above or below.
function arrow(from, key) {
  const boxes = [...$("chart").querySelectorAll("button.person")];
  const row = Number(from.dataset.row);
  if (key === "ArrowLeft" || key === "ArrowRight") {
    const line = boxes.filter((b) => Number(b.dataset.row) === row);
    return line[line.indexOf(from) + (key === "ArrowLeft" ? -1 : 1)];
  }
  const rows = [...new Set(boxes.map((b) => Number(b.dataset.row)))].sort();
  const next = key === "ArrowUp" ? rows.filter((r) => r < row).pop() : rows.find((r) => r > row);
  if (next === undefined) return null;
  const centre = (b) => { const r = b.getBoundingClientRect(); return r.left + r.width / 2; };
  const x = centre(from);
  return boxes.filter((b) => Number(b.dataset.row) === next)
    .reduce((best, b) => (!best || Math.abs(centre(b) - x) < Math.abs(centre(best) - x) ? b : best), null);
}

// --- Picking a database -------------------------------------------------

// The files picked, each with its folder ("" for a file picked alone).
const picks = (fileList) =>
  [...fileList].map((file) => ({ file, folder: (file.webkitRelativePath || file.name).split("/").slice(0, -1).join("/") }));

// The files dropped, with those of every folder dropped among them and of
// the folders in those, as the folder picker gives them. A folder so
// large that it cannot be a database's is read no further than its
// first `mostDropped` entries.
const mostDropped = 10000;
async function dropped(dataTransfer) {
  // The entries are taken now: the list is gone once the drop is over.
  const entries = [...(dataTransfer.items || [])].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
  if (entries.length === 0) return picks(dataTransfer.files);
  const out = [];
  let seen = 0;
  // A file or folder the browser cannot read is left out: the message
  // then names the database files that are missing.
  const walk = async (entry, folder) => {
    if (++seen > mostDropped) return;
    try {
      if (entry.isFile) {
        out.push({ file: await new Promise((done, fail) => entry.file(done, fail)), folder });
      } else if (entry.isDirectory) {
        const inside = folder ? folder + "/" + entry.name : entry.name;
        const reader = entry.createReader();
        for (let batch; seen <= mostDropped && (batch = await new Promise((done, fail) => reader.readEntries(done, fail))).length > 0;)
          for (const e of batch) await walk(e, inside);
      }
    } catch {}
  };
  for (const e of entries) await walk(e, "");
  return out;
}

function showReading() {
  showMessage("");
  setState("busy");
  $("working").hidden = false;
  $("progress").removeAttribute("value");
  $("progress-text").textContent = "Reading the files…";
}

// A database is a folder that holds a person file. Files picked from
// one such folder are converted at once; from several (the tree and an
// old backup, say), the page lists them and converts the one chosen.
function pick(list) {
  const found = list.filter((p) => databaseFiles.some((d) => d.name === p.file.name.toUpperCase()));
  const folders = [...new Set(found.filter((p) => /^zelpers\.dta$/i.test(p.file.name)).map((p) => p.folder))].sort();
  const inFolder = (folder) => found.filter((p) => p.folder === folder).map((p) => p.file);
  if (folders.length > 1) {
    showDatabases(folders.map((folder) => ({ folder, files: inFolder(folder) })));
    return;
  }
  databases = [];
  $("databases").hidden = true;
  convert(folders.length === 1 ? inFolder(folders[0]) : found.map((p) => p.file), folders.length === 1 ? folders[0] : "");
}

// The records the files hold of the database file `name`, by their sizes;
// and the database files not among them.
const recordsIn = (files, name) =>
  files.filter((f) => f.name.toUpperCase() === name).reduce((n, f) => n + Math.floor(f.size / databaseFiles.find((d) => d.name === name).size), 0);
const missingFrom = (files) => databaseFiles.filter((d) => !files.some((f) => f.name.toUpperCase() === d.name)).map((d) => d.name);

// The databases of the folder picked, to choose from: each one's folder,
// its persons and marriages, as many as the sizes of its files hold (the
// records the programs read; a backup's control file may count others),
// and the day its files were last changed.
let databases = [];
function showDatabases(list) {
  ++readTurn;
  databases = list;
  databaseRun = latestRun = 0;
  $("working").hidden = true;
  $("result").hidden = true;
  clearLinks();
  showMessage("");
  const items = $("database-list");
  items.textContent = "";
  list.forEach((d, k) => {
    const item = items.appendChild(document.createElement("li"));
    const button = item.appendChild(document.createElement("button"));
    button.type = "button";
    button.dataset.database = k;
    button.textContent = "Convert " + (d.folder || "the files picked on their own");
    const persons = recordsIn(d.files, "ZELPERS.DTA"), marriages = recordsIn(d.files, "ZELMARR.DTA");
    const missing = missingFrom(d.files);
    const changed = new Date(Math.max(...d.files.map((f) => f.lastModified)));
    const said = item.appendChild(document.createElement("span"));
    said.textContent = `${persons} ${persons === 1 ? "person" : "persons"}, ${marriages} ${marriages === 1 ? "marriage" : "marriages"}` +
      (missing.length ? `; ${listed(missing)} ${missing.length === 1 ? "is" : "are"} missing` : "") +
      `; last changed ${changed.getDate()} ${Object.values(months)[changed.getMonth()]} ${changed.getFullYear()}`;
  });
  $("databases-title").textContent = `The folder holds ${list.length} databases: choose the one to convert`;
  $("databases").hidden = false;
  announce(`The folder holds ${list.length} databases: choose the one to convert.`);
  setState("choose");
}

$("database-list").addEventListener("click", (e) => {
  const button = e.target.closest("button[data-database]");
  if (!button) return;
  const d = databases[Number(button.dataset.database)];
  for (const b of $("database-list").querySelectorAll("button")) {
    if (b === button) b.setAttribute("aria-current", "true");
    else b.removeAttribute("aria-current");
  }
  convert(d.files, d.folder);
});

// The folder of the database shown, for the results.
function showSource(folder) {
  $("source").textContent = folder ? `The database in the folder ${folder}.` : "The database of the files picked.";
}

// Each choice of files has a turn: files still being read when others
// are chosen (or a list of databases shown) are dropped.
let readTurn = 0;
async function convert(files, folder) {
  const turn = ++readTurn;
  showSource(folder);
  $("result").hidden = true;
  $("search").value = "";
  rowsToCome = null;
  clearLinks();
  showWarnings([]);
  const missing = missingFrom(files);
  if (missing.length > 0) {
    databaseRun = latestRun = 0;
    $("working").hidden = true;
    showMessage(missing.length === databaseFiles.length
      ? "None of the files picked is a ZELMOR database file. Pick the five files " + listed(databaseFiles.map((d) => d.name)) + "."
      : (missing.length === 1 ? "One of the five database files is missing: " : "Some of the five database files are missing: ") +
        listed(missing) + ". Pick all five files at once, or the folder that holds them.");
    setState("error");
    return;
  }
  showReading();
  announce("Converting the database…");
  let read;
  try {
    read = await Promise.all(files.map(async (f) => ({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) })));
  } catch {
    // Files copied anew or taken away since they were picked.
    if (turn !== readTurn) return;
    databaseRun = latestRun = 0;
    $("working").hidden = true;
    showMessage("The files could not be read: they may have been moved, or copied again, since they were picked. " +
                "Pick them again.");
    setState("error");
    return;
  }
  if (turn !== readTurn) return;
  picked = files.map((f) => ({ name: f.name, size: f.size }));
  haveZelmor = haveFamily = false;
  progress = { total: Math.max(1, recordsIn(files, "ZELPERS.DTA") + recordsIn(files, "ZELMARR.DTA")), "zelmor.ged": 0, "family.ged": 0 };
  // Both programs get the same job number: the export's answer to it is
  // the one shown until the code page changes.
  databaseRun = latestRun = ++sequence;
  converter.postMessage({ id: databaseRun, type: "convert", files: read });
  exporter.postMessage({ id: databaseRun, type: "export", files: read, codePage: $("code-page").value },
                       read.map((f) => f.bytes.buffer));
}

// The bar shows how far both files are: the persons and families that
// both programs have written.
function showProgress() {
  const done = Math.min(progress["zelmor.ged"], progress["family.ged"]);
  $("progress").max = progress.total;
  $("progress").value = done;
  $("progress-text").textContent = `${done} of ${progress.total} persons and families`;
}

function finished() {
  if (!haveZelmor || !haveFamily) return;
  $("working").hidden = true;
  $("result").hidden = false;
  if (rowsToCome) return;  // done once the table's other rows are in
  const count = personCount(), persons = `${count} ${count === 1 ? "person" : "persons"}`;
  announce(count === 0 ? "Done, but no persons were found: the files look damaged or empty. Read the warning before you save."
    : damaged ? `Done: ${persons}, but the files look damaged. Read the warning before you save.`
    : `Done: ${persons}. The files are ready to save.`);
  setState("ready");
}

function failed(m) {
  $("working").hidden = true;
  $("result").hidden = true;
  clearLinks();
  const said = m.message.replace(/\s+/g, " ").replace(/ :/g, ":").trim();
  showMessage((m.program === "dezuruvi" ? "The old converter stopped: " : "The conversion stopped: ") + said);
  announce("");
  setState("error");
}

// The page is ready for a pick once both programs are compiled.
let compiled = 0;
converter.onmessage = exporter.onmessage = reader.onmessage = (e) => {
  const m = e.data;
  if (m.type === "reader") { reader.postMessage(m.said, m.said.bytes ? [m.said.bytes.buffer] : []); return; }
  if (m.type === "ready") { if (++compiled === 2) document.body.dataset.programs = "ready"; return; }
  if (m.type === "intro") { $("intro").textContent = m.text; return; }
  if (m.type === "progress") {
    if (m.id !== databaseRun) return;
    progress[m.file] = Math.min(m.done, progress.total);
    showProgress();
  } else if (m.type === "failed") {
    if (m.id !== databaseRun && m.id !== latestRun) return;
    // Without zelmor.ged the export's answer is not shown either.
    if (m.program === "dezuruvi") databaseRun = latestRun = 0;
    failed(m);
  } else if (m.type === "converted") {
    if (m.id !== databaseRun) return;
    setLink("save-zelmor", m.zelmor);
    haveZelmor = true;
    progress["zelmor.ged"] = progress.total;
    showProgress();
    finished();
  } else if (m.type === "exported" || m.type === "tree") {
    // The export's answer, and the reader's tree of the same family.ged.
    if (m.id !== latestRun) return;
    if (m.type === "exported" && m.status !== 0) { failed({ program: "dezuruvi-export", message: m.report }); return; }
    answers[m.type] = m;
    const { exported, tree: read } = answers;
    if (!exported || !read || exported.id !== read.id) return;
    answers = {};
    setLink("save-family", exported.family);
    familyFile = exported.family;
    setLink("save-report", exported.reportFile);
    showReport(exported.report);
    showPeople(read.tree);
    showWarnings(warnings(picked, exported.report));
    haveFamily = true;
    finished();
  }
};

// Each pick has a turn: a folder dropped is read first, and what it gives
// is dropped in turn if the files were picked again meanwhile.
let pickTurn = 0;
for (const button of document.querySelectorAll("button.pick")) button.addEventListener("click", () => $(button.dataset.input).click());
// The picker is emptied once its files are taken, so that the same files
// picked again (copied anew, say) are read again.
for (const input of [$("files"), $("folder")])
  input.addEventListener("change", () => {
    ++pickTurn;
    const list = picks(input.files);
    input.value = "";
    pick(list);
  });
const drop = $("drop");
drop.addEventListener("dragover", (e) => { e.preventDefault(); drop.classList.add("over"); });
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", async (e) => {
  e.preventDefault();
  drop.classList.remove("over");
  const turn = ++pickTurn;
  showReading();
  const list = await dropped(e.dataTransfer);
  if (turn === pickTurn) pick(list);
});
$("code-page").addEventListener("change", () => {
  if (databaseRun === 0) return;
  haveFamily = false;
  setState("busy");
  latestRun = ++sequence;
  exporter.postMessage({ id: latestRun, type: "export", codePage: $("code-page").value });
});
$("search").addEventListener("input", () => renderRows());
$("print-report").addEventListener("click", () => window.print());
// A number in the report: the table searched for it, and a person's in the chart.
// The same for a number in what the report says about the chart's person.
const toNumber = (e) => {
  const link = e.target.closest("a.number");
  if (!link || !tree) return;
  e.preventDefault();
  $("search").value = link.textContent;
  renderRows();
  const id = "@" + link.textContent + "@";
  let found = -1;
  if (id[1] === "I") for (let i = 0; i < personCount() && found < 0; i++) if (personId(i) === id) found = i;
  if (found >= 0) drawChart(found, false);
  $("people").scrollIntoView({ block: "start" });
  const first = $("rows").querySelector("button");
  (first || $("search")).focus({ preventScroll: true });
};
$("report").addEventListener("click", toNumber);
$("facts").addEventListener("click", toNumber);
$("code-page-advice").addEventListener("click", (e) => {
  const button = e.target.closest("#better-page");
  if (!button) return toNumber(e);
  $("code-page").value = button.dataset.page;
  $("code-page").dispatchEvent(new Event("change"));
  $("code-page").focus();
});
document.querySelector("#people thead").addEventListener("click", (e) => {
  const button = e.target.closest("button[data-sort]");
  if (button) sortTable(button.dataset.sort);
});
// A row chosen from the keyboard takes the focus to the chart's person.
// The chart stays beside the table as it scrolls; where it cannot (on a
// narrow screen it is above the table, and at the table's end it goes up
// with it) the person is brought into view.
$("rows").addEventListener("click", (e) => {
  const row = e.target.closest("tr");
  if (!row) return;
  const keyboard = e.target.closest("button") && e.detail === 0;
  drawChart(Number(row.dataset.id), keyboard);
  const self = $("chart").querySelector("button.self"), at = self.getBoundingClientRect();
  if (!keyboard && (at.top < 0 || at.bottom > innerHeight)) self.scrollIntoView({ block: "nearest" });
});
$("chart").addEventListener("click", (e) => {
  const box = e.target.closest("button.person");
  if (box) drawChart(Number(box.dataset.id), true);
});
$("chart").addEventListener("keydown", (e) => {
  if (!["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"].includes(e.key) || !e.target.matches("button.person")) return;
  const next = arrow(e.target, e.key);
  e.preventDefault();
  if (next) next.focus();
});
converter.postMessage({ type: "intro" });
