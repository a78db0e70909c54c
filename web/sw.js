// Offline copy of the game: everything the page loads is cached when the worker installs and
// served from the cache from then on, so an installed copy starts at once. A new build has a
// new cache name (its files' hash): the browser finds the changed worker on the next start,
// installs it, and it takes over at once and removes the old copy; the page then offers a
// reload, and the start after that is the new build.
const CACHE = 'dotpath-@VERSION@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  // Checked with the server (a file still current comes from the HTTP cache), so that the copy
  // is all of one build without loading the first visit's files twice.
  const requests = FILES.map((f) => new Request(f, { cache: 'no-cache' }));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(requests)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('dotpath-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // Matched in this build's cache by name: opening it would make it again once a newer build
  // has removed it.
  const own = { cacheName: CACHE, ignoreSearch: true };
  event.respondWith(
    caches.match(request, own)
      .then((hit) => hit || (request.mode === 'navigate' ? caches.match('./', own) : undefined))
      .then((hit) => hit || fetch(request)));
});
