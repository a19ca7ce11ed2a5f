// web/worker.js
// Runs the two programs, compiled to WebAssembly, on the files the page
// hands over, away from the page so that it never freezes. Each run gets a
// fresh instance, with the files in its in-memory file system, exactly as
// the programs would find them in a directory. Dezuruvi and DezuruviExport
// (the programs' module factories) are put in front of this file when the
// page is built.
"use strict";

let database = [];  // the files of the last conversion, [{name, bytes}] as picked

async function instance(factory, files, onOutput, onError) {
  const m = await factory({
    stdin: () => null,  // no keys: the end of input answers both prompts
    stdout: (c) => { if (c !== null) onOutput(c); },
    stderr: (c) => { if (c !== null) onError(c); },
    print: () => {},
    printErr: () => {},
    quit: (status, thrown) => { throw thrown; },
  });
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

function recordCount(pattern, size) {
  const f = database.find((d) => pattern.test(d.name));
  return f ? Math.floor(f.bytes.length / size) : 0;
}

// dezuruvi, its console read for the progress bar.
async function convert(postMessage) {
  const persons = recordCount(/^zelpers\.dta$/i, 117);
  const families = recordCount(/^zelmarr\.dta$/i, 28);
  const total = Math.max(1, persons + families);
  let line = "", shown = 0, done = 0;
  const err = [];
  const onOutput = (c) => {
    if (c === 13 || c === 10) {
      const m = /(Processing person|Now processing family) number (-?\d+)/.exec(line);
      if (m) {
        done++;
        const now = Date.now();
        if (now - shown > 40) {
          shown = now;
          postMessage({ type: "progress", done: Math.min(done, total), total });
        }
      }
      line = "";
    } else {
      line += String.fromCharCode(c);
    }
  };
  const m = await instance(Dezuruvi, database, onOutput, (c) => err.push(c));
  const status = m.callMain([]);
  return { status, message: new TextDecoder().decode(new Uint8Array(err)), zelmor: written(m, "zelmor.ged") };
}

// dezuruvi-export with a code page ("auto": the export finds it); its
// report is its standard error.
async function exportWith(codePage) {
  const err = [];
  const m = await instance(DezuruviExport, database, () => {}, (c) => err.push(c));
  const pageOption = codePage === "auto" ? [] : ["--code-page", codePage];
  const status = m.callMain([...pageOption, "-o", "family.ged", "."]);
  const report = new TextDecoder().decode(new Uint8Array(err));
  const family = status === 0 ? written(m, "family.ged") : null;
  return { status, report, family, ...(family ? readPeople(family) : { people: null, families: null }) };
}

// What the page's table and chart show, read back from the standard file:
// for each person the name, sex, birth and death (date and place), the
// places of all the person's events, the parents, and the person's own
// families, each with its partner and children; and the ids of all the
// families, those without a member too.
function readPeople(bytes) {
  const text = new TextDecoder().decode(bytes);
  const persons = new Map(), families = new Map();
  let record = null, event = null;
  for (const line of text.split("\n")) {
    const m = /^(\d+) (?:(@[^@]+@) )?(\S+)(?: (.*?))?\r?$/.exec(line);
    if (!m) continue;
    const level = Number(m[1]), id = m[2], tag = m[3], value = m[4] || "";
    if (level === 0) {
      event = null;
      record = null;
      if (tag === "INDI") {
        record = { id, name: "", sex: "", events: {}, places: [], famc: [], fams: [] };
        persons.set(id, record);
      } else if (tag === "FAM") {
        record = { husband: null, wife: null, children: [], events: {}, places: [] };
        families.set(id, record);
      }
      continue;
    }
    if (!record) continue;
    if (level === 1) {
      event = null;
      if (tag === "NAME" && !record.name) record.name = value.replace(/\//g, "").replace(/\s+/g, " ").trim();
      else if (tag === "SEX") record.sex = value;
      else if (tag === "FAMC") record.famc.push(value);
      else if (tag === "FAMS") record.fams.push(value);
      else if (tag === "HUSB") record.husband = value;
      else if (tag === "WIFE") record.wife = value;
      else if (tag === "CHIL") record.children.push(value);
      else if (["BIRT", "CHR", "DEAT", "BURI", "MARR"].includes(tag)) event = record.events[tag] = { date: "", place: "" };
    } else if (level === 2 && event && (tag === "DATE" || tag === "PLAC")) {
      const unescaped = unescape(value);
      if (tag === "DATE") event.date = unescaped;
      else {
        event.place = unescaped;
        record.places.push(unescaped);
      }
    }
  }
  const out = [];
  const none = { date: "", place: "" };
  for (const p of persons.values()) {
    const parents = [], own = [];
    for (const f of p.famc) {
      const fam = families.get(f);
      if (fam) for (const q of [fam.husband, fam.wife]) if (q && !parents.includes(q)) parents.push(q);
    }
    for (const f of p.fams) {
      const fam = families.get(f);
      if (!fam) continue;
      const spouse = [fam.husband, fam.wife].find((q) => q && q !== p.id) || null;
      own.push({ id: f, spouse, children: fam.children, married: (fam.events.MARR || none).date });
    }
    out.push({ id: p.id, name: unescape(p.name), sex: p.sex,
               birth: p.events.BIRT || p.events.CHR || none, death: p.events.DEAT || p.events.BURI || none,
               places: p.places, parents, families: own, childIn: p.famc });
  }
  return { people: out, families: [...families.keys()] };
}

// A value as written, without the guards the export puts on "@" and on a
// leading blank.
function unescape(s) {
  return s.replace(/@@/g, "@").replace(/^\u200b/, "");
}

// The old converter's introductory screen, whole, as the program shows
// it; only its two prompts are taken out.
async function intro() {
  const out = [];
  const m = await instance(Dezuruvi, [], (c) => out.push(c), () => {});
  m.callMain([]);
  const text = new TextDecoder("latin1").decode(new Uint8Array(out));
  const end = text.indexOf("\n  Press X to stop");
  return text.slice(0, end < 0 ? text.length : end)
    .replace(/ *Press any key to continue\.*\r/, "")
    .replace(/^\n+/, "");
}

// One job at a time, in the order posted; each answer carries its job's
// id. A job that a newer one has made useless is skipped: an export when
// another export or a new database came after it, a conversion when a new
// database came after it.
let newestDatabase = 0, newestExport = 0;
let queue = Promise.resolve();
onmessage = (e) => {
  const job = e.data;
  if (job.type === "convert") newestDatabase = job.id;
  if (job.type === "export") newestExport = job.id;
  queue = queue.then(() => run(job));
};

async function run(job) {
  const postMessage = (answer) => self.postMessage({ id: job.id, ...answer });
  try {
    if (job.type === "intro") {
      postMessage({ type: "intro", text: await intro() });
    } else if (job.type === "convert") {
      if (job.id !== newestDatabase) return;
      database = job.files.filter((f) => !f.name.includes("/"));
      const conversion = await convert(postMessage);
      if (conversion.status !== 0) {
        postMessage({ type: "failed", program: "dezuruvi", message: conversion.message, status: conversion.status });
        return;
      }
      postMessage({ type: "converted", zelmor: conversion.zelmor });
      if (newestExport > job.id || job.id !== newestDatabase) return;
      postMessage({ type: "exported", ...(await exportWith(job.codePage)) });
    } else if (job.type === "export") {
      if (job.id !== newestExport || job.id < newestDatabase) return;
      postMessage({ type: "exported", ...(await exportWith(job.codePage)) });
    }
  } catch (error) {
    postMessage({ type: "failed", program: "", message: String(error && error.message || error), status: -1 });
  }
}
