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

// dezuruvi-export with a code page; its report is standard error.
async function exportWith(codePage) {
  const err = [];
  const m = await instance(DezuruviExport, database, () => {}, (c) => err.push(c));
  const status = m.callMain(["--code-page", codePage, "-o", "family.ged", "."]);
  const report = new TextDecoder().decode(new Uint8Array(err));
  const family = status === 0 ? written(m, "family.ged") : null;
  return { status, report, family, people: family ? readPeople(family) : null };
}

// What the page's table and chart show, read back from the standard file.
function readPeople(bytes) {
  const text = new TextDecoder().decode(bytes);
  const persons = new Map(), families = new Map();
  let record = null, event = null;
  for (const line of text.split("\n")) {
    const m = /^(\d+) (?:(@[^@]+@) )?(\S+)(?: (.*))?$/.exec(line);
    if (!m) continue;
    const level = Number(m[1]), id = m[2], tag = m[3], value = m[4] || "";
    if (level === 0) {
      event = null;
      record = null;
      if (tag === "INDI") {
        record = { id, name: "", birth: "", death: "", famc: [], fams: [] };
        persons.set(id, record);
      } else if (tag === "FAM") {
        record = { husband: null, wife: null, children: [] };
        families.set(id, record);
      }
      continue;
    }
    if (!record) continue;
    if (level === 1) {
      event = tag;
      if (tag === "NAME" && !record.name) record.name = value.replace(/\//g, "").replace(/\s+/g, " ").trim();
      else if (tag === "FAMC") record.famc.push(value);
      else if (tag === "FAMS") record.fams.push(value);
      else if (tag === "HUSB") record.husband = value;
      else if (tag === "WIFE") record.wife = value;
      else if (tag === "CHIL") record.children.push(value);
    } else if (level === 2 && tag === "DATE") {
      if (event === "BIRT") record.birth = value;
      else if (event === "DEAT") record.death = value;
    }
  }
  const unescape = (s) => s.replace(/@@/g, "@").replace(/^\u200b/, "");
  const out = [];
  for (const p of persons.values()) {
    const parents = [], spouses = [], children = [];
    for (const f of p.famc) {
      const fam = families.get(f);
      if (fam) for (const q of [fam.husband, fam.wife]) if (q) parents.push(q);
    }
    for (const f of p.fams) {
      const fam = families.get(f);
      if (!fam) continue;
      for (const q of [fam.husband, fam.wife]) if (q && q !== p.id) spouses.push(q);
      children.push(...fam.children);
    }
    out.push({ id: p.id, name: unescape(p.name), birth: unescape(p.birth), death: unescape(p.death),
               parents, spouses, children });
  }
  return out;
}

// The introductory screen, as the program shows it, without its prompts.
async function help() {
  const out = [];
  const m = await instance(Dezuruvi, [], (c) => out.push(c), () => {});
  m.callMain([]);
  const text = new TextDecoder().decode(new Uint8Array(out));
  return text.split("\n").filter((l) => !/Press (any key|X to stop)/.test(l)).join("\n").replace(/\s+$/, "");
}

// One job at a time, in the order posted; each answer carries its job's id.
let queue = Promise.resolve();
onmessage = (e) => { queue = queue.then(() => run(e.data)); };

async function run(job) {
  const postMessage = (answer) => self.postMessage({ id: job.id, ...answer });
  try {
    if (job.type === "help") {
      postMessage({ type: "help", text: await help() });
    } else if (job.type === "convert") {
      database = job.files.filter((f) => !f.name.includes("/"));
      const conversion = await convert(postMessage);
      if (conversion.status !== 0) {
        postMessage({ type: "failed", message: conversion.message, status: conversion.status });
        return;
      }
      const standard = await exportWith(job.codePage);
      postMessage({ type: "done", zelmor: conversion.zelmor, ...standard });
    } else if (job.type === "export") {
      postMessage({ type: "exported", ...(await exportWith(job.codePage)) });
    }
  } catch (error) {
    postMessage({ type: "failed", message: String(error && error.message || error), status: -1 });
  }
}
