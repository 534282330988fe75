// The game's settings in the page are the deployment's: zelk-drift.toml is served beside
// index.html (make web copies config/zelk-drift.toml there), so a host names its leaderboard
// server (online.server) and its own address (page.address) without a new build. page.js asks
// for the file at once, beside the WebAssembly (Module.zelkSettingsFile, a promise of its
// bytes); the game starts once it is in the page's file system where the game's --config
// names it.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var path = '/zelk-drift/zelk-drift.toml';
  var file = Module['zelkSettingsFile'];
  addRunDependency('zelk-settings');
  (file || Promise.reject(new Error('the page did not ask for them'))).then(function (bytes) {
    FS.mkdirTree('/zelk-drift');
    FS.writeFile(path, new Uint8Array(bytes));
    removeRunDependency('zelk-settings');
  }, function (error) {
    // The game never starts: it would run without its deployment's settings.
    abort('the settings (zelk-drift.toml) could not be loaded: ' + error);
  });
});
