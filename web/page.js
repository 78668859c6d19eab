// The page around the game: checks for WebGL 2, downloads the game's code and data with a real
// progress bar, starts the game with the URL's options (and again after a fault in its code),
// offers window.axeReport() (the state report, as --report writes it) and keeps the browser's own
// gestures off the game.
'use strict';
(function () {
  var build = window.axeBuild;
  var body = document.body;
  var fill = document.getElementById('fill');
  var statusLine = document.getElementById('status');
  // Milliseconds after navigation: the last byte of the code and the data, the code compiled, the
  // data handed to the program, the program's start (its runtime ready, main about to run), its
  // first frame on the screen.
  var times = window.axeTimes = { lastByte: null, compiled: null, loaded: null, started: null, firstFrame: null };
  var failed = false;

  // --- what went wrong on the page, kept for whoever looks (a test driver that sees no console).
  var errors = window.axeErrors = [];
  var keepError = function (text) { if (errors.length < 100) errors.push(String(text)); };
  window.addEventListener('error', function (e) {
    // Where it came from too (the game's own frames are numbered functions), cut to a few lines.
    var where = e.error && e.error.stack ? ' @ ' + String(e.error.stack).split('\n').slice(0, 12).join(' | ') : '';
    keepError((e.message || e) + where);
    if (window.WebAssembly && e.error instanceof WebAssembly.RuntimeError) stopped(e.message || String(e.error));
  });
  window.addEventListener('unhandledrejection', function (e) { keepError('unhandled: ' + (e.reason && e.reason.message || e.reason)); });

  function fail(text) {
    if (failed) return;
    failed = true;
    keepError(text);
    document.getElementById('why').textContent = text;
    body.classList.add('failed');
  }

  // --- a fault in the game's code (a WebAssembly trap: an access out of bounds, say) ends its
  // frames for good, and the page would stand still on the loading screen or the last frame. A
  // browser's engine can be the cause: WebKit's JavaScript engine (WebKitGTK 2.50) now and then
  // gets a long loop of the game's code wrong while it moves the loop from its interpreter into
  // its compiler, most of all on a busy machine, and the very same start plays through the next
  // time. So the page starts the game again, which goes on from what was saved (a win and a
  // purchase are saved as they happen); where that keeps failing (a third fault within five
  // minutes, or a browser without session storage to count them in) it says so instead. What the
  // restarts of the last five minutes were for is in window.axeRestarts on the page that follows.
  var RESTARTS_KEY = 'axeoar-restarts', RESTARTS_MAX = 2, RESTART_SPAN_MS = 5 * 60 * 1000;
  var restarting = false;
  // The restarts of the last five minutes, or null where session storage cannot be read.
  function restartsKept() {
    var text, kept;
    try { text = sessionStorage.getItem(RESTARTS_KEY); } catch (e) { return null; }
    try { kept = JSON.parse(text || '[]'); } catch (e) { kept = []; }
    var now = Date.now();
    return (Array.isArray(kept) ? kept : []).filter(function (r) {
      return r && typeof r.at === 'number' && now - r.at >= 0 && now - r.at < RESTART_SPAN_MS;
    });
  }
  window.axeRestarts = restartsKept() || [];
  function stopped(what) {
    if (failed || restarting) return;
    var past = restartsKept();
    if (past && past.length < RESTARTS_MAX) {
      try {
        past.push({ at: Date.now(), what: String(what).slice(0, 300) });
        sessionStorage.setItem(RESTARTS_KEY, JSON.stringify(past));
        restarting = true;
        console.warn('the game stopped (' + what + '); starting it again');
        location.reload();
        return;
      } catch (e) { /* not kept: told below instead */ }
    }
    fail('The game stopped: ' + what + '. Reload the page to start again.');
  }

  // --- the browser's own gestures: no scrolling, zooming, long-press menus or text selection.
  var block = function (e) { e.preventDefault(); };
  ['touchstart', 'touchmove', 'touchend', 'gesturestart', 'dblclick', 'contextmenu', 'selectstart']
    .forEach(function (type) { document.addEventListener(type, block, { passive: false }); });

  // --- sound after the first touch: a browser keeps an audio context made before the player
  // touched the page suspended until a touch ends, a click or a key (a touch's start is not enough
  // on a phone, and the browser's own gestures are blocked above, so no mouse events follow a tap).
  // Making an audio context readies the browser's audio output, a long moment on a phone (a
  // fifth of a second at a quarter of a laptop's pace): the page makes the game's one while the
  // downloads run, and the game's first request for a context without options takes it.
  var audioContexts = [];
  var early = null;
  ['AudioContext', 'webkitAudioContext'].forEach(function (name) {
    var Made = window[name];
    if (typeof Made !== 'function') return;
    var Kept = function (options) {
      if (early && early instanceof Made && options === undefined) {
        var ready = early;
        early = null;
        return ready;
      }
      var c = options === undefined ? new Made() : new Made(options);
      audioContexts.push(c);
      return c;
    };
    Kept.prototype = Made.prototype;
    Kept.ready = function () {
      if (early || audioContexts.length) return;
      try { early = new Made(); audioContexts.push(early); } catch (e) { early = null; }
    };
    window[name] = Kept;
  });
  var readyAudio = function () {
    var Kept = window.AudioContext || window.webkitAudioContext;
    if (Kept && Kept.ready) Kept.ready();
  };
  var wake = function () {
    audioContexts.forEach(function (c) { if (c.state === 'suspended') c.resume().catch(function () {}); });
  };
  ['touchend', 'pointerup', 'mousedown', 'keydown', 'click']
    .forEach(function (type) { document.addEventListener(type, wake, { capture: true }); });
  window.axeAudioStates = function () { return audioContexts.map(function (c) { return c.state; }); };

  // --- the canvas in exact device pixels, and the screen's safe area. The browser says how many
  // device pixels the canvas covers (a product of CSS pixels and a fractional ratio, rounded as
  // the screen is, not as arithmetic would); the game sizes its drawing buffer from that. Where
  // the browser cannot say, the rounded product stands in.
  var canvas = document.getElementById('canvas');
  var insetProbe = document.getElementById('insets');
  var exact = null;
  // Both answers are kept until the page's layout may have changed (a resize, a turn of the phone,
  // the canvas's box observed anew; the game asks for the size again only then, axeLayoutCount),
  // the insets for a quarter of a second at most besides (a browser may move them without a
  // resize): reading the layout and the styles every frame costs the page's main thread each time.
  var INSETS_KEPT_MS = 250;
  var layouts = 0, keptPixels = null, keptInsets = null, keptInsetsAt = 0;
  function relaid() {
    ++layouts;
    keptPixels = keptInsets = null;
  }
  window.addEventListener('resize', relaid);
  window.addEventListener('orientationchange', relaid);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', relaid);
  if (typeof ResizeObserver === 'function') {
    try {
      new ResizeObserver(function (entries) {
        var e = entries[entries.length - 1];
        var box = e.devicePixelContentBoxSize && e.devicePixelContentBoxSize[0];
        exact = box ? [box.inlineSize, box.blockSize] : null;
        relaid();
      }).observe(canvas, { box: 'device-pixel-content-box' });
    } catch (e) { exact = null; }
  }
  // How many times the layout may have changed so far.
  window.axeLayoutCount = function () { return layouts; };
  // [width, height] of the drawing buffer the canvas asks for, in device pixels.
  window.axeCanvasPixels = function () {
    if (keptPixels) return keptPixels;
    var r = canvas.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    var guess = [Math.max(1, Math.round(r.width * ratio)), Math.max(1, Math.round(r.height * ratio))];
    // An observation from before the last resize is stale: it must match the product closely.
    keptPixels = exact && Math.abs(exact[0] - guess[0]) <= 1 && Math.abs(exact[1] - guess[1]) <= 1 ? exact : guess;
    return keptPixels;
  };
  // [top, right, bottom, left] of the safe area's insets in CSS pixels (0 where the screen has none).
  window.axeSafeInsets = function () {
    var now = performance.now();
    if (keptInsets && now - keptInsetsAt < INSETS_KEPT_MS) return keptInsets;
    keptInsetsAt = now;
    var st = getComputedStyle(insetProbe);
    keptInsets = [st.paddingTop, st.paddingRight, st.paddingBottom, st.paddingLeft].map(function (v) {
      var n = parseFloat(v);
      return isFinite(n) && n > 0 ? n : 0;
    });
    return keptInsets;
  };

  // --- WebGL 2, or a clear word instead of a blank page. A browser's first WebGL context readies
  // its graphics process, which takes a long moment (a fifth of a second in software); made in a
  // worker on an offscreen canvas, that happens beside the page's own work (the downloads, the
  // game's script and code) instead of holding it up; the page's own context, made after it on the
  // game's canvas, then comes at once. Where workers cannot draw, the page asks straight away.
  function noWebGL() {
    fail(!window.WebAssembly
      ? 'This browser cannot run the game: it has no WebAssembly. A current browser plays it.'
      : 'This browser cannot show the game: it offers no WebGL 2 (or has it switched off). ' +
        'A current browser with hardware acceleration on plays it.');
  }
  // The page's own answer, on the game's canvas with the game's settings (opaque, a depth buffer,
  // no stencil, multisampled): the game takes this context when it starts. The canvas takes its
  // device pixels first, so that its drawing buffer is made once at its size and the game finds it
  // sized (every change of a canvas's size makes the buffer anew).
  function webglHere() {
    try {
      var size = window.axeCanvasPixels();
      if (canvas.width !== size[0] || canvas.height !== size[1]) { canvas.width = size[0]; canvas.height = size[1]; }
      return !!canvas.getContext('webgl2', { alpha: false, depth: true, stencil: false, antialias: true });
    } catch (e) { return false; }
  }
  if (!window.WebAssembly) { noWebGL(); return; }
  var webgl = new Promise(function (answer) {
    if (typeof OffscreenCanvas !== 'function' || typeof Worker !== 'function' || !window.Blob || !window.URL) {
      answer(webglHere());
      return;
    }
    var source = "var ok = false; try { ok = !!new OffscreenCanvas(1, 1).getContext('webgl2'); } catch (e) {} postMessage(ok);";
    var address = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    var worker;
    try { worker = new Worker(address); } catch (e) { URL.revokeObjectURL(address); answer(webglHere()); return; }
    worker.onmessage = function () {
      worker.terminate();
      URL.revokeObjectURL(address);
      // The worker readied the graphics process; the page's answer, quick now, is the one that counts.
      answer(webglHere());
    };
    worker.onerror = function () { worker.terminate(); URL.revokeObjectURL(address); answer(webglHere()); };
  });
  webgl.then(function (ok) { if (!ok) noWebGL(); });

  // --- the command line's options that make sense in a browser, from the URL. A level past a
  // million is refused as the game would take hours to reach it (and its label would not fit).
  var args = [];
  var query = new URLSearchParams(location.search);
  var whole = function (name, least, most) {
    var v = query.get(name);
    if (v === null) return;
    if (/^\d{1,10}$/.test(v) && Number(v) >= least && Number(v) <= most) args.push('--' + name, String(Number(v)));
    else console.warn('the URL option ' + name + '=' + v + ' is not a whole number from ' + least + ' to ' + most + ': ignored');
  };
  whole('level', 1, 1000000);
  whole('seed', 0, 999999999);
  if (/^(1|true|yes)$/i.test(query.get('autoplay') || '')) args.push('--autoplay');
  if (/^(1|true|yes)$/i.test(query.get('debug-ui') || '')) args.push('--debug-ui');

  // --- downloads with progress: every byte of the code and the data counts. The addresses are
  // those the page preloads, so these fetches take the downloads already under way.
  var total = build.files['axeoar.wasm'] + build.files['axeoar.data'];
  var received = 0;
  function progress(bytes) {
    received += bytes;
    if (received >= total && times.lastByte === null) times.lastByte = performance.now();
    fill.style.width = Math.min(100, 100 * received / total).toFixed(1) + '%';
  }
  function url(name) { return name + '?v=' + build.version; }
  // A response whose body counts into the progress bar as it streams.
  function counted(name) {
    return fetch(url(name), { credentials: 'same-origin' }).then(function (r) {
      if (!r.ok) throw new Error(name + ' answered ' + r.status + ' ' + r.statusText);
      if (!r.body || !window.ReadableStream) {
        return r.arrayBuffer().then(function (b) {
          progress(b.byteLength);
          return new Response(b, { headers: { 'Content-Type': r.headers.get('Content-Type') || '' } });
        });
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
      }), { headers: { 'Content-Type': 'application/wasm' } });
    });
  }

  // The code compiles while it streams in; a browser without streaming compilation (or a server
  // that sends the wrong type) compiles it once it is all there.
  var wasm = counted('axeoar.wasm').then(function (response) {
    if (typeof WebAssembly.compileStreaming !== 'function') return response.arrayBuffer().then(WebAssembly.compile);
    var copy = response.clone();
    return WebAssembly.compileStreaming(response).catch(function () {
      return copy.arrayBuffer().then(WebAssembly.compile);
    });
  });
  wasm.then(function () { times.compiled = performance.now(); }, function () {});
  var data = counted('axeoar.data').then(function (r) { return r.arrayBuffer(); });
  // The sound's context, readied while the bytes come in (a task of its own, once the loader shows).
  setTimeout(readyAudio, 0);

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
    onRuntimeInitialized: function () { times.started = performance.now(); },
    onAbort: function (what) { fail('The game stopped: ' + what + '. Reload the page to start again.'); },
    onFirstFrame: function () {
      times.firstFrame = performance.now();
      body.classList.add('loaded');
      tellShown();
      setTimeout(offlineCopy, 1000);
    },
    onStoreWritten: function () { window.axeStoreWrites = (window.axeStoreWrites || 0) + 1; }
  };

  window.axeReport = function () {
    if (!Module.calledRun) return null;
    return JSON.parse(Module.ccall('axe_report', 'string', [], []));
  };
  // The game's screen: its size and safe-area insets in drawing-buffer pixels.
  window.axeScreen = function () {
    if (!Module.calledRun) return null;
    return JSON.parse(Module.ccall('axe_screen', 'string', [], []));
  };

  // The program's script (preloaded alongside) runs once the data is here, which it unpacks as it
  // starts; the compiled code joins it through instantiateWasm.
  // (It does not wait for the answer on WebGL: a browser without it gets the word and the game's
  // start is hidden behind it.)
  data.then(function (bytes) {
    if (failed) return;
    Module.axeData = bytes;
    times.loaded = performance.now();
    statusLine.textContent = 'Starting…';
    var script = document.createElement('script');
    script.src = url('axeoar.js');
    script.onerror = function () { fail('The game could not be loaded (axeoar.js). Reload the page to try again.'); };
    document.body.appendChild(script);
  }).catch(function (e) {
    fail('The game could not be loaded: ' + (e && e.message ? e.message : e) + '. Reload the page to try again.');
  });
  wasm.catch(function (e) {
    fail('The game could not be started: ' + (e && e.message ? e.message : e) + '. Reload the page to try again.');
  });

  // --- out of the player's sight: a hidden tab or window, or (inside another site's page) a frame
  // the host hides or scrolls away. The game pauses, falls silent and saves until it is back.
  var tabShown = !document.hidden, frameShown = true, told = null;
  function tellShown() {
    var shown = tabShown && frameShown;
    if (!Module.calledRun || shown === told) return;
    told = shown;
    Module.ccall('axe_page_shown', null, ['number'], [shown ? 1 : 0]);
  }
  document.addEventListener('visibilitychange', function () { tabShown = !document.hidden; tellShown(); });
  window.addEventListener('pagehide', function () { tabShown = false; tellShown(); });
  window.addEventListener('pageshow', function () { tabShown = !document.hidden; tellShown(); });
  if (window.top !== window && typeof IntersectionObserver === 'function') {
    new IntersectionObserver(function (entries) {
      frameShown = entries[entries.length - 1].isIntersecting;
      tellShown();
    }).observe(canvas);
  }

  // --- installable and playable offline where the browser allows it (HTTPS or this machine). The
  // worker starts after the first frame, when every file it keeps is in the browser's cache already:
  // it copies them from there instead of downloading them a second time.
  function offlineCopy() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('no offline copy: ' + e); });
  }
})();
