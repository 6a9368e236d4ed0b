// The rest of the Today screen's main road through the real program in headless Chromium, on a
// small wardrobe with a local forecast server:
// - a wish typed in the wish editor ("Sans chemise ni polo") is read back, and the proposed look
//   follows it; the look's explanation shows its sentences and the wish;
// - the day's weather typed by hand in the weather sheet's form (snow, -8 to -2) replaces the
//   forecast: the strip says so, the look gets warm, and the library file's `manual` map holds
//   the day's entry.
// Saves screenshots. Exits 77 (skipped) only without chromium.
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { chromiumOrSkip, launchBrowser, check, finish, forecastServer, dataFolder, startProgram, stopProgram,
         todayKey, eventually } from "./harness.mjs";

const [exe, outDir] = process.argv.slice(2);
if (!exe || !outDir) {
  console.error("usage: today_road.mjs <brindlery> <output folder>");
  process.exit(2);
}
const chromium = chromiumOrSkip();
mkdirSync(outDir, { recursive: true });

// ---- the library, in the store's file form
function garment(id, name, category, warmth, color) {
  return { available: true, brand: "", category, color, favorite: false, formality: 2, id, name, notes: "",
           warmth, waterproof: false };
}
const garments = [
  garment("t1", "Chemise blanche", "top", 2, "blanc"),
  garment("t2", "Polo marine", "top", 2, "marine"),
  garment("t3", "Tee-shirt gris", "top", 1, "gris"),
  garment("b1", "Pantalon gris", "bottom", 2, "gris"),
  garment("b2", "Jean brut", "bottom", 2, "bleu"),
  garment("s1", "Derbies noires", "shoes", 2, "noir"),
  garment("s2", "Baskets blanches", "shoes", 2, "blanc"),
  garment("k1", "Pull col rond", "knit", 3, "gris"),
  garment("o1", "Veste en laine", "outerwear", 4, "marine"),
];
const byName = (name) => garments.find((g) => g.name === name);
const library = JSON.stringify({
  garments, journal: [], manual: {}, occasions: {},
  routine: ["office", "office", "office", "office", "office", "casual", "casual"], saved: [], sourceIDs: [],
});

// The garments of the shown look, as texts or as the names of their pictures.
async function shownGarments(page) {
  const text = await page.locator(".tab-content").evaluate((el) =>
    el.innerText + "\n" + [...el.querySelectorAll("[aria-label]")].map((e) => e.getAttribute("aria-label")).join("\n"));
  return garments.filter((g) => text.includes(g.name)).map((g) => g.name);
}
// The shown look once it has a top, a bottom and shoes and `accept` takes it.
async function lookWhere(page, accept = () => true, ms = 15000) {
  let last = [];
  const found = await eventually(async () => {
    last = await shownGarments(page);
    const complete = ["top", "bottom", "shoes"].every((c) => last.some((n) => byName(n).category === c));
    return complete && accept(last) ? last : null;
  }, ms);
  return found ?? last;
}
const topOf = (names) => names.find((n) => byName(n).category === "top");

const weather = await forecastServer();
const browser = await launchBrowser(chromium);
const folder = dataFolder({ forecastURL: weather.url, library });
try {
  const { app, url } = await startProgram(exe, folder);
  try {
    const page = await browser.newPage({ viewport: { width: 420, height: 860 } });
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(url);
    const first = await lookWhere(page);
    check(first.length >= 3, `a look is proposed (${first.join(", ")})`);
    await page.screenshot({ path: join(outDir, "road_look.png") });

    // ---- the wish editor: rule out the shown top and one other, so one top is left
    const shownTop = topOf(first);
    const [wish, left] = shownTop === "Tee-shirt gris" ? ["Sans t-shirt ni polo", "Chemise blanche"]
                                                       : ["Sans chemise ni polo", "Tee-shirt gris"];
    await page.locator('[data-id="open-mood"]').click();
    const sheet = page.locator(".layer.sheet");
    await sheet.waitFor({ timeout: 5000 });
    check((await sheet.innerText()).includes("Quelle est ton envie ?"), "the wish editor opens");
    // The id sits on the capsule's button or on the frame around it.
    const go = sheet.locator('button[data-id="mood-go"], [data-id="mood-go"] button').first();
    check(await go.isDisabled(), "« Composer ma tenue » waits for a wish");
    await sheet.locator('[data-id="mood-text"]').fill(wish);
    const reading = sheet.locator('[data-id="mood-read"]');
    await reading.waitFor({ timeout: 5000 });
    const read = await reading.innerText();
    check(/sans/i.test(read) && /chemise|t.shirt/i.test(read) && /polo/i.test(read),
          `the editor reads the wish back (${read.trim()})`);
    await page.screenshot({ path: join(outDir, "road_wish.png") });
    await eventually(() => go.isEnabled(), 5000);
    check((await go.innerText()).includes("Composer ma tenue"), "the button reads « Composer ma tenue »");
    await go.click();
    await sheet.waitFor({ state: "detached", timeout: 5000 });
    const wished = await lookWhere(page, (names) => topOf(names) === left);
    check(topOf(wished) === left, `the look follows the wish: ${left} (${wished.join(", ")})`);
    check(!wished.includes(shownTop), `the ruled-out ${shownTop} is gone`);
    await page.screenshot({ path: join(outDir, "road_wished.png") });

    // ---- the look's explanation
    await page.locator('[data-id="look-more"] > summary').click();
    await page.locator('[data-id="look-explanation"]').click();
    await sheet.waitFor({ timeout: 5000 });
    const why = await sheet.innerText();
    check(why.includes("Pourquoi cette tenue ?"), "the explanation opens with its title");
    check(why.includes(wish), "it recalls the day's wish");
    const sentences = why.split("\n").map((l) => l.trim()).filter((l) => /[.!]$/.test(l));
    check(sentences.length >= 1, `it gives its sentences (${sentences.join(" | ")})`);
    await page.screenshot({ path: join(outDir, "road_explanation.png") });
    await sheet.locator('[data-id="close-explanation"]').click();
    await sheet.waitFor({ state: "detached", timeout: 5000 });

    // ---- the day's weather by hand: snow, -8 to -2
    const strip = page.locator('[data-id="weather"]');
    await eventually(async () => /\d+° – \d+°/.test(await strip.innerText()), 10000);
    const before = await strip.innerText();
    await strip.click();
    await sheet.waitFor({ timeout: 5000 });
    await sheet.locator('[data-id="weather.manualForm"]').click();
    const sky = sheet.locator('[data-id="manual.sky"]');
    await sky.waitFor({ timeout: 5000 });
    await sky.selectOption({ label: "Neige" });
    // Each field reaches the program after a pause in typing: wait for its edit's answer.
    for (const [id, value] of [["manual.low", "-8"], ["manual.high", "-2"], ["manual.rain", "70"], ["manual.wind", "25"]]) {
      const answered = page.waitForResponse((r) => r.url().endsWith("/event") && r.request().method() === "POST");
      await sheet.locator(`[data-id="${id}"]`).fill(value);
      await answered;
    }
    const apply = sheet.getByRole("button", { name: "Appliquer à cette journée" });
    check(await eventually(() => apply.isEnabled(), 5000), "the form takes the conditions");
    await page.screenshot({ path: join(outDir, "road_manual_form.png") });
    await apply.click();
    const block = sheet.locator('[data-id="weather.manual"]');
    await block.waitFor({ timeout: 5000 });
    const blockText = await block.innerText();
    check(blockText.includes("Conditions manuelles pour cette date") && blockText.includes("-8 à -2 °C"),
          `the sheet shows the day's manual conditions (${blockText.replace(/\n/g, " / ")})`);
    await page.screenshot({ path: join(outDir, "road_manual_sheet.png") });
    await sheet.getByRole("button", { name: "Fermer" }).click();
    await sheet.waitFor({ state: "detached", timeout: 5000 });
    const stripNow = await eventually(async () => {
      const t = await strip.innerText();
      return t.includes("-8° – -2°") ? t : null;
    });
    check(stripNow !== null, `the strip shows the manual range (was ${before.trim()})`);
    check(((await strip.getAttribute("aria-label")) ?? "").includes("Météo manuelle"), "and says it is set by hand");
    const cold = await lookWhere(page, (names) => names.includes("Veste en laine"));
    check(cold.includes("Veste en laine"), `the cold look adds the warm coat (${cold.join(", ")})`);
    check(!first.includes("Veste en laine"), "which the mild look had not");
    await page.screenshot({ path: join(outDir, "road_cold.png") });
    check(errors.length === 0, `no script error${errors.length ? ": " + errors.join("; ") : ""}`);
    await page.close();
  } finally {
    const end = await stopProgram(app);
    check(end === 0, `Ctrl-C ends the program cleanly (${end})`);
  }
  const stored = JSON.parse(readFileSync(folder.libraryFile, "utf8"));
  const entry = stored.manual?.[todayKey()];
  check(entry && entry.low === -8 && entry.high === -2 && entry.rain === 70 && entry.wind === 25,
        `the library's manual map holds the day (${JSON.stringify(stored.manual)})`);
  check(entry && entry.code >= 71 && entry.code <= 77, "with a snow code");
  check(stored.moods?.[todayKey()] !== undefined, "and the day's wish");
} catch (e) {
  check(false, String(e));
} finally {
  await browser.close();
  weather.server.close();
  folder.remove();
}
finish();
