// The page around the game: it fetches zulan.dat, opens the player's files kept in the
// browser (IndexedDB), then lets the program start; it shows the figures the machine reports
// and offers the last screenshot for download.
"use strict";
(function () {
  const status = document.getElementById("status");
  const figures = document.getElementById("figures");
  const download = document.getElementById("download");
  const canvas = document.getElementById("canvas");
  const screen = document.getElementById("screen");
  let last = null;

  function say(text) { status.textContent = text; }

  // Words after "?" become the program's command line, "&" or "+" between them:
  // index.html?-more, index.html?--seed=7&--no-mouse.
  function commandLine() {
    const words = [];
    for (const part of location.search.replace(/^\?/, "").split(/[&+]/)) {
      const word = decodeURIComponent(part);
      if (!word) continue;
      const option = /^(--[a-z-]+)=(.*)$/.exec(word);
      if (option) words.push(option[1], option[2]);
      else words.push(word);
    }
    return words;
  }

  window.Module = {
    arguments: commandLine(),
    preRun: [function () {
      FS.mkdir("/data");
      FS.mkdir("/zulan");
      Module.addRunDependency("zulan.dat");
      fetch("zulan.dat").then((response) => {
        if (!response.ok) throw new Error("zulan.dat: " + response.status + " " + response.statusText);
        return response.arrayBuffer();
      }).then((bytes) => {
        FS.writeFile("/data/zulan.dat", new Uint8Array(bytes));
        Module.removeRunDependency("zulan.dat");
      }).catch((error) => say("Cannot load the game's data (" + error.message + ")"));
      // The player's own files, as the browser kept them from the last visit.
      FS.mount(IDBFS, {}, "/zulan");
      Module.addRunDependency("zulan-files");
      FS.syncfs(true, (error) => {
        if (error) console.warn("zulan: the browser keeps no files here (" + error + ")");
        Module.zulanLoaded = true;
        Module.removeRunDependency("zulan-files");
      });
    }],
    onRuntimeInitialized: function () { say(""); },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onZulanFigures: function (f) {
      if (last && f.frames > last.frames) {
        const frames = f.frames - last.frames;
        const work = (f.busyMs - last.busyMs) / frames;
        figures.textContent = frames * 2 + " frames/s · " + work.toFixed(2) + " ms of work a frame";
      }
      last = f;
    },
    onZulanFileOffered: function (name, bytes) {
      if (download.href) URL.revokeObjectURL(download.href);
      download.href = URL.createObjectURL(new Blob([bytes], { type: "image/bmp" }));
      download.download = name.split("/").pop();
      download.hidden = false;
    },
  };

  document.getElementById("fullscreen").addEventListener("click", () => {
    if (screen.requestFullscreen) screen.requestFullscreen().catch(() => {});
    canvas.focus();
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  window.addEventListener("load", () => canvas.focus());
})();
