// Starts the real program in headless Chromium: on an empty data folder it shows the five tabs with
// their labels and icons, the welcome of the "Tenue" tab, and switches between them; on an
// unreadable library file it shows the "Ulvar!" alert with the store's text, which "Fermer" closes. Ends the program with SIGINT and
// checks it exits cleanly. Saves screenshots. Exits 77 (skipped) only without chromium.
import { existsSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { chromiumOrSkip, launchBrowser, check, finish, dataFolder, startProgram, stopProgram } from "./harness.mjs";

const [exe, outDir] = process.argv.slice(2);
if (!exe || !outDir) {
  console.error("usage: app_window.mjs <brindlery> <output folder>");
  process.exit(2);
}
const chromium = chromiumOrSkip();
mkdirSync(outDir, { recursive: true });

const browser = await launchBrowser(chromium);
const folders = [];
try {
  // ---- a fresh data folder: the five tabs
  {
    const folder = dataFolder({ prefix: "e2e-app-" });
    folders.push(folder);
    const { app, url } = await startProgram(exe, folder);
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
    const folder = dataFolder({ library: "{ ceci n’est pas une bibliothèque", prefix: "e2e-app-" });
    folders.push(folder);
    const { app, url } = await startProgram(exe, folder);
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
  for (const f of folders) f.remove();
}
finish();
