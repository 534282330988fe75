// The page's saves: the data folder /saves is kept in IndexedDB (IDBFS).
//
// The game's database commits into the page's memory; between frames, any change made to the
// folder is copied to IndexedDB (FS.syncfs). A write counts as acknowledged only once the copy
// that holds it has reached IndexedDB, so a tab closed or reloaded after the acknowledgement
// loses nothing. Module.zelkSaves tells the page where that stands:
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

  function sync() {
    if (syncing || blocked || saves.acknowledged === saves.written) return;
    syncing = true;
    var upTo = saves.written;
    FS.syncfs(false, function (e) {
      syncing = false;
      if (e) {
        saves.error = 'the saves could not be copied to IndexedDB: ' + e;
        err('zelk-drift: ' + saves.error);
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
