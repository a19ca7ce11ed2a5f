// web/reader.js
// Reads back from family.ged what the page's table and chart show. It
// runs in a worker of its own, which gets each piece of family.ged as the
// export writes it, so that the reading goes on while the export runs.
//
// For each person: the number in family.ged (its id), the first name,
// the sex, the date and place of birth, christening, death and burial,
// the families the person is a child and a spouse in, the partners family.ged ties to the person (ASSO)
// and where the person's record is in family.ged. For each family: its id,
// the husband, the wife, the date of marriage, the children and where its
// record is. The page reads a person's other events and notes from the
// record itself, when it shows the person. The page gets them as
// tables of numbers, which it takes over without a copy, and every text
// in one string: 32767 persons cost it a few arrays, not a few hundred
// thousand objects.
//
// tree.persons holds PERSON numbers for each person, tree.families FAMILY
// for each family, at the offsets below. A text is a number k: the text
// tree.texts.slice(tree.at[k], tree.at[k + 1] - 1); 0 is the empty text,
// -1 none. An event is -1 in both its slots when the person has none.
// Lists (the families of a person, the children of a family) are
// runs in tree.famc, tree.fams, tree.partners and tree.children, given by their start and length; a record's place is the
// byte it starts at and the byte after its end; persons and families are their indexes there,
// and a link to an id that family.ged lacks is left out. tree.nameless
// counts the persons without a letter in their name.
"use strict";

const PERSON = 19, FAMILY = 8;
// Person:  0 id, 1 name, 2 sex, 3 and 4 the birth's date and place, 5 and 6 the christening's,
//          7 and 8 the death's, 9 and 10 the burial's, 11 and 12 the families as a child,
//          13 and 14 as a spouse, 15 and 16 the partners, 17 and 18 the record's place.
// Family:  0 id, 1 husband, 2 wife, 3 the marriage's date, 4 and 5 the children, 6 and 7 the
//          record's place.
const tagCode = (tag) => [...tag].reduce((k, c) => (k << 8) | c.charCodeAt(0), 0);
const INDI = tagCode("INDI"), FAM = tagCode("FAM"), NAME = tagCode("NAME"), SEX = tagCode("SEX"),
      FAMC = tagCode("FAMC"), FAMS = tagCode("FAMS"), HUSB = tagCode("HUSB"), WIFE = tagCode("WIFE"),
      CHIL = tagCode("CHIL"), BIRT = tagCode("BIRT"), CHR = tagCode("CHR"), DEAT = tagCode("DEAT"),
      BURI = tagCode("BURI"), MARR = tagCode("MARR"), DATE = tagCode("DATE"), PLAC = tagCode("PLAC"),
      ASSO = tagCode("ASSO");

// A growable array of 32-bit numbers.
class Numbers {
  constructor() { this.a = new Int32Array(1024); this.n = 0; }
  push(x) { if (this.n === this.a.length) this.grow(); this.a[this.n++] = x; }
  grow() { const bigger = new Int32Array(this.a.length * 2); bigger.set(this.a); this.a = bigger; }
  done() { return this.a.slice(0, this.n); }
}

// read(piece) takes family.ged piece by piece, in order; end() gives the
// tree. A line cut between two pieces is read with the second.
function treeReader() {
  // The texts as bytes, each followed by a line feed, which no value holds.
  let out = new Uint8Array(1 << 20), used = 0, count = 0;
  const starts = new Numbers();
  const text = (b, from, to) => {
    if (used + to - from + 1 > out.length) {
      const bigger = new Uint8Array(2 * (used + to - from + 1));
      bigger.set(out.subarray(0, used));
      out = bigger;
    }
    starts.push(used);
    for (let i = from; i < to; i++) out[used++] = b[i];
    out[used++] = 10;
    return count++;
  };
  text(null, 0, 0);
  // A person's name: those with no letter are counted, and those outside
  // ASCII kept to be looked at once decoded.
  let lettered = 0;
  const notAscii = [];
  const named = (b, from, to) => {
    let i = from, ascii = true;
    for (; i < to; i++) {
      const c = b[i] | 32;
      if (c >= 97 && c <= 122) break;
      if (b[i] >= 128) ascii = false;
    }
    const k = text(b, from, to);
    if (i < to) lettered++;
    else if (!ascii) notAscii.push(k);
    return k;
  };
  // An id's key: "@I123@" is a number, an id of another form its text.
  const key = (b, from, to) => {
    const letter = b[from + 1];
    if (to - from >= 4 && to - from <= 9 && letter >= 65 && letter <= 90) {
      let n = 0, i = from + 2;
      for (; i < to - 1 && b[i] >= 48 && b[i] <= 57; i++) n = n * 10 + b[i] - 48;
      if (i === to - 1) return (letter << 22) | n;
    }
    return String.fromCharCode(...b.subarray(from, to));
  };
  const persons = new Numbers(), families = new Numbers();
  // Links, by key until every record is known; a family's spouses are two
  // places in `spouses`.
  const famc = [], fams = [], children = [], spouses = [], partners = [];
  const personAt = new Map(), familyAt = new Map();
  // The record being read (kind 1 a person, 2 a family, 0 another), where
  // its row starts, and within an event the slots of its date and place
  // (-1: not kept).
  let kind = 0, r = 0, inEvent = false, dateSlot = -1, placeSlot = -1;
  let rest = new Uint8Array(0);  // a line not yet whole
  // Where in family.ged the bytes read start, and the slot of the end of
  // the record being read (-1: none).
  let offset = 0, endSlot = -1, endIn = null;

  // Reads the whole lines of b and, at the end, the last one; returns
  // where the first line not read starts.
  function lines(b, last) {
    const n = b.length;
    let at = 0;
    for (let end = 0; at < n; at = end + 1) {
      const level = b[at] - 48;
      end = at;
      while (end < n && b[end] !== 10) end++;
      if (end === n && !last) break;
      if ((level === 2 && !inEvent) || level < 0 || level > 2 || b[at + 1] !== 32) continue;
      if (level === 0 && endSlot >= 0) {
        endIn.a[endSlot] = offset + at;
        endSlot = -1;
      }
      const stop = b[end - 1] === 13 ? end - 1 : end, id = at + 2;
      let p = id;
      if (level === 0 && b[p] === 64) {
        while (++p < stop && b[p] !== 64);
        if (b[p + 1] !== 32) { kind = 0; continue; }
        p += 2;
      }
      let tag = 0, q = p;
      for (; q < stop && q < p + 4 && b[q] !== 32; q++) tag = (tag << 8) | b[q];
      if (q < stop && b[q] !== 32) tag = 0;
      const v = q + 1 < stop ? q + 1 : stop;
      inEvent = false;
      if (level === 0) {
        kind = tag === INDI ? 1 : tag === FAM ? 2 : 0;
        if (kind === 1) {
          r = persons.n;
          personAt.set(key(b, id, p - 1), r / PERSON);
          persons.push(text(b, id, p - 1));
          for (let k = 1; k <= 10; k++) persons.push(-1);
          persons.push(famc.length); persons.push(0);
          persons.push(fams.length); persons.push(0);
          persons.push(partners.length); persons.push(0);
          persons.push(offset + at); persons.push(offset + at);
          endSlot = r + 18;
          endIn = persons;
        } else if (kind === 2) {
          r = families.n;
          familyAt.set(key(b, id, p - 1), r / FAMILY);
          families.push(text(b, id, p - 1));
          families.push(spouses.length); families.push(spouses.length + 1);
          spouses.push(-1, -1);
          families.push(-1);
          families.push(children.length); families.push(0);
          families.push(offset + at); families.push(offset + at);
          endSlot = r + 7;
          endIn = families;
        }
      } else if (kind === 0) {
        continue;
      } else if (level === 2) {
        inEvent = true;
        if (tag === DATE) {
          if (dateSlot >= 0) (kind === 1 ? persons : families).a[dateSlot] = text(b, v, stop);
        } else if (tag === PLAC && placeSlot >= 0) {
          persons.a[placeSlot] = text(b, v, stop);
        }
      } else if (kind === 1) {
        const row = persons.a;
        if (tag === NAME) { if (row[r + 1] < 0) row[r + 1] = named(b, v, stop); }
        else if (tag === SEX) row[r + 2] = text(b, v, stop);
        else if (tag === FAMC) { famc.push(key(b, v, stop)); row[r + 12]++; }
        else if (tag === FAMS) { fams.push(key(b, v, stop)); row[r + 14]++; }
        else if (tag === ASSO) { partners.push(key(b, v, stop)); row[r + 16]++; }
        else if (tag === BIRT || tag === CHR || tag === DEAT || tag === BURI) {
          const slot = tag === BIRT ? 3 : tag === CHR ? 5 : tag === DEAT ? 7 : 9;
          inEvent = true;
          dateSlot = r + slot;
          placeSlot = r + slot + 1;
          row[dateSlot] = row[placeSlot] = 0;
        }
      } else {
        const row = families.a;
        if (tag === HUSB) spouses[row[r + 1]] = key(b, v, stop);
        else if (tag === WIFE) spouses[row[r + 2]] = key(b, v, stop);
        else if (tag === CHIL) { children.push(key(b, v, stop)); row[r + 5]++; }
        else if (tag === MARR) {
          inEvent = true;
          dateSlot = r + 3;
          placeSlot = -1;
          row[dateSlot] = 0;
        }
      }
    }
    return at;
  }

  function read(piece) {
    let b = piece;
    if (rest.length > 0) {
      b = new Uint8Array(rest.length + piece.length);
      b.set(rest);
      b.set(piece, rest.length);
    }
    const at = lines(b, false);
    offset += at;
    rest = b.slice(at);
  }

  function end() {
    lines(rest, true);
    if (endSlot >= 0) endIn.a[endSlot] = offset + rest.length;
    const linked = (keys, to) => {
      const a = new Int32Array(keys.length);
      for (let i = 0; i < keys.length; i++) {
        const x = to.get(keys[i]);
        a[i] = x === undefined ? -1 : x;
      }
      return a;
    };
    const fam = families.done(), couples = linked(spouses, personAt);
    for (let f = 0; f < fam.length; f += FAMILY) {
      fam[f + 1] = couples[fam[f + 1]];
      fam[f + 2] = couples[fam[f + 2]];
    }
    starts.push(used);
    const texts = new TextDecoder().decode(out.subarray(0, used));
    const at = starts.done();
    // Outside ASCII a letter may take more than one byte: the texts are
    // found again by their line feeds.
    if (texts.length !== used) for (let k = 0, from = 0; k < count; k++, from = texts.indexOf("\n", from) + 1) at[k] = from;
    at[count] = texts.length;
    const people = persons.done();
    const nameless = people.length / PERSON - lettered - notAscii.filter((k) => /\p{L}/u.test(texts.slice(at[k], at[k + 1] - 1))).length;
    return {
      texts, at, nameless, persons: people, families: fam,
      famc: linked(famc, familyAt), fams: linked(fams, familyAt), children: linked(children, personAt),
      partners: linked(partners, personAt),
    };
  }

  // The persons and families read so far.
  const records = () => persons.n / PERSON + families.n / FAMILY;

  return { read, end, records };
}

// The tables' buffers, to hand over without a copy.
const buffers = (tree) => [tree.at, tree.persons, tree.families, tree.famc, tree.fams, tree.children, tree.partners]
  .map((a) => a.buffer);

// The export's worker, through the page, says "start", hands the pieces
// over ("piece") and asks for the tree ("end"), or says "stop" when the
// export failed. Each says the export's job number, which the answers
// carry: after a piece, how many persons and families were read, for the
// progress bar.
let reading = null;
onmessage = (e) => {
  const said = e.data;
  try {
    if (said.type === "start") reading = treeReader();
    else if (said.type === "piece") {
      reading.read(said.bytes);
      self.postMessage({ type: "progress", id: said.id, file: "family.ged", done: reading.records() });
    }
    else if (said.type === "stop") reading = null;
    else if (said.type === "end") {
      const tree = reading.end();
      reading = null;
      self.postMessage({ type: "tree", id: said.id, tree }, buffers(tree));
    }
  } catch (error) {
    reading = null;
    self.postMessage({ type: "failed", id: said.id, program: "", message: String(error && error.message || error) });
  }
};
