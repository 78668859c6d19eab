// The game's offline copy. Installing this worker stores every file of one build under a cache
// named after the build; once it is active, older builds' caches go. The page itself comes from
// the network whenever there is one (so a new build is played on the visit after it is built), and
// from the copy without one. The game's files carry the build in their addresses, so a page never
// mixes two builds.
'use strict';
var BUILD = '@AXE_VERSION@';
var CACHE = 'axeoar-' + BUILD;
var FILES = @AXE_FILES@;
var PAGE_WAIT_MS = 4000;  // a network that does not answer by then counts as none

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('axeoar-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

function fromCopy(request) {
  return caches.open(CACHE).then(function (cache) {
    return cache.match(request.mode === 'navigate' ? './' : request, { ignoreSearch: request.mode === 'navigate' });
  });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(new Promise(function (resolve) {
      var settled = false;
      var fallBack = function () {
        if (settled) return;
        settled = true;
        fromCopy(request).then(function (copy) { resolve(copy || fetch(request)); });
      };
      var timer = setTimeout(fallBack, PAGE_WAIT_MS);
      fetch(request).then(function (response) {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        resolve(response);
      }, function () { clearTimeout(timer); fallBack(); });
    }));
    return;
  }
  event.respondWith(fromCopy(request).then(function (copy) { return copy || fetch(request); }));
});
