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

Module['zelkSaves'] = (function () {
  var folder = '/saves';
  var saves = {written: 0, acknowledged: 0, error: null, ready: false};
  var syncing = false;
  var blocked = true; // until the saves have been read
  var waiters = [];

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

  // Every file and folder below the folder as it is now, contents copied: the game may write
  // into the same buffers before IndexedDB is reached.
  function snapshot() {
    var entries = {};
    IDBFS.getLocalSet({mountpoint: folder}, function (e, local) {
      if (e) throw e;
      Object.keys(local.entries).forEach(function (path) {
        IDBFS.loadLocalEntry(path, function (e2, entry) {
          if (e2) throw e2;
          if (entry.contents) entry.contents = entry.contents.slice();
          entries[path] = entry;
        });
      });
    });
    return entries;
  }

  // Stores `entries` as all there is: one transaction, which IndexedDB applies whole or not at all.
  function store(entries, done) {
    IDBFS.getDB(folder, function (e, db) {
      if (e) return done(e);
      var transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e2) {
        return done(e2);
      }
      var files = transaction.objectStore(IDBFS.DB_STORE_NAME);
      Object.keys(entries).forEach(function (path) { files.put(entries[path], path); });
      files.getAllKeys().onsuccess = function (event) {
        event.target.result.forEach(function (path) {
          if (!(path in entries)) files.delete(path);
        });
      };
      transaction.oncomplete = function () { done(null); };
      transaction.onabort = function () { done(transaction.error || new Error('transaction aborted')); };
    });
  }

  function sync() {
    if (syncing || blocked || saves.acknowledged === saves.written) return;
    var upTo = saves.written;
    var entries;
    try {
      entries = snapshot();
    } catch (e) {
      fault('the saves could not be read for copying: ' + e);
      settle();
      return;
    }
    syncing = true;
    store(entries, function (e) {
      syncing = false;
      if (e) {
        fault('the saves could not be copied to IndexedDB: ' + e);
      } else {
        saves.error = null;
        saves.acknowledged = upTo;
      }
      settle();
      if (!e) sync(); // what was written meanwhile
    });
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
      if (inFolder(pathOf.apply(null, arguments))) saves.written++;
      return result;
    };
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    watch('write', function (stream) { return stream && stream.path; });
    watch('truncate', function (path) { return path; });
    watch('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
    watch('unlink', function (path) { return path; });
    watch('rename', function (from) { return from; });
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    addRunDependency('zelk-saves');
    FS.syncfs(true, function (e) {
      if (e) {
        saves.error = 'the saves could not be read from IndexedDB (playing without them): ' + e;
        err('zelk-drift: ' + saves.error);
      } else {
        blocked = false;
      }
      saves.ready = true;
      removeRunDependency('zelk-saves');
    });
  });

  // Between frames the game's writes are whole: copy them then.
  var pageHook = Module['postMainLoop'];
  Module['postMainLoop'] = function () {
    if (pageHook) pageHook();
    sync();
  };
  // A tab going away gets one more try (the frames stop while it is hidden).
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', sync);
    window.addEventListener('pagehide', sync);
  }
  return saves;
})();
