// The page's service worker: keeps the page's files so that after one visit the game starts
// offline. The build writes the list below, each file with the SHA-256 of its content, so this
// script changes with every build that changes a file, and the browser installs it anew. A new
// one fills a cache of its own (files whose content it already has are copied, the others
// fetched and checked against their hash) and only then takes over and drops the old caches: a
// page never gets files of two builds.
var pageFiles = {}; // path -> SHA-256 in hex, written by the build
// The host's own files (its settings, web/settings.js): not the build's, so not checked
// against it. Taken fresh from the network while it answers, else as last kept.
var deploymentFiles = {'zelk-drift.toml': true};
var cachePrefix = 'zelk-drift-';

function buildName() {
  var all = Object.keys(pageFiles).sort().map(function (path) { return pageFiles[path]; });
  return cachePrefix + hashText(all.join(''));
}
// A short name for the build (not for checking anything: the files' own hashes do that).
function hashText(text) {
  var h = 2166136261;
  for (var i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619) >>> 0;
  return h.toString(16);
}
var cacheName = buildName();

function keyOf(path) {
  return new URL(path + '?v=' + pageFiles[path], self.registration.scope).href;
}
function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
    return ('0' + b.toString(16)).slice(-2);
  }).join('');
}

async function fetchChecked(path) {
  var response = await fetch(keyOf(path), {cache: 'no-cache'});
  if (!response.ok) throw new Error(path + ': HTTP ' + response.status);
  var body = await response.arrayBuffer();
  var digest = hex(await crypto.subtle.digest('SHA-256', body));
  if (digest !== pageFiles[path]) throw new Error(path + ': not the content of this build');
  return new Response(body, {headers: {'Content-Type': response.headers.get('Content-Type') || ''}});
}

async function fill() {
  var cache = await caches.open(cacheName);
  var names = (await caches.keys()).filter(function (n) {
    return n !== cacheName && n.indexOf(cachePrefix) === 0;
  });
  for (var path of Object.keys(pageFiles)) {
    var key = keyOf(path);
    if (await cache.match(key)) continue;
    var kept = null;
    for (var name of names) {
      kept = await (await caches.open(name)).match(key);
      if (kept) break;
    }
    await cache.put(key, kept || await fetchChecked(path));
  }
  for (var file of Object.keys(deploymentFiles)) {
    var response = await fetch(new URL(file, self.registration.scope).href, {cache: 'no-cache'});
    if (!response.ok) throw new Error(file + ': HTTP ' + response.status);
    await cache.put(deploymentKey(file), response);
  }
}

function deploymentKey(path) {
  return new URL(path, self.registration.scope).href;
}

function fromNetworkElseKept(request, path) {
  return fetch(request).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(cacheName).then(function (cache) { return cache.put(deploymentKey(path), copy); });
    }
    return response;
  }, function () {
    return caches.open(cacheName).then(function (cache) {
      return cache.match(deploymentKey(path));
    }).then(function (kept) { return kept || Response.error(); });
  });
}

self.addEventListener('install', function (event) {
  event.waitUntil(fill().then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      return n.indexOf(cachePrefix) === 0 && n !== cacheName;
    }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
  var path = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (path in deploymentFiles) {
    event.respondWith(fromNetworkElseKept(request, path));
    return;
  }
  if (!(path in pageFiles)) return;
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(keyOf(path));
  }).then(function (kept) {
    return kept || fetch(request);
  }));
});
