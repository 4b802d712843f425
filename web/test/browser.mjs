// The browser and the server of the browser test: Debian's chromium found on PATH (or named by
// ZULAN_CHROMIUM), and a static server of the built page on 127.0.0.1.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

export function findChromium() {
  if (process.env.ZULAN_CHROMIUM) return process.env.ZULAN_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this name
    }
  }
  throw new Error("no chromium on PATH (scripts/deps.sh ci installs Debian's)");
}

// Headless, with nothing that reaches out of the machine, in a profile of its own. The sandbox
// stays on, except for root, as whom chromium does not start with it.
export function launchFlags(profile) {
  const flags = ["--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--disable-quic", "--no-first-run", `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) flags.push("--no-sandbox");
  return flags;
}

const Types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".dat": "application/octet-stream", ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// Serves `root` on 127.0.0.1 at a free port; resolves to { port, close }. `changes` may name
// files to answer 404 for (`missing`, a Set of paths such as "/zulan.wasm") or to serve other
// bytes for (`bytes`, a Map of paths to Buffers); it can be changed while the server runs.
export function serve(root, changes = {}) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    const file = path.join(root, path.normalize(name === "/" ? "/index.html" : name));
    const headers = { "Content-Type": Types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-store" };
    if (changes.bytes?.has(name)) {
      response.writeHead(200, { ...headers, "Content-Length": changes.bytes.get(name).length });
      response.end(changes.bytes.get(name));
      return;
    }
    if (changes.missing?.has(name) || !file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404, "Not Found");
      response.end();
      return;
    }
    response.writeHead(200, { ...headers, "Content-Length": fs.statSync(file).size });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({
      port: server.address().port,
      close: () => new Promise((done) => { server.closeAllConnections?.(); server.close(done); }),
    }));
  });
}
