// A backup restored through the real program in headless Chromium: the export's own archive
// (three garments, one photo; written by e2e_backup_maker) is chosen in the file importer of the
// empty wardrobe's welcome, the confirmation tells what it holds, « Importer » installs it, and
// the banner « Ton dressing est prêt » shows, then clears by itself. The library file and the
// photo are in the data folder afterwards. Saves screenshots. Exits 77 (skipped) only without chromium.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { chromiumOrSkip, launchBrowser, check, finish, dataFolder, startProgram, stopProgram, eventually }
  from "./harness.mjs";

const [exe, maker, outDir] = process.argv.slice(2);
if (!exe || !maker || !outDir) {
  console.error("usage: restore_window.mjs <brindlery> <e2e_backup_maker> <output folder>");
  process.exit(2);
}
const chromium = chromiumOrSkip();
mkdirSync(outDir, { recursive: true });

const browser = await launchBrowser(chromium);
const folder = dataFolder();
const backup = join(folder.root, "Ulvar!-sauvegarde.zip");
// Every file under `dir`, by path relative to it.
function filesUnder(dir, prefix = "") {
  if (!existsSync(dir)) return [];
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesUnder(path, prefix + name + "/") : [prefix + name];
  });
}
try {
  execFileSync(maker, [backup], { stdio: "inherit" });
  check(existsSync(backup), "the export wrote a backup");
  const { app, url } = await startProgram(exe, folder);
  try {
    const page = await browser.newPage({ viewport: { width: 420, height: 800 } });
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(url);
    const importButton = page.locator('[data-id="import-dressing"]');
    await importButton.waitFor({ timeout: 10000 });
    check((await importButton.innerText()).includes("Importer un dressing"), "the welcome offers « Importer un dressing »");
    await importButton.click();

    const picker = page.locator(".layer.picker");
    await picker.waitFor({ timeout: 5000 });
    const input = picker.locator("input[type=file][data-upload]");
    check(((await input.getAttribute("accept")) ?? "").includes(".zip"), "the importer asks for a ZIP");
    await page.screenshot({ path: join(outDir, "restore_picker.png") });
    await input.setInputFiles(backup);

    const alert = page.locator(".layer.alert");
    await alert.waitFor({ timeout: 10000 });
    const question = await alert.innerText();
    check(question.includes("Importer ce dressing ?"), "the confirmation asks first");
    check(question.includes("3 pièces") && question.includes("1 photo"),
          `and tells what the backup holds (${question.replace(/\n/g, " / ")})`);
    await page.screenshot({ path: join(outDir, "restore_confirm.png") });
    await alert.getByRole("button", { name: "Importer", exact: true }).click();

    const banner = page.locator('[data-id="restore-success"]');
    await banner.waitFor({ timeout: 10000 });
    check((await banner.innerText()).includes("Ton dressing est prêt"), "the banner says « Ton dressing est prêt »");
    await page.screenshot({ path: join(outDir, "restore_ready.png") });
    check((await page.locator('[data-id="import-dressing"]').count()) === 0, "the import is no longer offered");
    check((await page.locator(".layer.alert").count()) === 0, "no alert follows the restore");
    await banner.waitFor({ state: "detached", timeout: 8000 });
    check(true, "the banner clears by itself");
    await page.screenshot({ path: join(outDir, "restore_after.png") });
    check(errors.length === 0, `no script error${errors.length ? ": " + errors.join("; ") : ""}`);
    await page.close();
  } finally {
    const end = await stopProgram(app);
    check(end === 0, `Ctrl-C ends the program cleanly (${end})`);
  }
  const stored = JSON.parse(readFileSync(folder.libraryFile, "utf8"));
  check(JSON.stringify(stored.garments.map((g) => g.name)) ===
        JSON.stringify(["Chemise lin", "Chino sable", "Mocassins cognac"]), "the library holds the backup's garments");
  const photos = filesUnder(join(folder.root, "Documents")).filter((p) => p.endsWith("t1.png"));
  check(photos.length === 1, `the photo is installed (${photos.join(", ")})`);
} catch (e) {
  check(false, String(e));
} finally {
  await browser.close();
  folder.remove();
}
finish();
