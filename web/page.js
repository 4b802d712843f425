// The page around the game: it downloads the program and zulan.dat (with a bar showing how far),
// opens the player's files kept in the browser (IndexedDB), then lets the program start. Each
// file the game saves is kept at once and alone; a high-score table another tab saved meanwhile
// is merged in by the game's own rules. The page says in words what went wrong when something
// did, offers to play again when the game ends, gives a touch screen two direction pads and the
// game's buttons, reads game pads, shows the figures the machine reports and offers the last
// screenshot for download.
"use strict";
(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $("canvas");
  const screen = $("screen");
  const notice = $("notice");
  const loading = $("loading");
  const progress = $("progress");
  const status = $("status");
  const figures = $("figures");
  const download = $("download");
  const KeptFiles = ["zulan.cfg", "zulan.hi", "zulan.settings"];
  const printed = [];
  const errors = [];
  let failed = false;

  // One sentence in the page, over the picture; `extra` (an element) goes under it.
  function fail(sentence, extra) {
    failed = true;
    loading.hidden = true;
    notice.replaceChildren();
    const p = document.createElement("p");
    p.textContent = sentence;
    notice.append(p);
    if (extra) notice.append(extra);
    notice.hidden = false;
  }
  function playAgain(label) {
    const button = document.createElement("button");
    button.type = "button";
    button.id = "again";
    button.textContent = label || "Play again";
    button.addEventListener("click", () => location.reload());
    return button;
  }

  // Words after "?" become the program's command line, "&" or "+" between them:
  // index.html?-more, index.html?--seed=7&--no-mouse.
  function commandLine() {
    const words = [];
    for (const part of location.search.replace(/^\?/, "").split(/[&+]/)) {
      let word;
      try {
        word = decodeURIComponent(part);
      } catch {
        word = part;
      }
      if (!word) continue;
      const option = /^(--[a-z-]+)=(.*)$/.exec(word);
      if (option) words.push(option[1], option[2]);
      else words.push(word);
    }
    return words;
  }
  const words = commandLine();
  const answersOnly = words.includes("--help") || words.includes("--version");

  // Downloads with the bar: the bytes of every file so far over the sizes the server told.
  const downloads = {};
  function showProgress() {
    let got = 0, total = 0, known = true;
    for (const d of Object.values(downloads)) {
      got += d.got;
      if (d.total) total += d.total;
      else known = false;
    }
    if (known && total > 0) progress.value = got / total;
    else progress.removeAttribute("value");
  }
  async function fetchWithProgress(name, what) {
    let response;
    try {
      response = await fetch(name);
    } catch (error) {
      throw new Error(`${what} (${name}) could not be loaded: the server does not answer. Check the connection, then reload the page.`);
    }
    if (!response.ok) {
      throw new Error(`${what} (${name}) could not be loaded: the server answered "${response.status} ${response.statusText}". ` +
        `It must lie beside this page; reload once it does.`);
    }
    const d = downloads[name] = { got: 0, total: Number(response.headers.get("Content-Length")) || 0 };
    if (!response.body) return new Uint8Array(await response.arrayBuffer());
    const reader = response.body.getReader();
    const parts = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      d.got += value.length;
      showProgress();
    }
    const bytes = new Uint8Array(d.got);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  // The player's files in IndexedDB: one record a file, written whenever the game saves it.
  const storage = makeStorage();
  function makeStorage() {
    const s = { db: null, saving: 0, saved: 0, failed: 0, merged: 0, refreshed: 0, why: "" };
    const warn = (why) => {
      s.why = why;
      $("warning").textContent = "This browser keeps nothing for this page (" + why + "): the game runs, " +
        "but its settings and high scores will not be kept.";
      $("warning").hidden = false;
    };
    s.open = () => new Promise((resolve) => {
      let request;
      try {
        if (!window.indexedDB) throw new Error("it has no IndexedDB");
        request = indexedDB.open("zulan", 1);
      } catch (error) {
        warn(error.message.includes("IndexedDB") ? error.message : "its storage is blocked");
        resolve(null);
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore("files");
      request.onsuccess = () => {
        s.db = request.result;
        // Another version of the page wants the store: this one lets go.
        s.db.onversionchange = () => s.db.close();
        resolve(s.db);
      };
      request.onerror = () => {
        warn("its storage is blocked");
        resolve(null);
      };
      request.onblocked = () => {
        warn("its storage is held by another version of the page");
        resolve(null);
      };
    });
    s.read = (names) => new Promise((resolve) => {
      const found = {};
      if (!s.db) return resolve(found);
      const tx = s.db.transaction("files", "readonly");
      for (const name of names) {
        const get = tx.objectStore("files").get(name);
        get.onsuccess = () => { if (get.result) found[name] = new Uint8Array(get.result); };
      }
      tx.oncomplete = () => resolve(found);
      tx.onerror = tx.onabort = () => resolve(found);
    });
    // Files an earlier version of the page kept (emscripten's IDBFS, a database named after the
    // folder) and this store has not yet: taken over once, and kept here by the next save.
    s.takeEarlier = (found) => new Promise((resolve) => {
      const missing = KeptFiles.filter((name) => !found[name]);
      if (!s.db || !missing.length || !indexedDB.databases) return resolve(found);
      indexedDB.databases().then((list) => {
        if (!list.some((d) => d.name === "/zulan")) return resolve(found);
        const open = indexedDB.open("/zulan");
        open.onerror = () => resolve(found);
        open.onsuccess = () => {
          const db = open.result;
          let tx;
          try {
            tx = db.transaction("FILE_DATA", "readonly");
          } catch {
            db.close();
            return resolve(found);
          }
          for (const name of missing) {
            const get = tx.objectStore("FILE_DATA").get("/zulan/" + name);
            get.onsuccess = () => {
              const entry = get.result;
              if (!entry || !entry.contents) return;
              found[name] = new Uint8Array(entry.contents);
              s.put(name, found[name]);
            };
          }
          tx.oncomplete = tx.onerror = tx.onabort = () => {
            db.close();
            resolve(found);
          };
        };
      }, () => resolve(found));
    });
    // A file as the game wrote it. A high-score table the store holds that this tab's lacks rows
    // of (another tab saved a game meanwhile) is merged into this one first, and this tab's own
    // file takes the merged table too.
    // A page being left (a reload, a closed tab) may be gone before IndexedDB has the file: the
    // browser's synchronous store holds it too, until the next visit has put it in its place.
    const Pending = "zulan.pending:";
    s.leaving = false;
    s.keepPending = (name, bytes) => {
      try {
        localStorage.setItem(Pending + name, btoa(String.fromCharCode(...bytes)));
      } catch { /* no synchronous store either */ }
    };
    s.takePending = (found) => {
      for (const name of KeptFiles) {
        let text = null;
        try { text = localStorage.getItem(Pending + name); } catch { /* none */ }
        if (text === null) continue;
        const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
        found[name] = bytes;
        s.put(name, bytes, () => { try { localStorage.removeItem(Pending + name); } catch { /* none */ } });
      }
      return found;
    };
    s.put = (name, bytes, done) => {
      if (!s.db) return;
      const tx = s.db.transaction("files", "readwrite");
      tx.objectStore("files").put(bytes, name);
      tx.oncomplete = done;
    };
    s.save = (name, bytes) => {
      if (s.leaving) s.keepPending(name, bytes);
      if (!s.db) return;
      s.saving++;
      let tx;
      try {
        tx = s.db.transaction("files", "readwrite");
      } catch (error) {
        s.saving--;
        s.failed++;
        warn("its storage refused a save: " + error.message);
        return;
      }
      const files = tx.objectStore("files");
      if (name === "zulan.hi") {
        const get = files.get(name);
        get.onsuccess = () => {
          let keep = bytes;
          const theirs = get.result ? new Uint8Array(get.result) : null;
          if (theirs && !sameBytes(theirs, bytes)) {
            const merged = mergeScores(bytes, theirs);
            if (merged) {
              keep = merged;
              s.merged++;
              putFile(name, merged);
            }
          }
          files.put(keep, name);
        };
      } else {
        files.put(bytes, name);
      }
      tx.oncomplete = () => {
        s.saving--;
        s.saved++;
        if (channel) channel.postMessage(name);
      };
      tx.onerror = tx.onabort = () => {
        s.saving--;
        s.failed++;
        warn("its storage refused a save: " + (tx.error ? tx.error.message : "no reason given"));
      };
    };
    return s;
  }
  const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
  // The game's own merge of two tables (zulan_web_merge_scores): the merged bytes, or null.
  function mergeScores(ours, theirs) {
    const a = Module._malloc(ours.length), b = Module._malloc(theirs.length);
    try {
      Module.HEAPU8.set(ours, a);
      Module.HEAPU8.set(theirs, b);
      return Module._zulan_web_merge_scores(a, ours.length, b, theirs.length) ? Module.HEAPU8.slice(a, a + ours.length) : null;
    } finally {
      Module._free(a);
      Module._free(b);
    }
  }
  // Writes one of the player's files where the game reads it, known to the machine as seen, so
  // it does not count as a save of the game's.
  function putFile(name, bytes) {
    const path = "/zulan/" + name;
    FS.writeFile(path, bytes);
    const k = Module.zulanKept;
    if (k && k.stamp) k.stamps[path] = k.stamp(path);
  }
  // Another tab saved a table: this tab's file follows, so the game reads the latest one.
  const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("zulan-files") : null;
  if (channel) {
    channel.onmessage = async (event) => {
      if (event.data !== "zulan.hi" || !Module.zulanStarted) return;
      const found = await storage.read(["zulan.hi"]);
      if (!found["zulan.hi"]) return;
      let mine = null;
      try { mine = FS.readFile("/zulan/zulan.hi"); } catch { /* none yet */ }
      if (mine && sameBytes(mine, found["zulan.hi"])) return;
      putFile("zulan.hi", found["zulan.hi"]);
      storage.refreshed++;
    };
  }

  // What the game printed on its error output, without its "zulan: " prefix.
  const lastError = () => (errors.length ? errors[errors.length - 1].replace(/^zulan: /, "") : "");
  function ended(code) {
    Module.zulanEnded = { status: code };
    if (answersOnly && code === 0) {
      const pre = document.createElement("pre");
      pre.textContent = printed.join("\n");
      fail(words.includes("--help")
        ? "The words after ? in the address are the game's command line; it knows these:"
        : "This is the game's version:", pre);
      return;
    }
    if (code === 0) {
      fail("The game has ended.", playAgain());
    } else if (code === 2) {
      const link = document.createElement("p");
      link.innerHTML = '<a href="index.html">Play without them</a> · <a href="index.html?--help">the words it knows</a>';
      fail(`The address asks the game for something it does not know (${lastError()}): take the words after ? away, or use only the ones ?--help lists.`, link);
    } else if (/zulan\.dat/.test(lastError())) {
      fail(`The game's data file zulan.dat is damaged (${lastError().replace(/^zulan\.dat: /, "")}). ` +
        "Reload the page to fetch it again; if it stays damaged, the copy on the server must be replaced.", playAgain("Reload"));
    } else {
      fail(`The game stopped with an error${lastError() ? " (" + lastError() + ")" : ""}. Reload the page to start it again.`,
        playAgain("Reload"));
    }
  }

  window.Module = {
    arguments: words,
    zulanStorage: storage,
    // The program is fetched by the page itself, for the bar and a sentence when it is missing.
    instantiateWasm(imports, receive) {
      fetchWithProgress("zulan.wasm", "The game's program").then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => receive(result.instance, result.module))
        .catch((error) => fail(error.message.includes("could not be loaded") ? error.message
          : "The game's program (zulan.wasm) is damaged and cannot start (" + error.message + "). Reload the page."));
      return {};
    },
    preRun: [function () {
      FS.mkdir("/data");
      FS.mkdir("/zulan");
      Module.addRunDependency("zulan.dat");
      fetchWithProgress("zulan.dat", "The game's data").then((bytes) => {
        FS.writeFile("/data/zulan.dat", bytes);
        Module.removeRunDependency("zulan.dat");
      }).catch((error) => fail(error.message));
      // The player's own files, as the browser kept them from the last visit.
      Module.addRunDependency("zulan-files");
      storage.open().then(() => storage.read(KeptFiles)).then((found) => storage.takeEarlier(found))
        .then((found) => storage.takePending(found)).then((found) => {
        for (const [name, bytes] of Object.entries(found)) FS.writeFile("/zulan/" + name, bytes);
        Module.zulanLoaded = true;
        Module.removeRunDependency("zulan-files");
      });
    }],
    onRuntimeInitialized() {
      Module.zulanStarted = true;
      loading.hidden = true;
    },
    onAbort(what) {
      if (!failed) fail("The game's program stopped (" + what + "). Reload the page to start it again.", playAgain("Reload"));
    },
    print(text) {
      printed.push(text);
      console.log(text);
    },
    printErr(text) {
      if (text.startsWith("zulan: ")) errors.push(text);
      console.warn(text);
    },
    onZulanEnded: ended,
    // (The game names its files by their paths in /zulan; the store by their names.)
    onZulanFileSaved: (path, bytes) => storage.save(path.split("/").pop(), bytes),
    // Pictures a second: what reached the canvas, not the frames the game built.
    onZulanFigures(f) {
      const last = Module.zulanLastFigures;
      if (last && f.presents >= last.presents && f.busyMs > last.busyMs) {
        const frames = f.frames - last.frames;
        const work = frames > 0 ? (f.busyMs - last.busyMs) / frames : 0;
        figures.textContent = (f.presents - last.presents) * 2 + " pictures/s · " + work.toFixed(2) + " ms of work a frame";
      }
      Module.zulanLastFigures = f;
    },
    onZulanFileOffered(name, bytes) {
      if (download.href) URL.revokeObjectURL(download.href);
      download.href = URL.createObjectURL(new Blob([bytes], { type: "image/bmp" }));
      download.download = name.split("/").pop();
      download.classList.add("ready");
    },
  };

  // The program itself; a page without it says so.
  const program = document.createElement("script");
  program.src = "zulan.js";
  program.async = true;
  program.onerror = () => fail("The game's program (zulan.js) could not be loaded from the server: it must lie beside this page; reload once it does.");
  document.body.append(program);

  // (Before the game's own, which saves the configuration as the page goes.)
  window.addEventListener("pagehide", () => { storage.leaving = true; });
  window.addEventListener("pageshow", () => { storage.leaving = false; });

  $("fullscreen").addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (screen.requestFullscreen) screen.requestFullscreen().catch(() => {});
    canvas.focus();
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  window.addEventListener("load", () => canvas.focus());

  // The page's own controls: a pad's directions (its player's: 0 the first, 1 the second), and the
  // buttons Enter, Esc and Pause, which press those keys.
  const Pad = { up: 0, left: 1, down: 2, right: 3, enter: 4, escape: 5, pause: 6 };
  const press = (player, button, down) => {
    if (!Module.zulanStarted) return;
    if (button < Pad.enter) Module._zulan_web_pad(player, button, down ? 1 : 0);
    else Module._zulan_web_button(button - Pad.enter, down ? 1 : 0);
  };

  // A touch screen gets a direction pad for each player at each side and the game's buttons;
  // each finger presses what it is on, and a finger sliding over a pad turns as it goes.
  const touch = navigator.maxTouchPoints > 0 || matchMedia("(any-pointer: coarse)").matches;
  const controls = $("controls");
  if (touch) {
    controls.hidden = false;
    document.body.classList.add("touch");
    const held = new Map();  // pointer id -> [player, button]
    const aim = (element, x, y) => {
      if (element.dataset.button) return Pad[element.dataset.button];
      const r = element.getBoundingClientRect();
      const dx = x - (r.left + r.width / 2), dy = y - (r.top + r.height / 2);
      if (Math.hypot(dx, dy) < r.width * 0.12) return -1;
      return Math.abs(dx) > Math.abs(dy) ? (dx < 0 ? Pad.left : Pad.right) : (dy < 0 ? Pad.up : Pad.down);
    };
    const move = (e, element) => {
      const player = Number(element.dataset.player);
      const button = aim(element, e.clientX, e.clientY);
      const before = held.get(e.pointerId);
      if (before && before[1] === button) return;
      if (before) press(before[0], before[1], false);
      if (button >= 0) {
        press(player, button, true);
        held.set(e.pointerId, [player, button]);
      } else {
        held.delete(e.pointerId);
      }
      element.dataset.held = button >= 0 ? Object.keys(Pad)[button] : "";
    };
    const release = (e) => {
      const before = held.get(e.pointerId);
      if (before) press(before[0], before[1], false);
      held.delete(e.pointerId);
      e.currentTarget.dataset.held = "";
    };
    for (const element of controls.querySelectorAll("[data-player]")) {
      element.addEventListener("pointerdown", (e) => {
        e.preventDefault();
        element.setPointerCapture(e.pointerId);
        move(e, element);
      });
      element.addEventListener("pointermove", (e) => { if (held.has(e.pointerId) || e.buttons) move(e, element); });
      element.addEventListener("pointerup", release);
      element.addEventListener("pointercancel", release);
    }
  } else if (!matchMedia("(any-pointer: fine)").matches && !matchMedia("(any-hover: hover)").matches) {
    // No touch, no mouse: most likely no keyboard either (a television, a console's browser).
    $("needs").hidden = false;
  }

  // Fingers on the screen, anywhere: the machine sleeps by the browser's pictures meanwhile.
  Module.zulanTouches = 0;
  const fingers = new Set();
  const finger = (e) => {
    if (e.pointerType !== "touch") return;
    if (e.type === "pointerdown") fingers.add(e.pointerId);
    else fingers.delete(e.pointerId);
    Module.zulanTouches = fingers.size;
    if (fingers.size && Module.zulanPage) Module.zulanPage.byFrames();
  };
  for (const type of ["pointerdown", "pointerup", "pointercancel"]) window.addEventListener(type, finger, true);

  // Game pads in the browser's standard layout, read whenever the game wakes up.
  let pads = 0;
  window.addEventListener("gamepadconnected", () => { pads++; });
  window.addEventListener("gamepaddisconnected", () => {
    pads = Math.max(0, pads - 1);
    for (let i = 0; i < 2; ++i) if (Module._zulan_web_gamepad) Module._zulan_web_gamepad(i, 0, 0, 0);
  });
  Module.zulanBeforeWake = () => {
    if (!pads || !navigator.getGamepads) return;
    const list = navigator.getGamepads();
    for (let i = 0, player = 0; i < list.length && player < 2; ++i) {
      const g = list[i];
      if (!g || !g.connected) continue;
      const on = (k) => (g.buttons[k] && g.buttons[k].pressed ? 1 : 0);
      // D-pad up, left, down, right; A, B, Start, Back.
      const bits = on(12) | on(14) << 1 | on(13) << 2 | on(15) << 3 | on(0) << 4 | on(1) << 5 | on(9) << 6 | on(8) << 7;
      const axis = (k) => Math.round(Math.max(-1, Math.min(1, g.axes[k] || 0)) * 32767);
      Module._zulan_web_gamepad(player++, bits, axis(0), axis(1));
    }
  };

  // Offline: a service worker keeps the page, the program and the data for the next visit.
  if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("sw.js").catch((error) => console.warn("zulan: no offline copy (" + error.message + ")"));
  }
  status.textContent = "";
})();
