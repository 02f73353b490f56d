// Keeps this build's files so the game loads and plays with no network. The build writes its own
// identity into the first line's constant (a digest of its files), so a new build is a new
// worker: it fetches its files whole, takes over, and drops the caches of builds before it.
const kBuild = '@TUMBLET_BUILD_ID@';
const kCache = 'tumblet-' + kBuild;
const kFiles = ['./', 'index.html', 'index.js', 'index.wasm', 'index.data',
                'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', event => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // Past the HTTP cache, so no file of the build before slips in.
    await cache.addAll(kFiles.map(f => new Request(f, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('tumblet-') && name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The build's files from the cache (a page's parameters are its command line, not another
// file); anything else from the network as usual.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const kept = await cache.match(request, { ignoreSearch: true });
    return kept || fetch(request);
  })());
});
