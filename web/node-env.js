// The headless game under Node sees the real environment (HOME, XDG_DATA_HOME), as the native
// one does, so its default data folder is the same; emscripten gives programs a made-up one.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
