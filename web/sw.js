// The page's offline copy: at its first visit the page, the program and zulan.dat are put in a
// cache; every later request asks the server first and keeps what it answers, so a new version
// served replaces the copy, and the cache answers only when the server does not.
"use strict";
const Cache = "zulan";
const Files = ["./", "index.html", "page.js", "page.css", "zulan.js", "zulan.wasm", "zulan.dat",
  "manifest.webmanifest", "icons/zulan-32.png", "icons/zulan-192.png", "icons/zulan-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(Cache).then((cache) => cache.addAll(Files.map((f) => new Request(f, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(Cache);
    try {
      const response = await fetch(request, { cache: "no-cache" });
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (error) {
      // Offline: the copy, the page's own address with its words after "?" included.
      const kept = await cache.match(request, { ignoreSearch: request.mode === "navigate" });
      if (kept) return kept;
      throw error;
    }
  })());
});
