// Starts the real program in headless Chromium on a small wardrobe, with the forecast service played
// by a local server: "Tenue" shows the day's look (its garments by name), the weather strip has the
// forecast, and choosing another day in the day menu shows that day's look. On an empty wardrobe the
// welcome offers the backup import. Saves screenshots. Exits 77 (skipped) only without chromium.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { chromiumOrSkip, launchBrowser, check, finish, forecastServer, dataFolder, startProgram, stopProgram }
  from "./harness.mjs";

const [exe, outDir] = process.argv.slice(2);
if (!exe || !outDir) {
  console.error("usage: today_window.mjs <brindlery> <output folder>");
  process.exit(2);
}
const chromium = chromiumOrSkip();
mkdirSync(outDir, { recursive: true });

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

// ---- the forecast service, played by a local server: the test never reaches out
const { server: weatherServer, requests: forecastRequests, url: weatherURL } = await forecastServer({ coolest: 10 });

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

const browser = await launchBrowser(chromium);
const folders = [];
try {
  // ---- a small wardrobe: the day's look, then another day's
  {
    const folder = dataFolder({ forecastURL: weatherURL, library: library(garments), prefix: "e2e-today-" });
    folders.push(folder);
    const { app, url } = await startProgram(exe, folder);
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
    const folder = dataFolder({ forecastURL: weatherURL, prefix: "e2e-today-" });
    folders.push(folder);
    const { app, url } = await startProgram(exe, folder);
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
  for (const f of folders) f.remove();
}
finish();

async function missingIcons(page) {
  const names = await page.locator("[data-missing-icon]").evaluateAll(
    (els) => els.map((e) => e.getAttribute("data-missing-icon")));
  return names.length ? ": " + [...new Set(names)].join(", ") : "";
}
