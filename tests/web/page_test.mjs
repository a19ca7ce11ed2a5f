// tests/web/page_test.mjs
// The page in headless Chromium and Firefox, from file://, as a person
// would use it: picks the files of a database, waits for the table,
// checks the counts, names with accents and the chart, saves both files
// and compares them byte for byte with what the two programs write for
// the same files, and checks that no request left the computer.
//
// usage: node page_test.mjs PAGE DEZURUVI DEZURUVI_EXPORT MAKE_SAMPLE MAKE_EXPORT_TREES MAKE_LARGE SCREENSHOT_DIR
// Exits 77 (skipped) when a browser, puppeteer-core or the page is missing,
// except under CI, where the test must run.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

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
let puppeteer;
try {
  ({ default: puppeteer } = await import("puppeteer-core"));
} catch (e) {
  missing("no puppeteer-core (npm ci --prefix tests/web)");
}

const env = { ...process.env, TZ: "UTC" };
const names = ["zelplace.dta", "zelpers.dta", "zelmarr.dta", "zelnotes.dta", "zelcont.dta"];
const workRoot = fs.mkdtempSync(path.join(os.tmpdir(), "dezuruvi-page-"));
const problems = [];
const check = (ok, what) => { if (!ok) problems.push(what); return ok; };

// What the programs write for a directory: zelmor.ged and its status, and
// family.ged with the export's report for a code page.
function natively(dir, codePage) {
  const run = spawnSync(converter, [], { cwd: dir, env, stdio: ["ignore", "ignore", "pipe"] });
  const zelmor = run.status === 0 ? fs.readFileSync(path.join(dir, "zelmor.ged")) : null;
  const exported = spawnSync(exporter, ["--code-page", codePage, "-o", "family.ged", "."], { cwd: dir, env, encoding: "latin1" });
  const family = exported.status === 0 ? fs.readFileSync(path.join(dir, "family.ged")) : null;
  return { status: run.status, message: run.stderr.toString(), zelmor, family,
           report: Buffer.from(exported.stderr, "latin1").toString("utf8") };
}

// A database of random bytes: what a damaged disk may give.
function hostile(dir, seed) {
  let x = seed;
  const next = () => (x = (x * 1103515245 + 12345) >>> 0) >>> 16;
  for (const name of names) {
    const size = name === "zelcont.dta" ? 6 : next() % 6000;
    const bytes = Buffer.alloc(size);
    for (let i = 0; i < size; i++) bytes[i] = next() & 0xff;
    fs.writeFileSync(path.join(dir, name), bytes);
  }
}

// The whole walk through the page in one browser.
async function session(label, launch) {
  const browser = await puppeteer.launch({ env, ...launch });
  const requests = [];
  const page = await browser.newPage();
  const before = problems.length;
  try {
    await walk(page, requests, label);
  } catch (error) {
    problems.push(String(error && error.stack || error));
  } finally {
    await browser.close();
  }
  const outside = requests.filter((u) => !/^(file|data|blob):/.test(u));
  check(outside.length === 0, "requests left the page: " + outside.join(", "));
  for (let i = before; i < problems.length; i++) problems[i] = label + ": " + problems[i];
  console.log(`${label}: ${problems.length === before ? "the page works" : problems.length - before + " problems"}`);
}

async function walk(page, requests, label) {
  const work = fs.mkdtempSync(path.join(workRoot, label + "-"));
  await page.setViewport({ width: 1280, height: 900 });
  page.on("request", (r) => requests.push(r.url()));
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  await page.goto("file://" + pagePath);
  await page.waitForFunction(() => document.getElementById("help-text").textContent.includes("ZELMOR"), { timeout: 60000 });
  const help = await page.$eval("#help-text", (e) => e.textContent);
  check(!/Press any key/.test(help) && help.includes("GEDCON File format"), "the help is the introductory screen without its prompts");

  // Picks the files and waits for the page to show what they hold; the
  // longest time the page took to answer meanwhile is in `slowest`, the
  // whole time in `took`.
  let slowest = 0, took = 0;
  async function pickFiles(paths) {
    await page.evaluate(() => { document.body.dataset.state = "busy"; });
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
    await page.waitForFunction(() => document.body.dataset.state === "ready" || !document.getElementById("message").hidden,
                               { timeout: 300000, polling: 50 });
    watching = false;
    await watch;
    took = Date.now() - started;
  }

  async function saved(id) {
    const base64 = await page.evaluate(async (id) => {
      const bytes = new Uint8Array(await (await fetch(document.getElementById(id).href)).arrayBuffer());
      let s = "";
      for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode(...bytes.subarray(i, i + 8192));
      return btoa(s);
    }, id);
    return Buffer.from(base64, "base64");
  }

  async function choose(codePage) {
    await page.evaluate(() => { document.body.dataset.state = "busy"; });
    await page.select("#code-page", codePage);
    await page.waitForFunction(() => document.body.dataset.state === "ready", { timeout: 120000 });
  }

  // One database through the page, against the programs.
  async function compare(label, dir, codePage, files = names.map((n) => path.join(dir, n))) {
    const want = natively(dir, codePage);
    if ((await page.$eval("#code-page", (e) => e.value)) !== codePage) await choose(codePage);
    await pickFiles(files);
    const message = await page.$eval("#message", (e) => (e.hidden ? "" : e.textContent));
    if (want.status !== 0) {
      check(message === want.message, `${label}: the page says ${JSON.stringify(message)}, the program ${JSON.stringify(want.message)}`);
      check(await page.$eval("#result", (e) => e.hidden), `${label}: a failed conversion shows no result`);
      return null;
    }
    check(message === "", `${label}: no message, but ${JSON.stringify(message)}`);
    const zelmor = await saved("save-zelmor"), family = await saved("save-family");
    check(zelmor.equals(want.zelmor), `${label}: zelmor.ged differs from the program's (${zelmor.length} and ${want.zelmor.length} bytes)`);
    check(family.equals(want.family), `${label}: family.ged differs from the program's (${family.length} and ${want.family.length} bytes)`);
    const summary = want.report.trim().split("\n").slice(-2).join(". ") + ".";
    check((await page.$eval("#counts", (e) => e.textContent)) === summary, `${label}: the counts are not ${summary}`);
    console.log(`${label}: the page's files are the programs' files; ${summary}`);
    return want;
  }

  async function rowsFor(query) {
    await page.$eval("#search", (e, q) => { e.value = q; e.dispatchEvent(new Event("input")); }, query);
    return page.$$eval("#rows tr", (rows) => rows.map((r) => r.cells[0].textContent));
  }

  // The sample, named in capitals as it comes from DOS disks.
  const sample = path.join(work, "sample");
  fs.mkdirSync(sample);
  execFileSync(makeSample, [sample]);
  for (const n of names) fs.renameSync(path.join(sample, n), path.join(sample, n.toUpperCase()));
  // The page's own choice of code page first: found from the letters.
  await compare("sample", sample, "auto", names.map((n) => path.join(sample, n.toUpperCase())));
  check((await rowsFor("McDonald")).length >= 3, "sample: the search finds the McDonalds");

  // A missing file: the program's own message, and nothing else.
  const four = path.join(work, "four-files");
  fs.mkdirSync(four);
  for (const n of names.filter((n) => n !== "zelpers.dta")) fs.copyFileSync(path.join(sample, n.toUpperCase()), path.join(four, n.toUpperCase()));
  await compare("a missing file", four, "auto", names.filter((n) => n !== "zelpers.dta").map((n) => path.join(four, n.toUpperCase())));

  // The tree with names typed in code page 437 (found so), then read as 1252.
  const tree = path.join(work, "consistent");
  fs.mkdirSync(tree);
  execFileSync(makeTrees, ["consistent", tree]);
  await compare("consistent", tree, "auto");
  const accented = await rowsFor("Jérôme");
  check(accented.length > 0 && accented.every((n) => n.includes("Jérôme")), "consistent: names with accents in the table");
  await rowsFor("");
  const firstRow = await page.$eval("#rows tr", (r) => r.dataset.id);
  await page.click("#rows tr");
  const boxes = await page.$$eval("#chart g.person", (g) => g.map((e) => e.dataset.id));
  check(boxes.includes(firstRow), "the chart shows the chosen person");
  const relative = await page.$$eval("#chart g.person:not(.self)", (g) => g.map((e) => e.dataset.id));
  if (check(relative.length > 0, "the chosen person has relatives in the chart")) {
    await page.click(`#chart g.person[data-id="${relative[0]}"]`);
    check((await page.$eval("#chart", (e) => e.dataset.id)) === relative[0], "a click on a relative walks the chart");
  }
  const chartRow = await page.$eval("#chart", (e) => e.dataset.id);
  await page.$eval("#search", (e) => { e.value = ""; e.dispatchEvent(new Event("input")); });
  if (shots && label === "Chromium") {
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, "page.png"), fullPage: false });
  }
  const read1252 = natively(tree, "1252");
  await choose("1252");
  const family1252 = await saved("save-family");
  check(family1252.equals(read1252.family), "consistent: family.ged as 1252 differs from the program's");
  check((await rowsFor("Jérôme")).length === 0, "consistent: read as 1252, the names change at once");
  check((await page.$eval("#chart", (e) => e.dataset.id)) === chartRow, "the chart stays on its person");
  await choose("437");

  // The same tree damaged, and databases of random bytes.
  const damaged = path.join(work, "damaged");
  fs.mkdirSync(damaged);
  execFileSync(makeTrees, ["damaged", damaged]);
  await compare("damaged", damaged, "850");
  for (const seed of [1, 2, 3, 4]) {
    const dir = path.join(work, "random-" + seed);
    fs.mkdirSync(dir);
    hostile(dir, seed);
    await compare("random bytes " + seed, dir, "437");
  }

  // The largest database the format holds: the page answers all along.
  const large = path.join(work, "large");
  fs.mkdirSync(large);
  execFileSync(makeLarge, [large]);
  await compare("largest", large, "437");
  // A page that converted on its own thread would not answer for about
  // the whole time; the machine's load moves both figures alike.
  console.log(`largest: in ${took} ms, the page answered within ${slowest} ms`);
  check(slowest < took / 2, `largest: the page did not answer for ${slowest} of ${took} ms`);
}

await session("Chromium", {
  executablePath: chromium,
  args: ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--user-data-dir=" + path.join(workRoot, "profile"),
         ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])],
});
await session("Firefox", { browser: "firefox", executablePath: firefox, headless: true });
fs.rmSync(workRoot, { recursive: true, force: true });
for (const p of problems) console.log("problem:", p);
console.log(problems.length === 0 ? "the page works in both browsers" : problems.length + " problems");
process.exit(problems.length === 0 ? 0 : 1);
