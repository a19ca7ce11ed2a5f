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
// database. Here the file a program writes grows at once to `room` bytes,
// and then by doubling.
function growFaster(m, room) {
  const memfs = m.FS.filesystems.MEMFS, grow = memfs.expandFileStorage;
  memfs.expandFileStorage = (node, wanted) => {
    const had = node.contents ? node.contents.length : 0;
    if (wanted > had) grow(node, Math.max(wanted, 2 * had, room));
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

// What is written to a pipe, kept; `text` decodes it, `bytes` gives it as written.
function collected() {
  const pieces = [];
  return { take: (bytes) => pieces.push(bytes.slice()), text: (encoding) => new TextDecoder(encoding).decode(joined(pieces)),
           bytes: () => joined(pieces) };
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
  // family.ged and zelmor.ged are 2.3 and 2 times the size of the largest
  // database.
  growFaster(m, 3 * files.reduce((n, f) => n + f.bytes.length, 0));
  m.FS.mkdir("/database");
  m.FS.chdir("/database");
  // The programs only read the database: its files are lent, not copied.
  for (const f of files) m.FS.writeFile("/database/" + f.name, f.bytes, { canOwn: true });
  return m;
}

// The file a program wrote, or null: its bytes in the file system, not
// copied.
function written(m, name) {
  try {
    const node = m.FS.lookupPath("/database/" + name).node;
    return node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0);
  } catch (e) {
    return null;
  }
}

const saved = (bytes) => new Blob([bytes], { type: "application/octet-stream" });

// dezuruvi, its console read for the progress bar: it writes a line for
// each person and family ("Processing person number 12 \r"), the only
// lines that end in a digit, a blank and a carriage return, and shows them
// every 40 ms or so.
function convert(postMessage) {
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
    postMessage({ type: "progress", file: "zelmor.ged", done });
  };
  const errors = collected();
  return instance(database, onOutput, errors.take).then((m) => {
    const status = m.callMain([]);
    const zelmor = written(m, "zelmor.ged");
    return { status, message: errors.text(), zelmor: zelmor && saved(zelmor) };
  });
}

// Hands each piece the program writes to a file to `take`, as it writes
// it: the file, where the piece goes, and the piece.
function watchWrites(m, take) {
  const ops = m.FS.filesystems.MEMFS.ops_table.file.stream, write = ops.write;
  ops.write = (stream, heap, offset, length, position, canOwn) => {
    const n = write(stream, heap, offset, length, position, canOwn);
    take(stream.node, position, new Uint8Array(heap.buffer, heap.byteOffset + offset, n));
    return n;
  };
}

// dezuruvi-export with a code page ("auto": the export finds it); its
// report is its standard error, given as text to show and as the bytes
// written, for report.txt. The reader of family.ged (reader.js, in a
// worker of its own) gets the file through the page, by `toReader`, as the
// export writes it at its end; written otherwise, it gets the file whole
// once the export is done.
function exportWith(codePage, toReader) {
  const report = collected();
  return instance(database, () => {}, report.take).then((m) => {
    let file = null, size = 0, inOrder = true;
    toReader({ type: "start" });
    watchWrites(m, (node, position, piece) => {
      if (file === null) file = node;
      if (node !== file || !inOrder) return;
      inOrder = position === size;
      if (!inOrder) return;
      size += piece.length;
      toReader({ type: "piece", bytes: piece.slice() });
    });
    const pageOption = codePage === "auto" ? [] : ["--code-page", codePage];
    const status = m.callMain([...pageOption, "-o", "family.ged", "."]);
    const family = status === 0 ? written(m, "family.ged") : null;
    if (!family) {
      toReader({ type: "stop" });
      return { status, report: report.text(), family: null };
    }
    if (!inOrder || size !== family.length || m.FS.lookupPath("/database/family.ged").node !== file) {
      toReader({ type: "start" });
      toReader({ type: "piece", bytes: family.slice() });
    }
    toReader({ type: "end" });
    return { status, report: report.text(), reportFile: new Blob([report.bytes()], { type: "text/plain" }), family: saved(family) };
  });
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
// id. A job that a newer one has made useless is skipped; the database it
// brings is the one the newer jobs work on.
let newest = 0;
let queue = compiled.then(() => self.postMessage({ type: "ready" }));
onmessage = (e) => {
  const job = e.data;
  if (job.type !== "intro") newest = job.id;
  if (job.files) database = job.files.filter((f) => !f.name.includes("/"));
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
    if (converts) {
      const conversion = await convert(postMessage);
      if (conversion.status !== 0) {
        postMessage({ type: "failed", program: "dezuruvi", message: conversion.message, status: conversion.status });
        return;
      }
      postMessage({ type: "converted", zelmor: conversion.zelmor });
    } else {
      const toReader = (said) => postMessage({ type: "reader", said: { ...said, id: job.id } }, said.bytes ? [said.bytes.buffer] : []);
      postMessage({ type: "exported", ...(await exportWith(job.codePage, toReader)) });
    }
  } catch (error) {
    postMessage({ type: "failed", program: "", message: String(error && error.message || error), status: -1 });
  }
}
