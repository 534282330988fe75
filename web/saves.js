// The page's saves: the data folder /saves is kept in IndexedDB (IDBFS).
//
// The game's database commits into the page's memory; between frames, any change made to the
// folder is copied to IndexedDB. A write counts as acknowledged only once the copy that holds it
// has reached IndexedDB, so a tab closed or reloaded after the acknowledgement loses nothing.
// Each copy is the whole folder as it stands at one moment between frames, written in one
// IndexedDB transaction: the database and its journal always arrive as a matching pair. (IDBFS's
// own syncfs picks the changed files at once but reads them only after a wait, when the game
// may have written again: it could store a new journal beside an old database.) The stored form
// is IDBFS's, which reads the folder back at start. Module.zelkSaves tells the page where that
// stands:
//   written        changes made to the folder so far
//   acknowledged   of those, how many IndexedDB holds
//   whenSaved()    a promise, resolved once everything written so far is acknowledged
//   error          why the saves could not be read or copied, if they could not
// When the saves cannot be read at start, nothing is ever copied back: copying the empty
// folder would delete what IndexedDB holds.
//
// Only what changed since the last copy is copied (the files the game wrote, renamed or
// removed); the rest already is in IndexedDB as it is here.
//
// A tab going away cannot wait for IndexedDB: a copy begun as it goes is dropped with the page
// when the reload or close comes first. So what IndexedDB does not yet hold is also written,
// at once, to localStorage (the changed files as they stand and the list of every path), and
// the next start lays that over what it read from IndexedDB before the game opens its saves.
// It is removed as soon as a copy that holds it is acknowledged, so it is never older than
// what IndexedDB holds.
//
// One tab owns the saves (a Web Lock): a second tab says the game is open in another tab and
// offers to play there instead, and reads or writes nothing until the player takes over; the
// tab that loses the lock stops copying and says so. Without IndexedDB (storage turned off, some
// private modes) the game plays with its saves in memory and the page says they will not be
// kept. A copy that fails (a lost quota) is told on the page, and so is the next that works.

Module['zelkSaves'] = (function () {
  var folder = '/saves';
  var lockName = 'zelk-drift-saves';
  var saves = {written: 0, acknowledged: 0, error: null, ready: false, owner: null};
  var syncing = 0; // copies under way
  var blocked = true; // until the saves have been read, and for good once the lock is lost
  var waiters = [];
  var changed = {}; // paths written, renamed or removed since the last copy began
  var copying = []; // the paths of each copy under way
  var copyFailed = false;
  var leftKey = 'zelk-drift-saves-left'; // localStorage: what a tab going away had not copied
  var leftUpTo = 0; // written, when that was stored by this tab; 0: nothing stored

  // A line over the page, in its colours, with an optional button: what the player is told.
  var noticeBox = null;
  function notice(text, button, onClick) {
    if (typeof document === 'undefined') return;
    if (!noticeBox) {
      noticeBox = document.createElement('div');
      noticeBox.id = 'saves-notice';
      noticeBox.setAttribute('role', 'status');
      noticeBox.style.cssText = 'position:fixed;left:50%;top:12px;transform:translateX(-50%);' +
        'z-index:4;max-width:90vw;padding:12px 18px;border-radius:12px;background:#2a2f55;' +
        'color:#fff;font:16px/1.4 sans-serif;text-align:center;box-shadow:0 2px 8px #0008';
      (document.body || document.documentElement).appendChild(noticeBox);
    }
    noticeBox.textContent = text;
    noticeBox.hidden = !text;
    if (button) {
      var b = document.createElement('button');
      b.id = 'saves-take-over';
      b.textContent = button;
      b.style.cssText = 'display:block;margin:10px auto 0;min-height:44px;padding:8px 18px;' +
        'border:0;border-radius:22px;background:#3b6fd6;color:#fff;font:inherit;cursor:pointer';
      b.addEventListener('click', function () { b.disabled = true; onClick(); });
      noticeBox.appendChild(b);
    }
  }
  var noticeTimer = null;
  function briefNotice(text) {
    notice(text);
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(function () { notice(''); }, 3000);
  }

  function inFolder(path) {
    return typeof path === 'string' && (path === folder || path.indexOf(folder + '/') === 0);
  }

  function settle() {
    var still = [];
    waiters.forEach(function (w) {
      if (saves.acknowledged >= w.upTo) w.resolve(saves.acknowledged);
      else if (saves.error) w.reject(new Error(saves.error));
      else still.push(w);
    });
    waiters = still;
  }

  // Logged once, not at every frame's retry.
  function fault(message) {
    if (saves.error !== message) err('zelk-drift: ' + message);
    saves.error = message;
  }

  // Every file and folder below the folder that changed, as it is now, contents copied: the
  // game may write into the same buffers before IndexedDB is reached. `all` lists every path
  // there is, so that what is gone is removed from IndexedDB.
  function snapshot(paths) {
    var entries = {};
    var all = {};
    IDBFS.getLocalSet({mountpoint: folder}, function (e, local) {
      if (e) throw e;
      Object.keys(local.entries).forEach(function (path) {
        all[path] = true;
        if (!(path in paths) && path !== folder) return;
        IDBFS.loadLocalEntry(path, function (e2, entry) {
          if (e2) throw e2;
          if (entry.contents) entry.contents = entry.contents.slice();
          entries[path] = entry;
        });
      });
    });
    return {entries: entries, all: all};
  }

  // Stores the changed `entries` and removes what `all` no longer holds: one transaction, which
  // IndexedDB applies whole or not at all.
  function store(copy, done) {
    var entries = copy.entries;
    IDBFS.getDB(folder, function (e, db) {
      if (e) return done(e);
      var transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e2) {
        return done(e2);
      }
      var files = transaction.objectStore(IDBFS.DB_STORE_NAME);
      try {
        Object.keys(entries).forEach(function (path) { files.put(entries[path], path); });
      } catch (e3) { // a put IndexedDB refuses at once (a quota): nothing of this copy is kept
        try { transaction.abort(); } catch (e4) {}
        return done(e3);
      }
      files.getAllKeys().onsuccess = function (event) {
        event.target.result.forEach(function (path) {
          if (!(path in copy.all)) files.delete(path);
        });
      };
      transaction.oncomplete = function () { done(null); };
      transaction.onabort = function () { done(transaction.error || new Error('transaction aborted')); };
    });
  }

  // `atOnce`: also while a copy is under way (the page is going away and there is no later
  // frame to wait for). IndexedDB applies its transactions in the order they were made.
  function sync(atOnce) {
    if ((syncing > 0 && atOnce !== true) || blocked || saves.acknowledged === saves.written) return;
    var upTo = saves.written;
    var paths = changed;
    changed = {};
    var copy;
    try {
      copy = snapshot(paths);
    } catch (e) {
      Object.assign(changed, paths);
      fault('the saves could not be read for copying: ' + e);
      settle();
      return;
    }
    syncing++;
    copying.push(paths);
    store(copy, function (e) {
      syncing--;
      copying.splice(copying.indexOf(paths), 1);
      if (e) {
        Object.assign(paths, changed); // tried again with what changed since
        changed = paths;
        fault('the saves could not be copied to IndexedDB: ' + e);
        if (!copyFailed) {
          copyFailed = true;
          notice('Progress is not being saved: the browser refused to store it (' +
                 ((e && e.name) || e) + ').');
        }
      } else {
        saves.error = null;
        saves.acknowledged = Math.max(saves.acknowledged, upTo);
        if (leftUpTo > 0 && saves.acknowledged >= leftUpTo) forgetLeft();
        if (copyFailed) {
          copyFailed = false;
          briefNotice('Progress is being saved again.');
        }
      }
      settle();
      if (!e) sync(); // what was written meanwhile
    });
  }

  // ---- What a tab going away had not copied, in localStorage --------------------------------
  function localStore() {
    try {
      return typeof localStorage === 'undefined' ? null : localStorage;
    } catch (e) { // storage turned off
      return null;
    }
  }
  function forgetLeft() {
    leftUpTo = 0;
    var local = localStore();
    try {
      if (local) local.removeItem(leftKey);
    } catch (e) {}
  }
  function toBase64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }
  function fromBase64(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  // Synchronous: the page may be gone before anything asynchronous ends.
  function keepLeft() {
    var local = localStore();
    if (!local || blocked || saves.acknowledged === saves.written) return;
    var paths = Object.assign({}, changed);
    copying.forEach(function (under) { Object.assign(paths, under); });
    try {
      var copy = snapshot(paths);
      var entries = {};
      Object.keys(copy.entries).forEach(function (path) {
        var entry = copy.entries[path];
        entries[path] = {mode: entry.mode, timestamp: +entry.timestamp,
                         contents: entry.contents ? toBase64(entry.contents) : null};
      });
      local.setItem(leftKey, JSON.stringify({entries: entries, all: Object.keys(copy.all)}));
      leftUpTo = saves.written;
    } catch (e) { // a full localStorage: IndexedDB's copy is all there is
      err('zelk-drift: what was not yet saved could not be kept for the next start: ' + e);
    }
  }
  // At start, before the game reads the folder. The record is read whole before anything is
  // laid down: one that does not read leaves the folder as IndexedDB holds it. The files laid
  // down count as written, so the next copy takes them to IndexedDB, and the record goes once
  // that is acknowledged.
  function restoreLeft() {
    var local = localStore();
    var text = null;
    try {
      text = local && local.getItem(leftKey);
    } catch (e) {}
    if (!text) return;
    var all = {};
    var files = [];
    try {
      var left = JSON.parse(text);
      left.all.forEach(function (path) { all[path] = true; });
      Object.keys(left.entries).sort().forEach(function (path) {
        if (!inFolder(path)) throw new Error('a path outside the saves: ' + path);
        var entry = left.entries[path];
        files.push([path, {mode: entry.mode, timestamp: new Date(entry.timestamp),
                           contents: entry.contents === null ? undefined : fromBase64(entry.contents)}]);
      });
    } catch (e) {
      err('zelk-drift: what the last visit had not saved could not be read back (' + e +
          '): the saves are as IndexedDB holds them');
      forgetLeft();
      return;
    }
    function check(e) { if (e) throw e; }
    var here = {};
    IDBFS.getLocalSet({mountpoint: folder}, function (e, set) { check(e); here = set.entries; });
    Object.keys(here).sort().reverse().forEach(function (path) {
      if (!(path in all) && path !== folder) {
        IDBFS.removeLocalEntry(path, check);
        saves.written++;
        changed[path] = true;
      }
    });
    files.forEach(function (file) {
      FS.mkdirTree(file[0].slice(0, file[0].lastIndexOf('/')));
      IDBFS.storeLocalEntry(file[0], file[1], check);
      saves.written++;
      changed[file[0]] = true;
    });
    leftUpTo = saves.written;
  }

  saves.whenSaved = function () {
    var upTo = saves.written;
    return new Promise(function (resolve, reject) {
      waiters.push({upTo: upTo, resolve: resolve, reject: reject});
      settle();
      sync();
    });
  };

  // Every change to a file of the folder goes through one of these.
  function watch(name, pathOf) {
    var inner = FS[name];
    FS[name] = function () {
      var result = inner.apply(this, arguments);
      var paths = pathOf.apply(null, arguments);
      paths = Array.isArray(paths) ? paths : [paths];
      if (paths.some(inFolder)) {
        saves.written++;
        paths.forEach(function (path) { if (inFolder(path)) changed[path] = true; });
      }
      return result;
    };
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    watch('write', function (stream) { return stream && stream.path; });
    watch('truncate', function (path) { return path; });
    watch('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
    watch('unlink', function (path) { return path; });
    watch('rename', function (from, to) { return [from, to]; });
    FS.mkdir(folder);
    addRunDependency('zelk-saves');
    function started() {
      saves.ready = true;
      removeRunDependency('zelk-saves');
    }
    function withoutStorage(why) {
      saves.error = 'the saves cannot be kept (' + why + '): playing with them in memory only';
      err('zelk-drift: ' + saves.error);
      notice('Progress will not be kept: this browser does not let the page store data.');
      started();
    }
    var storage = null;
    try {
      storage = typeof indexedDB === 'undefined' ? null : indexedDB;
    } catch (e) { // some browsers throw when storage is turned off
      storage = null;
    }
    if (!storage) return withoutStorage('no IndexedDB');
    ownTheSaves(function () {
      try {
        FS.mount(IDBFS, {}, folder);
        FS.syncfs(true, function (e) {
          if (e) {
            saves.error = 'the saves could not be read from IndexedDB (playing without them): ' + e;
            err('zelk-drift: ' + saves.error);
            notice('Progress will not be kept: the saves could not be read (' +
                   ((e && e.name) || e) + ').');
          } else {
            try {
              restoreLeft();
            } catch (e2) {
              err('zelk-drift: what the last visit had not saved could not be laid down: ' + e2);
            }
            blocked = false;
          }
          started();
        });
      } catch (e) {
        withoutStorage(String(e));
      }
    });
  });

  // Runs `start` once this tab holds the saves' lock, which it keeps until it closes or
  // another tab takes it. Browsers without Web Locks start at once.
  function ownTheSaves(start) {
    var locks = typeof navigator !== 'undefined' && navigator.locks;
    if (!locks) {
      saves.owner = 'no locks';
      start();
      return;
    }
    function hold(lock) {
      saves.owner = 'this tab';
      start();
      return new Promise(function () {}); // held for the life of the page
    }
    function lost(error) {
      if (!error || error.name !== 'AbortError') return;
      blocked = true; // another tab took the saves: nothing more is copied from here
      saves.owner = 'another tab';
      saves.error = 'the saves are now kept by another tab';
      notice('Zelk Drift was opened in another tab: progress here is no longer saved.');
    }
    locks.request(lockName, {ifAvailable: true}, function (lock) {
      if (lock) return hold(lock);
      saves.owner = 'another tab';
      notice('Zelk Drift is open in another tab. Play it there, or here instead.', 'Play here',
             function () {
               notice('');
               locks.request(lockName, {steal: true}, hold).catch(lost);
             });
      return null;
    }).catch(lost);
  }

  // Between frames the game's writes are whole: copy them then.
  var pageHook = Module['postMainLoop'];
  Module['postMainLoop'] = function () {
    if (pageHook) pageHook();
    sync();
  };
  // A tab going away gets one more try (the frames stop while it is hidden), and what that
  // copy holds is kept in localStorage too, in case the page is gone before it ends.
  if (typeof document !== 'undefined') {
    function goingAway() {
      keepLeft();
      sync(true);
    }
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') goingAway();
      else sync(true);
    });
    window.addEventListener('pagehide', goingAway);
  }
  return saves;
})();
