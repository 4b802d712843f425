// What the browser version costs, state by state: the share of one core its renderer and the
// browser's GPU process used, the frames the game built, the pictures that reached the canvas and
// the times the tab woke the game, a second. Figures to read beside the native window's
// (bench/web_figures.sh prints both), not a test: nothing here passes or fails.
// Usage: node web/test/cpu_figures.mjs   with ZULAN_SITE (the built page); ZULAN_SECONDS a state.
import path from "node:path";

import { serve } from "./browser.mjs";
import { keyTap, launch, menuUp, setupUp, sleep, startRound, waitFor, waitForGraphics, walkToSetup } from "./driver.mjs";

const here = path.dirname(new URL(import.meta.url).pathname);
const site = path.resolve(process.env.ZULAN_SITE || path.join(here, "../../build-web/site"));
const seconds = Number(process.env.ZULAN_SECONDS || 3);

const server = await serve(site);
const chromium = await launch();
const page = await chromium.browser.newPage();
await page.setViewport({ width: 960, height: 800 });
const cdp = await chromium.browser.target().createCDPSession();

// CPU seconds so far of the renderers and of the GPU process.
async function cpu() {
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  const sum = (type) => processInfo.filter((p) => p.type === type).reduce((s, p) => s + p.cpuTime, 0);
  return { renderer: sum("renderer"), gpu: sum("GPU") + sum("gpu-process") };
}
const counters = () => page.evaluate(() => ({ ...(Module.zulanFigures || {}), wakeUps: Module.zulanPage ? Module.zulanPage.wakeUps : 0 }));

const rows = [];
async function measure(state) {
  const c0 = await cpu(), f0 = await counters(), t0 = performance.now();
  await sleep(seconds * 1000);
  const c1 = await cpu(), f1 = await counters(), wall = (performance.now() - t0) / 1000;
  rows.push([state, 100 * (c1.renderer - c0.renderer) / wall, 100 * (c1.gpu - c0.gpu) / wall,
    ((f1.frames || 0) - (f0.frames || 0)) / wall, ((f1.presents || 0) - (f0.presents || 0)) / wall, (f1.wakeUps - f0.wakeUps) / wall]);
}

try {
  await page.goto(`http://127.0.0.1:${server.port}/index.html`);
  await waitFor("the start-up log", () => page.evaluate(() => !!(window.Module && Module.zulanFigures)));
  await measure("start-up log");
  await waitForGraphics(page);
  await measure("intro");
  await walkToSetup(page, 1);
  await waitFor("the main menu", () => menuUp(page));
  await measure("main menu");
  await keyTap(page, "Enter");
  await waitFor("the setup screen", () => setupUp(page));
  await startRound(page);
  await measure("round");
  const other = await chromium.browser.newPage();
  await other.bringToFront();
  await waitFor("the page hidden", () => page.evaluate(() => document.hidden));
  await measure("hidden (round)");
  console.log("the browser version (Debian's chromium, headless), " + seconds + " s a state");
  console.log(["state", "renderer %", "gpu %", "built/s", "shown/s", "wake-ups/s"].map((h, i) => i ? h.padStart(11) : h.padEnd(16)).join(""));
  for (const r of rows) console.log(r.map((v, i) => (i ? v.toFixed(1).padStart(11) : v.padEnd(16))).join(""));
} finally {
  await chromium.close();
  await server.close();
}
