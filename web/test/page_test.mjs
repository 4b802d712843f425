// The page as a citizen of the browser, in Debian's chromium (headless): it sleeps while the game
// waits and schedules nothing while hidden, a round pauses when the page loses the keyboard or is
// hidden, two tabs keep each other's high scores, a reload right after a change keeps it, every
// failure says what went wrong in the page, the browser keeps its short-cuts, touch steers both
// worms and a click of a millisecond chooses, the picture fits any window, and the page plays
// again with the server gone.
//
// Usage: node --test page_test.mjs   with ZULAN_SITE (the built page, build-web/site).
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { serve } from "./browser.mjs";
import { greenText, heading, keyTap, launch, menuUp, movedSince, pagePoint, setupUp, sleep, startRound,
  survivalClockPixels, turnSeen, turnedWay, waitFor, waitForGraphics, walkToSetup } from "./driver.mjs";

const here = path.dirname(new URL(import.meta.url).pathname);
const site = path.resolve(process.env.ZULAN_SITE || path.join(here, "../../build-web/site"));

// The "P" of "Play", the main menu's first item, where the pointer's hot spot touches it on the
// 320 x 200 screen.
const PlayItem = [80, 149];

// A page of its own (a fresh context: its own storage) with its errors collected.
async function openPage(browser, url, { context = null, touch = false, before = null } = {}) {
  const ctx = context || await browser.createBrowserContext();
  const page = await ctx.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  await page.setViewport({ width: 1000, height: 800, hasTouch: touch });
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url);
  return { page, ctx, problems };
}

const figures = (page) => page.evaluate(() => Module.zulanFigures || null);

// Two reports of the machine's figures at least `frames` frames apart.
async function framesApart(page, frames) {
  const a = await waitFor("the figures", () => figures(page));
  const b = await waitFor(`${frames} more frames`, async () => {
    const f = await figures(page);
    return { ok: f.frames - a.frames >= frames, ...f, why: `${f.frames - a.frames} frames` };
  }, 20000, 100);
  return { frames: b.frames - a.frames, wakeUps: b.wakeUps - a.wakeUps, presents: b.presents - a.presents };
}

// A high-score file as the game writes it: the default table with `rows` entered.
function scoreFile(rows) {
  const table = [];
  for (let i = 0; i < 15; ++i) table.push({ name: "No Name", score: 1400 - 100 * i, kills: 70 - 5 * i, deaths: 28 - 2 * i });
  for (const row of rows) {
    const at = table.findIndex((r) => r.score < row.score);
    table.splice(at, 0, row);
    table.length = 15;
  }
  const bytes = Buffer.alloc(279);
  bytes.write("zulnscore", 0, "latin1");
  table.forEach((r, i) => {
    const o = 9 + 18 * i;
    bytes.write(r.name.padEnd(8), o, "latin1");
    bytes.writeInt32LE(r.score, o + 8);
    bytes.writeInt16LE(r.kills, o + 12);
    bytes.writeInt16LE(r.deaths, o + 14);
  });
  return bytes;
}
const namesIn = (bytes) => {
  const names = [];
  for (let i = 0; i < 15; ++i) names.push(Buffer.from(bytes).toString("latin1", 9 + 18 * i, 17 + 18 * i).trim());
  return names;
};
const storedFile = (page, name) => page.evaluate((name) => new Promise((resolve) => {
  const open = indexedDB.open("zulan", 1);
  open.onsuccess = () => {
    const get = open.result.transaction("files").objectStore("files").get(name);
    get.onsuccess = () => resolve(get.result ? Array.from(new Uint8Array(get.result)) : null);
    get.onerror = () => resolve(null);
  };
  open.onerror = () => resolve(null);
}), name);
const gameFile = (page, name) => page.evaluate((name) => {
  try { return Array.from(FS.readFile("/zulan/" + name)); } catch { return null; }
}, name);
const settled = (page) => page.evaluate(() => {
  const s = Module.zulanStorage;
  return { ok: s.saving === 0 && s.saved > 0, why: JSON.stringify(s) };
});
const started = (page) => waitFor("the game to start", () => page.evaluate(() => !!(window.Module && Module.zulanKept)));

// A player of the page's earlier version, whose files emscripten's IDBFS kept (a database named
// after the folder, records of the files' contents), finds them again.
async function earlierVersionsFilesIn(browser, url) {
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.goto(url.replace("index.html", "manifest.webmanifest"));
  const table = Array.from(scoreFile([{ name: "Old", score: 1500, kills: 1, deaths: 1 }]));
  await page.evaluate((table) => new Promise((resolve, reject) => {
    const open = indexedDB.open("/zulan", 21);
    open.onupgradeneeded = () => open.result.createObjectStore("FILE_DATA").createIndex("timestamp", "timestamp", { unique: false });
    open.onsuccess = () => {
      const tx = open.result.transaction("FILE_DATA", "readwrite");
      tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33206, contents: new Uint8Array(table) }, "/zulan/zulan.hi");
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
    open.onerror = () => reject(open.error);
  }), table);
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  await page.goto(url);
  await started(page);
  const mine = await gameFile(page, "zulan.hi");
  assert.deepEqual(mine && namesIn(mine).slice(0, 2), ["Old", "No Name"], "the earlier version's table");
  await waitFor("the table in the page's own store", async () => ({ ok: !!(await storedFile(page, "zulan.hi")) }));
  await ctx.close();
  return problems;
}

test("the page in Debian's chromium", { timeout: 400000 }, async (t) => {
  assert.ok(fs.existsSync(path.join(site, "zulan.wasm")), `no browser build in ${site}`);
  const changes = { missing: new Set(), bytes: new Map() };
  const server = await serve(site, changes);
  const url = `http://127.0.0.1:${server.port}/index.html`;
  const chromium = await launch();
  const { browser } = chromium;
  const problems = [];
  try {
    await t.test("the page wakes once a frame at most, pauses a round it leaves, and sleeps while hidden", async () => {
      const { page, ctx, problems: p } = await openPage(browser, url);
      problems.push(p);
      await walkToSetup(page, 1);
      await waitFor("the main menu", () => menuUp(page));
      const menu = await framesApart(page, 60);
      console.log(`main menu: ${menu.frames} frames, ${menu.wakeUps} wake-ups, ${menu.presents} pictures`);
      // A frame wakes the page once: for its moment, or for the browser's next picture. On a busy
      // machine a frame that came late may take both; a page that spins wakes hundreds of times a frame.
      const wakesAtMost = (frames) => 2 * frames + 2;
      assert.ok(menu.wakeUps <= wakesAtMost(menu.frames), `the menu woke ${menu.wakeUps} times for ${menu.frames} frames`);

      // A click of a millisecond on "Play" chooses it.
      const [x, y] = await pagePoint(page, ...PlayItem);
      await page.mouse.move(x, y, { steps: 3 });
      await page.mouse.down();
      await sleep(1);
      await page.mouse.up();
      await waitFor("the setup screen after a click of 1 ms", () => setupUp(page));
      // The pointer off the setup screen's fields, on its title.
      await page.mouse.move(...await pagePoint(page, 160, 8), { steps: 2 });

      await startRound(page);
      const round = await framesApart(page, 300);
      console.log(`round: ${round.frames} frames, ${round.wakeUps} wake-ups, ${round.presents} pictures`);
      assert.ok(round.wakeUps <= wakesAtMost(round.frames), `the round woke ${round.wakeUps} times for ${round.frames} frames`);
      assert.ok(round.presents <= round.wakeUps + 1, `${round.presents} pictures in ${round.wakeUps} wake-ups`);

      // The keyboard elsewhere: the game's pause screen, without the status bar's clocks; a key ends it.
      const paused = async () => ({ ok: (await survivalClockPixels(page)) === 0, why: "the clocks still show" });
      await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
      await waitFor("the pause after a blur", paused);
      await keyTap(page, "Space");
      await waitFor("the round again", async () => ({ ok: (await survivalClockPixels(page)) > 15 }));

      // Hidden behind another tab: nothing is scheduled; shown again, the round is paused.
      const other = await ctx.newPage();
      await other.bringToFront();
      await waitFor("the page hidden", () => page.evaluate(() => document.hidden));
      const before = await page.evaluate(() => ({ ...Module.zulanPage }));
      await sleep(1000);
      const after = await page.evaluate(() => ({ ...Module.zulanPage }));
      assert.equal(after.scheduled - before.scheduled, 0, "a hidden page scheduled a timer or a frame");
      assert.equal(after.wakeUps - before.wakeUps, 0, "a hidden page woke up");
      await other.close();
      await page.bringToFront();
      await waitFor("the page shown", () => page.evaluate(() => !document.hidden));
      await waitFor("the pause after the page was hidden", paused);
      await ctx.close();
    });

    await t.test("two pages keep both games' rows, a reload right after a change keeps it, an earlier version's files come back", async () => {
      const ctx = await browser.createBrowserContext();
      const a = await openPage(browser, url, { context: ctx });
      const b = await openPage(browser, url, { context: ctx });
      problems.push(a.problems, b.problems);
      await started(a.page);
      await started(b.page);
      // Each page loaded the same (empty) storage and its game saves its own table, as two tabs
      // that each played a game do.
      const write = (page, bytes) => page.evaluate((bytes) => FS.writeFile("/zulan/zulan.hi", new Uint8Array(bytes)), Array.from(bytes));
      // (A hidden page sleeps: each saves in front, as a tab whose game is played does.)
      await a.page.bringToFront();
      await write(a.page, scoreFile([{ name: "Ann", score: 1450, kills: 3, deaths: 1 }]));
      await waitFor("page A's save", () => settled(a.page));
      await b.page.bringToFront();
      await write(b.page, scoreFile([{ name: "Bob", score: 1250, kills: 2, deaths: 2 }]));
      await waitFor("page B's save", () => settled(b.page));
      const stored = await storedFile(a.page, "zulan.hi");
      assert.deepEqual(namesIn(stored).slice(0, 5), ["Ann", "No Name", "No Name", "Bob", "No Name"], "the stored table");
      // Each game reads the latest table: B's merged, A's brought up to date.
      for (const [which, page] of [["A", a.page], ["B", b.page]]) {
        await waitFor(`page ${which}'s own file`, async () => {
          const mine = await gameFile(page, "zulan.hi");
          return { ok: !!mine && Buffer.compare(Buffer.from(mine), Buffer.from(stored)) === 0, why: mine && namesIn(mine).join() };
        });
      }
      await b.page.close();
      await a.page.bringToFront();
      await ctx.close();
      problems.push(await earlierVersionsFilesIn(browser, url));

      // Names typed on the setup screen, and the page reloaded at once.
      const { page, ctx: own, problems: p } = await openPage(browser, url);
      problems.push(p);
      await started(page);
      await walkToSetup(page);
      await waitFor("the setup screen", () => setupUp(page));
      const name = () => greenText(page, 40, 150, 48, 58);
      const untyped = await waitFor("player 1's name on the setup screen", async () => {
        const marks = await name();
        return { ok: marks.includes("1"), marks };
      });
      for (const code of ["KeyC", "KeyI", "KeyD"]) await keyTap(page, code);
      // (More than the blinking cursor's few pixels: letters in the place of others.)
      const differ = (a, b) => [...a].filter((m, i) => m !== b[i]).length;
      await waitFor("the typed name on the setup screen", async () => {
        const changed = differ(await name(), untyped.marks);
        return { ok: changed >= 20, why: `${changed} pixels changed` };
      });
      await page.reload();
      await started(page);
      const config = Buffer.from((await gameFile(page, "zulan.cfg")) || []).toString("latin1");
      assert.ok(config.startsWith("zulncfg") && config.includes("cid"), `zulan.cfg after the reload: ${JSON.stringify(config)}`);
      await own.close();
    });

    await t.test("who plays each worm outlasts a reload; --computer in the address gives one for that visit", async () => {
      const { page, ctx, problems: p } = await openPage(browser, url);
      problems.push(p);
      // The green text of the second worm's "Player:" row on the setup screen, once it is drawn.
      const playerRow = () => greenText(page, 218, 308, 70, 78);
      const rowOnSetup = async () => {
        await waitFor("the setup screen", () => setupUp(page));
        const { row } = await waitFor("the second worm's Player: row", async () => {
          const marks = await playerRow();
          return { ok: marks.includes("1"), row: marks };
        });
        return row;
      };
      const settingsWord = async () => {
        const text = Buffer.from((await gameFile(page, "zulan.settings")) || []).toString("latin1");
        const m = /^player2 = (\w+)/m.exec(text);
        return m ? m[1] : null;
      };
      await started(page);
      await walkToSetup(page);
      const human = await rowOnSetup();
      // Down to the second worm's row (field 6), Left from Human wraps round to Computer (hard);
      // each key held a while and let go of a while, as the screen looks at the keys once a frame.
      for (const code of ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowLeft"]) {
        await keyTap(page, code, 120);
        await sleep(120);
      }
      const { row: hard } = await waitFor("the row to show another player after Left", async () => {
        const row = await playerRow();
        return { ok: row !== human, row };
      });
      await page.reload();
      await started(page);
      assert.equal(await settingsWord(), "hard", "zulan.settings after the reload");
      await walkToSetup(page);
      await rowOnSetup();
      await waitFor("the row to show Computer (hard) after the reload", async () => ({ ok: (await playerRow()) === hard }), 5000);

      // One visit with the computer at easy: the row shows it, and the file keeps the player's own choice.
      await page.goto(url + "?--computer=2=easy");
      await started(page);
      await walkToSetup(page);
      const easy = await rowOnSetup();
      assert.ok(easy !== hard && easy !== human, "the row does not show the address's Computer (easy)");
      await page.reload();
      await started(page);
      assert.equal(await settingsWord(), "hard", "zulan.settings after the visit with --computer");
      await ctx.close();
    });

    await t.test("each failure says in the page what went wrong", async () => {
      const dat = fs.readFileSync(path.join(site, "zulan.dat"));
      const cases = [
        { what: "a missing program", missing: "/zulan.wasm", notice: /program \(zulan\.wasm\) could not be loaded.*404/ },
        { what: "missing data", missing: "/zulan.dat", notice: /data \(zulan\.dat\) could not be loaded.*404/ },
        { what: "damaged data", bytes: ["/zulan.dat", dat.subarray(0, 5000)], notice: /zulan\.dat is damaged \(.+\)/ },
        { what: "a bad word", query: "?--bogus", notice: /does not know \(unknown option --bogus\)/ },
        { what: "?--help", query: "?--help", notice: /usage: zulan/ },
        { what: "?--version", query: "?--version", notice: /Zulan v\d+\.\d+/ },
        { what: "no IndexedDB", warning: /keeps nothing for this page \(it has no IndexedDB\).*not be kept/,
          before: () => Object.defineProperty(window, "indexedDB", { value: undefined }) },
        { what: "blocked storage", warning: /keeps nothing for this page \(its storage is blocked\).*not be kept/,
          before: () => { IDBFactory.prototype.open = () => { throw new DOMException("blocked", "SecurityError"); }; } },
      ];
      for (const c of cases) {
        changes.missing.clear();
        changes.bytes.clear();
        if (c.missing) changes.missing.add(c.missing);
        if (c.bytes) changes.bytes.set(...c.bytes);
        const { page, ctx } = await openPage(browser, url + (c.query || ""), { before: c.before });
        if (c.notice) {
          const text = await waitFor(`the sentence for ${c.what}`, async () => {
            const n = await page.evaluate(() => ({ hidden: notice.hidden, text: notice.innerText, loading: !loading.hidden }));
            return { ok: !n.hidden && c.notice.test(n.text.replace(/\n/g, " ")), text: n.text, why: JSON.stringify(n) };
          });
          assert.ok(text.text.length > 0);
        } else {
          // The game runs, and the page says nothing will be kept.
          await waitForGraphics(page);
          const warning = await page.evaluate(() => ({ hidden: document.getElementById("warning").hidden,
            text: document.getElementById("warning").textContent }));
          assert.ok(!warning.hidden && c.warning.test(warning.text), `${c.what}: ${JSON.stringify(warning)}`);
        }
        await ctx.close();
      }
      changes.missing.clear();
      changes.bytes.clear();

      // Quitting from the main menu: the game has ended, and "Play again" starts it again.
      const { page, ctx } = await openPage(browser, url);
      await walkToSetup(page, 1);
      await waitFor("the main menu", () => menuUp(page));
      await keyTap(page, "Escape");
      await waitFor("the end and its button", () => page.evaluate(() => !notice.hidden && /has ended/.test(notice.innerText) && !!document.getElementById("again")));
      await Promise.all([page.waitForNavigation(), page.click("#again")]);
      await waitForGraphics(page);
      await ctx.close();
    });

    await t.test("the browser keeps its short-cuts, the game its keys, and Alt+Enter goes full screen", async () => {
      const { page, ctx, problems: p } = await openPage(browser, url);
      problems.push(p);
      await started(page);
      const keys = [
        { code: "KeyR", ctrlKey: true, browsers: true }, { code: "KeyL", ctrlKey: true, browsers: true },
        { code: "Equal", ctrlKey: true, browsers: true }, { code: "KeyT", metaKey: true, browsers: true },
        { code: "ArrowLeft", altKey: true, browsers: true }, { code: "F11", browsers: true }, { code: "Tab", browsers: true },
        { code: "F5", browsers: false }, { code: "F1", browsers: false }, { code: "F12", browsers: false },
        { code: "ArrowUp", browsers: false }, { code: "KeyW", browsers: false }, { code: "Space", browsers: false },
      ];
      for (const k of keys) {
        const kept = await page.evaluate((k) => {
          const e = new KeyboardEvent("keydown", { ...k, key: k.code, bubbles: true, cancelable: true });
          const passed = window.dispatchEvent(e);
          window.dispatchEvent(new KeyboardEvent("keyup", { ...k, key: k.code, bubbles: true, cancelable: true }));
          return passed;
        }, k);
        assert.equal(kept, k.browsers, `${JSON.stringify(k)}: the browser ${kept ? "had" : "did not have"} it`);
      }
      await page.keyboard.down("AltLeft");
      await page.keyboard.press("Enter");
      await page.keyboard.up("AltLeft");
      await waitFor("full screen", () => page.evaluate(() => document.fullscreenElement?.id === "screen"));
      await ctx.close();
    });

    await t.test("touch: two pads steer both worms at once, and a tap chooses", async () => {
      const { page, ctx, problems: p } = await openPage(browser, url, { touch: true });
      problems.push(p);
      assert.equal(await page.evaluate(() => document.getElementById("controls").hidden), false, "no pads on a touch screen");
      const cdp = await page.createCDPSession();
      const centre = (selector) => page.evaluate((s) => {
        const r = document.querySelector(s).getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2, r: r.width / 2 };
      }, selector);
      const touches = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
      const tap = async (x, y) => {
        await touches("touchStart", [{ x, y, id: 1 }]);
        await touches("touchEnd", []);
      };
      await walkToSetup(page, 1);
      await waitFor("the main menu", () => menuUp(page));
      await tap(...await pagePoint(page, ...PlayItem));
      await waitFor("the setup screen after a tap", () => setupUp(page));
      // The pointer off the setup screen's fields (a text field takes Enter), on its title.
      await tap(...await pagePoint(page, 160, 8));
      const enter = await centre('[data-button="enter"]');
      await touches("touchStart", [{ x: enter.x, y: enter.y, id: 1 }]);
      await sleep(80);
      await touches("touchEnd", []);
      await waitFor("the survival clocks", async () => ({ ok: (await survivalClockPixels(page)) > 15 }), 15000, 100);

      // Each worm turns across its way: down when it runs sideways, else right; player 1's pad is
      // on the right, player 2's on the left, both pressed at once.
      const pads = [await centre("#pad1"), await centre("#pad2")];
      await turnSeen("both worms turned by their touch pads", async () => {
        const from = [];
        for (const player of [0, 1]) from.push(await heading(page, player));
        const points = from.map((w, player) => {
          const pad = pads[player];
          return w.horizontal ? { x: pad.x, y: pad.y + pad.r * 0.7, id: 10 + player } : { x: pad.x + pad.r * 0.7, y: pad.y, id: 10 + player };
        });
        await touches("touchStart", points);
        await sleep(120);
        await touches("touchEnd", []);
        await sleep(700);
        const seen = [];
        for (const player of [0, 1]) {
          const axis = from[player].horizontal ? "y" : "x";
          const r = turnedWay(await movedSince(page, player, from[player], axis));
          seen.push({ ok: r.ok, why: `worm ${player + 1} went ${r.why} ${axis}` });
        }
        return { ok: seen.every((r) => r.ok), why: seen.map((r) => r.why).join(", ") };
      });
      await ctx.close();
    });

    await t.test("game pads: A chooses, Start starts, and in a round the second pad steers the second worm", async () => {
      // The browser's Gamepad API, answered by pads of the test's own in the standard layout.
      const { page, ctx, problems: p } = await openPage(browser, url, { before: () => {
        window.testPads = [null, null];
        navigator.getGamepads = () => window.testPads;
      } });
      problems.push(p);
      const plug = (index) => page.evaluate((index) => {
        window.testPads[index] = { index, connected: true, axes: [0, 0, 0, 0],
          buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
        window.dispatchEvent(new Event("gamepadconnected"));
      }, index);
      const hold = async (index, button) => {
        await page.evaluate((index, button) => { window.testPads[index].buttons[button].pressed = true; }, index, button);
        await sleep(150);
        await page.evaluate((index, button) => { window.testPads[index].buttons[button].pressed = false; }, index, button);
      };
      const A = 0, Start = 9, DpadDown = 13, DpadRight = 15;
      await walkToSetup(page, 1);
      await waitFor("the main menu", () => menuUp(page));
      await plug(0);
      await hold(0, A);
      await waitFor("the setup screen after A", () => setupUp(page));
      // Down to the colour field (the name field takes Enter as the end of the name), then Start.
      await hold(0, DpadDown);
      await hold(0, Start);
      await waitFor("the survival clocks after Start", async () => ({ ok: (await survivalClockPixels(page)) > 15 }), 15000, 100);
      await plug(1);
      await turnSeen("the second worm turned by the second pad", async () => {
        const from = await heading(page, 1);
        await hold(1, from.horizontal ? DpadDown : DpadRight);
        await sleep(600);
        return turnedWay(await movedSince(page, 1, from, from.horizontal ? "y" : "x"));
      });
      await ctx.close();
    });

    await t.test("the picture keeps 4:3 inside any window, the lines under it never push it out", async () => {
      const { page, ctx, problems: p } = await openPage(browser, url);
      problems.push(p);
      await waitForGraphics(page);
      for (const [width, height] of [[1000, 800], [640, 480], [400, 700], [1600, 500], [120, 90]]) {
        await page.setViewport({ width, height });
        const box = await waitFor(`the layout at ${width} x ${height}`, () => page.evaluate(() => {
          const r = document.getElementById("canvas").getBoundingClientRect();
          return { x: r.x, y: r.y, w: r.width, h: r.height, scroll: document.scrollingElement.scrollHeight, inner: innerHeight,
            innerW: innerWidth };
        }));
        const where = `at ${width} x ${height}: ${JSON.stringify(box)}`;
        assert.ok(box.w > 0 && box.h > 0, `no picture ${where}`);
        assert.ok(Math.abs(box.w * 3 - box.h * 4) <= 4, `not 4:3 ${where}`);
        assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.w <= box.innerW + 0.5 && box.y + box.h <= box.inner + 0.5, `outside the window ${where}`);
        assert.ok(box.scroll <= box.inner, `the page scrolls ${where}`);
        assert.ok(box.h >= height * 0.5 || box.w >= width * 0.9, `the picture takes too little ${where}`);
      }
      await ctx.close();
    });

    await t.test("once loaded, the page plays again with the server stopped", async () => {
      const own = await serve(site);
      const ownUrl = `http://127.0.0.1:${own.port}/index.html`;
      const { page, ctx, problems: p } = await openPage(browser, ownUrl);
      problems.push(p);
      await waitForGraphics(page);
      await waitFor("the offline copy", () => page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        const cache = await caches.open("zulan");
        const kept = (await cache.keys()).map((r) => new URL(r.url).pathname);
        return { ok: ["/zulan.wasm", "/zulan.dat", "/zulan.js", "/index.html", "/page.js"].every((f) => kept.includes(f)), why: kept.join() };
      }));
      await own.close();
      await page.reload();
      await waitForGraphics(page);
      await walkToSetup(page, 1);
      await waitFor("the main menu offline", () => menuUp(page));
      await ctx.close();
    });
  } finally {
    await chromium.close();
    await server.close();
  }
  assert.deepEqual(problems.flat(), [], "the pages raised no error");
});
