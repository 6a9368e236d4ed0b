// Opens the theme window in headless Chromium, chooses "Sombre" and checks that the palette
// switches; saves screenshots for a person to look at. Exits 77 (skipped) only without chromium.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createInterface } from "node:readline";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromiumOrSkip, launchBrowser, check, finish } from "./harness.mjs";

const [exe, outDir] = process.argv.slice(2);
if (!exe || !outDir) {
  console.error("usage: theme_window.mjs <e2e_theme_window> <output folder>");
  process.exit(2);
}
const chromium = chromiumOrSkip();

mkdirSync(outDir, { recursive: true });
const dataDir = mkdtempSync(join(tmpdir(), "e2e-theme-"));
const app = spawn(exe, [dataDir], { stdio: ["pipe", "pipe", "inherit"] });
const url = await new Promise((resolve, reject) => {
  const lines = createInterface({ input: app.stdout });
  lines.once("line", resolve);
  app.once("exit", (code) => reject(new Error(`the window exited early (${code})`)));
  setTimeout(() => reject(new Error("no address printed")), 15000);
});

const browser = await launchBrowser(chromium);
try {
  const page = await browser.newPage({ viewport: { width: 420, height: 760 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(url);
  check(!page.url().includes("token="), "the token is dropped from the address");
  const screen = page.locator('[data-id="screen"]');
  await screen.waitFor();
  const background = () => screen.evaluate((el) => getComputedStyle(el).backgroundColor);
  check((await background()) === "rgb(246, 245, 242)", "light paper before the choice");
  await page.screenshot({ path: join(outDir, "theme_light.png") });

  await page.getByRole("radio", { name: "Sombre" }).click();
  await page.waitForFunction(
    () => getComputedStyle(document.querySelector('[data-id="screen"]')).backgroundColor === "rgb(16, 16, 19)",
    null, { timeout: 5000 }).catch(() => {});
  check((await background()) === "rgb(16, 16, 19)", "dark paper after choosing Sombre");
  check((await page.getByRole("radio", { name: "Sombre" }).getAttribute("aria-checked")) === "true",
        "Sombre is the selected option");

  await page.locator('[data-id="wear"]').click();
  await page.locator('[data-id="worn"]', { hasText: "Portée 1 fois" }).waitFor({ timeout: 5000 });
  check(true, "a capsule button takes a tap");
  await page.screenshot({ path: join(outDir, "theme_dark.png") });
  check(errors.length === 0, `no script error${errors.length ? ": " + errors.join("; ") : ""}`);
} catch (e) {
  check(false, String(e));
} finally {
  await browser.close();
  app.stdin.end();
  await new Promise((resolve) => (app.exitCode !== null ? resolve() : app.once("exit", resolve)));
  rmSync(dataDir, { recursive: true, force: true });
}
finish();
