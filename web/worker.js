// web/worker.js
// Runs one of the two programs, compiled to WebAssembly, away from the
// page so that it never freezes. The page starts one worker for each
// program, and the two run at once. Each compiles its program once, when
// the page opens, and gives every run a fresh instance with the files in
// its in-memory file system, exactly as the program would find them in a
// directory. When the page is built, the program's module factory
// (`program`: Dezuruvi or DezuruviExport) and its WebAssembly, as base64
// text (`wasmBase64`), are put in front of this file.
"use strict";

const compiled = WebAssembly.compile(Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0)));
const converts = typeof Dezuruvi !== "undefined" && program === Dezuruvi;
let database = [];  // the files of the last database, [{name, bytes}] as picked

// The file system grows a file by an eighth at a time once it is past
// 1 MiB, copying it each time: 25 copies of family.ged on the largest
// database. Grown by doubling, a file is copied at most twice its size in
// all.
function growByDoubling(m) {
  const memfs = m.FS.filesystems.MEMFS, grow = memfs.expandFileStorage;
  memfs.expandFileStorage = (node, wanted) => {
    const had = node.contents ? node.contents.length : 0;
    if (wanted > had) grow(node, Math.max(wanted, 2 * had));
  };
}

// Hands what the program writes to file descriptor `fd` to `take` in the
// pieces the program writes, rather than one character at a time.
function pipe(m, fd, take) {
  const FS = m.FS, device = FS.makedev(64, fd);
  FS.registerDevice(device, {
    read: () => 0,
    write: (stream, heap, offset, length) => {
      take(new Uint8Array(heap.buffer, heap.byteOffset + offset, length));
      return length;
    },
  });
  FS.mkdev("/dev/pipe" + fd, device);
  FS.close(FS.getStream(fd));
  if (FS.open("/dev/pipe" + fd, "w").fd !== fd) throw new Error("the program's output could not be taken");
}

// What is written to a pipe, kept; `text` decodes it.
function collected() {
  const pieces = [];
  return { take: (bytes) => pieces.push(bytes.slice()), text: (encoding) => new TextDecoder(encoding).decode(joined(pieces)) };
}

function joined(pieces) {
  const all = new Uint8Array(pieces.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of pieces) {
    all.set(p, at);
    at += p.length;
  }
  return all;
}

async function instance(files, onOutput, onError) {
  const module = await compiled;
  const m = await program({
    instantiateWasm: (imports, done) => {
      WebAssembly.instantiate(module, imports).then((made) => done(made, module));
      return {};
    },
    stdin: () => null,  // no keys: the end of input answers both prompts
    print: () => {},
    printErr: () => {},
    quit: (status, thrown) => { throw thrown; },
  });
  pipe(m, 1, onOutput);
  pipe(m, 2, onError);
  growByDoubling(m);
  m.FS.mkdir("/database");
  m.FS.chdir("/database");
  for (const f of files) m.FS.writeFile("/database/" + f.name, f.bytes);
  return m;
}

// The file a program wrote, or null.
function written(m, name) {
  try {
    m.FS.chmod("/database/" + name, 0o644);  // as the umask of a shell would leave it
    return m.FS.readFile("/database/" + name);
  } catch (e) {
    return null;
  }
}

const saved = (bytes) => new Blob([bytes], { type: "application/octet-stream" });

function recordCount(pattern, size) {
  const f = database.find((d) => pattern.test(d.name));
  return f ? Math.floor(f.bytes.length / size) : 0;
}

// dezuruvi, its console read for the progress bar: it writes a line for
// each person and family ("Processing person number 12 \r"), the only
// lines that end in a digit, a blank and a carriage return, and shows them
// every 40 ms or so.
function convert(postMessage) {
  const persons = recordCount(/^zelpers\.dta$/i, 117);
  const families = recordCount(/^zelmarr\.dta$/i, 28);
  const total = Math.max(1, persons + families);
  let done = 0, before = 0, last = 0;  // the two bytes before the piece
  const onOutput = (bytes) => {
    for (let i = 0; i < bytes.length; i++) {
      if (bytes[i] === 13 && (i > 0 ? bytes[i - 1] : last) === 32) {
        const digit = i > 1 ? bytes[i - 2] : i === 1 ? last : before;
        if (digit >= 48 && digit <= 57) done++;
      }
    }
    if (bytes.length > 1) [before, last] = [bytes[bytes.length - 2], bytes[bytes.length - 1]];
    else if (bytes.length === 1) [before, last] = [last, bytes[0]];
    postMessage({ type: "progress", done: Math.min(done, total), total });
  };
  const errors = collected();
  return instance(database, onOutput, errors.take).then((m) => {
    const status = m.callMain([]);
    const zelmor = written(m, "zelmor.ged");
    return { status, message: errors.text(), zelmor: zelmor && saved(zelmor) };
  });
}

// dezuruvi-export with a code page ("auto": the export finds it); its
// report is its standard error.
async function exportWith(codePage) {
  const report = collected();
  const m = await instance(database, () => {}, report.take);
  const pageOption = codePage === "auto" ? [] : ["--code-page", codePage];
  const status = m.callMain([...pageOption, "-o", "family.ged", "."]);
  const family = status === 0 ? written(m, "family.ged") : null;
  return { status, report: report.text(), family: family && saved(family), tree: family && readTree(family) };
}

// --- What the page's table and chart show, read back from family.ged ---
//
// For each person the number in family.ged (its id), the first name, the
// sex, the date and place of birth, christening, death and burial, the
// places of all the person's events, and the families the person is a
// child and a spouse in; for each family its id, the husband, the wife,
// the date of marriage and the children. The page gets them as tables of
// numbers, which it takes over without a copy, and every text in one
// string: 32767 persons cost it no more than a few arrays.
//
// tree.persons holds PERSON numbers for each person, tree.families FAMILY
// for each family, at the offsets below. A text is a number k: the text
// tree.texts.slice(tree.at[k], tree.at[k + 1] - 1); 0 is the empty text,
// -1 none. An event is -1 in both its slots when the person has none.
// Lists (places, the families of a person, the children of a family) are
// runs in tree.places, tree.famc, tree.fams and tree.children, given by
// their start and length; persons and families are their indexes there,
// and a link to an id that family.ged lacks is left out.
const PERSON = 17, FAMILY = 6;
const tagCode = (tag) => [...tag].reduce((k, c) => (k << 8) | c.charCodeAt(0), 0);
const INDI = tagCode("INDI"), FAM = tagCode("FAM"), NAME = tagCode("NAME"), SEX = tagCode("SEX"),
      FAMC = tagCode("FAMC"), FAMS = tagCode("FAMS"), HUSB = tagCode("HUSB"), WIFE = tagCode("WIFE"),
      CHIL = tagCode("CHIL"), BIRT = tagCode("BIRT"), CHR = tagCode("CHR"), DEAT = tagCode("DEAT"),
      BURI = tagCode("BURI"), MARR = tagCode("MARR"), DATE = tagCode("DATE"), PLAC = tagCode("PLAC");

function readTree(b) {
  // The texts as bytes, each followed by a line feed, which no value holds.
  let out = new Uint8Array(1 << 20), used = 0, count = 0, ascii = true;
  function text(from, to) {
    if (used + to - from + 1 > out.length) {
      const bigger = new Uint8Array(2 * (used + to - from + 1));
      bigger.set(out.subarray(0, used));
      out = bigger;
    }
    const at = used;
    for (let i = from; i < to; i++) ascii = (out[used++] = b[i]) < 128 && ascii;
    out[used++] = 10;
    starts.push(at);
    return count++;
  }
  const starts = [];
  text(0, 0);
  // An id's key: "@I123@" is a number, an id of another form its text.
  function key(from, to) {
    const letter = b[from + 1];
    if (to - from >= 4 && to - from <= 9 && letter >= 65 && letter <= 90) {
      let n = 0, i = from + 2;
      for (; i < to - 1 && b[i] >= 48 && b[i] <= 57; i++) n = n * 10 + b[i] - 48;
      if (i === to - 1) return (letter << 22) | n;
    }
    return String.fromCharCode(...b.subarray(from, to));
  }
  const persons = [], families = [], places = [], famc = [], fams = [], children = [];
  const personAt = new Map(), familyAt = new Map();
  // The record being read (kind 1 a person, 2 a family, 0 another) and
  // its row; within an event, the slots of its date and place (-1 for one
  // not kept).
  let kind = 0, row = null, r = 0, inEvent = false, dateSlot = -1, placeSlot = -1;
  for (let at = 0, end = 0; at < b.length; at = end + 1) {
    end = b.indexOf(10, at);
    if (end < 0) end = b.length;
    const level = b[at] - 48;
    if ((level === 2 && !inEvent) || level < 0 || level > 2 || b[at + 1] !== 32) continue;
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
    const v = Math.min(q + 1, stop);
    inEvent = false;
    if (level === 0) {
      kind = tag === INDI ? 1 : tag === FAM ? 2 : 0;
      if (kind === 0) continue;
      row = kind === 1 ? persons : families;
      r = row.length;
      (kind === 1 ? personAt : familyAt).set(key(id, p - 1), r / (kind === 1 ? PERSON : FAMILY));
      row.push(text(id, p - 1));
      if (kind === 1) row.push(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, places.length, 0, famc.length, 0, fams.length, 0);
      else row.push(-1, -1, -1, children.length, 0);
    } else if (kind === 0) {
      continue;
    } else if (level === 2) {
      inEvent = true;
      if (tag === DATE && dateSlot >= 0) row[dateSlot] = text(v, stop);
      else if (tag === PLAC && kind === 1) {
        const place = text(v, stop);
        places.push(place);
        row[r + 12]++;
        if (placeSlot >= 0) row[placeSlot] = place;
      }
    } else if (kind === 1) {
      if (tag === NAME) { if (row[r + 1] < 0) row[r + 1] = text(v, stop); }
      else if (tag === SEX) row[r + 2] = text(v, stop);
      else if (tag === FAMC) { famc.push(key(v, stop)); row[r + 14]++; }
      else if (tag === FAMS) { fams.push(key(v, stop)); row[r + 16]++; }
      else if (tag === BIRT || tag === CHR || tag === DEAT || tag === BURI || tag === MARR) {
        // A marriage's place counts among the person's places, and no more.
        const slot = tag === BIRT ? 3 : tag === CHR ? 5 : tag === DEAT ? 7 : tag === BURI ? 9 : -1;
        inEvent = true;
        dateSlot = slot < 0 ? -1 : r + slot;
        placeSlot = slot < 0 ? -1 : r + slot + 1;
        if (slot > 0) row[dateSlot] = row[placeSlot] = 0;
      }
    } else {
      if (tag === HUSB) row[r + 1] = key(v, stop);
      else if (tag === WIFE) row[r + 2] = key(v, stop);
      else if (tag === CHIL) { children.push(key(v, stop)); row[r + 5]++; }
      else if (tag === BIRT || tag === CHR || tag === DEAT || tag === BURI || tag === MARR) {
        inEvent = true;
        dateSlot = tag === MARR ? r + 3 : -1;
        placeSlot = -1;
        if (tag === MARR) row[dateSlot] = 0;
      }
    }
  }
  const linked = (keys, to) => Int32Array.from(keys, (k) => (to.has(k) ? to.get(k) : -1));
  for (let r = 0; r < families.length; r += FAMILY)
    for (const slot of [1, 2]) families[r + slot] = families[r + slot] === -1 ? -1 : personAt.has(families[r + slot]) ? personAt.get(families[r + slot]) : -1;
  starts.push(used);
  const texts = new TextDecoder().decode(out.subarray(0, used));
  const at = Int32Array.from(starts);
  if (!ascii) for (let k = 0, from = 0; k < count; k++, from = texts.indexOf("\n", from) + 1) at[k] = from;
  at[count] = texts.length;
  const nameAt = (r) => persons[r + 1];
  let nameless = 0;
  for (let r = 0; r < persons.length; r += PERSON)
    if (nameAt(r) < 0 || !/\p{L}/u.test(texts.slice(at[nameAt(r)], at[nameAt(r) + 1] - 1))) nameless++;
  return {
    texts, at, nameless,
    persons: Int32Array.from(persons), families: Int32Array.from(families), places: Int32Array.from(places),
    famc: linked(famc, familyAt), fams: linked(fams, familyAt), children: linked(children, personAt),
  };
}

// The old converter's introductory screen, whole, as the program shows
// it; only its two prompts are taken out.
async function intro() {
  const out = collected();
  const m = await instance([], out.take, () => {});
  m.callMain([]);
  const text = out.text("latin1");
  const end = text.indexOf("\n  Press X to stop");
  return text.slice(0, end < 0 ? text.length : end)
    .replace(/ *Press any key to continue\.*\r/, "")
    .replace(/^\n+/, "");
}

// One job at a time, in the order posted; each answer carries its job's
// id. A job that a newer one has made useless is skipped.
let newest = 0;
let queue = compiled.then(() => self.postMessage({ type: "ready" }));
onmessage = (e) => {
  const job = e.data;
  if (job.type !== "intro") newest = job.id;
  queue = queue.then(() => run(job));
};

async function run(job) {
  const postMessage = (answer, transfer) => self.postMessage({ id: job.id, ...answer }, transfer || []);
  try {
    if (job.type === "intro") {
      postMessage({ type: "intro", text: await intro() });
      return;
    }
    if (job.id !== newest) return;
    if (job.files) database = job.files.filter((f) => !f.name.includes("/"));
    if (converts) {
      const conversion = await convert(postMessage);
      if (conversion.status !== 0) {
        postMessage({ type: "failed", program: "dezuruvi", message: conversion.message, status: conversion.status });
        return;
      }
      postMessage({ type: "converted", zelmor: conversion.zelmor });
    } else {
      const exported = await exportWith(job.codePage);
      const tree = exported.tree;
      postMessage({ type: "exported", ...exported },
                  tree ? [tree.at, tree.persons, tree.families, tree.places, tree.famc, tree.fams, tree.children].map((a) => a.buffer) : []);
    }
  } catch (error) {
    postMessage({ type: "failed", program: "", message: String(error && error.message || error), status: -1 });
  }
}
