// The main road of the Today screen through the real program in headless Chromium: a library with
// a top, a bottom, shoes and the day's weather set by hand proposes a look; "Je la porte" asks
// about the pieces not yet reviewed, "Valider sans préciser" records the outfit as worn, the button
// then reads "Portée", and the library file holds the worn outfit of the day. Saves screenshots.
// Exits 77 (skipped) only without chromium.
import { spawn, execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, chmodSync } from "node:fs";
import { createInterface } from "node:readline";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";

const [exe, outDir] = process.argv.slice(2);
if (!exe || !outDir) {
  console.error("usage: today_wear.mjs <brindlery> <output folder>");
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

// A data folder whose weather settings point at a closed local port: the test never reaches out.
function dataFolder(library) {
  const root = mkdtempSync(join(tmpdir(), "e2e-app-"));
  mkdirSync(join(root, "Application Support"), { recursive: true, mode: 0o700 });
  mkdirSync(join(root, "Documents"), { recursive: true, mode: 0o700 });
  writeFileSync(join(root, "Application Support", "defaults.json"), JSON.stringify({
    "brindlery.weather.forecastURL": "http://127.0.0.1:9",
    "brindlery.weather.searchURL": "http://127.0.0.1:9",
  }));
  if (library !== undefined) writeFileSync(join(root, "Documents", "brindlery.json"), library);
  const runtime = join(root, "run");
  mkdirSync(runtime, { mode: 0o700 });
  chmodSync(runtime, 0o700);
  return { root, runtime };
}

async function startProgram(folder) {
  const app = spawn(exe, ["--data", folder.root, "--no-browser", "--port", "0"], {
    stdio: ["ignore", "pipe", "inherit"],
    env: { ...process.env, XDG_RUNTIME_DIR: folder.runtime, DISPLAY: "", WAYLAND_DISPLAY: "" },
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

const browser = await playwright.launch({
  executablePath: chromium,
  headless: true,
  args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--no-first-run"],
});
const folder = dataFolder(JSON.stringify(library));
try {
  const { app, url } = await startProgram(folder);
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
    await page.screenshot({ path: join(outDir, "today_look.png") });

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
  const stored = JSON.parse(readFileSync(join(folder.root, "Documents", "brindlery.json"), "utf8"));
  check(stored.journal.length === 1 && stored.journal[0].worn === true, "the journal holds one worn outfit");
  check(JSON.stringify([...stored.journal[0].pieces].sort()) === JSON.stringify(["b1", "s1", "t1"]),
        "with the look's three pieces");
  check(stored.later && Object.keys(stored.later).length === 3, "the unanswered questions come back later");
} catch (e) {
  check(false, String(e));
} finally {
  await browser.close();
  rmSync(folder.root, { recursive: true, force: true });
}
console.log(failed ? "0 passed, 1 failed" : "1 passed, 0 failed");
process.exit(failed ? 1 : 0);
