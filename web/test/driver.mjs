// Driving the page in chromium: waiting for what the page shows, reading the canvas, keys held
// for a while, and the way from the start-up log to the setup screen.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

import { findChromium, launchFlags } from "./browser.mjs";

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Checks until `check` answers something other than false or { ok: false }; its `why` goes into
// the error when the time is up.
export async function waitFor(what, check, timeoutMs = 20000, everyMs = 50) {
  const until = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await check();
    if (last && last.ok !== false) return last;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}` + (last && last.why ? `: ${last.why}` : ""));
    await sleep(everyMs);
  }
}

// Chromium headless in a profile of its own; close() removes the profile.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "zulan-chromium-"));
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args: launchFlags(profile) });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The canvas's own pixels (its backing store, before any scaling): width, height, RGBA.
export async function canvasPixels(page) {
  const { width, height, data } = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let s = "";
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, data: btoa(s) };
  });
  return { width, height, rgba: Buffer.from(data, "base64") };
}

// A tap holds the key 50 ms.
export const TapHoldMs = 50;
export async function keyTap(page, code, holdMs = TapHoldMs) {
  await page.keyboard.down(code);
  await sleep(holdMs);
  await page.keyboard.up(code);
}

// Keys after the start-up log that lead to the setup screen, each pressed `afterMs` after the
// graphics mode is up in the browser and at `headlessAt` on the headless machine, held `holdMs`
// (a tap's when not given). A key skips the intro while its first word condenses (held, since the
// intro looks at the keys only between its steps of 64 ms and more); after its ending, about two
// seconds, Enter takes the menu's first item, "Play". The headless moments are those of
// tests/support/menu_path.h.
export const PathToSetup = [
  { code: "ShiftLeft", afterMs: 500, holdMs: 300, headlessAt: 3400 },
  { code: "Enter", afterMs: 3500, headlessAt: 6000 },
];

export async function waitForGraphics(page) {
  await waitFor("the graphics mode", async () => ({ ok: (await canvasPixels(page)).width === 320 }));
}

// From the start-up log through the intro to the main menu (`steps` 1) or the setup screen (2).
export async function walkToSetup(page, steps = PathToSetup.length) {
  await waitForGraphics(page);
  const graphicsAt = Date.now();
  for (const step of PathToSetup.slice(0, steps)) {
    const due = graphicsAt + step.afterMs;
    if (Date.now() < due) await sleep(due - Date.now());
    await keyTap(page, step.code, step.holdMs);
  }
}

// The main menu: its green title at the top.
export async function menuUp(page) {
  const p = await canvasPixels(page);
  if (p.width !== 320) return { ok: false, why: "still in text mode" };
  let green = 0;
  for (let y = 26; y <= 42; ++y) {
    for (let x = 120; x <= 200; ++x) {
      const i = 4 * (y * 320 + x);
      if (p.rgba[i + 1] > 120 && p.rgba[i] < 80 && p.rgba[i + 2] < 80) ++green;
    }
  }
  return { ok: green > 30, why: `${green} green pixels of the title` };
}

// The setup screen: the first player's blue panel border at its place.
export async function setupUp(page) {
  const p = await canvasPixels(page);
  if (p.width !== 320) return { ok: false, why: "still in text mode" };
  const i = 4 * (40 * 320 + 10);
  return { ok: p.rgba[i + 2] > 150 && p.rgba[i] < 60, why: `pixel (10, 40) is ${Array.from(p.rgba.slice(i, i + 3))}` };
}

// Green pixels of the players' survival clocks in the status bar: there once the ready phase of a
// round is over, gone on the pause screen.
export async function survivalClockPixels(page) {
  const p = await canvasPixels(page);
  if (p.width !== 320) return 0;
  let green = 0;
  for (let y = 1; y <= 13; ++y) {
    for (let x = 60; x <= 130; ++x) {
      const i = 4 * (y * 320 + x);
      if (p.rgba[i + 1] > 150 && p.rgba[i] < 100 && p.rgba[i + 2] < 100) ++green;
    }
  }
  return green;
}

// From the setup screen: Enter starts the round; resolves once the worms move.
export async function startRound(page) {
  await keyTap(page, "Enter");
  await waitFor("the survival clocks", async () => {
    const green = await survivalClockPixels(page);
    return { ok: green > 15, why: `${green} green pixels in the status bar` };
  }, 15000, 100);
}

// Pixels of a player's worm colour in the arena: the first player's default blue ramp, the
// second's rose one.
export function wormPixels(picture, player = 0) {
  const set = new Set();
  for (let y = 15; y < 200; ++y) {
    for (let x = 0; x < 320; ++x) {
      const i = 4 * (y * 320 + x);
      const [r, g, b] = [picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]];
      const ours = player === 0 ? b > 120 && b > r + 60 && b > g + 60 : r > 100 && g >= 20 && g < 100 && b >= 30 && r > g + 60;
      if (ours) set.add(y * 320 + x);
    }
  }
  return set;
}

// The arena wraps round: 320 pixels across, 185 down from row 15. Centres and distances are
// taken round the ring, so cells on both sides of an edge count as the neighbours they are.
export const ArenaWidth = 320, ArenaTop = 15, ArenaHeight = 185;

export function centreOfNew(before, after) {
  let n = 0, cx = 0, sx = 0, cy = 0, sy = 0;
  for (const p of after) {
    if (before.has(p)) continue;
    ++n;
    const ax = 2 * Math.PI * (p % 320) / ArenaWidth, ay = 2 * Math.PI * (Math.floor(p / 320) - ArenaTop) / ArenaHeight;
    cx += Math.cos(ax); sx += Math.sin(ax);
    cy += Math.cos(ay); sy += Math.sin(ay);
  }
  if (!n) return null;
  const around = (c, s, size) => ((Math.atan2(s, c) / (2 * Math.PI)) * size + size) % size;
  return { x: around(cx, sx, ArenaWidth), y: ArenaTop + around(cy, sy, ArenaHeight), n };
}

// From one place to another, the short way round the arena.
export function ringDistance(from, to, size) {
  const d = (((to - from) % size) + size) % size;
  return d > size / 2 ? d - size : d;
}

// Where a player's worm is going: the centre of its newest cells and whether it runs sideways.
export async function heading(page, player) {
  const sample = async () => wormPixels(await canvasPixels(page), player);
  let before = await sample();
  const first = await waitFor(`worm ${player + 1} moving`, async () => {
    await sleep(150);
    const now = await sample();
    const c = centreOfNew(before, now);
    before = now;
    return c && c.n >= 5 ? { ok: true, c, pixels: now } : { ok: false, why: "no new worm cells" };
  }, 15000, 0);
  await sleep(300);
  const pixels = await sample();
  const c = centreOfNew(first.pixels, pixels);
  if (!c) throw new Error(`worm ${player + 1} stopped`);
  const dx = ringDistance(first.c.x, c.x, ArenaWidth), dy = ringDistance(first.c.y, c.y, ArenaHeight);
  return { c, pixels, horizontal: Math.abs(dx) > Math.abs(dy) };
}

// After a turn from `from` (a heading()): how far the worm's new cells went along the axis it
// turned to and across it.
export async function movedSince(page, player, from, axis) {
  const pixels = wormPixels(await canvasPixels(page), player);
  const c = centreOfNew(from.pixels, pixels);
  if (!c) return null;
  const along = axis === "y" ? ringDistance(from.c.y, c.y, ArenaHeight) : ringDistance(from.c.x, c.x, ArenaWidth);
  const across = axis === "y" ? ringDistance(from.c.x, c.x, ArenaWidth) : ringDistance(from.c.y, c.y, ArenaHeight);
  return { along, across };
}

// Whether a worm measured by movedSince went the way it was turned: `sign` 1 for down or right,
// -1 for up or left.
export function turnedWay(m, sign = 1) {
  if (!m) return { ok: false, why: "the worm stopped" };
  const why = `${m.along.toFixed(1)} along, ${m.across.toFixed(1)} across`;
  return { ok: m.along * sign > 4 && Math.abs(m.across) < Math.abs(m.along), why };
}

// A turn read off the picture can be spoilt by the game itself while the test looks: a worm that
// takes the wave, the spin or the puzzle moves the whole picture, one that takes the stop item
// stands still, and one that crashes starts again elsewhere. So a turn is tried up to three
// times, each from a fresh heading; input that does not steer fails all three.
export async function turnSeen(what, attempt, tries = 3) {
  const seen = [];
  for (let i = 1; i <= tries; ++i) {
    const r = await attempt();
    if (r.ok) return r;
    seen.push(r.why);
    if (i < tries) console.log(`${what}: not seen on try ${i} (${r.why}), once more`);
  }
  throw new Error(`${what}, not seen in ${tries} tries: ${seen.join("; ")}`);
}

// Where the game's green text stands in a box of the picture (x1..x2, y1..y2), as a string to
// compare: the new-game screen's names and Player: rows are drawn in it.
export async function greenText(page, x1, x2, y1, y2) {
  const q = await canvasPixels(page);
  let marks = "";
  for (let y = y1; y <= y2; ++y) {
    for (let x = x1; x <= x2; ++x) {
      const i = 4 * (y * 320 + x);
      marks += q.rgba[i] < 40 && q.rgba[i + 2] < 40 && q.rgba[i + 1] > 90 ? "1" : "0";
    }
  }
  return marks;
}

// A point of the 320 x 200 picture in the page's coordinates.
export async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById("canvas").getBoundingClientRect();
    return { x: b.x, y: b.y, w: b.width, h: b.height };
  });
  return [r.x + (x + 0.5) * r.w / 320, r.y + (y + 0.5) * r.h / 200];
}
