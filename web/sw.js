// Offline copy of the game: everything the page loads is cached when the worker installs and
// served from the cache from then on. A new build has a new cache name (its files' hash), so
// the browser installs it next to the old copy and drops the old one once it takes over.
const CACHE = 'dotpath-@VERSION@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  // Past the HTTP cache, so that the copy is all of one build.
  const requests = FILES.map((f) => new Request(f, { cache: 'reload' }));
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
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(request, { ignoreSearch: true })
        .then((hit) => hit || (request.mode === 'navigate' ? cache.match('./') : undefined))
        .then((hit) => hit || fetch(request))));
});
