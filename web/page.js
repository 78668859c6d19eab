// The page around the game: checks for WebGL 2, downloads the game's code and data with a real
// progress bar, starts the game with the URL's options, offers window.axeReport() (the state
// report, as --report writes it) and keeps the browser's own gestures off the game.
'use strict';
(function () {
  var build = window.axeBuild;
  var body = document.body;
  var fill = document.getElementById('fill');
  var statusLine = document.getElementById('status');
  var times = window.axeTimes = { firstFrame: null, loaded: null };
  var failed = false;

  // --- what went wrong on the page, kept for whoever looks (a test driver that sees no console).
  var errors = window.axeErrors = [];
  var keepError = function (text) { if (errors.length < 100) errors.push(String(text)); };
  window.addEventListener('error', function (e) { keepError(e.message || e); });
  window.addEventListener('unhandledrejection', function (e) { keepError('unhandled: ' + (e.reason && e.reason.message || e.reason)); });

  function fail(text) {
    if (failed) return;
    failed = true;
    keepError(text);
    document.getElementById('why').textContent = text;
    body.classList.add('failed');
  }

  // --- the browser's own gestures: no scrolling, zooming, long-press menus or text selection.
  var block = function (e) { e.preventDefault(); };
  ['touchstart', 'touchmove', 'touchend', 'gesturestart', 'dblclick', 'contextmenu', 'selectstart']
    .forEach(function (type) { document.addEventListener(type, block, { passive: false }); });

  // --- sound after the first touch: a browser keeps an audio context made before the player
  // touched the page suspended until a touch ends, a click or a key (a touch's start is not enough
  // on a phone, and the browser's own gestures are blocked above, so no mouse events follow a tap).
  var audioContexts = [];
  ['AudioContext', 'webkitAudioContext'].forEach(function (name) {
    var Made = window[name];
    if (typeof Made !== 'function') return;
    var Kept = function (options) {
      var c = new Made(options);
      audioContexts.push(c);
      return c;
    };
    Kept.prototype = Made.prototype;
    window[name] = Kept;
  });
  var wake = function () {
    audioContexts.forEach(function (c) { if (c.state === 'suspended') c.resume().catch(function () {}); });
  };
  ['touchend', 'pointerup', 'mousedown', 'keydown', 'click']
    .forEach(function (type) { document.addEventListener(type, wake, { capture: true }); });
  window.axeAudioStates = function () { return audioContexts.map(function (c) { return c.state; }); };

  // --- WebGL 2, or a clear word instead of a blank page.
  var probe = document.createElement('canvas');
  if (!window.WebAssembly || !probe.getContext('webgl2')) {
    fail(!window.WebAssembly
      ? 'This browser cannot run the game: it has no WebAssembly. A current browser plays it.'
      : 'This browser cannot show the game: it offers no WebGL 2 (or has it switched off). ' +
        'A current browser with hardware acceleration on plays it.');
    return;
  }

  // --- the command line's options that make sense in a browser, from the URL.
  var args = [];
  var query = new URLSearchParams(location.search);
  var whole = function (name, least) {
    var v = query.get(name);
    if (v === null) return;
    if (/^\d{1,9}$/.test(v) && Number(v) >= least) args.push('--' + name, String(Number(v)));
    else console.warn('the URL option ' + name + '=' + v + ' is not a whole number from ' + least + ': ignored');
  };
  whole('level', 1);
  whole('seed', 0);
  if (/^(1|true|yes)$/i.test(query.get('autoplay') || '')) args.push('--autoplay');
  if (/^(1|true|yes)$/i.test(query.get('debug-ui') || '')) args.push('--debug-ui');

  // --- downloads with progress: every byte of the code and the data counts.
  var total = build.files['axeoar.wasm'] + build.files['axeoar.data'];
  var received = 0;
  function progress(bytes) {
    received += bytes;
    fill.style.width = Math.min(100, 100 * received / total).toFixed(1) + '%';
  }
  function url(name) { return name + '?v=' + build.version; }
  function download(name) {
    return fetch(url(name)).then(function (r) {
      if (!r.ok) throw new Error(name + ' answered ' + r.status + ' ' + r.statusText);
      if (!r.body || !window.ReadableStream) {
        return r.arrayBuffer().then(function (b) { progress(b.byteLength); return b; });
      }
      var reader = r.body.getReader();
      return new Response(new ReadableStream({
        pull: function (c) {
          return reader.read().then(function (d) {
            if (d.done) { c.close(); return; }
            progress(d.value.byteLength);
            c.enqueue(d.value);
          });
        },
        cancel: function (why) { return reader.cancel(why); }
      })).arrayBuffer();
    });
  }

  var wasm = download('axeoar.wasm').then(function (bytes) { return WebAssembly.compile(bytes); });
  var data = download('axeoar.data');

  var Module = window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    locateFile: function (path) { return url(path); },
    getPreloadedPackage: function () { return Module.axeData; },
    instantiateWasm: function (imports, done) {
      wasm.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { done(instance, module); });
      }).catch(function (e) { fail('The game could not be started: ' + e + '. Reload the page to try again.'); });
      return {};
    },
    print: function (line) { console.log(line); },
    printErr: function (line) {
      if (/^error: /.test(line)) { console.error(line); keepError(line); }
      else if (/^warning: /.test(line)) console.warn(line);
      else console.log(line);
    },
    onAbort: function (what) { fail('The game stopped: ' + what + '. Reload the page to start again.'); },
    onFirstFrame: function () {
      times.firstFrame = performance.now();
      body.classList.add('loaded');
    },
    onStoreWritten: function () { window.axeStoreWrites = (window.axeStoreWrites || 0) + 1; }
  };

  window.axeReport = function () {
    if (!Module.calledRun) return null;
    return JSON.parse(Module.ccall('axe_report', 'string', [], []));
  };

  Promise.all([wasm, data]).then(function (loaded) {
    Module.axeData = loaded[1];
    times.loaded = performance.now();
    statusLine.textContent = 'Starting…';
    var script = document.createElement('script');
    script.src = url('axeoar.js');
    script.onerror = function () { fail('The game could not be loaded (axeoar.js). Reload the page to try again.'); };
    document.body.appendChild(script);
  }).catch(function (e) {
    fail('The game could not be loaded: ' + (e && e.message ? e.message : e) + '. Reload the page to try again.');
  });

  // --- installable and playable offline where the browser allows it (HTTPS or this machine).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('no offline copy: ' + e); });
  }
})();
