// Starts the real program in headless Chromium on a small wardrobe, with the forecast service played
// by a local server: "Tenue" shows the day's look (its garments by name), the weather strip has the
// forecast, and choosing another day in the day menu shows that day's look. On an empty wardrobe the
// welcome offers the backup import. Saves screenshots. Exits 77 (skipped) only without chromium.
import { spawn, execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync, chmodSync } from "node:fs";
import { createInterface } from "node:readline";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";

const [exe, outDir] = process.argv.slice(2);
if (!exe || !outDir) {
  console.error("usage: today_window.mjs <brindlery> <output folder>");
  process.exit(2);
}

let chromium;
try {
  chromium = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
} catch {
  chromium = "";
}
if (!chromium) {
  console.log("skipped: chromium is not installed");
  process.exit(77);
}

const require = createRequire(join(import.meta.dirname ?? new URL(".", import.meta.url).pathname, "../../package.json"));
const { chromium: playwright } = require("playwright-core");

mkdirSync(outDir, { recursive: true });
let failed = false;
function check(cond, what) {
  console.log(`${cond ? "ok" : "FAIL"} - ${what}`);
  if (!cond) failed = true;
}

// ---- the library, in the store's file form (keys sorted)
function garment(id, name, category, warmth) {
  return { available: true, brand: "", category, color: "bleu", favorite: false, formality: 2, id, name, notes: "",
           warmth, waterproof: false };
}
const garments = [
  garment("t1", "Chemise blanche", "top", 2),
  garment("t2", "Polo marine", "top", 2),
  garment("t3", "Tee-shirt gris", "top", 1),
  garment("b1", "Pantalon gris", "bottom", 2),
  garment("b2", "Jean brut", "bottom", 2),
  garment("s1", "Derbies noires", "shoes", 2),
  garment("s2", "Baskets blanches", "shoes", 2),
  garment("k1", "Pull col rond", "knit", 3),
  garment("o1", "Veste en laine", "outerwear", 4),
];
function library(pieces) {
  return JSON.stringify({
    garments: pieces, journal: [], manual: {}, occasions: {},
    routine: ["office", "office", "office", "office", "office", "casual", "casual"], saved: [], sourceIDs: [],
  });
}

// ---- the forecast service: seven days of hours in UTC from today's midnight, mild and half cloudy
const forecastRequests = [];
const weatherServer = createServer((req, res) => {
  forecastRequests.push(req.url);
  if (!req.url.startsWith("/v1/forecast")) {
    res.writeHead(404).end();
    return;
  }
  const now = new Date();
  const start = Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), now.getUTCDate()) / 1000;
  const hourly = { time: [], apparent_temperature: [], precipitation_probability: [], wind_speed_10m: [],
                   weather_code: [] };
  for (let i = 0; i < 7 * 24 + 1; ++i) {
    const hour = i % 24;
    hourly.time.push(start + 3600 * i);
    hourly.apparent_temperature.push(10 + hour / 2);
    hourly.precipitation_probability.push(10);
    hourly.wind_speed_10m.push(8.0);
    hourly.weather_code.push(2);
  }
  res.writeHead(200, { "content-type": "application/json; charset=utf-8" });
  res.end(JSON.stringify({ latitude: 46.2, longitude: 6.14, generationtime_ms: 0.07, utc_offset_seconds: 0,
                           timezone: "UTC", timezone_abbreviation: "UTC", elevation: 380.0, hourly }));
});
await new Promise((resolve) => weatherServer.listen(0, "127.0.0.1", resolve));
const weatherURL = `http://127.0.0.1:${weatherServer.address().port}`;

// A data folder whose weather settings point at the local forecast server (the search at a closed
// port): the test never reaches out.
function dataFolder(libraryText) {
  const root = mkdtempSync(join(tmpdir(), "e2e-today-"));
  mkdirSync(join(root, "Application Support"), { recursive: true, mode: 0o700 });
  mkdirSync(join(root, "Documents"), { recursive: true, mode: 0o700 });
  // Each setting in the settings file's typed form.
  writeFileSync(join(root, "Application Support", "defaults.json"), JSON.stringify({
    "brindlery.weather.forecastURL": { string: weatherURL },
    "brindlery.weather.searchURL": { string: "http://127.0.0.1:9" },
  }));
  if (libraryText !== undefined) writeFileSync(join(root, "Documents", "brindlery.json"), libraryText);
  const runtime = join(root, "run");
  mkdirSync(runtime, { mode: 0o700 });
  chmodSync(runtime, 0o700);
  return { root, runtime };
}

async function startProgram(folder) {
  const app = spawn(exe, ["--data", folder.root, "--no-browser", "--port", "0"], {
    stdio: ["ignore", "pipe", "inherit"],
    // The forecast's days are UTC days: the program counts its days in the same zone.
    env: { ...process.env, XDG_RUNTIME_DIR: folder.runtime, DISPLAY: "", WAYLAND_DISPLAY: "", TZ: "UTC" },
  });
  const url = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: app.stdout });
    lines.on("line", (line) => {
      const m = line.match(/(http:\/\/127\.0\.0\.1:\d+\/\S*)/);
      if (m) resolve(m[1]);
    });
    app.once("exit", (code) => reject(new Error(`the program exited early (${code})`)));
    setTimeout(() => reject(new Error("no address printed")), 20000);
  });
  return { app, url };
}

async function stopProgram(app) {
  if (app.exitCode !== null) return app.exitCode;
  const exited = new Promise((resolve) => app.once("exit", (code, signal) => resolve(signal ?? code)));
  app.kill("SIGINT");
  const timer = setTimeout(() => app.kill("SIGKILL"), 10000);
  const result = await exited;
  clearTimeout(timer);
  return result;
}

// The names of the garments the screen shows, as texts or as the names of their pictures.
async function shownGarments(page) {
  const text = await page.locator(".tab-content").evaluate((el) =>
    el.innerText + "\n" + [...el.querySelectorAll("[aria-label]")].map((e) => e.getAttribute("aria-label")).join("\n"));
  return garments.filter((g) => text.includes(g.name)).map((g) => g.name);
}

// Waits until a look of at least a top, a bottom and shoes is on screen.
async function waitForLook(page) {
  const tops = garments.filter((g) => g.category === "top").map((g) => g.name);
  const bottoms = garments.filter((g) => g.category === "bottom").map((g) => g.name);
  const shoes = garments.filter((g) => g.category === "shoes").map((g) => g.name);
  const deadline = Date.now() + 15000;
  for (;;) {
    const names = await shownGarments(page);
    const complete = [tops, bottoms, shoes].every((group) => group.some((n) => names.includes(n)));
    if (complete) return names;
    if (Date.now() > deadline) return names;
    await page.waitForTimeout(200);
  }
}

const browser = await playwright.launch({
  executablePath: chromium,
  headless: true,
  args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--no-first-run"],
});
const folders = [];
try {
  // ---- a small wardrobe: the day's look, then another day's
  {
    const folder = dataFolder(library(garments));
    folders.push(folder.root);
    const { app, url } = await startProgram(folder);
    try {
      const page = await browser.newPage({ viewport: { width: 420, height: 800 } });
      const errors = [];
      page.on("pageerror", (e) => errors.push(String(e)));
      await page.goto(url);
      await page.locator('[data-id="choose-day"]').waitFor({ timeout: 10000 });
      check((await page.locator('[data-id="choose-day"]').innerText()).includes("Aujourd’hui"),
            "the day menu shows today");
      const todays = await waitForLook(page);
      check(todays.length >= 3, `today's look shows its garments (${todays.join(", ")})`);
      check(forecastRequests.some((r) => r.startsWith("/v1/forecast?")), "the forecast was asked of the local server");
      const strip = page.locator('[data-id="weather"]');
      check(/\d+° – \d+°/.test(await strip.innerText()), `the weather strip shows the range (${await strip.innerText()})`);
      check((await page.locator("[data-missing-icon]").count()) === 0,
            `every icon is drawn${await missingIcons(page)}`);
      const bar = await page.locator(".tabbar").boundingBox();
      check(bar && bar.width >= 410, `the tab bar spans the window (${bar && Math.round(bar.width)} px)`);
      await page.screenshot({ path: join(outDir, "today_look.png") });

      // The day menu: the seven days, then the day after tomorrow.
      await page.locator('[data-id="choose-day"]').click();
      const days = page.locator('[data-id^="day-"]');
      await days.first().waitFor({ state: "visible", timeout: 5000 });
      check((await days.count()) === 7, `the day menu offers seven days (${await days.count()})`);
      await page.screenshot({ path: join(outDir, "today_day_menu.png") });
      const third = await page.locator('[data-id="day-2"]').innerText();
      const weekday = third.split(" · ")[0].trim();
      await page.locator('[data-id="day-2"]').click();
      await page.waitForFunction(
        (name) => document.querySelector('[data-id="choose-day"]')?.innerText.includes(name), weekday,
        { timeout: 5000 });
      check(true, `the day menu now shows ${weekday}`);
      const later = await waitForLook(page);
      check(later.length >= 3, `that day's look shows its garments (${later.join(", ")})`);
      check(/\d+° – \d+°/.test(await strip.innerText()), "that day has its forecast too");
      await page.screenshot({ path: join(outDir, "today_other_day.png") });
      check(errors.length === 0, `no script error${errors.length ? ": " + errors.join("; ") : ""}`);
      await page.close();
    } finally {
      const end = await stopProgram(app);
      check(end === 0, `Ctrl-C ends the program cleanly (${end})`);
    }
  }

  // ---- an empty wardrobe: the welcome with the backup import
  {
    const folder = dataFolder();
    folders.push(folder.root);
    const { app, url } = await startProgram(folder);
    try {
      const page = await browser.newPage({ viewport: { width: 420, height: 800 } });
      await page.goto(url);
      await page.locator('[data-id="start-dressing"]').waitFor({ timeout: 10000 });
      const text = await page.locator(".tab-content").innerText();
      check(text.includes("Ta première tenue"), "the welcome shows on an empty wardrobe");
      check(await page.locator('[data-id="import-dressing"]').isVisible(), "the welcome offers the backup import");
      check((await page.locator("[data-missing-icon]").count()) === 0,
            `every icon is drawn${await missingIcons(page)}`);
      await page.screenshot({ path: join(outDir, "today_welcome.png") });
      await page.locator('[data-id="start-dressing"]').click();
      await page.waitForFunction(
        () => document.querySelectorAll(".tabbar .tab-item")[1]?.getAttribute("aria-selected") === "true",
        null, { timeout: 5000 });
      check(true, "Créer mon dressing opens the Dressing tab");
      await page.close();
    } finally {
      const end = await stopProgram(app);
      check(end === 0, `Ctrl-C ends the program cleanly (${end})`);
    }
  }
} catch (e) {
  check(false, String(e));
} finally {
  await browser.close();
  weatherServer.close();
  for (const f of folders) rmSync(f, { recursive: true, force: true });
}
console.log(failed ? "0 passed, 1 failed" : "1 passed, 0 failed");
process.exit(failed ? 1 : 0);

async function missingIcons(page) {
  const names = await page.locator("[data-missing-icon]").evaluateAll(
    (els) => els.map((e) => e.getAttribute("data-missing-icon")));
  return names.length ? ": " + [...new Set(names)].join(", ") : "";
}
