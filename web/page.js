// The page around the game, as a phone player needs it:
// - the game starts only where it can run (WebGL 2); elsewhere the page says so in plain words;
// - the loading line counts every byte of the download (the script, the WebAssembly, the data);
// - sound starts with the first tap: browsers allow audio only from the end of a touch, a click
//   or a key, so every one of those tries again until the sound runs;
// - a hidden tab pauses the run at once and falls silent, and sound comes back with the tab;
// - Share goes to the browser's share sheet, else the clipboard; the device buzzes at a turn, a
//   jump and a death (which the player can turn off);
// - a fullscreen button and the vibration switch over the start screen; a rotate hint on a
//   landscape phone;
// - a service worker keeps the page's files, so after one visit the game starts offline;
// - a shared run's link (?run=ID&server=URL) plays that run, then PLAY starts its track.
// The game's side of these is in BrowserFrameLoop.cpp and PageServices.cpp.
(function () {
  'use strict';
  var statusLine = document.getElementById('status');
  var canvas = document.getElementById('canvas');

  function problem(title, advice) {
    statusLine.hidden = false;
    statusLine.className = 'problem';
    statusLine.textContent = '';
    var strong = document.createElement('strong');
    strong.textContent = title;
    statusLine.appendChild(strong);
    statusLine.appendChild(document.createTextNode(advice));
  }

  function canRunWebGl2() {
    try {
      return !!(window.WebGL2RenderingContext && document.createElement('canvas').getContext('webgl2'));
    } catch (e) {
      return false;
    }
  }

  if (!canRunWebGl2()) {
    problem('This browser cannot run Zelk Drift.',
            'The game draws with WebGL 2, which this browser does not offer or has turned off. ' +
            'Try a current Chrome, Firefox, Edge or Safari, and check that hardware acceleration ' +
            'is on in the browser\u2019s settings.');
    return;
  }

  // ---- Loading progress -------------------------------------------------------------------
  // The sizes come from the build (zelkPageFiles); bytes are counted as they arrive, after any
  // compression is undone, so they add up to those sizes.
  var files = window.zelkPageFiles || {};
  var arrived = {'index.js': 0, 'index.wasm': 0, 'index.data': 0};
  var total = 0;
  Object.keys(arrived).forEach(function (name) { total += (files[name] && files[name].bytes) || 0; });
  var loadingDone = false;

  function showProgress() {
    if (loadingDone || !total) return;
    var got = 0;
    Object.keys(arrived).forEach(function (name) { got += arrived[name]; });
    var share = Math.min(1, got / total);
    statusLine.hidden = false;
    // A share only: what crosses the wire is compressed, the sizes are not.
    statusLine.textContent = share < 1 ? 'Loading\u2026 ' + Math.floor(share * 100) + ' %' : 'Starting\u2026';
  }

  function fileName(url) {
    return String(url).split('?')[0].split('#')[0].split('/').pop();
  }

  // The WebAssembly comes through fetch: its body is passed on as it is read, counted.
  var pageFetch = window.fetch;
  window.fetch = function (input) {
    var name = fileName(typeof input === 'string' ? input : input && input.url);
    var answer = pageFetch.apply(this, arguments);
    if (name !== 'index.wasm' || !window.ReadableStream) return answer;
    return answer.then(function (response) {
      if (!response.ok || !response.body) return response;
      var reader = response.body.getReader();
      var counted = new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (part) {
            if (part.done) {
              controller.close();
              return;
            }
            arrived[name] += part.value.byteLength;
            showProgress();
            controller.enqueue(part.value);
          });
        },
        cancel: function (why) { return reader.cancel(why); },
      });
      return new Response(counted, {status: response.status, statusText: response.statusText,
                                    headers: response.headers});
    });
  };

  // The data package reports its own progress through the status line.
  var gameStatus = Module.setStatus;
  Module.setStatus = function (text) {
    var data = /^Downloading data\.\.\. \((\d+)\/(\d+)\)/.exec(text || '');
    if (data) {
      arrived['index.data'] = Number(data[1]);
      showProgress();
      return;
    }
    if (/^Downloading data/.test(text || '')) return;
    if (!text) loadingDone = true;
    statusLine.className = '';
    gameStatus(text === 'Running...' ? 'Starting\u2026' : text);
  };

  // ---- Sound ------------------------------------------------------------------------------
  function audio() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function startSound() {
    var context = audio();
    if (context && context.state !== 'running' && !document.hidden) {
      context.resume().catch(function () {});
    }
  }
  ['touchend', 'pointerup', 'click', 'keydown'].forEach(function (type) {
    window.addEventListener(type, startSound, true);
  });

  // ---- When a press was made ---------------------------------------------------------------
  // The game places each press and release of the hold control at the moment it was made.
  // SDL stamps its events when its own handler runs, after the browser has dispatched the event
  // (as late as the next frame's start when the page is busy); the DOM's timeStamp is when it
  // happened, on performance.now(), the frame loop's clock too. This listener runs first (capture
  // phase, on the window) and hands the stamp over; SDL's handler then queues the event with it.
  var pressKinds = {mousedown: 1, mouseup: 2, touchstart: 3, touchend: 4, touchcancel: 4,
                    keydown: 5, keyup: 6};
  var holdKeys = {Space: true, Enter: true, NumpadEnter: true};
  Object.keys(pressKinds).forEach(function (type) {
    window.addEventListener(type, function (event) {
      if (typeof Module._zelk_page_event_stamp !== 'function') return;
      var key = type === 'keydown' || type === 'keyup';
      // Other keys (menus, fullscreen) act in the frame's input phase anyway.
      var kind = key && !holdKeys[event.code] ? 0 : pressKinds[type];
      Module._zelk_page_event_stamp(kind, event.timeStamp);
    }, {capture: true, passive: true});
  });

  // ---- Hidden tab ---------------------------------------------------------------------------
  function gameRuns() {
    return Module.zelkFirstFrame !== null && typeof Module._zelk_page_visibility === 'function';
  }
  document.addEventListener('visibilitychange', function () {
    var hidden = document.visibilityState === 'hidden';
    if (gameRuns()) Module._zelk_page_visibility(hidden ? 1 : 0);
    var context = audio();
    if (context && hidden) context.suspend().catch(function () {});
    else startSound(); // where the browser allows it; otherwise the next tap does
  });

  // ---- Share and haptics --------------------------------------------------------------------
  var outcome = {shared: 0, copied: 1, cancelled: 2, failed: 3};
  function shareEnded(how) {
    if (typeof Module._zelk_page_share_ended === 'function') Module._zelk_page_share_ended(how);
  }
  function copy(text) {
    if (!navigator.clipboard || !navigator.clipboard.writeText) return Promise.reject();
    return navigator.clipboard.writeText(text);
  }
  Module.zelkPage = {
    share: function (subject, text) {
      if (navigator.share) {
        navigator.share({title: subject, text: text}).then(function () {
          shareEnded(outcome.shared);
        }, function (error) {
          if (error && error.name === 'AbortError') {
            shareEnded(outcome.cancelled);
            return;
          }
          copy(subject + '\n' + text).then(function () { shareEnded(outcome.copied); },
                                           function () { shareEnded(outcome.failed); });
        });
        return;
      }
      copy(subject + '\n' + text).then(function () { shareEnded(outcome.copied); },
                                       function () { shareEnded(outcome.failed); });
    },
    vibrate: function (milliseconds) {
      if (navigator.vibrate) navigator.vibrate(milliseconds);
    },
  };

  // ---- Tools over the start screen ------------------------------------------------------------
  var svg = {
    fullscreen: '<svg viewBox="0 0 24 24"><path d="M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5"/></svg>',
    vibration: '<svg viewBox="0 0 24 24"><rect x="8" y="4" width="8" height="16" rx="1.5"/>' +
               '<path d="M4 9v6M20 9v6M1.5 10.5v3M22.5 10.5v3"/></svg>',
    rotate: '<svg viewBox="0 0 24 24"><rect x="7" y="2" width="10" height="20" rx="2"/>' +
            '<path d="M11 19h2"/></svg>',
  };
  var tools = document.createElement('div');
  tools.id = 'page-tools';
  tools.hidden = true;
  function toolButton(id, label, icon, onClick) {
    var button = document.createElement('button');
    button.id = id;
    button.type = 'button';
    button.setAttribute('aria-label', label);
    button.title = label;
    button.innerHTML = icon;
    button.addEventListener('click', function (event) {
      event.stopPropagation();
      onClick(button);
      canvas.focus(); // the keys go back to the game
    });
    tools.appendChild(button);
    return button;
  }
  var standalone = window.matchMedia && window.matchMedia('(display-mode: standalone)').matches;
  if (document.fullscreenEnabled && !standalone) {
    toolButton('fullscreen', 'Full screen', svg.fullscreen, function () {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(function () {});
        return;
      }
      document.documentElement.requestFullscreen({navigationUI: 'hide'}).then(function () {
        if (screen.orientation && screen.orientation.lock) {
          screen.orientation.lock('portrait').catch(function () {});
        }
      }, function () {});
    });
  }
  var vibration = null;
  function showVibration(on) {
    vibration.setAttribute('aria-pressed', on ? 'true' : 'false');
    vibration.title = on ? 'Vibration on' : 'Vibration off';
    vibration.setAttribute('aria-label', vibration.title);
  }
  if (navigator.vibrate) {
    vibration = toolButton('vibration', 'Vibration', svg.vibration, function () {
      var on = Module._zelk_page_haptics(-1) !== 1;
      showVibration(Module._zelk_page_haptics(on ? 1 : 0) === 1);
      if (on) navigator.vibrate(25);
    });
  }
  document.body.appendChild(tools);

  var hint = document.createElement('div');
  hint.id = 'rotate-hint';
  hint.setAttribute('role', 'alert');
  hint.innerHTML = svg.rotate + '<p>Turn your phone upright to play Zelk Drift.</p>';
  document.body.appendChild(hint);

  // Turned sideways during a run, the hint covers the game: the run pauses.
  var sideways = window.matchMedia && window.matchMedia('(orientation: landscape) and (max-height: 500px)');
  if (sideways && sideways.addEventListener) {
    sideways.addEventListener('change', function (event) {
      if (event.matches && gameRuns()) Module._zelk_page_pause();
    });
  }

  // Right-aligned under the start screen's top row of buttons, in the game's 1080 x 1920 layout.
  function placeTools() {
    var r = canvas.getBoundingClientRect();
    tools.style.top = (r.top + r.height * (175 / 1920)) + 'px';
    tools.style.right = (window.innerWidth - r.right + r.width * (30 / 1080)) + 'px';
  }
  var onStartScreen = false;
  function watchStartScreen() {
    if (!gameRuns() || !tools.firstChild) return;
    var now = Module.ccall('zelk_page_dump', 'string', ['string'], ['button BeginGame']) === 'true';
    if (now && vibration) showVibration(Module._zelk_page_haptics(-1) === 1);
    if (now !== onStartScreen) {
      onStartScreen = now;
      if (now) placeTools();
      tools.hidden = !now;
    }
  }
  window.addEventListener('resize', placeTools);
  setInterval(watchStartScreen, 250);

  // ---- Offline --------------------------------------------------------------------------------
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (error) {
        console.warn('zelk-drift: the game will not start offline: ' + error);
      });
    });
  }

  // ---- A shared run ---------------------------------------------------------------------------
  // PAGE?run=ID&server=URL plays a run that server verified (src/game/services/RunLink.h makes
  // the links), then PLAY starts a game on its track. Everything from the link and the server is
  // untrusted: the id must be digits, the server a plain http(s) address; the run is fetched with
  // a deadline and at most the bytes a run can have; the name is shown as text only. The game
  // re-simulates the run before it plays it (src/app/PageWatch.h). Whatever goes wrong, a line
  // says so and the game starts as usual.
  var sharedRunLimits = {replayBytes: 65536, ownerBytes: 4096, seconds: 10};
  var notice = null;
  function tell(text) {
    if (!notice) {
      notice = document.createElement('div');
      notice.id = 'shared-run-note';
      notice.setAttribute('role', 'status');
      notice.addEventListener('click', function () { notice.hidden = true; });
      document.body.appendChild(notice);
    }
    notice.textContent = text;
    notice.hidden = false;
    setTimeout(function () { notice.hidden = true; }, 12000);
  }

  function sharedRunLink(search) {
    var query = new URLSearchParams(search);
    var run = query.get('run');
    var server = query.get('server');
    if (run === null && server === null) return null;
    if (run === null || !/^[1-9][0-9]{0,17}$/.test(run)) return {problem: 'This link names no run.'};
    var url = null;
    try {
      url = server !== null && server.length <= 512 ? new URL(server) : null;
    } catch (e) {
      url = null;
    }
    if (!url || !/^https?:$/.test(url.protocol) || url.username || url.password || url.search ||
        url.hash) {
      return {problem: 'This link names no server the game can ask for the run.'};
    }
    return {run: run, server: url.href.replace(/\/+$/, '')};
  }

  // The body, or a failure once it is longer than `limit` (read as it comes: a server that
  // claims no length, or a false one, is cut off all the same).
  function boundedBody(response, limit) {
    if (Number(response.headers.get('Content-Length')) > limit) {
      return Promise.reject(new Error('too-large'));
    }
    var reader = response.body.getReader();
    var parts = [];
    var got = 0;
    function next() {
      return reader.read().then(function (part) {
        if (part.done) {
          var whole = new Uint8Array(got);
          var at = 0;
          parts.forEach(function (p) { whole.set(p, at); at += p.byteLength; });
          return whole;
        }
        got += part.value.byteLength;
        if (got > limit) {
          reader.cancel().catch(function () {});
          throw new Error('too-large');
        }
        parts.push(part.value);
        return next();
      });
    }
    return next();
  }
  function fetchBounded(url, limit, signal) {
    return pageFetch.call(window, url, {mode: 'cors', credentials: 'omit', redirect: 'error',
                                        referrerPolicy: 'no-referrer', signal: signal})
      .then(function (response) {
        if (!response.ok) {
          var refused = new Error('refused');
          refused.status = response.status;
          throw refused;
        }
        return boundedBody(response, limit);
      });
  }
  function sharedRunProblem(error) {
    if (error && error.name === 'AbortError') return 'The run\u2019s server did not answer in time.';
    if (error && error.message === 'too-large') return 'The server sent more than a run can hold.';
    if (error && error.status === 404) return 'That run is not on its server (or no longer shown).';
    if (error && error.status === 429) return 'The run\u2019s server is busy: try the link again in a minute.';
    if (error && error.status) return 'The run\u2019s server refused it (HTTP ' + error.status + ').';
    return 'The run\u2019s server could not be reached.';
  }
  // The run's bytes and its player's name (the run plays without a name the server cannot give).
  function fetchSharedRun(link) {
    var controller = new AbortController();
    var deadline = setTimeout(function () { controller.abort(); }, sharedRunLimits.seconds * 1000);
    var at = link.server + '/v1/replays/' + link.run;
    var name = fetchBounded(at + '/player', sharedRunLimits.ownerBytes, controller.signal)
      .then(function (bytes) {
        var owner = JSON.parse(new TextDecoder().decode(bytes));
        return owner && typeof owner.displayName === 'string' ? owner.displayName : '';
      }).catch(function () { return ''; });
    var bytes = fetchBounded(at, sharedRunLimits.replayBytes, controller.signal);
    return Promise.all([bytes, name]).finally(function () { clearTimeout(deadline); })
      .then(function (got) { return {bytes: got[0], name: got[1]}; });
  }

  var sharedRun = sharedRunLink(location.search);
  if (sharedRun && sharedRun.problem) {
    tell(sharedRun.problem + ' The game starts as usual.');
    sharedRun = null;
  }
  if (sharedRun) {
    var arrival = fetchSharedRun(sharedRun);
    // main waits for the run: it is handed in as the file --replay plays.
    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
      Module.addRunDependency('zelk-shared-run');
      arrival.then(function (got) {
        Module.FS.mkdir('/shared');
        Module.FS.writeFile('/shared/run.replay', got.bytes);
        Module.zelkSharedRun = {name: got.name, run: sharedRun.run, server: sharedRun.server};
        var args = Module.arguments;
        var seedAt = args.indexOf('--seed');
        if (seedAt >= 0) args.splice(seedAt, 2); // the run's own seed
        args.push('--replay', '/shared/run.replay');
      }, function (error) {
        tell(sharedRunProblem(error) + ' The game starts as usual.');
      }).finally(function () { Module.removeRunDependency('zelk-shared-run'); });
    });
  }
  // The game refused the run, or played it to its end (then PLAY is on its track).
  Module.zelkPage.sharedRunRefused = function (reason) {
    tell(reason + ' The game starts as usual.');
  };
  Module.zelkPage.sharedRunEnded = function (seed) {
    if (!/^[0-9]{1,20}$/.test(seed)) return;
    var url = new URL(location.href);
    url.searchParams.delete('run');
    url.searchParams.delete('server');
    url.searchParams.set('seed', seed);
    location.replace(url.href);
  };

  // ---- Start ----------------------------------------------------------------------------------
  // The WebAssembly and the deployment's settings (web/settings.js) are asked for now, beside
  // the script, not once the script has run.
  var wasm = window.fetch('index.wasm', {credentials: 'same-origin'});
  Module.zelkSettingsFile = window.fetch('zelk-drift.toml', {credentials: 'same-origin',
                                                             cache: 'no-cache'})
    .then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.arrayBuffer();
    });
  Module.zelkSettingsFile.catch(function (error) {
    problem('The game could not be loaded.', 'Its settings could not be read: check the ' +
            'connection and reload the page. (' + error + ')');
  });
  Module.instantiateWasm = function (imports, receive) {
    function fromBytes() {
      return wasm.then(function (response) { return response.arrayBuffer(); }).then(function (bytes) {
        return WebAssembly.instantiate(bytes, imports);
      });
    }
    var made = WebAssembly.instantiateStreaming
      ? WebAssembly.instantiateStreaming(wasm, imports).catch(function () {
        // A server that sends another content type: read it whole instead (fetched again,
        // as the stream was taken).
        wasm = window.fetch('index.wasm', {credentials: 'same-origin'});
        return fromBytes();
      })
      : fromBytes();
    made.then(function (result) { receive(result.instance, result.module); }, function (error) {
      problem('The game could not be loaded.', 'Check the connection and reload the page. (' + error + ')');
    });
    return {}; // the exports come through receive
  };
  var template = document.getElementById('game-script');
  var original = template && template.content.querySelector('script');
  var script = document.createElement('script');
  script.src = original ? original.getAttribute('src') : 'index.js';
  script.async = true;
  script.onload = function () {
    arrived['index.js'] = (files['index.js'] && files['index.js'].bytes) || 0;
    showProgress();
  };
  script.onerror = function () {
    problem('The game could not be loaded.', 'Check the connection and reload the page.');
  };
  document.body.appendChild(script);
})();
