// The offline copy of Steplog: the app's files are cached on the first visit and served from the
// cache afterwards; banners are cached as the lists first show them. A new build (another
// version in the list below) replaces the old copy when the page next loads.
'use strict';
const VERSION = '@STEPLOG_WEB_VERSION@';
const APP_CACHE = 'steplog-app-' + VERSION;
const BANNER_CACHE = 'steplog-banners';
const APP_FILES = [
  './', 'index.html', 'steplog-web.js', 'manifest.webmanifest', 'steplog.js', 'steplog.wasm',
  'steplog.worker.js', 'steplog.data', 'icons/256x256.png', 'icons/512x512.png',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(APP_CACHE).then((c) => c.addAll(APP_FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('steplog-app-') && k !== APP_CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const banner = url.pathname.includes('/resources/Banners/');
  event.respondWith((async () => {
    const cache = await caches.open(banner ? BANNER_CACHE : APP_CACHE);
    const hit = await cache.match(request, { ignoreSearch: true });
    if (hit) return hit;
    const answer = await fetch(request);
    if (answer.ok && (banner || APP_FILES.some((f) => url.pathname.endsWith('/' + f.replace('./', ''))))) {
      cache.put(request, answer.clone());
    }
    return answer;
  })());
});
