// The main road of the Today screen through the real program in headless Chromium: a library with
// a top, a bottom, shoes and the day's weather set by hand proposes a look; "Je la porte" asks
// about the pieces not yet reviewed, "Valider sans préciser" records the outfit as worn, the button
// then reads "Portée", and the library file holds the worn outfit of the day. Saves screenshots.
// Exits 77 (skipped) only without chromium.
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { chromiumOrSkip, launchBrowser, check, finish, dataFolder, startProgram, stopProgram } from "./harness.mjs";

const [exe, outDir] = process.argv.slice(2);
if (!exe || !outDir) {
  console.error("usage: today_wear.mjs <brindlery> <output folder>");
  process.exit(2);
}
const chromium = chromiumOrSkip();
mkdirSync(outDir, { recursive: true });

function garment(id, name, category) {
  return { id, name, category, brand: "", color: "bleu", warmth: 2, formality: 2, waterproof: false,
           favorite: false, available: true, notes: "" };
}
function dayKey(date) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}
// The weather by hand for today and tomorrow, so that a run near midnight still has its day.
const now = new Date();
const tomorrow = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
const mild = { low: 12, high: 20, rain: 10, wind: 8, code: 1 };
const library = {
  garments: [garment("t1", "Chemise blanche", "top"), garment("b1", "Pantalon gris", "bottom"),
             garment("s1", "Derbies noires", "shoes")],
  routine: ["office", "office", "office", "office", "office", "casual", "casual"],
  occasions: {},
  manual: { [dayKey(now)]: mild, [dayKey(tomorrow)]: mild },
  journal: [],
  saved: [],
  sourceIDs: [],
};

const browser = await launchBrowser(chromium);
const folder = dataFolder({ library: JSON.stringify(library), prefix: "e2e-app-" });
try {
  // The hand-set weather is keyed by local days: the program keeps the local zone.
  const { app, url } = await startProgram(exe, folder, { utc: false });
  try {
    const page = await browser.newPage({ viewport: { width: 420, height: 860 } });
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(url);
    const wear = page.locator('[data-id="choose"]');
    await wear.waitFor({ timeout: 15000 });
    check((await wear.innerText()).includes("Je la porte"), "a look is proposed with « Je la porte »");
    for (const name of ["Chemise blanche", "Pantalon gris", "Derbies noires"])
      check(await page.getByText(name, { exact: false }).first().isVisible().catch(() => false) ||
            (await page.locator(`[aria-label="${name}"]`).count()) > 0, `the look shows ${name}`);
    await page.screenshot({ path: join(outDir, "wear_look.png") });

    await wear.click();
    const panel = page.locator(".layer.sheet");
    await panel.waitFor({ timeout: 5000 });
    const accept = panel.locator('[data-id="accept-review"]');
    check((await accept.innerText()).includes("Valider sans préciser"), "the validation panel asks first");
    await page.screenshot({ path: join(outDir, "today_review.png") });
    await accept.click();
    await panel.waitFor({ state: "detached", timeout: 5000 });
    check(true, "validating closes the panel");

    await page.waitForFunction(() => {
      const b = document.querySelector('[data-id="choose"]');
      return b && b.innerText.includes("Portée");
    }, null, { timeout: 10000 });
    check(await page.locator('[data-id="choose"]').isDisabled(), "the button reads « Portée » and is disabled");
    await page.screenshot({ path: join(outDir, "today_worn.png") });
    check(errors.length === 0, `no script error${errors.length ? ": " + errors.join("; ") : ""}`);
    await page.close();
  } finally {
    const end = await stopProgram(app);
    check(end === 0, `Ctrl-C ends the program cleanly (${end})`);
  }
  const stored = JSON.parse(readFileSync(folder.libraryFile, "utf8"));
  check(stored.journal.length === 1 && stored.journal[0].worn === true, "the journal holds one worn outfit");
  check(JSON.stringify([...stored.journal[0].pieces].sort()) === JSON.stringify(["b1", "s1", "t1"]),
        "with the look's three pieces");
  check(stored.later && Object.keys(stored.later).length === 3, "the unanswered questions come back later");
} catch (e) {
  check(false, String(e));
} finally {
  await browser.close();
  folder.remove();
}
finish();
