// tests/web/page_test.mjs
// The page in headless Chromium and Firefox, from file://, as a person
// would use it: picks the files of a database, waits for the table,
// checks the report, the warnings, names with accents, the search and the
// chart, walks it with the keyboard alone, saves both files and compares
// them byte for byte with what the two programs write for the same files,
// checks it with axe-core and at a phone's width, and checks that no
// request left the computer. Then the same page from a web server on
// 127.0.0.1, with a few databases, and in Chromium on a processor slowed
// tenfold, where the progress bar must move.
//
// usage: node page_test.mjs PAGE DEZURUVI DEZURUVI_EXPORT MAKE_SAMPLE MAKE_EXPORT_TREES MAKE_LARGE SCREENSHOT_DIR
// Exits 77 (skipped) when a browser, puppeteer-core or the page is missing,
// except under CI, where the test must run.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const SKIPPED = 77;
const [pagePath, converter, exporter, makeSample, makeTrees, makeLarge, shots] =
  process.argv.slice(2).map((a) => a && path.resolve(a));

function missing(what) {
  console.log(process.env.CI ? `FAILED: ${what}, and under CI this test must run` : `SKIPPED: ${what}`);
  process.exit(process.env.CI ? 1 : SKIPPED);
}
const onPath = (...candidates) => candidates.map((name) => {
  const found = spawnSync("sh", ["-c", "command -v " + name], { encoding: "utf8" });
  return found.status === 0 ? found.stdout.trim() : null;
}).find(Boolean);
const chromium = process.env.CHROMIUM || onPath("chromium", "chromium-browser", "google-chrome");
const firefox = process.env.FIREFOX || onPath("firefox-esr", "firefox");
if (!chromium) missing("no Chromium (apt-get install chromium, or CHROMIUM=path)");
if (!firefox) missing("no Firefox (apt-get install firefox-esr, or FIREFOX=path)");
if (!fs.existsSync(pagePath)) missing(`no page at ${pagePath} (cmake --build build --target page)`);
let puppeteer, axeSource;
try {
  ({ default: puppeteer } = await import("puppeteer-core"));
  axeSource = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
} catch (e) {
  missing("no puppeteer-core or axe-core (npm ci --prefix tests/web)");
}

const env = { ...process.env, TZ: "UTC" };
const names = ["zelplace.dta", "zelpers.dta", "zelmarr.dta", "zelnotes.dta", "zelcont.dta"];
const recordSize = { "zelplace.dta": 55, "zelpers.dta": 117, "zelmarr.dta": 28, "zelnotes.dta": 57, "zelcont.dta": 6 };
const workRoot = fs.mkdtempSync(path.join(os.tmpdir(), "dezuruvi-page-"));
const problems = [];
const check = (ok, what) => { if (!ok) problems.push(what); return ok; };
const same = (got, want, what) => check(JSON.stringify(got) === JSON.stringify(want),
                                        `${what}: ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);

// What the programs write for a directory: zelmor.ged and its status, and
// family.ged with the export's report for a code page ("auto": no option).
function natively(dir, codePage) {
  const run = spawnSync(converter, [], { cwd: dir, env, stdio: ["ignore", "ignore", "pipe"] });
  const zelmor = run.status === 0 ? fs.readFileSync(path.join(dir, "zelmor.ged")) : null;
  const option = codePage === "auto" ? [] : ["--code-page", codePage];
  const exported = spawnSync(exporter, [...option, "-o", "family.ged", "."], { cwd: dir, env });
  const family = exported.status === 0 ? fs.readFileSync(path.join(dir, "family.ged")) : null;
  return { status: run.status, zelmor, family, report: asShown(exported.stderr.toString("utf8")), stderr: exported.stderr };
}

// The report as the page shows it: the export's own, summary first.
function asShown(report) {
  return report.replace(/\n$/, "");
}

// The names of the persons in a family.ged, in its order, as the table
// shows them.
function personNames(family) {
  const out = [];
  let inPerson = false;
  for (const line of family.toString("utf8").split(/\r?\n/)) {
    if (line.startsWith("0 ")) {
      inPerson = / INDI$/.test(line);
      if (inPerson) out.push("(no name)");
      continue;
    }
    const name = /^1 NAME (.*)$/.exec(line);
    if (inPerson && name) {
      out[out.length - 1] = name[1].replace(/\//g, "").replace(/\s+/g, " ").trim().replace(/@@/g, "@") || "(no name)";
      inPerson = false;
    }
  }
  return out;
}

function directory(work, label) {
  const dir = path.join(work, label);
  fs.mkdirSync(dir);
  return dir;
}

// A database of random bytes, as a damaged disk may give: sizes that are
// not whole records.
function randomBytes(dir, seed) {
  let x = seed;
  const next = () => (x = (x * 1103515245 + 12345) >>> 0) >>> 16;
  for (const name of names) {
    let size = name === "zelcont.dta" ? 6 : next() % 6000;
    if (name !== "zelcont.dta" && size % recordSize[name] === 0) size++;
    const bytes = Buffer.alloc(size);
    for (let i = 0; i < size; i++) bytes[i] = next() & 0xff;
    fs.writeFileSync(path.join(dir, name), bytes);
  }
}

// Whole records of nothing but zero bytes: no name holds a letter.
function zeroRecords(dir) {
  for (const name of names) fs.writeFileSync(path.join(dir, name), Buffer.alloc(name === "zelcont.dta" ? 6 : 20 * recordSize[name]));
  fs.writeFileSync(path.join(dir, "zelcont.dta"), Buffer.from([20, 0, 20, 0, 0, 0]));
}

function emptyFiles(dir) {
  for (const name of names) fs.writeFileSync(path.join(dir, name), Buffer.alloc(0));
}

// A small family typed in code page 437: Pierre Gagné, born in Québec,
// the son of Louis and Claire, with Jean and Anne from his marriage to
// Marie Müller and Paul from his marriage to Rose Lefèvre.
const family = {
  persons: [
    { given: "PIERRE", surname: "GAGN\x90", sex: "M", born: "14/02/1842", died: "??/??/19??", birthPlace: 0, parents: 2, marriage: 0 },
    { given: "MARIE", surname: "M\x9aLLER", sex: "F", born: "03/05/1845", marriage: 0 },
    { given: "ROSE", surname: "LEF\x8aVRE", sex: "F", marriage: 1 },
    { given: "JEAN", surname: "GAGN\x90", sex: "M", born: "01/01/1870", parents: 0, sibling: 4 },
    { given: "ANNE", surname: "GAGN\x90", sex: "F", parents: 0 },
    { given: "PAUL", surname: "GAGN\x90", sex: "M", parents: 1 },
    { given: "LOUIS", surname: "GAGN\x90", sex: "M", marriage: 2 },
    { given: "CLAIRE", surname: "DUBOIS", sex: "F", marriage: 2 },
  ],
  marriages: [
    { husband: 0, wife: 1, hisNext: 1, child: 3 },
    { husband: 0, wife: 2, child: 5 },
    { husband: 6, wife: 7, child: 0 },
  ],
  places: [{ date: "14/02/1842", place: "Qu\x82bec" }],
};

function writeFamily(dir) {
  const text = (b, at, size, s) => { b[at] = s.length; b.write(s, at + 1, size - 1, "latin1"); };
  const link = (b, at, v) => b.writeInt16LE(v === undefined ? -1 : v, at);
  const persons = Buffer.alloc(117 * family.persons.length);
  family.persons.forEach((p, i) => {
    const at = 117 * i;
    text(persons, at, 16, p.surname);
    text(persons, at + 32, 11, p.given);
    persons.write(p.sex, at + 76, "latin1");
    if (p.born) text(persons, at + 77, 11, p.born);
    if (p.died) text(persons, at + 88, 11, p.died);
    for (const [offset, v] of [[99, p.birthPlace], [101], [103], [105], [107, p.parents], [109, p.marriage],
                               [111, p.sibling], [113], [115, i]]) link(persons, at + offset, v);
  });
  const marriages = Buffer.alloc(28 * family.marriages.length);
  family.marriages.forEach((m, i) => {
    const at = 28 * i;
    for (const [offset, v] of [[0, m.husband], [2, m.wife], [4, m.hisNext], [6], [22], [24, m.child], [26, i]])
      link(marriages, at + offset, v);
    marriages.write("N", at + 19, "latin1");
  });
  const places = Buffer.alloc(55 * family.places.length);
  family.places.forEach((p, i) => {
    const at = 55 * i;
    places[at + 3] = p.date.length;
    places.write(p.date, at + 4, "latin1");
    places[at + 14] = p.place.length;
    places.write(p.place, at + 15, "latin1");
  });
  const control = Buffer.alloc(6);
  control.writeInt16LE(family.persons.length, 0);
  control.writeInt16LE(family.marriages.length, 2);
  for (const [name, bytes] of [["zelpers.dta", persons], ["zelmarr.dta", marriages], ["zelplace.dta", places],
                               ["zelnotes.dta", Buffer.alloc(0)], ["zelcont.dta", control]])
    fs.writeFileSync(path.join(dir, name), bytes);
}

// A static web server for the page alone, on 127.0.0.1, as anyone may
// serve the file: any other path is not found. It is closed after the
// walks, and closes by itself after ten minutes.
async function serve(file) {
  const server = http.createServer((request, response) => {
    if (request.url === "/dezuruvi.html") {
      response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      response.end(fs.readFileSync(file));
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const close = () => new Promise((done) => { server.closeAllConnections(); server.close(done); });
  setTimeout(close, 600000).unref();
  return { url: `http://127.0.0.1:${server.address().port}/dezuruvi.html`, close };
}

// The whole walk through the page in one browser from disk, the shorter
// one from the web server, and in Chromium the page slowed tenfold.
async function session(label, launch, server) {
  const browser = await puppeteer.launch({ env, ...launch });
  const before = problems.length;
  for (const url of ["file://" + pagePath, server.url]) {
    const requests = [];
    const page = await browser.newPage();
    try {
      await walk(page, requests, label, url);
    } catch (error) {
      problems.push(String(error && error.stack || error));
    }
    await page.close().catch(() => {});
    // From disk nothing is fetched; from the server, the page alone.
    const outside = requests.filter((u) => !/^(file|data|blob):/.test(u) && u !== server.url);
    check(outside.length === 0, `from ${url}: requests left the page: ${outside.join(", ")}`);
    check(url.startsWith("file:") || requests.filter((u) => u === server.url).length === 1,
          `from ${url}: the page was fetched ${requests.filter((u) => u === server.url).length} times`);
  }
  if (label === "Chromium") {
    try {
      await slowed(browser);
    } catch (error) {
      problems.push(String(error && error.stack || error));
    }
  }
  await browser.close();
  for (let i = before; i < problems.length; i++) problems[i] = label + ": " + problems[i];
  console.log(`${label}: ${problems.length === before ? "the page works" : problems.length - before + " problems"}`);
}

// The largest database on a page whose processor is slowed tenfold (the
// workers are not slowed by this): the progress bar moves on the way, in
// steps that only grow, and the results come.
async function slowed(browser) {
  const large = fs.mkdtempSync(path.join(workRoot, "slowed-"));
  execFileSync(makeLarge, [large]);
  const page = await browser.newPage();
  const client = await page.createCDPSession();
  await client.send("Emulation.setCPUThrottlingRate", { rate: 10 });
  await page.goto("file://" + pagePath);
  await page.waitForFunction(() => document.body.dataset.programs === "ready", { timeout: 120000 });
  await page.evaluate(() => {
    const bar = document.getElementById("progress");
    window.shownValues = [];
    new MutationObserver(() => {
      if (bar.hasAttribute("value") && document.body.dataset.state === "busy") window.shownValues.push(bar.value);
    }).observe(bar, { attributes: true });
  });
  const input = await page.$("#files");
  await input.uploadFile(...names.map((n) => path.join(large, n)));
  await page.waitForFunction(() => ["ready", "error"].includes(document.body.dataset.state), { timeout: 300000, polling: 100 });
  const values = await page.evaluate(() => window.shownValues);
  const status = await page.$eval("#status", (e) => e.textContent);
  const growing = values.every((v, i) => i === 0 || v >= values[i - 1]);
  console.log(`slowed tenfold: the progress bar showed ${new Set(values).size} values`);
  check(new Set(values).size >= 5 && growing, `slowed tenfold: the progress bar showed ${JSON.stringify(values)}`);
  check(status === "Done: 32767 persons. The files are ready to save.", `slowed tenfold: the page announces ${JSON.stringify(status)}`);
  await page.close();
}

async function walk(page, requests, label, url) {
  const served = !url.startsWith("file:");
  const work = fs.mkdtempSync(path.join(workRoot, label + (served ? "-served-" : "-")));
  await page.setViewport({ width: 1280, height: 900 });
  page.on("request", (r) => requests.push(r.url()));
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById("intro").textContent.includes("ZELMOR") &&
                             document.body.dataset.programs === "ready", { timeout: 60000 });
  const intro = await page.$eval("#intro", (e) => e.textContent);
  check(!/Press/.test(intro) && intro.includes("This will produce an ASCII file named ZELMOR.GED that you can\n") &&
        intro.includes("GEDCON File format") && intro.trimEnd().endsWith("OK."),
        "the old introductory screen is whole, without its prompts: " + JSON.stringify(intro));

  // No violation axe-core finds, of any impact.
  async function accessible(when) {
    if (!(await page.evaluate(() => typeof axe !== "undefined"))) await page.addScriptTag({ content: axeSource });
    const found = await page.evaluate(async () => (await axe.run(document, { resultTypes: ["violations"] })).violations
      .map((v) => v.impact + " " + v.id + " (" + v.nodes.map((n) => n.target.join(" ")).slice(0, 3).join(", ") + ")"));
    check(found.length === 0, `${when}: axe-core finds ${found.join("; ")}`);
  }
  // At a phone's width and wider: nothing runs out of the page sideways
  // (what scrolls in its own box, the chart, is measured as that box), no
  // name in the table is broken inside a word, and at a phone's width and
  // a desktop's axe-core finds nothing.
  // Names of random bytes, which are no names, are measured only for width.
  async function narrow(when, { names = true } = {}) {
    for (const width of [390, 480, 640, 800, 1024, 1280]) {
      await page.setViewport({ width, height: width < 800 ? 844 : 900 });
      const is = await page.evaluate((names) => {
        const right = document.documentElement.clientWidth;
        const wide = [...document.querySelectorAll("body *")].filter((e) => {
          if (e.closest("#chart-box") !== null && e.id !== "chart-box") return false;
          // Firefox keeps the boxes of a closed <details>'s content as they were last drawn.
          const details = e.closest("details");
          if (details && !details.open && !e.closest("summary")) return false;
          const r = e.getBoundingClientRect();
          return r.width > 0 && (r.right > right + 0.5 || r.left < -0.5);
        }).map((e) => e.id || e.tagName.toLowerCase() + (e.className ? "." + e.className : ""));
        // A word broken across lines has more than one line's box.
        const broken = [];
        for (const button of names ? document.querySelectorAll("#rows td:first-child button") : []) {
          const node = button.firstChild;
          if (!node) continue;
          const range = document.createRange();
          let at = 0;
          for (const word of node.data.split(/(?<=[\s-])/)) {
            range.setStart(node, at);
            range.setEnd(node, at + word.trimEnd().length);
            at += word.length;
            if (new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top))).size > 1) broken.push(node.data);
          }
        }
        return { scroll: document.documentElement.scrollWidth, right, wide: wide.slice(0, 5), broken: [...new Set(broken)].slice(0, 5) };
      }, names);
      check(is.scroll === is.right && is.wide.length === 0, `${when}: at ${width} px the page is ${is.scroll} px wide; wider: ${is.wide.join(", ")}`);
      check(is.broken.length === 0, `${when}: at ${width} px names broken inside a word: ${is.broken.join("; ")}`);
      if (width === 390) await accessible(when + " at 390 px");
    }
    await accessible(when + " at 1280 px");
  }
  // Dates as the export writes them, in words.
  const dates = [
    ["14 FEB 1842", "14 Feb 1842"], ["FEB 1842", "Feb 1842"], ["1842", "1842"], ["", ""],
    ["BET 1900 AND 1999", "between 1900 and 1999"], ["ABT 1900", "about 1900"], ["BEF 3 MAR 1900", "before 3 Mar 1900"],
    ["AFT 1900", "after 1900"], ["FROM 1900 TO 1910", "from 1900 to 1910"], ["EST 1800", "estimated 1800"],
    ["(20 AUG)", "20 Aug"], ["(AUG)", "Aug"], ["INT 1900 (TO 1901 AS HE SAID)", "1900 (TO 1901 AS HE SAID)"],
  ];
  for (const [date, words] of dates) same(await page.evaluate((d) => dateInWords(d), date), words, `the date ${date}`);
  await narrow("the start page");

  // Picks the files and waits for the page to show what they hold; the
  // longest time the page took to answer meanwhile is in `slowest`, the
  // whole time in `took`. `meanwhile` runs once the files are given.
  let slowest = 0, took = 0;
  async function pickFiles(paths, meanwhile) {
    await page.evaluate(() => { document.body.dataset.state = "picking"; });
    const input = await page.$("#files");
    slowest = 0;
    const started = Date.now();
    let watching = true;
    const watch = (async () => {
      while (watching) {
        const asked = Date.now();
        await page.evaluate(() => 0);
        slowest = Math.max(slowest, Date.now() - asked);
        await new Promise((r) => setTimeout(r, 20));
      }
    })();
    await input.uploadFile(...paths);
    if (meanwhile) await meanwhile();
    await page.waitForFunction(() => ["ready", "error"].includes(document.body.dataset.state), { timeout: 300000, polling: 50 });
    watching = false;
    await watch;
    took = Date.now() - started;
  }

  // The files as a folder dropped on the page, inside another folder
  // with a stray file, as a drag from a file manager gives them: entries
  // of folders, read through their readers. `folders` names each folder
  // of database files in the one dropped ("backup") and its files; each
  // file was last changed on the 3rd of March 1998.
  // `unreadable`: a file's name, whose bytes cannot be read once dropped,
  // as a file copied again or taken away since it was picked.
  async function dropFolder(folders, unreadable = "") {
    await page.evaluate(() => { document.body.dataset.state = "picking"; });
    const given = Object.entries(folders).map(([name, paths]) =>
      [name, paths.map((p) => ({ name: path.basename(p), base64: fs.readFileSync(p).toString("base64") }))]);
    await page.evaluate((given, unreadable) => {
      const fileEntry = (file) => {
        if (file.name === unreadable)
          Object.defineProperty(file, "arrayBuffer", { value: () => Promise.reject(new DOMException("gone", "NotReadableError")) });
        return { isFile: true, isDirectory: false, name: file.name, file: (done) => done(file) };
      };
      const folder = (name, inside) => ({
        isFile: false, isDirectory: true, name,
        createReader: () => {
          let read = false;
          return { readEntries: (done) => { done(read ? [] : inside); read = true; } };
        },
      });
      const bytes = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const changed = Date.UTC(1998, 2, 3, 12);
      const root = folder("backup", [fileEntry(new File(["a note"], "readme.txt")), ...given.map(([name, files]) =>
        folder(name, files.map((f) => fileEntry(new File([bytes(f.base64)], f.name, { lastModified: changed })))))]);
      const drop = new Event("drop", { bubbles: true, cancelable: true });
      Object.defineProperty(drop, "dataTransfer", { value: { items: [{ webkitGetAsEntry: () => root }], files: [] } });
      document.getElementById("drop").dispatchEvent(drop);
    }, given, unreadable);
    await page.waitForFunction(() => ["ready", "error", "choose"].includes(document.body.dataset.state), { timeout: 300000, polling: 50 });
  }

  async function saved(id) {
    const base64 = await page.evaluate(async (id) => {
      const link = document.getElementById(id);
      if (!link.href) return null;
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      let s = "";
      for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode(...bytes.subarray(i, i + 8192));
      return btoa(s);
    }, id);
    return base64 === null ? null : Buffer.from(base64, "base64");
  }

  async function choose(codePage) {
    await page.evaluate(() => { document.body.dataset.state = "picking"; });
    await page.select("#code-page", codePage);
    await page.waitForFunction(() => ["ready", "error"].includes(document.body.dataset.state), { timeout: 120000 });
  }

  const shown = () => page.evaluate(() => ({
    message: document.getElementById("message").textContent,
    warning: document.getElementById("warning").textContent,
    report: document.getElementById("report").textContent,
    result: !document.getElementById("result").hidden,
    found: document.getElementById("code-page-found").textContent,
    status: document.getElementById("status").textContent,
    advice: document.getElementById("code-page-advice").textContent,
    better: document.getElementById("better-page") ? document.getElementById("better-page").dataset.page : null,
    source: document.getElementById("source").textContent,
    table: [...document.querySelectorAll("#rows tr")].map((r) => r.cells[0].textContent),
  }));

  // One database through the page, against the programs: both saved
  // files, the report as the export writes it, the table's names, and a
  // warning exactly where one is due.
  // `give` gives the files another way than the file picker.
  async function compare(what, dir, codePage, { warned = false, files = names.map((n) => path.join(dir, n)), meanwhile, dropped = false,
                                                give } = {}) {
    // The pickers are at the top of the page, where a person picks.
    await page.evaluate(() => window.scrollTo(0, 0));
    if (!meanwhile && (await page.$eval("#code-page", (e) => e.value)) !== codePage) await choose(codePage);
    if (give) await give();
    else if (dropped) await dropFolder({ ZELMOR: files });
    else await pickFiles(files, meanwhile);
    const want = natively(dir, codePage);
    const is = await shown();
    if (!check(is.message === "" && is.result, `${what}: no result, but the message ${JSON.stringify(is.message)}`)) return null;
    const zelmor = await saved("save-zelmor"), family = await saved("save-family");
    check(zelmor && zelmor.equals(want.zelmor), `${what}: zelmor.ged differs from the program's`);
    check(family && family.equals(want.family), `${what}: family.ged differs from the program's`);
    same(is.report, want.report, `${what}: the report`);
    const reportFile = await saved("save-report");
    check(reportFile && reportFile.equals(want.stderr), `${what}: report.txt differs from what the program writes`);
    check(/^Done\b/.test(is.status), `${what}: the page announces ${JSON.stringify(is.status)}`);
    // Only the rows near the view are in the page: the first 100.
    same(is.table, personNames(want.family).slice(0, 100), `${what}: the table's names`);
    const named = /code page (437|850|1252|8859-1)\b/.exec(want.report);
    check(!named || is.found.includes(named[1]), `${what}: the page says ${JSON.stringify(is.found)} of the code page`);
    // The next best page the report tells to try, in the menu's words.
    const other = /try --code-page (\S+)/.exec(want.report);
    check(other ? is.found.includes(`apart from code page ${other[1]}`) && is.found.includes("choose that one in the menu")
                : !is.found.includes("choose that one"),
          `${what}: the page says ${JSON.stringify(is.found)} of the next best code page`);
    check(warned ? is.warning.includes("look damaged, or they are not a ZELMOR database") : is.warning === "",
          `${what}: ${warned ? "no warning" : "the warning " + JSON.stringify(is.warning)}`);
    // A code page chosen that reads worse than another: warned, naming it,
    // exactly where the export's summary says so.
    const worse = /^code page ([^ ,]+), as chosen, though ([^ ]+) reads the texts better: /m.exec(want.report);
    check(worse ? is.advice.includes(`worse than code page ${worse[2]}`) && is.better === worse[2] : is.advice === "",
          `${what}: the code page's warning is ${JSON.stringify(is.advice)}${worse ? ", not one naming " + worse[2] : ""}`);
    return want;
  }

  // Every name and date in the chart whole, in letters of a readable size.
  async function readable(what) {
    const cut = await page.$$eval("#chart button.person", (boxes) => boxes
      .filter((b) => b.scrollWidth > b.clientWidth || b.scrollHeight > b.clientHeight ||
                     [...b.children].some((s) => s.getClientRects().length && parseFloat(getComputedStyle(s).fontSize) < 12))
      .map((b) => b.textContent));
    check(cut.length === 0, `${what}: cut or small in the chart: ${cut.join("; ")}`);
  }

  async function rowsFor(query) {
    await page.$eval("#search", (e, q) => { e.value = q; e.dispatchEvent(new Event("input")); }, query);
    await page.waitForFunction(() => !document.body.dataset.search, { timeout: 60000, polling: 20 });
    return page.$$eval("#rows tr", (rows) => rows.map((r) => r.cells[0].textContent));
  }

  // What the chart's person has under the chart: events, notes and the
  // report's lines, once read from family.ged.
  async function facts() {
    await page.waitForFunction(() => !document.getElementById("facts").dataset.busy, { timeout: 30000, polling: 20 });
    return page.$eval("#facts", (f) => ({
      events: [...f.querySelectorAll("ul.events li")].map((li) => li.textContent.replace(/\u00a0/g, " ")),
      notes: [...f.querySelectorAll(":scope > p.note")].map((p) => p.textContent),
      said: [...f.querySelectorAll("ul.said li")].map((li) => li.textContent),
    }));
  }
  const clickRow = (name) => page.evaluate((name) =>
    [...document.querySelectorAll("#rows tr")].find((r) => r.cells[0].textContent === name).cells[0].firstChild.click(), name);
  // The lines of a report that name a person's number.
  // The report's lines after its summary that name the person or a family
  // they are husband or wife in (from family.ged), as whole numbers.
  const linesNaming = (want, number) => {
    const record = want.family.toString("utf8").split(`0 @${number}@ INDI`)[1].split(/\n0 /)[0];
    const numbers = [number, ...[...record.matchAll(/^1 FAMS @(F\d+)@/gm)].map((m) => m[1])];
    const lines = want.report.split("\n"), first = lines.indexOf("") + 1;
    return first === 0 ? [] : lines.slice(first).filter((l) => numbers.some((n) => new RegExp(`\\b${n}\\b`).test(l)));
  };

  // Each file picker has a button of its own, named for what it picks,
  // which opens the browser's picker.
  same(await page.$$eval("#drop button", (b) => b.map((e) => e.textContent)), ["Pick the five files…", "Pick their folder…"],
       "the pickers' buttons");
  if (label === "Chromium") {
    const named = [];
    const walkTree = (node) => { if (node.role === "button") named.push(node.name); (node.children || []).forEach(walkTree); };
    walkTree(await page.accessibility.snapshot());
    check(named.includes("Pick the five files…") && named.includes("Pick their folder…") &&
          new Set(named).size === named.length, `the buttons' accessible names: ${JSON.stringify(named)}`);
    for (const [k, multiple] of [[0, true], [1, true]]) {
      const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), page.evaluate((k) => document.querySelectorAll("#drop button")[k].click(), k)]);
      same(chooser.isMultiple(), multiple, `the picker of button ${k + 1} takes several`);
      await chooser.cancel();
    }
  }

  // The sample, named in capitals as it comes from DOS disks.
  const sample = directory(work, "sample");
  execFileSync(makeSample, [sample]);
  for (const n of names) fs.renameSync(path.join(sample, n), path.join(sample, n.toUpperCase()));
  await compare("sample", sample, "auto", { files: names.map((n) => path.join(sample, n.toUpperCase())) });
  same((await shown()).source, "The database of the files picked.", "sample: where the database is from");
  check((await rowsFor("mcdonald")).length >= 3, "sample: the search finds the McDonalds");
  if (served) {
    // From the web server: the sample dropped as a folder, and the small
    // family with its accents, against the programs.
    await compare("served: sample in a folder dropped", sample, "auto",
                  { files: names.map((n) => path.join(sample, n.toUpperCase())), dropped: true });
    const small = directory(work, "family");
    writeFamily(small);
    await compare("served: the family", small, "437");
    same(await rowsFor("gagne"), ["Pierre Gagné", "Jean Gagné", "Anne Gagné", "Paul Gagné", "Louis Gagné"], "served: \"gagne\"");
    return;
  }
  // Every name, married names too, every event's date and place, and the
  // notes, to their last line.
  for (const [query, want] of [["necropolis", ["William Henry McDonald"]], ["7 nov 1910", ["William Henry McDonald"]],
                               ["old high church", ["William Henry McDonald"]], ["clyde 1871", ["William Henry McDonald"]],
                               ["peggy", ["Margaret Ross"]], ["margaret mcdonald", ["Margaret Ross"]]])
    same((await rowsFor(query)).filter((n) => want.includes(n)), want, `sample: the search for ${JSON.stringify(query)}`);
  same(await rowsFor("necropolis"), ["William Henry McDonald"], "sample: a burial place finds its person alone");
  // A number, as the report names a person: that person alone, not I10 or I11.
  const sampleNames = personNames(fs.readFileSync(path.join(sample, "family.ged")));
  same(await rowsFor("I1"), [sampleNames[0]], "sample: the search for I1");
  same(await page.$$eval("#rows tr", (rows) => rows.map((r) => r.cells[5].textContent)), ["I1"], "sample: I1's number");
  // A family's number: its spouses and children, as family.ged has them.
  const f1 = /^0 @F1@ FAM\r?\n((?:[1-9].*\r?\n)*)/m.exec(fs.readFileSync(path.join(sample, "family.ged"), "utf8"));
  const members = [...(f1 ? f1[1] : "").matchAll(/^1 (?:HUSB|WIFE|CHIL) @I(\d+)@/gm)].map((m) => sampleNames[m[1] - 1]);
  check(members.length >= 3, `sample: F1 has ${members.length} members in family.ged`);
  same((await rowsFor("F1")).sort(), members.sort(), "sample: the search for F1");
  same(await rowsFor("I99"), [], "sample: the search for I99");
  same(await page.$eval("#more", (e) => e.textContent),
       "No person or family I99 in family.ged; where the report names it, it says why.", "sample: no I99");
  same(await rowsFor("I1 nowhere"), [], "sample: the search for I1 and another word");
  same(await page.$eval("#more", (e) => e.textContent), "0 persons: no one matches all the words.",
       "sample: I1 and another word");
  await accessible("a search without a hit");
  await rowsFor("");
  const sampleFiles = names.map((n) => path.join(sample, n.toUpperCase()));
  const sampleWant = await compare("sample in a folder dropped", sample, "auto", { files: sampleFiles, dropped: true });
  same(await page.evaluate(() => [document.getElementById("source").textContent, document.getElementById("databases").hidden]),
       ["The database in the folder backup/ZELMOR.", true], "sample in a folder: the folder named, no list");

  // The page as the README shows it: the table and Thomas McDonald's chart.
  if (shots && label === "Chromium") {
    await rowsFor("");
    await clickRow("Thomas McDonald");
    await facts();
    fs.mkdirSync(shots, { recursive: true });
    await page.evaluate(() => { document.activeElement.blur(); window.scrollTo(0, document.getElementById("browse").offsetTop - 60); });
    await page.screenshot({ path: path.join(shots, "page.png"), fullPage: false });
    await page.evaluate(() => window.scrollTo(0, 0));
  }

  // The chart's person: every event, with the marriages, every note, and
  // the report's lines that name them.
  await rowsFor("");
  await clickRow("William Henry McDonald");
  same(await facts(), {
    events: ["Birth: 14 Feb 1842, Inverness, Scotland", "Christening: 2 Mar 1842, Old High Church, Inverness",
             "Death: 3 Nov 1910, Glasgow, Scotland", "Burial: 7 Nov 1910, Southern Necropolis, Glasgow",
             "Marriage with Margaret Ross: 18 Jun 1865, Inverness"],
    notes: ["Ship's carpenter on the Clyde from 1861.\nMoved the family to Glasgow in 1871."],
    said: linesNaming(sampleWant, "I1"),
  }, "sample: William Henry McDonald's events, notes and report lines");
  await clickRow("James McDonald");
  const james = await facts();
  same(james.events.slice(-1), ["Marriage with Mary Kate O'Brien: 1898Date as recorded: 05/??/1898"],
       "sample: James's second marriage, with its date as stored");
  same(james.notes, ["Engine fitter.\n\nServed in the Boer War, 1899-1902."], "sample: James's note, its blank line kept");
  same(await page.$$eval("#chart button.sibling .name", (b) => b.map((e) => e.textContent)), ["Elizabeth Ann McDonald"],
       "sample: James's sister");
  await readable("sample, James McDonald");

  // A folder that holds two databases, the tree and an old backup: both
  // listed with their folders, persons and marriages, as the sizes of
  // their files hold, and the one chosen converted; the results name it.
  const backup = directory(work, "old-backup");
  writeFamily(backup);
  const twoDatabases = { tree: sampleFiles, "old backup": names.map((n) => path.join(backup, n)) };
  await dropFolder(twoDatabases);
  same(await page.evaluate(() => ({
    state: document.body.dataset.state, result: !document.getElementById("result").hidden,
    title: document.getElementById("databases-title").textContent, status: document.getElementById("status").textContent,
    items: [...document.querySelectorAll("#database-list li")].map((li) => [li.querySelector("button").textContent, li.querySelector("span").textContent]),
  })), {
    state: "choose", result: false, title: "The folder holds 2 databases: choose the one to convert",
    status: "The folder holds 2 databases: choose the one to convert.",
    items: [["Convert backup/old backup", "8 persons, 3 marriages; last changed 3 Mar 1998"],
            ["Convert backup/tree", "11 persons, 4 marriages; last changed 3 Mar 1998"]],
  }, "two databases: the list");
  await narrow("the list of databases", { names: false });
  const convertListed = (k) => async () => {
    await page.evaluate(() => { document.body.dataset.state = "picking"; });
    await page.evaluate((k) => document.querySelectorAll("#database-list button")[k].click(), k);
    await page.waitForFunction(() => ["ready", "error"].includes(document.body.dataset.state), { timeout: 300000, polling: 50 });
  };
  for (const [k, what, dir, folder] of [[1, "two databases: the tree", sample, "backup/tree"],
                                        [0, "two databases: the old backup", backup, "backup/old backup"]]) {
    await compare(what, dir, "auto", { files: twoDatabases[folder.slice(7)], give: convertListed(k) });
    same(await page.evaluate(() => ({
      source: document.getElementById("source").textContent, list: !document.getElementById("databases").hidden,
      current: [...document.querySelectorAll("#database-list button")].map((b) => b.getAttribute("aria-current")) })),
         { source: `The database in the folder ${folder}.`, list: true, current: [k === 0 ? "true" : null, k === 1 ? "true" : null] },
         `${what}: the folder named`);
  }
  await accessible("two databases, one converted");
  // Files picked again: one database, converted at once, and no list.
  // (The picker holds the sample's files still: picked again, they would
  // change nothing.)
  await compare("the old backup picked alone", backup, "auto");
  same(await page.evaluate(() => [document.getElementById("databases").hidden, document.getElementById("source").textContent]),
       [true, "The database of the files picked."], "the old backup picked alone: no list");


  // One accented letter alone tells the code page from the next best: the
  // line under the menu names that one as the menu does, where the report
  // names the command line's option.
  const oneAccent = directory(work, "one-accent");
  execFileSync(makeSample, [oneAccent]);
  const oneAccentPersons = fs.readFileSync(path.join(oneAccent, "zelpers.dta"));
  oneAccentPersons[2] = 0x82;  // the second letter of I1's surname: é in 437
  fs.writeFileSync(path.join(oneAccent, "zelpers.dta"), oneAccentPersons);
  const oneAccentWant = await compare("one accented letter", oneAccent, "auto", { dropped: true });
  check(oneAccentWant && /try --code-page/.test(oneAccentWant.report), "one accented letter: the report names no page to try");

  // A file that cannot be read once picked: told, and nothing to save;
  // the next pick is converted as always.
  await dropFolder({ tree: sampleFiles }, "ZELPERS.DTA");
  await page.waitForFunction(() => document.body.dataset.state !== "busy", { timeout: 300000, polling: 50 });
  same(await page.evaluate(() => [document.body.dataset.state, document.getElementById("message").textContent,
                                  document.getElementById("working").hidden, document.getElementById("result").hidden]),
       ["error", "The files could not be read: they may have been moved, or copied again, since they were picked. Pick them again.",
        true, true], "a file that cannot be read");

  // Files missing: all named in one message, nothing to save.
  for (const [what, left] of [["four files", ["zelcont.dta"]], ["the person file alone", names.filter((n) => n !== "zelpers.dta")]]) {
    await pickFiles(names.filter((n) => !left.includes(n)).map((n) => path.join(sample, n.toUpperCase())));
    const is = await shown();
    const said = left.map((n) => n.toUpperCase());
    check(said.every((n) => is.message.includes(n)) && names.every((n) => left.includes(n) || !is.message.includes(n.toUpperCase())),
          `${what}: the message names ${said.join(" ")}: ${JSON.stringify(is.message)}`);
    check(!is.result && (await saved("save-family")) === null && (await saved("save-zelmor")) === null, `${what}: no files to save`);
    check(await page.$eval("#message", (e) => e.getAttribute("role") === "alert"), `${what}: the message is an alert`);
  }
  await narrow("a missing file");

  // The tree with names typed in code page 437, then read as 1252.
  const tree = directory(work, "consistent");
  execFileSync(makeTrees, ["consistent", tree]);
  await compare("consistent", tree, "auto");
  await narrow("consistent");
  const accented = await rowsFor("Jérôme");
  check(accented.length > 0 && accented.every((n) => n.includes("Jérôme")), "consistent: names with accents in the table");
  const muller = await rowsFor("muller");
  // The Müllers by birth and by marriage (Inés De La Mare, married a Müller).
  const mullers = [];
  for (const record of fs.readFileSync(path.join(tree, "family.ged"), "utf8").split(/\r?\n(?=0 )/))
    if (/^0 @[^@]+@ INDI/.test(record) && /^1 NAME .*Müller/m.test(record))
      mullers.push(/^1 NAME (.*)$/m.exec(record)[1].replace(/\//g, "").replace(/\s+/g, " ").trim());
  check(mullers.includes("Inés De La Mare"), "consistent: a Müller by marriage");
  same(muller, mullers, "consistent: \"muller\" finds the Müllers");
  await rowsFor("");
  const chartPerson = await page.$eval("#chart", (e) => e.dataset.id);
  for (const name of ["Mary Ann Zoë Smith-Jones", "Jürgen Peter Straßer"]) {
    await page.evaluate((name) => [...document.querySelectorAll("#rows tr")].find((r) => r.cells[0].textContent === name).cells[0].firstChild.click(), name);
    await readable("consistent, " + name);
  }
  // Rows far down the table: the chart shows each person, in view.
  for (const [what, from] of [["a row far down", 80], ["the last row drawn", -1]]) {
    const chartBox = await page.evaluate((from) => {
      const rows = document.querySelectorAll("#rows tr");
      const row = rows[from < 0 ? rows.length - 1 : from];
      row.scrollIntoView({ block: "center" });
      const before = row.getBoundingClientRect().top;
      row.cells[0].firstChild.click();
      const moved = Math.round(row.getBoundingClientRect().top - before);
      const r = document.querySelector("#chart button.self").getBoundingClientRect();
      return { chosen: row.dataset.id, id: document.getElementById("chart").dataset.id,
               top: Math.round(r.top), bottom: Math.round(r.bottom), height: innerHeight, moved };
    }, from);
    // Beside the table the chart is in view at once: the table stays where it was.
    if (from >= 0) check(chartBox.moved === 0, `${what}: the table moved ${chartBox.moved} px`);
    check(chartBox.id === chartBox.chosen && chartBox.top >= 0 && chartBox.bottom <= chartBox.height,
          `${what}: the person in the chart is at ${chartBox.top} to ${chartBox.bottom} px of the ${chartBox.height} px window`);
  }
  // Back at the top, the first rows are drawn again.
  await page.evaluate(async (id) => {
    window.scrollTo(0, 0);
    for (let i = 0; i < 4; i++) await new Promise((r) => requestAnimationFrame(r));
    document.querySelector(`#rows tr[data-id="${id}"] button`).click();
    window.scrollTo(0, 0);
  }, chartPerson);
  const read1252 = natively(tree, "1252");
  await choose("1252");
  check((await saved("save-family")).equals(read1252.family), "consistent: family.ged as 1252 differs from the program's");
  same((await shown()).report, read1252.report, "consistent as 1252: the report");
  check((await rowsFor("Jérôme")).length === 0, "consistent: read as 1252, the names change at once");
  check((await page.$eval("#chart", (e) => e.dataset.id)) === chartPerson, "the chart stays on its person");
  await rowsFor("");
  // Read as 1252, the tree typed in 437 reads worse: the export's summary
  // says so, and the page warns, naming 437; its button converts again
  // with it, the menu set to it.
  const worse = /^code page 1252, as chosen, though (\S+) reads the texts better: /m.exec(read1252.report);
  check(worse && worse[1] === "437", "consistent as 1252: the export's summary names no better code page");
  const advice = await shown();
  check(advice.advice.startsWith("The code page 1252 (Windows), as chosen, reads the names and notes of this database worse than " +
                                 "code page 437 (DOS) does.") && advice.better === "437",
        `consistent as 1252: the code page's warning says ${JSON.stringify(advice.advice)}`);
  await narrow("a code page that reads worse");
  const better = "437", readBetter = natively(tree, better);
  await page.evaluate(() => { document.body.dataset.state = "picking"; });
  await page.click("#better-page");
  await page.waitForFunction(() => ["ready", "error"].includes(document.body.dataset.state), { timeout: 120000 });
  same(await page.evaluate(() => [document.getElementById("code-page").value, document.activeElement.id]), [better, "code-page"],
       "converted again: the menu set to the better page, and the focus on it");
  check((await saved("save-family")).equals(readBetter.family), `consistent, again with ${better}: family.ged differs from the program's`);
  same((await shown()).report, readBetter.report, `consistent, again with ${better}: the report`);
  same((await shown()).advice, "", `consistent, again with ${better}: no warning of the code page`);

  // A small family: accents in the search, dates in words, each couple's
  // children under it, the chart walked with the keyboard alone.
  const small = directory(work, "family");
  writeFamily(small);
  await compare("the family", small, "437");
  same(await rowsFor("gagne"), ["Pierre Gagné", "Jean Gagné", "Anne Gagné", "Paul Gagné", "Louis Gagné"], "\"gagne\"");
  same(await rowsFor("quebec 1842"), ["Pierre Gagné"], "a place and a year");
  same(await rowsFor("between 1900"), ["Pierre Gagné"], "a date in words");
  await rowsFor("");
  const pierre = await page.$$eval("#rows tr", (rows) => rows.map((r) => [...r.cells].slice(0, 3).map((c) => c.textContent.replace(/\u00a0/g, " "))));
  same(pierre[0], ["Pierre Gagné", "14 Feb 1842Québec", "between 1900 and 1999"], "Pierre's row");
  await narrow("after a conversion");
  // Sorted by name (surname, then given names), by birth (those without
  // one last, either way), then back by number.
  const sortBy = async (column) => {
    await page.click(`#people thead button[data-sort="${column}"]`);
    return page.evaluate(() => ({
      names: [...document.querySelectorAll("#rows tr")].map((r) => r.cells[0].textContent),
      sorted: [...document.querySelectorAll("#people thead th")].filter((th) => th.hasAttribute("aria-sort"))
        .map((th) => th.textContent.replace(/ [▲▼]$/, "") + " " + th.getAttribute("aria-sort")),
    }));
  };
  const byNumber = ["Pierre Gagné", "Marie Müller", "Rose Lefèvre", "Jean Gagné", "Anne Gagné", "Paul Gagné", "Louis Gagné", "Claire Dubois"];
  same(await sortBy("name"), { names: ["Claire Dubois", "Anne Gagné", "Jean Gagné", "Louis Gagné", "Paul Gagné", "Pierre Gagné",
                                       "Rose Lefèvre", "Marie Müller"], sorted: ["Name ascending"] }, "sorted by name");
  same((await sortBy("name")).names, ["Marie Müller", "Rose Lefèvre", "Pierre Gagné", "Paul Gagné", "Louis Gagné", "Jean Gagné",
                                      "Anne Gagné", "Claire Dubois"], "sorted by name, descending");
  same(await sortBy("birth"), { names: ["Pierre Gagné", "Marie Müller", "Jean Gagné", "Rose Lefèvre", "Anne Gagné", "Paul Gagné",
                                        "Louis Gagné", "Claire Dubois"], sorted: ["Born ascending"] }, "sorted by birth");
  same((await sortBy("birth")).names, ["Jean Gagné", "Marie Müller", "Pierre Gagné", "Rose Lefèvre", "Anne Gagné", "Paul Gagné",
                                       "Louis Gagné", "Claire Dubois"], "sorted by birth, descending");
  same((await sortBy("death")).names.slice(0, 1), ["Pierre Gagné"], "sorted by death");
  same(await rowsFor("gagne"), ["Pierre Gagné", "Jean Gagné", "Anne Gagné", "Paul Gagné", "Louis Gagné"], "sorted by death, searched");
  await rowsFor("");
  await narrow("sorted by death");
  same(await sortBy("number"), { names: byNumber, sorted: ["No. ascending"] }, "sorted by number again");
  // On paper: the report whole, what the page found, and none of the
  // controls. (Firefox's driver cannot show the page as printed.)
  if (label === "Chromium") {
    await page.emulateMediaType("print");
    const printed = await page.evaluate(() => {
      const shows = (e) => e.getClientRects().length > 0;
      const report = document.getElementById("report");
      return { report: shows(report) && report.scrollHeight <= report.clientHeight + 1,
               found: shows(document.getElementById("result-title")),
               controls: [...document.querySelectorAll("a:not(#report a), button, input, select, table")].filter(shows).map((e) => e.id || e.tagName) };
    });
    await page.emulateMediaType(null);
    same(printed, { report: true, found: true, controls: [] }, "printed: the report whole, without the controls");
  }

  const focused = () => page.evaluate(() => {
    const e = document.activeElement;
    const row = e.closest("#rows tr");
    return { row: row ? row.dataset.id : null, person: e.matches("#chart button.person") ? e.dataset.id : null,
             name: e.textContent };
  });
  const chartShows = () => page.$eval("#chart", (c) => ({
    id: c.dataset.id,
    families: [...c.querySelectorAll(".family")].map((f) => [...f.querySelectorAll("button.person")].map((b) => b.querySelector(".name").textContent)),
    parents: [...c.querySelectorAll("button.parent")].map((b) => b.querySelector(".name").textContent),
    dates: c.querySelector("button.self .dates") ? c.querySelector("button.self .dates").textContent.replace(/\u00a0/g, " ") : "",
  }));
  const idOf = async (name) => page.$$eval("#rows tr", (rows, name) => rows.find((r) => r.cells[0].textContent === name).dataset.id, name);
  // From the top of the page: Tab to the first row of the table.
  await page.evaluate(() => { document.activeElement.blur(); window.scrollTo(0, 0); });
  let at = await focused();
  for (let i = 0; i < 80 && !at.row; i++) {
    await page.keyboard.press("Tab");
    at = await focused();
  }
  if (check(at.row === (await idOf("Pierre Gagné")), `Tab reaches the table's first row, not ${JSON.stringify(at)}`)) {
    await page.keyboard.press("Enter");
    const chart = await chartShows();
    same(chart.id, at.row, "Enter on a row: the chart's person");
    same(chart.parents, ["Louis Gagné", "Claire Dubois"], "Pierre's parents");
    same(chart.families, [["Marie Müller", "Jean Gagné", "Anne Gagné"], ["Rose Lefèvre", "Paul Gagné"]], "each couple with its children");
    same(chart.dates, "14 Feb 1842 – between 1900 and 1999", "Pierre's dates in the chart");
    same((await focused()).person, at.row, "Enter on a row: the focus on the chart's person");
    await readable("Pierre's chart");
    // Down to the first wife, down to her first child, Enter: Jean's chart.
    await page.keyboard.press("ArrowDown");
    same((await focused()).person, await idOf("Marie Müller"), "ArrowDown from Pierre");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowRight");
    const anne = await focused();
    same(anne.person, await idOf("Anne Gagné"), "ArrowDown, ArrowRight: the second child");
    same(anne.name, "Daughter: Anne Gagné", "Anne's name in the chart");
    await page.keyboard.press("Enter");
    same((await chartShows()).parents, ["Pierre Gagné", "Marie Müller"], "Enter on Anne: her parents");
    same((await focused()).person, anne.person, "Enter on Anne: the focus on her");
    same(await page.$eval("#chart", (c) => ({
      grandparents: [...c.querySelectorAll(".grandparents .pair")].map((g) => [document.getElementById(g.getAttribute("aria-labelledby")).textContent,
        ...[...g.querySelectorAll("button")].map((b) => b.querySelector(".relation").textContent + " " + b.querySelector(".name").textContent)]),
      siblings: [...c.querySelectorAll(".siblings button")].map((b) => b.querySelector(".relation").textContent + " " + b.querySelector(".name").textContent),
    })), { grandparents: [["Parents of Pierre Gagné", "Grandfather Louis Gagné", "Grandmother Claire Dubois"]],
           siblings: ["Brother Jean Gagné", "Half-brother Paul Gagné"] }, "Anne's grandparents, brother and half-brother");
    // Up twice: a grandparent. From Anne again, right: her brother.
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("ArrowUp");
    const up = await focused();
    check(/^Grand(father|mother): (Louis Gagné|Claire Dubois)$/.test(up.name), `ArrowUp twice from Anne: ${up.name}`);
    await page.focus("#chart button.self");
    await page.keyboard.press("ArrowRight");
    same((await focused()).name.startsWith("Brother: Jean Gagné"), true, "back down and right from Anne: her brother");
    await page.keyboard.press("ArrowLeft");
    same((await focused()).person, anne.person, "and left: Anne");
    await readable("Anne's chart");
    await narrow("Anne's chart");
    // Tab to her father, Enter: the chart walks back.
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    await page.keyboard.press("Enter");
    same((await chartShows()).id, at.row, "Shift+Tab twice to Pierre, Enter");
  }

  // The same repair on a run of persons is one line of the report, "I4 to
  // I7, 4 persons: ...": it is shown with each of them, not with the next;
  // and so on a run of families, "F1 to F3, 3 families: ...", with the
  // spouses of each.
  const run = directory(work, "family-run");
  writeFamily(run);
  const runPersons = fs.readFileSync(path.join(run, "zelpers.dta"));
  for (let i = 3; i <= 6; i++) runPersons.writeInt16LE(900, 117 * i + 99);  // a birth's event record not there
  fs.writeFileSync(path.join(run, "zelpers.dta"), runPersons);
  const runMarriages = fs.readFileSync(path.join(run, "zelmarr.dta"));
  for (let i = 0; i <= 2; i++) runMarriages.writeInt16LE(900, 28 * i + 22);  // a marriage's event record not there
  fs.writeFileSync(path.join(run, "zelmarr.dta"), runMarriages);
  // (Dropped: Firefox's picker takes files of the same names and sizes as
  // those it holds for no change.)
  const runWant = await compare("a repair on a run of persons", run, "437", { dropped: true });
  const runLine = runWant.report.split("\n").find((l) => l.startsWith("I4 to I7, 4 persons: "));
  const familiesLine = runWant.report.split("\n").find((l) => l.startsWith("F1 to F3, 3 families: "));
  if (check(runLine, "a repair on a run of persons: no line for I4 to I7 in the report") &&
      check(familiesLine, "a repair on a run of families: no line for F1 to F3 in the report")) {
    for (const [name, said, familySaid] of [["Anne Gagné", true, false], ["Claire Dubois", false, true],
                                            ["Rose Lefèvre", false, true]]) {
      await clickRow(name);
      const shown = (await facts()).said;
      same([shown.includes(runLine), shown.includes(familiesLine)], [said, familySaid],
           `a repair on a run of persons and one of families: the runs' lines with ${name}`);
    }
  }

  // Databases that are no ZELMOR database get the warning, and are still
  // converted as the programs would.
  const damaged = directory(work, "damaged");
  execFileSync(makeTrees, ["damaged", damaged]);
  const damagedWant = await compare("damaged", damaged, "850", { warned: true });  // its person file ends in a part of a record
  // Each number in the report leads to its person, in the table and the
  // chart, or to a family's members; the focus goes to the table.
  const damagedGed = fs.readFileSync(path.join(damaged, "family.ged"), "latin1");
  const membersOf = (f) => [...(new RegExp(`^0 @${f}@ FAM\\r?\\n((?:[1-9].*\\r?\\n)*)`, "m").exec(damagedGed) || ["", ""])[1]
    .matchAll(/^1 (?:HUSB|WIFE|CHIL) @(I\d+)@/gm)].map((m) => m[1]);
  for (const number of ["I7", "F7", "I30006"]) {
    const is = await page.evaluate((number) => {
      const link = [...document.querySelectorAll("#report a")].find((a) => a.textContent === number);
      if (!link) return null;
      link.click();
      const rows = [...document.querySelectorAll("#rows tr")];
      return { search: document.getElementById("search").value, numbers: rows.map((r) => r.cells[5].textContent),
               chart: document.getElementById("chart").dataset.id, first: rows.length ? rows[0].dataset.id : null,
               focus: document.activeElement.closest("#rows tr") !== null, more: document.getElementById("more").textContent };
    }, number);
    if (!check(is !== null, `damaged: no link for ${number} in the report`)) continue;
    same(is.search, number, `damaged: the report's ${number} searched`);
    // I30006 is not in zelpers.dta: the search says so.
    check(number === "I30006" ? is.numbers.length === 0 && is.more.startsWith("No person or family I30006 in family.ged")
          : is.focus && (number[0] === "F" ? is.numbers.sort().join() === membersOf(number).sort().join()
                                           : is.numbers.join() === number && is.chart === is.first),
          `damaged: the report's ${number} leads to ${JSON.stringify(is)}`);
  }
  await accessible("damaged, a number of the report chosen");
  // I3's lines of the report, with the chart's I3: those that name I3, not
  // I30 or I30006.
  await rowsFor("I3");
  await page.evaluate(() => document.querySelector("#rows tr button").click());
  const i3 = linesNaming(damagedWant, "I3");
  check(i3.length > 0 && damagedWant.report.split("\n").filter((l) => l.includes("I3")).length > i3.length,
        `damaged: I3 is named on ${i3.length} lines, and within other numbers on more`);
  same((await facts()).said, i3, "damaged: what the report says about I3");
  // A number there leads on, as in the report.
  const onward = await page.evaluate(() => {
    const link = document.querySelector("#facts ul.said a.number:not(:first-child)") || document.querySelector("#facts ul.said a.number");
    link.click();
    return { number: link.textContent, search: document.getElementById("search").value };
  });
  same(onward.search, onward.number, "damaged: a number in what the report says about I3, searched");
  // A partner outside a family: family.ged ties two persons by an
  // association where a family cannot have both as its wife.
  const tied = /^0 @(I\d+)@ INDI\r?\n(?:[1-9].*\r?\n)*?1 ASSO @I(\d+)@/m.exec(damagedWant.family.toString("utf8"));
  if (check(tied, "damaged: family.ged ties no partners")) {
    await rowsFor(tied[1]);
    await page.evaluate(() => document.querySelector("#rows tr button").click());
    same(await page.$$eval("#chart .partners button", (b) => b.map((e) => e.querySelector(".relation").textContent + " " + e.querySelector(".name").textContent)),
         ["Partner " + personNames(damagedWant.family)[tied[2] - 1]], `damaged: ${tied[1]}'s partner`);
    await readable(`damaged, ${tied[1]}`);
  }
  // An event no link reaches, kept on the person its record names: listed
  // with the person's events by its type, with its place.
  const unlinked = /^0 @(I\d+)@ INDI\r?\n(?:[1-9].*\r?\n)*?1 EVEN\r?\n2 TYPE (.*)\r?\n(?:2 DATE .*\r?\n)?2 PLAC (.*)\r?\n/m
    .exec(damagedWant.family.toString("utf8"));
  if (check(unlinked, "damaged: family.ged keeps no event no link reaches on a person")) {
    await rowsFor(unlinked[1]);
    await page.evaluate(() => document.querySelector("#rows tr button").click());
    const events = (await facts()).events;
    check(events.some((e) => e.startsWith(unlinked[2] + ": ") && e.endsWith(", " + unlinked[3])),
          `damaged: ${unlinked[1]}'s events: ${JSON.stringify(events)}`);
  }
  await rowsFor("");
  for (const [what, make] of [["random bytes 1", (d) => randomBytes(d, 1)], ["random bytes 2", (d) => randomBytes(d, 2)],
                              ["empty files", emptyFiles], ["zero bytes", zeroRecords]]) {
    const dir = directory(work, what.replace(/ /g, "-"));
    make(dir);
    await compare(what, dir, "437", { warned: true });
    if (what === "random bytes 1") await narrow(what, { names: false });
  }

  // A person file that a failed copy left empty, or cut short: the page
  // says so first, with what to do, and the save buttons come after it.
  for (let [what, cut, said, status] of [
    ["an empty person file", 0, "ZELPERS.DTA, the file of the persons, is empty",
     "Done, but no persons were found: the files look damaged or empty. Read the warning before you save."],
    ["a person file cut short", 117 * 5 + 40, "ZELPERS.DTA ends in a part of a person record: it is 625 bytes long",
     "Done: N persons, but the files look damaged. Read the warning before you save."]]) {
    const dir = directory(work, what.replace(/ /g, "-"));
    execFileSync(makeSample, [dir]);
    fs.truncateSync(path.join(dir, "zelpers.dta"), cut);
    const want = await compare(what, dir, "437", { warned: true });
    const is = await shown();
    status = status.replace("N", want ? String(personNames(want.family).length) : "N");
    check(is.warning.includes(said) && is.warning.includes("What to do: copy the five files again, from the old computer or from a backup"),
          `${what}: the warning says ${JSON.stringify(is.warning)}`);
    same(is.status, status, `${what}: the page announces`);
    const order = await page.evaluate(() => {
      const [warning, report, save] = ["warning", "report", "save-family"].map((id) => document.getElementById(id));
      return { beforeReport: !!(warning.compareDocumentPosition(report) & Node.DOCUMENT_POSITION_FOLLOWING),
               above: warning.getBoundingClientRect().bottom <= save.getBoundingClientRect().top, save: !!save.href };
    });
    same(order, { beforeReport: true, above: true, save: true }, `${what}: the warning first, then the report and the save buttons`);
    if (cut === 0) await narrow(what);
  }

  // The sample with a fifth marriage record that names no one: F5 is in
  // family.ged without a member, and the search for it says so.
  const lone = directory(work, "lone-family");
  execFileSync(makeSample, [lone]);
  fs.appendFileSync(path.join(lone, "zelmarr.dta"), Buffer.alloc(28, 0xff));
  await compare("a family without members", lone, "437");
  same(await rowsFor("F5"), [], "a family without members: the search for F5");
  same(await page.$eval("#more", (e) => e.textContent), "F5 has no spouse or child in family.ged.",
       "a family without members: F5");
  await rowsFor("");

  // The sample with another file, of whole records, as its person file:
  // only its records' own numbers tell, and the warning names it.
  const wrong = directory(work, "wrong-person-file");
  execFileSync(makeSample, [wrong]);
  let x = 7;
  fs.writeFileSync(path.join(wrong, "zelpers.dta"),
                   Buffer.from(Array.from({ length: 117 * 11 }, () => ((x = (x * 1103515245 + 12345) >>> 0) >>> 16) & 0xff)));
  await compare("another file as the person file", wrong, "437", { warned: true });
  check((await shown()).warning.includes("ZELPERS.DTA may not be a ZELMOR person file"),
        "another file as the person file: the warning names it");

  // The largest database the format holds, its code page changed 50 ms
  // after it was picked: what shows is the new page's. The page answers
  // all along.
  const large = directory(work, "large");
  execFileSync(makeLarge, [large]);
  // An "é" of code page 437 in every thousandth surname: "‚" in 1252.
  const persons = fs.readFileSync(path.join(large, "zelpers.dta"));
  for (let at = 0; at < persons.length; at += 1000 * 117) if (persons[at] >= 2 && persons[at] <= 15) persons[at + 2] = 0x82;
  fs.writeFileSync(path.join(large, "zelpers.dta"), persons);
  await choose("437");
  const want1252 = await compare("largest, changed to 1252", large, "1252", {
    meanwhile: async () => {
      await new Promise((r) => setTimeout(r, 50));
      await page.select("#code-page", "1252");
    },
  });
  // A page that converted on its own thread would not answer for about
  // the whole time; the machine's load moves both figures alike.
  console.log(`largest: in ${took} ms, the page answered within ${slowest} ms`);
  check(slowest < took / 2, `largest: the page did not answer for ${slowest} of ${took} ms`);
  await narrow("largest");
  // Every row reachable by scrolling, and only those near the view in the
  // page: the middle and the end of the table, at a desktop's width and a
  // phone's, and a search that finds thousands.
  const ids = [...want1252.family.toString("latin1").matchAll(/^0 (@I\d+@) INDI/gm)].map((m) => m[1].replace(/@/g, ""));
  for (const width of [1280, 390]) {
    await page.setViewport({ width, height: width < 800 ? 844 : 900 });
    for (const [what, share] of [["the middle", 0.5], ["the end", 1]]) {
      const is = await page.evaluate(async (share) => {
        const frames = async (n) => { for (let i = 0; i < n; i++) await new Promise((r) => requestAnimationFrame(r)); };
        const table = document.getElementById("table").getBoundingClientRect();
        // Scrolled there as a scroll bar does, then a little further as a wheel does.
        window.scrollTo(0, scrollY + table.top + share * (table.height - innerHeight));
        await frames(4);
        window.scrollBy(0, share < 1 ? 300 : 0);
        await frames(4);
        const rows = [...document.querySelectorAll("#rows tr")];
        const seen = rows.filter((r) => { const b = r.getBoundingClientRect(); return b.bottom > 0 && b.top < innerHeight; });
        const first = seen.length ? seen[0].getBoundingClientRect().top : null;
        return { drawn: rows.length, seen: seen.map((r) => r.cells[5].textContent), first, height: innerHeight,
                 indexes: seen.map((r) => Number(r.getAttribute("aria-rowindex"))) };
      }, share);
      const middle = Math.floor(ids.length / 2);
      check(is.drawn <= 100 && is.seen.length > 3, `largest at ${width} px, ${what}: ${is.drawn} rows in the page, ${is.seen.length} in view`);
      check(is.seen.every((id, k) => ids[is.indexes[k] - 2] === id && (k === 0 || is.indexes[k] === is.indexes[k - 1] + 1)),
            `largest at ${width} px, ${what}: the rows in view are not in order: ${is.seen.slice(0, 5)}`);
      if (share === 1) same(is.seen[is.seen.length - 1], ids[ids.length - 1], `largest at ${width} px: the last row`);
      else check(Math.abs(is.indexes[0] - 2 - middle) < ids.length / 10, `largest at ${width} px: the middle shows ${is.seen[0]}`);
    }
  }
  await page.setViewport({ width: 1280, height: 900 });
  await page.evaluate(() => window.scrollTo(0, 0));

  // Other files picked while the largest is converted, and the code page
  // changed at once: what shows is the new files' in the new code page.
  await choose("437");
  await (await page.$("#files")).uploadFile(...names.map((n) => path.join(large, n)));
  await new Promise((r) => setTimeout(r, 20));
  await compare("the sample picked during the largest, then 850", sample, "850", {
    files: names.map((n) => path.join(sample, n.toUpperCase())),
    meanwhile: () => page.select("#code-page", "850"),
  });
}

const server = await serve(pagePath);
await session("Chromium", {
  executablePath: chromium,
  args: ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--user-data-dir=" + path.join(workRoot, "profile"),
         ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])],
}, server);
await session("Firefox", { browser: "firefox", executablePath: firefox, headless: true }, server);
await server.close();
fs.rmSync(workRoot, { recursive: true, force: true });
for (const p of problems) console.log("problem:", p);
console.log(problems.length === 0 ? "the page works in both browsers" : problems.length + " problems");
process.exit(problems.length === 0 ? 0 : 1);
