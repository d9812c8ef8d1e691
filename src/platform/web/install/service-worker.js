// The game's service worker: keeps one build's files so that the next visit loads from the
// device and the game plays without a connection. The packaging step fills in the build's
// version and its files; a new build changes this script, which is how a browser learns of it
// (its one request of a visit, revalidated), installs the new files and drops the old.
//
// The page and its files come from the cache first. The backend (/api/), the promotion folder
// (/promo/) and anything the build does not hold go to the network untouched: the game keeps
// what it must send while offline and its promotion content on the device itself.
const version = '@VERSION@';
const files = [@FILES@];
const page = 'updraft.html';
const cacheName = 'updraft-' + version;
const scope = new URL(self.registration.scope);

self.addEventListener('install', (event) => {
  // A hashed name's copy in the HTTP cache is that file (the first visit's download, not sent
  // twice); the others are revalidated, so that no older build's copy is kept.
  const versioned = /\.[0-9a-f]{16}\.[a-z]+$/;
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: versioned.test(file) ? 'default' : 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('updraft-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The build's file a request names ("" when none): the page answers for the scope's root and
// for any address of it (its query carries the game's options).
function buildFileOf(request) {
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return '';
  const name = url.pathname.slice(scope.pathname.length);
  const file = request.mode === 'navigate' && (name === '' || name === page) ? page : name;
  return files.includes(file) ? file : '';
}

self.addEventListener('fetch', (event) => {
  const file = buildFileOf(event.request);
  if (!file) return; // the network's, as if there were no worker
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(file, { ignoreVary: true, ignoreSearch: true }))
    .then((answer) => answer || fetch(event.request)));
});
