// bench/page_bench.mjs
// The page's times on the largest database beside the two programs', on
// demand (cmake --build build --target bench-page), never as a test: in
// headless Chromium and Firefox, each round a fresh tab, opened from disk.
//   open: from the start of the page's loading until it is ready for a
//         pick (both programs compiled, the picker there);
//   pick: from the pick of the five files until both save buttons and the
//         table's first rows are on the screen (and, beside it, until
//         zelmor.ged is ready to save, which shows with family.ged).
// The rounds interleave the browsers and the programs, so a noisy machine
// slows all alike; medians are printed. Then, in Chromium alone: the most
// JavaScript heap the page and its workers held in a round (sampled every
// 10 ms), their WebAssembly memory, and a round with the processor slowed
// tenfold, in which the progress bar must move.
//
// usage: node page_bench.mjs PAGE DEZURUVI DEZURUVI_EXPORT MAKE_LARGE [ROUNDS]
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const [pagePath, converter, exporter, makeLarge] = process.argv.slice(2, 6).map((a) => a && path.resolve(a));
const rounds = Number(process.argv[6] || 5);
if (!makeLarge) {
  console.error("usage: node page_bench.mjs PAGE DEZURUVI DEZURUVI_EXPORT MAKE_LARGE [ROUNDS]");
  process.exit(2);
}
// puppeteer-core as the page test installs it (npm ci --prefix tests/web).
const testDir = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "tests", "web");
let puppeteer;
try {
  puppeteer = createRequire(path.join(testDir, "package.json"))("puppeteer-core");
} catch {
  console.error("page_bench: no puppeteer-core (npm ci --prefix tests/web)");
  process.exit(1);
}
const onPath = (...names) => names.map((name) => {
  const found = spawnSync("sh", ["-c", "command -v " + name], { encoding: "utf8" });
  return found.status === 0 ? found.stdout.trim() : null;
}).find(Boolean);
const chromium = process.env.CHROMIUM || onPath("chromium", "chromium-browser", "google-chrome");
const firefox = process.env.FIREFOX || onPath("firefox-esr", "firefox");

const work = fs.mkdtempSync(path.join(os.tmpdir(), "dezuruvi-page-bench-"));
const database = path.join(work, "large");
fs.mkdirSync(database);
spawnSync(makeLarge, [database], { stdio: "inherit" });
const files = ["zelplace.dta", "zelpers.dta", "zelmarr.dta", "zelnotes.dta", "zelcont.dta"].map((n) => path.join(database, n));
const env = { ...process.env, TZ: "UTC" };

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const ms = (v) => `${Math.round(median(v))} ms (${v.map(Math.round).join(", ")})`;

function native(program, args) {
  const started = process.hrtime.bigint();
  const run = spawnSync(program, args, { cwd: database, env, stdio: ["ignore", "ignore", "ignore"] });
  if (run.status !== 0) throw new Error(`${program} ended with ${run.status}`);
  return Number(process.hrtime.bigint() - started) / 1e6;
}

// Put into every page before its own scripts: notes the time the
// programs are ready, the pick, the first frame that shows the results
// drawn, and each value of the progress bar.
const recorder = () => {
  const times = (window.__bench = { progress: [] });
  // The frame that shows a change is drawn after the animation frame's
  // callbacks; a task queued from one runs once it is drawn.
  const frame = (key) => requestAnimationFrame(() => setTimeout(() => { times[key] = performance.now(); }, 0));
  document.addEventListener("change", () => { times.picked = performance.now(); }, true);
  document.addEventListener("DOMContentLoaded", () => {
    const $ = (id) => document.getElementById(id);
    const look = () => {
      if (!times.readyAt && document.body.dataset.programs === "ready") { times.readyAt = performance.now(); frame("ready"); }
      const bar = $("progress");
      if (times.picked && bar.hasAttribute("value") && times.progress.at(-1) !== bar.value) times.progress.push(bar.value);
      if (times.picked && !times.zelmor && $("save-zelmor").href) times.zelmor = performance.now();
      if (times.picked && !times.shownAt && $("save-family").href && $("save-zelmor").href && $("rows").rows.length > 0) {
        times.shownAt = performance.now();
        frame("shown");
      }
    };
    new MutationObserver(look).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
    look();
  });
};

async function open(browser) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(recorder);
  await page.goto("file://" + pagePath);
  await page.waitForFunction(() => window.__bench.ready, { timeout: 60000, polling: 20 });
  return page;
}

async function pickLarge(page) {
  const input = await page.$("#files");
  await input.uploadFile(...files);
  await page.waitForFunction(() => window.__bench.shown, { timeout: 300000, polling: 20 });
  return page.evaluate(() => window.__bench);
}

async function round(browser, into) {
  const page = await open(browser);
  const times = await pickLarge(page);
  into.open.push(times.ready);
  into.pick.push(times.shown - times.picked);
  into.zelmor.push(times.zelmor - times.picked);
  await page.close();
}

const launches = {
  Chromium: chromium && {
    executablePath: chromium,
    args: ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--user-data-dir=" + path.join(work, "profile"),
           ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])],
  },
  Firefox: firefox && { browser: "firefox", executablePath: firefox, headless: true },
};
const browsers = {};
for (const [name, launch] of Object.entries(launches)) {
  if (!launch) { console.log(`${name}: not installed, left out`); continue; }
  browsers[name] = { browser: await puppeteer.launch({ env, ...launch }), open: [], pick: [], zelmor: [] };
}
const programs = { dezuruvi: [], "dezuruvi-export": [] };
for (let i = 0; i < rounds; i++) {
  programs.dezuruvi.push(native(converter, []));
  programs["dezuruvi-export"].push(native(exporter, ["-o", "family.ged", "."]));
  for (const b of Object.values(browsers)) await round(b.browser, b);
}

console.log(`The largest database (32767 persons), medians of ${rounds} rounds:`);
for (const [name, v] of Object.entries(programs)) console.log(`  ${name.padEnd(16)} ${ms(v)}`);
for (const [name, b] of Object.entries(browsers)) {
  console.log(`  page, ${name.padEnd(9)} open to ready ${ms(b.open)}`);
  console.log(`  page, ${name.padEnd(9)} pick to results ${ms(b.pick)}`);
  console.log(`  page, ${name.padEnd(9)} pick to zelmor.ged ${ms(b.zelmor)}`);
}

if (browsers.Chromium) {
  // Memory: the JavaScript heap of the page and of its workers, sampled
  // through the round; and the programs' WebAssembly memory, which the
  // browser keeps outside that heap.
  const browser = browsers.Chromium.browser;
  const page = await open(browser);
  const client = await page.createCDPSession();
  const heapNow = async () => {
    let used = (await client.send("Runtime.getHeapUsage")).usedSize;
    for (const w of page.workers()) used += (await w.client.send("Runtime.getHeapUsage")).usedSize;
    return used;
  };
  let most = await heapNow(), sampling = true;
  const sampler = (async () => {
    while (sampling) {
      most = Math.max(most, await heapNow().catch(() => 0));
      await new Promise((r) => setTimeout(r, 10));
    }
  })();
  await pickLarge(page);
  await new Promise((r) => setTimeout(r, 200));
  sampling = false;
  await sampler;
  const after = await heapNow();
  const mb = (n) => (n / 1048576).toFixed(1) + " MiB";
  console.log(`  page, Chromium  JavaScript heap: at most ${mb(most)}, ${mb(after)} once shown (page and workers)`);
  await page.close();

  // A computer a tenth as fast: the progress bar moves meanwhile.
  const slow = await browser.newPage();
  await slow.evaluateOnNewDocument(recorder);
  const slowClient = await slow.createCDPSession();
  await slowClient.send("Emulation.setCPUThrottlingRate", { rate: 10 });
  const started = Date.now();
  await slow.goto("file://" + pagePath);
  await slow.waitForFunction(() => window.__bench.ready, { timeout: 120000, polling: 50 });
  const opened = Date.now() - started;
  const times = await pickLarge(slow);
  console.log(`  page, Chromium slowed tenfold: ready in ${opened} ms, results in ${Math.round(times.shown - times.picked)} ms, ` +
              `the progress bar showed ${times.progress.length} values on the way`);
  await slow.close();
}
for (const b of Object.values(browsers)) await b.browser.close();
fs.rmSync(work, { recursive: true, force: true });
