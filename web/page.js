// web/page.js
// The page: picks the files, hands them to the worker, shows what came
// back, and offers both files to save.
"use strict";

const $ = (id) => document.getElementById(id);
const worker = new Worker(URL.createObjectURL(
  new Blob([$("worker-source").textContent], { type: "text/javascript" })));

let people = [];        // as the worker read them from family.ged
let byId = new Map();
let loaded = false;     // a database converted, so a code page change re-exports
let latest = 0;         // the id of the last job posted; answers to earlier ones are stale

function post(job) {
  job.id = ++latest;
  worker.postMessage(job);
}
const shownRows = 200;  // rows of the table at once; the search finds the rest

function setLink(id, bytes) {
  const link = $(id);
  if (link.href.startsWith("blob:")) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
}

function showMessage(text) {
  $("message").textContent = text;
  $("message").hidden = !text;
}

// The export's report: a line for each repair, then the summary.
function showReport(report) {
  const lines = report.replace(/\n$/, "").split("\n");
  const summary = lines.slice(-2);
  const repairs = lines.slice(0, -2);
  $("counts").textContent = summary.join(". ") + ".";
  $("repairs-title").textContent = repairs.length === 0
    ? "No repairs were needed"
    : repairs.length + (repairs.length === 1 ? " link was repaired" : " links were repaired");
  $("repairs").textContent = repairs.join("\n");
  $("repairs-box").open = false;
}

function showPeople(list) {
  people = list;
  byId = new Map(list.map((p) => [p.id, p]));
  renderRows();
  const chosen = $("chart").dataset.id;
  drawChart(byId.has(chosen) ? chosen : (list[0] && list[0].id));
}

function names(ids) {
  return ids.map((id) => (byId.get(id) || { name: "?" }).name || "(no name)").join(", ");
}

function renderRows() {
  const query = $("search").value.trim().toLowerCase();
  const matching = query ? people.filter((p) => p.name.toLowerCase().includes(query)) : people;
  const body = $("rows");
  body.textContent = "";
  for (const p of matching.slice(0, shownRows)) {
    const row = body.insertRow();
    row.dataset.id = p.id;
    if (p.id === $("chart").dataset.id) row.className = "chosen";
    for (const text of [p.name || "(no name)", p.birth, p.death, names(p.parents), names(p.spouses)])
      row.insertCell().textContent = text;
  }
  $("more").textContent = matching.length > shownRows
    ? "The first " + shownRows + " of " + matching.length + " persons; search to find the others."
    : matching.length + (matching.length === 1 ? " person" : " persons");
}

// Parents above, the person and spouses in the middle, children below.
function drawChart(id) {
  const svg = $("chart");
  svg.textContent = "";
  svg.dataset.id = id || "";
  const p = byId.get(id);
  if (!p) return;
  const ns = "http://www.w3.org/2000/svg";
  const w = 150, h = 40, gap = 14;
  const rows = [p.parents, [p.id, ...p.spouses], p.children];
  const widest = Math.max(...rows.map((r) => r.length), 1);
  const width = Math.max(widest * (w + gap) + gap, 3 * (w + gap));
  const height = 3 * (h + 40) + 20;
  svg.setAttribute("viewBox", "0 0 " + width + " " + height);
  const at = new Map();
  rows.forEach((row, r) => {
    const start = (width - row.length * (w + gap) + gap) / 2;
    row.forEach((q, i) => at.set(r + ":" + q, { x: start + i * (w + gap), y: 10 + r * (h + 40) }));
  });
  const self = at.get("1:" + p.id);
  const line = (a, b) => {
    const l = document.createElementNS(ns, "line");
    l.setAttribute("x1", a.x); l.setAttribute("y1", a.y); l.setAttribute("x2", b.x); l.setAttribute("y2", b.y);
    svg.appendChild(l);
  };
  for (const q of p.parents) { const b = at.get("0:" + q); line({ x: b.x + w / 2, y: b.y + h }, { x: self.x + w / 2, y: self.y }); }
  for (const q of p.children) { const b = at.get("2:" + q); line({ x: self.x + w / 2, y: self.y + h }, { x: b.x + w / 2, y: b.y }); }
  for (const q of p.spouses) { const b = at.get("1:" + q); line({ x: self.x + w, y: self.y + h / 2 }, { x: b.x, y: b.y + h / 2 }); }
  rows.forEach((row, r) => row.forEach((q) => {
    const person = byId.get(q) || { name: "?", birth: "", death: "" };
    const box = at.get(r + ":" + q);
    const g = document.createElementNS(ns, "g");
    g.setAttribute("class", q === p.id && r === 1 ? "person self" : "person");
    g.dataset.id = q;
    const rect = document.createElementNS(ns, "rect");
    rect.setAttribute("x", box.x); rect.setAttribute("y", box.y);
    rect.setAttribute("width", w); rect.setAttribute("height", h);
    g.appendChild(rect);
    const lines = [person.name || "(no name)", [person.birth, person.death].filter(Boolean).join(" – ")];
    lines.forEach((text, k) => {
      const t = document.createElementNS(ns, "text");
      t.setAttribute("x", box.x + 6); t.setAttribute("y", box.y + 16 + k * 15);
      t.textContent = text.length > 22 ? text.slice(0, 21) + "…" : text;
      g.appendChild(t);
    });
    const title = document.createElementNS(ns, "title");
    title.textContent = lines.join("\n");
    g.appendChild(title);
    svg.appendChild(g);
  }));
  for (const row of $("rows").rows) row.className = row.dataset.id === id ? "chosen" : "";
}

// The folder of a file picked with its folder ("" for a file alone).
const folderOf = (f) => (f.webkitRelativePath || f.name).split("/").slice(0, -1).join("/");

async function pick(fileList) {
  let files = [...fileList].filter((f) => /\.dta$/i.test(f.name));
  // From a folder with subfolders, the database is the first folder that
  // holds a person file.
  const folders = files.filter((f) => /^zelpers\.dta$/i.test(f.name)).map(folderOf).sort();
  if (folders.length > 0) files = files.filter((f) => folderOf(f) === folders[0]);
  if (files.length === 0) { showMessage("None of the files picked ends in .DTA."); return; }
  showMessage("");
  $("result").hidden = true;
  $("progress").hidden = false;
  $("progress").value = 0;
  const read = await Promise.all(files.map(async (f) => ({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) })));
  loaded = false;
  post({ type: "convert", files: read, codePage: $("code-page").value });
}

worker.onmessage = (e) => {
  const m = e.data;
  if (m.id !== latest && m.type !== "help") return;
  if (m.type === "help") {
    $("help-text").textContent = m.text;
  } else if (m.type === "progress") {
    $("progress").max = m.total;
    $("progress").value = m.done;
  } else if (m.type === "failed") {
    $("progress").hidden = true;
    showMessage(m.message);
  } else if (m.type === "done" || m.type === "exported") {
    $("progress").hidden = true;
    if (m.status !== 0) { showMessage(m.report); return; }
    if (m.zelmor) setLink("save-zelmor", m.zelmor);
    setLink("save-family", m.family);
    showReport(m.report);
    showPeople(m.people);
    loaded = true;
    $("result").hidden = false;
    document.body.dataset.state = "ready";
  }
};

$("files").addEventListener("change", (e) => pick(e.target.files));
$("folder").addEventListener("change", (e) => pick(e.target.files));
const drop = $("drop");
drop.addEventListener("dragover", (e) => { e.preventDefault(); drop.classList.add("over"); });
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", (e) => { e.preventDefault(); drop.classList.remove("over"); pick(e.dataTransfer.files); });
$("code-page").addEventListener("change", () => {
  if (!loaded) return;
  document.body.dataset.state = "busy";
  post({ type: "export", codePage: $("code-page").value });
});
$("search").addEventListener("input", renderRows);
$("rows").addEventListener("click", (e) => { const row = e.target.closest("tr"); if (row) drawChart(row.dataset.id); });
$("chart").addEventListener("click", (e) => { const g = e.target.closest("g.person"); if (g) drawChart(g.dataset.id); });
post({ type: "help" });
