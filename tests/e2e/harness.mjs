// What the browser tests of the real program share: the chromium check (exit 77 only without it),
// a data folder with its own runtime folder and typed settings, a local stand-in forecast server,
// starting the program and ending it with Ctrl-C, and the ok/FAIL report.
import { spawn, execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync, chmodSync } from "node:fs";
import { createInterface } from "node:readline";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";

export function chromiumOrSkip() {
  let chromium = "";
  try {
    chromium = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    chromium = "";
  }
  if (!chromium) {
    console.log("skipped: chromium is not installed");
    process.exit(77);
  }
  return chromium;
}

export async function launchBrowser(chromium) {
  const require = createRequire(join(import.meta.dirname ?? new URL(".", import.meta.url).pathname, "../../package.json"));
  const { chromium: playwright } = require("playwright-core");
  return playwright.launch({
    executablePath: chromium,
    headless: true,
    args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--no-first-run"],
  });
}

let failed = false;
export function check(cond, what) {
  console.log(`${cond ? "ok" : "FAIL"} - ${what}`);
  if (!cond) failed = true;
  return cond;
}
export function finish() {
  console.log(failed ? "0 passed, 1 failed" : "1 passed, 0 failed");
  process.exit(failed ? 1 : 0);
}

// The forecast service: seven days of hours in UTC from today's midnight, mild and half cloudy; the
// felt temperature climbs half a degree an hour from `coolest` at midnight.
export async function forecastServer({ coolest = 14 } = {}) {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(req.url);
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
      hourly.apparent_temperature.push(coolest + hour / 2);
      hourly.precipitation_probability.push(10);
      hourly.wind_speed_10m.push(8.0);
      hourly.weather_code.push(2);
    }
    res.writeHead(200, { "content-type": "application/json; charset=utf-8" });
    res.end(JSON.stringify({ latitude: 46.2, longitude: 6.14, generationtime_ms: 0.07, utc_offset_seconds: 0,
                             timezone: "UTC", timezone_abbreviation: "UTC", elevation: 380.0, hourly }));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, requests, url: `http://127.0.0.1:${server.address().port}` };
}

// A data folder whose weather settings point at `forecastURL` (a closed port when absent) and the
// city search at a closed port: the test never reaches out.
export function dataFolder({ forecastURL = "http://127.0.0.1:9", library, prefix = "e2e-road-" } = {}) {
  const root = mkdtempSync(join(tmpdir(), prefix));
  mkdirSync(join(root, "Application Support"), { recursive: true, mode: 0o700 });
  mkdirSync(join(root, "Documents"), { recursive: true, mode: 0o700 });
  // Each setting in the settings file's typed form.
  writeFileSync(join(root, "Application Support", "defaults.json"), JSON.stringify({
    "brindlery.weather.forecastURL": { string: forecastURL },
    "brindlery.weather.searchURL": { string: "http://127.0.0.1:9" },
  }));
  if (library !== undefined) writeFileSync(join(root, "Documents", "brindlery.json"), library);
  const runtime = join(root, "run");
  mkdirSync(runtime, { mode: 0o700 });
  chmodSync(runtime, 0o700);
  return { root, runtime, libraryFile: join(root, "Documents", "brindlery.json"),
           remove: () => rmSync(root, { recursive: true, force: true }) };
}

// With `utc` false the program keeps the test's own time zone, for a library whose days are local days.
export async function startProgram(exe, folder, { utc = true } = {}) {
  const env = { ...process.env, XDG_RUNTIME_DIR: folder.runtime, DISPLAY: "", WAYLAND_DISPLAY: "" };
  // The forecast's days are UTC days: the program counts its days in the same zone.
  if (utc) env.TZ = "UTC";
  const app = spawn(exe, ["--data", folder.root, "--no-browser", "--port", "0"], {
    stdio: ["ignore", "pipe", "inherit"],
    env,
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

export async function stopProgram(app) {
  if (app.exitCode !== null) return app.exitCode;
  const exited = new Promise((resolve) => app.once("exit", (code, signal) => resolve(signal ?? code)));
  app.kill("SIGINT");
  const timer = setTimeout(() => app.kill("SIGKILL"), 10000);
  const result = await exited;
  clearTimeout(timer);
  return result;
}

// Today's key in the program's days (UTC, as started above).
export function todayKey() {
  return new Date().toISOString().slice(0, 10);
}

// Polls `probe` until it returns a truthy value or `ms` pass; returns the last value.
export async function eventually(probe, ms = 10000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value || Date.now() > deadline) return value;
    await new Promise((r) => setTimeout(r, 150));
  }
}
