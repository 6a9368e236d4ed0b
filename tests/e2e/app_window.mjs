// Starts the real program in headless Chromium: on an empty data folder it shows the five tabs with
// their labels and icons, the welcome of the "Tenue" tab, and switches between them; on an
// unreadable library file it shows the "Ulvar!" alert with the store's text, which "Fermer" closes. Ends the program with SIGINT and
// checks it exits cleanly. Saves screenshots. Exits 77 (skipped) only without chromium.
import { spawn, execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync, chmodSync } from "node:fs";
import { createInterface } from "node:readline";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";

const [exe, outDir] = process.argv.slice(2);
if (!exe || !outDir) {
  console.error("usage: app_window.mjs <brindlery> <output folder>");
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
  // Each setting in the settings file's typed form: a plain text would make the file unreadable.
  writeFileSync(join(root, "Application Support", "defaults.json"), JSON.stringify({
    "brindlery.weather.forecastURL": { string: "http://127.0.0.1:9" },
    "brindlery.weather.searchURL": { string: "http://127.0.0.1:9" },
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

const browser = await playwright.launch({
  executablePath: chromium,
  headless: true,
  args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--no-first-run"],
});
const folders = [];
try {
  // ---- a fresh data folder: the five tabs
  {
    const folder = dataFolder();
    folders.push(folder.root);
    const { app, url } = await startProgram(folder);
    try {
      const page = await browser.newPage({ viewport: { width: 420, height: 800 } });
      const errors = [];
      page.on("pageerror", (e) => errors.push(String(e)));
      await page.goto(url);
      const items = page.locator(".tabbar .tab-item");
      await items.first().waitFor();
      const labels = await items.locator("span").allTextContents();
      check(JSON.stringify(labels) === JSON.stringify(["Tenue", "Dressing", "Semaine", "Carnet", "Amis"]),
            `the five tabs in order (${labels.join(", ")})`);
      check((await items.locator("svg.i").count()) === 5, "each tab has its icon");
      check((await page.locator(".tabbar [data-missing-icon]").count()) === 0, "no tab icon is missing");
      check((await items.first().getAttribute("aria-selected")) === "true", "Tenue is selected at start");
      await page.locator('[data-id="start-dressing"]').waitFor({ timeout: 10000 });
      check(true, "the Tenue tab shows the welcome of an empty wardrobe");
      check((await page.locator(".layer.alert").count()) === 0, "no alert on a fresh library");
      check(!existsSync(join(folder.root, "Application Support", "defaults.json.broken")),
            "the program read the weather settings");
      await page.screenshot({ path: join(outDir, "app_tenue.png") });

      await items.nth(2).click();
      await page.locator('[data-id="tab-screen-2"]').waitFor({ timeout: 5000 });
      check((await items.nth(2).getAttribute("aria-selected")) === "true", "Semaine is selected after a tap");
      check((await page.locator('[data-id="start-dressing"]').count()) === 0, "the Tenue screen is gone");
      await items.nth(4).click();
      await page.locator('[data-id="tab-screen-4"]', { hasText: "Amis" }).waitFor({ timeout: 5000 });
      check(true, "Amis shows after a tap");
      await page.screenshot({ path: join(outDir, "app_amis.png") });
      check(errors.length === 0, `no script error${errors.length ? ": " + errors.join("; ") : ""}`);
      await page.close();
    } finally {
      const end = await stopProgram(app);
      check(end === 0, `Ctrl-C ends the program cleanly (${end})`);
    }
  }

  // ---- an unreadable library file: the store's alert
  {
    const folder = dataFolder("{ ceci n’est pas une bibliothèque");
    folders.push(folder.root);
    const { app, url } = await startProgram(folder);
    try {
      const page = await browser.newPage({ viewport: { width: 420, height: 800 } });
      await page.goto(url);
      const alert = page.locator(".layer.alert");
      await alert.waitFor({ timeout: 5000 });
      const text = await alert.innerText();
      check(text.includes("Ulvar!"), "the alert is titled Ulvar!");
      check(text.includes("Lecture de la bibliothèque impossible. Les données restent intactes."),
            "the alert carries the store's text");
      await page.screenshot({ path: join(outDir, "app_alert.png") });
      await alert.getByRole("button", { name: "Fermer" }).click();
      await alert.waitFor({ state: "detached", timeout: 5000 });
      check((await page.locator(".layer.alert").count()) === 0, "Fermer closes the alert");
      check(await page.locator(".tabbar").isVisible(), "the tabs are there behind it");
      await page.screenshot({ path: join(outDir, "app_alert_closed.png") });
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
  for (const f of folders) rmSync(f, { recursive: true, force: true });
}
console.log(failed ? "0 passed, 1 failed" : "1 passed, 0 failed");
process.exit(failed ? 1 : 0);
