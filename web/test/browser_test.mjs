// The browser build played in a real browser: Debian's chromium, headless, driven through the
// DevTools protocol (puppeteer-core), the page served from 127.0.0.1 by a server of this test's
// own. The start-up log, the setup screen with typed names (the same picture as the headless
// machine's in every place the stars do not cross), the mouse, a round with a worm steered,
// focus loss, the high scores and the configuration kept over a reload, and the browser's frame
// time beside the native benchmark's.
//
// Usage: node --test browser_test.mjs   with ZULAN_SITE (the built page, build-web/site) and
// ZULAN_NATIVE (a native build directory holding zulan and zulan_bench); ZULAN_WEB_SHOTS keeps
// the screenshots in that directory.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { serve } from "./browser.mjs";
import { PathToSetup, TapHoldMs, canvasPixels, heading, keyTap as tapOn, launch, movedSince, setupUp, sleep,
  startRound, turnSeen, turnedWay, waitFor, walkToSetup as walkOn } from "./driver.mjs";
import { expandBmp, readBmp } from "./pictures.mjs";

const here = path.dirname(new URL(import.meta.url).pathname);
const site = path.resolve(process.env.ZULAN_SITE || path.join(here, "../../build-web/site"));
const native = path.resolve(process.env.ZULAN_NATIVE || path.join(here, "../../build"));
const keepShots = !!process.env.ZULAN_WEB_SHOTS;
const shots = process.env.ZULAN_WEB_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), "zulan-web-shots-"));
const scratch = [];
fs.mkdirSync(shots, { recursive: true });

const HeadlessSetupAt = 7000;
// Typing on the setup screen: the first player's name, four fields down to the second
// player's, and that name. Taps start 120 ms apart.
const SetupTaps = ["KeyA", "KeyN", "KeyN", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "KeyB", "KeyO", "KeyB"];
const TapEveryMs = 120;
// The headless script names keys as SDL does.
const SdlName = {
  ArrowDown: "Down", ArrowUp: "Up", ArrowLeft: "Left", ArrowRight: "Right", Enter: "Return", Space: "Space",
  ShiftLeft: "Left Shift",
};
const sdlName = (code) => SdlName[code] || code.replace(/^Key/, "");

// Where the setup screen's pieces are on the 320 x 200 screen (x1, y1, x2, y2 inclusive): the
// title, the two players' panels with names and colour previews, the game settings and the
// two status texts at the bottom.
const SetupRegions = {
  title: [130, 4, 190, 20],
  player1: [8, 28, 152, 102],
  player2: [168, 28, 312, 102],
  settings: [68, 108, 252, 182],
  start: [6, 186, 84, 199],
  menu: [254, 186, 316, 199],
};
// The stars' grey ramp (palette entries 184 to 190; 191 is black): whatever a star covers is left
// out.
const StarFirst = 184;
const StarLast = 190;

// The DAC value (6 bits) behind an 8-bit canvas component.
const six = (v) => v >> 2;

function sameColour(picture, i, expected, j) {
  return six(picture.rgba[4 * i]) === six(expected.rgba[4 * j]) &&
    six(picture.rgba[4 * i + 1]) === six(expected.rgba[4 * j + 1]) &&
    six(picture.rgba[4 * i + 2]) === six(expected.rgba[4 * j + 2]);
}

// Text-mode pictures as ink: a pixel is ink when it differs from the top left pixel of its
// character cell (the cell's background), so a fading palette keeps the shapes.
function inkDifferences(picture, expected, rows) {
  let differences = 0;
  for (let y = 0; y < rows * 16; ++y) {
    for (let x = 0; x < 640; ++x) {
      const corner = (y - (y % 16)) * 640 + (x - (x % 8));
      const i = y * 640 + x;
      const a = !sameColour(picture, i, picture, corner);
      const b = !sameColour(expected, i, expected, corner);
      if (a !== b) ++differences;
    }
  }
  return differences;
}

// The setup screen against the headless one in the regions: pixels compared, and those that
// differ (a star on either side leaves its pixel out).
function regionDifferences(picture, expected, starColours) {
  let compared = 0, differences = 0;
  const isStar = (p, i) => starColours.has(`${six(p.rgba[4 * i])},${six(p.rgba[4 * i + 1])},${six(p.rgba[4 * i + 2])}`);
  for (const [x1, y1, x2, y2] of Object.values(SetupRegions)) {
    for (let y = y1; y <= y2; ++y) {
      for (let x = x1; x <= x2; ++x) {
        const i = y * 320 + x;
        if (expected.indices && expected.indices[i] >= StarFirst && expected.indices[i] <= StarLast) continue;
        if (isStar(picture, i)) continue;
        ++compared;
        if (!sameColour(picture, i, expected, i)) ++differences;
      }
    }
  }
  return { compared, differences };
}

function savePicture(page, name) {
  return page.screenshot({ path: path.join(shots, name) });
}

// Colours of a point of the page's screenshot (the scaled canvas as the player sees it).
async function screenshotColours(page, points) {
  const png = await page.screenshot({ encoding: "base64" });
  return page.evaluate(async (png, points) => {
    const image = new Image();
    image.src = "data:image/png;base64," + png;
    await image.decode();
    const c = new OffscreenCanvas(image.width, image.height);
    const ctx = c.getContext("2d");
    ctx.drawImage(image, 0, 0);
    return points.map(([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3)));
  }, png, points);
}

// Runs the native program headless with a script in a directory of its own; returns the directory.
function runHeadless(script, maxMs) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "zulan-headless-"));
  scratch.push(dir);
  fs.copyFileSync(path.join(native, "zulan.dat"), path.join(dir, "zulan.dat"));
  const lines = script.slice().sort((a, b) => a[0] - b[0]).map(([t, rest]) => `${Math.round(t)} ${rest}`);
  fs.writeFileSync(path.join(dir, "script.txt"), lines.join("\n") + "\n");
  const run = spawnSync(path.join(native, "zulan"), ["--headless", "--mouse", "--max-ms", String(maxMs), "--script", "script.txt"],
    { cwd: dir, encoding: "utf8" });
  assert.equal(run.status, 0, `the headless program failed: ${run.stderr}`);
  return dir;
}

test("the browser build in Debian's chromium", { timeout: 300000 }, async (t) => {
  assert.ok(fs.existsSync(path.join(site, "zulan.wasm")), `no browser build in ${site}`);
  assert.ok(fs.existsSync(path.join(native, "zulan")), `no native build in ${native}`);
  const server = await serve(site);
  const chromium = await launch();
  const browser = chromium.browser;
  const url = `http://127.0.0.1:${server.port}/index.html`;
  const page = await browser.newPage();
  const consoleLines = [];
  const pageErrors = [];
  page.on("console", (m) => consoleLines.push(m.text()));
  page.on("pageerror", (e) => pageErrors.push(e.message + "\n" + (e.stack || "")));
  await page.setViewport({ width: 1000, height: 800 });
  const keyTap = (code, holdMs) => tapOn(page, code, holdMs);
  const walkToSetup = () => walkOn(page);
  const figures = () => page.evaluate(() => Module.zulanFigures || null);
  const readFile = (name) => page.evaluate((name) => {
    try { return Array.from(FS.readFile("/zulan/" + name)); } catch (e) { return null; }
  }, name);
  // The storage has taken every file written so far.
  const stored = () => page.evaluate(() => {
    const s = Module.zulanStorage;
    return { ok: !!s && s.saving === 0 && s.saved > 0 && s.failed === 0, why: JSON.stringify(s) };
  });

  try {
    await t.test("the page loads from 127.0.0.1 and shows the start-up log", async () => {
      await page.goto(url);
      const logDir = runHeadless([[1500, "shot log.bmp"]], 1600);
      const expected = expandBmp(readBmp(path.join(logDir, "log.bmp")));
      assert.equal(expected.width, 640);
      // The title and the log down to the pictures' line: sixteen rows of text.
      let seen = null;
      await waitFor("the start-up log in the canvas", async () => {
        const picture = await canvasPixels(page);
        if (picture.width !== 640 || picture.height !== 400) return { ok: false, why: `canvas ${picture.width} x ${picture.height}` };
        const differences = inkDifferences(picture, expected, 16);
        seen = picture;
        return { ok: differences === 0, why: `${differences} pixels of text differ` };
      });
      await savePicture(page, "web_log.png");
      assert.ok(seen);
      assert.ok(consoleLines.includes("Keyboard handler..."), "the log is echoed to the console too");
    });

    let setupStart = 0;
    let setupPicture = null;
    await t.test("the setup screen after typed names is the headless machine's picture", async () => {
      await walkToSetup();
      await waitFor("the setup screen", () => setupUp(page));
      setupStart = Date.now();
      for (let i = 0; i < SetupTaps.length; ++i) {
        const due = setupStart + i * TapEveryMs;
        if (Date.now() < due) await sleep(due - Date.now());
        await keyTap(SetupTaps[i]);
      }
      // The same taps on the headless machine, from the moment its setup screen is up.
      const headlessSetup = HeadlessSetupAt;
      const pathKeys = PathToSetup.flatMap((step) => [
        [step.headlessAt, `down ${sdlName(step.code)}`],
        [step.headlessAt + (step.holdMs || TapHoldMs), `up ${sdlName(step.code)}`],
      ]);
      const script = pathKeys.concat(SetupTaps.flatMap((code, i) => [
        [headlessSetup + i * TapEveryMs, `down ${sdlName(code)}`],
        [headlessSetup + i * TapEveryMs + TapHoldMs, `up ${sdlName(code)}`],
      ]));
      const shotAt = headlessSetup + SetupTaps.length * TapEveryMs + 600;
      const shotTimes = [0, 130, 270, 410].map((d) => shotAt + d);
      const dir = runHeadless([...script, ...shotTimes.map((t, k) => [t, `shot setup${k}.bmp`])], shotAt + 600);
      const expectedShots = shotTimes.map((_, k) => expandBmp(readBmp(path.join(dir, `setup${k}.bmp`))));
      const starColours = new Set();
      for (const e of expectedShots) {
        for (let k = StarFirst; k <= StarLast; ++k) starColours.add(e.dac.slice(3 * k, 3 * k + 3).join(","));
      }
      // The text cursor blinks: the browser's picture matches one of the headless shots.
      let best = null;
      const result = await waitFor("the setup screen to match the headless one", async () => {
        const picture = await canvasPixels(page);
        for (const expected of expectedShots) {
          const r = regionDifferences(picture, expected, starColours);
          if (!best || r.differences < best.differences) best = r;
          if (r.differences === 0 && r.compared > 20000) return { ok: true, ...r };
        }
        return { ok: false, why: `at best ${best.differences} of ${best.compared} pixels differ` };
      }, 10000, 30);
      setupPicture = await canvasPixels(page);
      console.log(`setup screen: ${result.compared} pixels compared with the headless machine's, all the same`);
      await savePicture(page, "web_setup.png");
      // The picture as the player sees it: 4:3, its pixels scaled crisply.
      const box = await page.evaluate(() => {
        const r = document.getElementById("canvas").getBoundingClientRect();
        return { x: r.x, y: r.y, w: r.width, h: r.height };
      });
      assert.ok(Math.abs(box.w * 3 - box.h * 4) <= 4, `the canvas is ${box.w} x ${box.h}, not 4:3`);
      const at = (sx, sy) => [Math.floor(box.x + (sx + 0.5) * box.w / 320), Math.floor(box.y + (sy + 0.5) * box.h / 200)];
      const [border, inside] = await screenshotColours(page, [at(10, 40), at(10, 60)]);
      assert.ok(border[2] > 150 && border[0] < 60, `the blue panel border shows as ${border}`);
      assert.ok(inside[0] + inside[1] + inside[2] < 400, `the panel's inside shows as ${inside}`);
    });

    await t.test("the mouse points at the 320 x 200 picture and picks a field", async () => {
      const box = await page.evaluate(() => {
        const r = document.getElementById("canvas").getBoundingClientRect();
        return { x: r.x, y: r.y, w: r.width, h: r.height };
      });
      // The second player's colour field: the focus mark (red) goes round it.
      const target = [215, 63];
      await page.mouse.move(box.x + (target[0] + 0.5) * box.w / 320, box.y + (target[1] + 0.5) * box.h / 200, { steps: 4 });
      await waitFor("the pointer and the focus on the second player's colour", async () => {
        const p = await canvasPixels(page);
        // The focus mark is a red box of 100 x 10 pixels round the field: its bottom edge now on
        // row 68, and no longer its top edge on row 48, round the name.
        const red = (y) => {
          let n = 0;
          for (let x = 178; x <= 278; ++x) {
            const i = 4 * (y * 320 + x);
            if (p.rgba[i] > 200 && p.rgba[i + 1] < 40 && p.rgba[i + 2] < 40) ++n;
          }
          return n;
        };
        // The pointer is drawn round its hot spot, in the pointer picture's light pixels.
        let light = 0;
        for (let y = target[1] - 5; y <= target[1] + 5; ++y) {
          for (let x = target[0] - 5; x <= target[0] + 5; ++x) {
            const i = 4 * (y * 320 + x);
            if (p.rgba[i] > 200 && p.rgba[i + 1] > 200 && p.rgba[i + 2] > 200) ++light;
          }
        }
        return { ok: red(68) > 60 && red(48) === 0 && light >= 4,
          why: `${red(68)} red pixels on row 68, ${red(48)} on row 48, ${light} light pixels of the pointer` };
      });
      await savePicture(page, "web_mouse.png");
    });

    await t.test("a held key is let go of when the page loses the keyboard", async () => {
      await page.keyboard.down("KeyQ");
      await waitFor("the key held", async () => ({ ok: (await figures()).heldKeys === 1 }));
      await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
      await waitFor("the key let go of", async () => ({ ok: (await figures()).heldKeys === 0 }));
      await page.keyboard.up("KeyQ");
    });

    let roundFigures = null;
    await t.test("a round starts and the first worm follows its keys", async () => {
      // The worms move once the ready phase is over, when the status bar shows the players'
      // survival clocks (green) where it showed their names.
      await startRound(page);
      const before = await figures();
      await turnSeen("the first worm turned by its key", async () => {
        // Its place and heading, from its newest cells.
        const from = await heading(page, 0);
        // A turn towards the arena's middle: down or up when running sideways, else left or right.
        const [key, axis, sign] = from.horizontal ? (from.c.y < 107 ? ["ArrowDown", "y", 1] : ["ArrowUp", "y", -1])
          : (from.c.x < 160 ? ["ArrowRight", "x", 1] : ["ArrowLeft", "x", -1]);
        await keyTap(key);
        await sleep(600);
        const r = turnedWay(await movedSince(page, 0, from, axis), sign);
        return { ok: r.ok, why: `after ${key} the worm's new cells went ${r.why} ${axis}` };
      });
      await savePicture(page, "web_round.png");
      const after = await figures();
      roundFigures = { frames: after.frames - before.frames, busyMs: after.busyMs - before.busyMs,
        presentMs: after.presentMs - before.presentMs };
    });

    await t.test("the high scores and the configuration outlast a reload", async () => {
      // Esc ends the game: the high-score table comes up over its fire (orange: full red, some
      // green, little blue), and leaving it (for the menu) saves the table, which goes to the
      // browser's storage.
      await keyTap("Escape");
      await waitFor("the high-score table", async () => {
        const p = await canvasPixels(page);
        let fire = 0;
        for (let i = 0; i < 64000; ++i) {
          if (p.rgba[4 * i] > 200 && p.rgba[4 * i + 1] > 40 && p.rgba[4 * i + 1] < 200 && p.rgba[4 * i + 2] < 50) ++fire;
        }
        return { ok: fire > 5000, why: `${fire} pixels of fire` };
      }, 20000, 100);
      await savePicture(page, "web_scores.png");
      await keyTap("Space");
      // (The game makes the file, empty, when it first looks for it.)
      const scores = await waitFor("zulan.hi", async () => {
        const bytes = await readFile("zulan.hi");
        return { ok: !!bytes && bytes.length === 279, bytes, why: bytes ? `${bytes.length} bytes` : "no file" };
      });
      await waitFor("the storage to take zulan.hi", stored);
      // Another tab in front hides this one: the configuration is saved as at a closed window.
      const other = await browser.newPage();
      await other.bringToFront();
      const config = await waitFor("zulan.cfg with the typed names", async () => {
        const bytes = await readFile("zulan.cfg");
        const text = bytes ? Buffer.from(bytes).toString("latin1") : "";
        return { ok: text.includes("ann") && text.includes("bob"), bytes, why: JSON.stringify(text) };
      });
      await waitFor("the storage to take zulan.cfg", stored);
      await other.close();
      await page.bringToFront();

      await page.reload();
      await waitFor("the files back after the reload", async () => {
        const loaded = await page.evaluate(() => !!Module.zulanLoaded);
        return { ok: loaded };
      });
      assert.deepEqual(await readFile("zulan.hi"), scores.bytes, "zulan.hi as it was");
      assert.deepEqual(await readFile("zulan.cfg"), config.bytes, "zulan.cfg as it was");
      assert.equal(Buffer.from(config.bytes).subarray(0, 7).toString("latin1"), "zulncfg");
      // And the setup screen, through the intro and the menu again, shows the names typed before
      // the reload.
      await walkToSetup();
      await waitFor("the typed names on the setup screen after the reload", async () => {
        const p = await canvasPixels(page);
        if (p.width !== 320) return { ok: false, why: "still in text mode" };
        let differences = 0;
        for (const [x1, x2] of [[60, 116], [220, 276]]) {
          for (let y = 49; y <= 56; ++y) {
            for (let x = x1; x <= x2; ++x) {
              const i = y * 320 + x;
              const star = (q) => q.rgba[4 * i] === q.rgba[4 * i + 1] && q.rgba[4 * i] === q.rgba[4 * i + 2] && q.rgba[4 * i] > 0;
              if (star(p) || star(setupPicture)) continue;
              if (!sameColour(p, i, setupPicture, i)) ++differences;
            }
          }
        }
        return { ok: differences === 0, why: `${differences} pixels of the names differ` };
      });
      await savePicture(page, "web_after_reload.png");
    });

    await t.test("frame time in the browser beside the native benchmark", async () => {
      assert.ok(roundFigures && roundFigures.frames > 0, "no frames of the round were counted");
      const browserUs = roundFigures.busyMs * 1000 / roundFigures.frames;
      const presentUs = roundFigures.presentMs * 1000 / roundFigures.frames;
      let nativeUs = "n/a";
      const bench = path.join(native, "zulan_bench");
      if (fs.existsSync(bench)) {
        const out = execFileSync(bench, ["--benchmark_filter=BM_FullFrame", "--benchmark_min_time=0.3", "--benchmark_format=json"],
          { encoding: "utf8" });
        const run = JSON.parse(out).benchmarks.find((b) => b.name.startsWith("BM_FullFrame"));
        nativeUs = run ? run.frame_us.toFixed(1) : "n/a";
      }
      console.log(`frame time: browser ${browserUs.toFixed(1)} us of work a frame in a round ` +
        `(${roundFigures.frames} frames, ${presentUs.toFixed(1)} us of it drawing the canvas); ` +
        `native benchmark (a fuller frame, two 140-cell worms) ${nativeUs} us`);
    });
  } finally {
    if (keepShots) console.log(`screenshots in ${shots}`);
    else scratch.push(shots);
    if (pageErrors.length) console.log("page errors:\n" + pageErrors.join("\n"));
    const gameLines = consoleLines.filter((l) => l.startsWith("zulan:"));
    if (gameLines.length) console.log("the game said:\n" + gameLines.join("\n"));
    await chromium.close();
    await server.close();
    for (const dir of scratch) fs.rmSync(dir, { recursive: true, force: true });
  }
  assert.deepEqual(pageErrors, [], "the page raised no error");
});
