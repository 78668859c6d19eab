// The browser build's saved state, run inside axeoar.js before the game starts (a --pre-js file).
// The game's data folder is /save, in memory. The one file worth keeping, prefs.json, lives in the
// page's IndexedDB (the database "/idb", its store "FILE_DATA", under the key "/idb/prefs.json",
// as earlier builds kept it): before main() runs its text is put in /save, and after that every
// flush of the game's store is a sync (StoreSyncWeb.cpp): one read-write transaction reads the
// kept text, the game merges it in, and the merged text is written back in the same transaction,
// so two tabs or windows of the page never undo each other's progress. A save tells the other
// tabs (BroadcastChannel), which sync in turn and show the new level and money on their next
// screen. The log and the analytics events stay in memory: they would only grow in the player's
// storage.
//
// Storage that fails never stops the game: without IndexedDB, when it refuses to open, or when a
// write fails (a full quota) the game plays from memory, the player is told once, and every later
// flush tries again. A start waits for the storage for kStartWaitMs at most. A page put into the
// back/forward cache lets go of its connection (a frozen page holding one keeps other pages'
// transactions waiting) and takes it up again when it is shown.
var axeStore = {
  dataDir: '/save',
  name: 'prefs.json',
  dbName: '/idb',
  dbVersion: 21,
  storeName: 'FILE_DATA',
  key: '/idb/prefs.json',
  startWaitMs: 1500,
  db: null,          // the open connection, or null
  opening: null,     // callbacks waiting for the connection being opened
  tx: null,          // the sync's transaction while it is on its way
  busy: false,       // a sync is on its way
  again: false,      // another sync was asked for meanwhile
  parked: false,     // the page is in the back/forward cache: no connection is held
  working: true,     // the last open or write went through (false: the game plays from memory)
  kept: '',          // the text IndexedDB held at the last sync
  channel: null,
};

Module['arguments'] = ['--data-dir', axeStore.dataDir].concat(Module['arguments'] || []);

axeStore.factory = function () {
  try {
    return typeof indexedDB !== 'undefined' && indexedDB ? indexedDB : null;
  } catch (e) {
    return null;  // storage switched off: reading indexedDB throws in some browsers
  }
};

// The game's runtime is there to call into.
axeStore.ready = function () { return !!Module['calledRun']; };

axeStore.fail = function (what, err) {
  var first = axeStore.working;
  axeStore.working = false;
  if (first) console.warn('saved state: ' + what + ' (' + (err && err.name ? err.name + ': ' + err.message : err) + '); playing from memory, tried again at every save');
  if (axeStore.ready()) Module.ccall('axe_store_trouble', null, [], []);
  else axeStore.troubleLater = true;
};

// Calls done(db) with an open connection, or failed(err).
axeStore.open = function (done, failed) {
  if (axeStore.db) { done(axeStore.db); return; }
  if (axeStore.opening) { axeStore.opening.push([done, failed]); return; }
  var idb = axeStore.factory();
  if (!idb) { failed('this browser offers no IndexedDB'); return; }
  axeStore.opening = [[done, failed]];
  var settle = function (db, err) {
    var waiting = axeStore.opening || [];
    axeStore.opening = null;
    waiting.forEach(function (w) { if (db) w[0](db); else w[1](err); });
  };
  var req;
  try {
    req = idb.open(axeStore.dbName, axeStore.dbVersion);
  } catch (e) {
    settle(null, e);
    return;
  }
  req.onupgradeneeded = function () {
    var db = req.result;
    if (!db.objectStoreNames.contains(axeStore.storeName)) {
      db.createObjectStore(axeStore.storeName).createIndex('timestamp', 'timestamp', { unique: false });
    }
  };
  req.onsuccess = function () {
    var db = req.result;
    if (axeStore.parked) { db.close(); settle(null, 'the page was put away'); return; }
    // Another page that needs the database changed lets this one go.
    db.onversionchange = function () { db.close(); if (axeStore.db === db) axeStore.db = null; };
    db.onclose = function () { if (axeStore.db === db) axeStore.db = null; };
    axeStore.db = db;
    settle(db, null);
  };
  req.onerror = function (e) { if (e && e.preventDefault) e.preventDefault(); settle(null, req.error || 'it refused to open'); };
  req.onblocked = function () { console.warn('saved state: IndexedDB waits for another page to let go of it'); };
};

axeStore.textOf = function (record) {
  if (!record || !record.contents) return '';
  try { return new TextDecoder().decode(record.contents); } catch (e) { return ''; }
};

axeStore.recordOf = function (text) {
  return { timestamp: new Date(), mode: 33206, contents: new TextEncoder().encode(text) };
};

// Reads, merges and writes back in one transaction; then the next sync if one was asked for.
axeStore.sync = function () {
  if (axeStore.busy || axeStore.parked || !axeStore.ready()) { axeStore.again = true; return; }
  axeStore.busy = true;
  axeStore.again = false;
  var finished = false;
  var end = function (wrote) {
    if (finished) return;
    finished = true;
    axeStore.busy = false;
    if (wrote !== null && typeof Module['onStoreWritten'] === 'function') Module['onStoreWritten']();
    axeStore.tx = null;
    if (axeStore.parked) {
      axeStore.letGo();
    } else if (axeStore.again) {
      axeStore.sync();
    }
  };
  axeStore.open(function (db) {
    var tx, put = null;
    try {
      tx = db.transaction(axeStore.storeName, 'readwrite');
    } catch (e) {
      axeStore.db = null;  // closed under us: opened again next time
      axeStore.fail('IndexedDB cannot be written', e);
      end(null);
      return;
    }
    axeStore.tx = tx;
    var store = tx.objectStore(axeStore.storeName);
    var get = store.get(axeStore.key);
    get.onsuccess = function () {
      var text = axeStore.textOf(get.result);
      if (!Module.ccall('axe_store_merge', 'number', ['string'], [text])) {
        // Not a preference file: kept aside under a name of its own, and replaced.
        store.put(get.result, axeStore.key + '.corrupt-' + Date.now());
        Module.ccall('axe_store_merge', 'number', ['string'], ['']);
      }
      axeStore.kept = text;
      put = Module.ccall('axe_store_pending', 'string', [], []);
      if (put) store.put(axeStore.recordOf(put), axeStore.key);
    };
    tx.oncomplete = function () {
      if (put) {
        axeStore.kept = put;
        Module.ccall('axe_store_committed', null, ['string'], [put]);
        if (axeStore.channel) axeStore.channel.postMessage('saved');
      }
      if (!axeStore.working) console.log('saved state: IndexedDB keeps the game again');
      axeStore.working = true;
      end(put);
    };
    tx.onabort = function () {
      if (axeStore.parked) axeStore.again = true;  // given up for the back/forward cache: again when shown
      else axeStore.fail('IndexedDB cannot be written', tx.error || 'the write was given up');
      end(null);
    };
  }, function (err) {
    if (!axeStore.parked) axeStore.fail('IndexedDB cannot be opened', err);
    end(null);
  });
};

axeStore.letGo = function () {
  if (axeStore.busy) {
    // A page in the back/forward cache is frozen: a transaction it left open would never end and
    // would keep every other page of the game waiting. Given up now, it runs again when the page
    // is shown.
    if (axeStore.tx) { try { axeStore.tx.abort(); } catch (e) { /* it ended meanwhile */ } }
    return;  // the connection goes once the abort is heard
  }
  if (axeStore.db) axeStore.db.close();
  axeStore.db = null;
};

// Called by the game's flush: 0 when the storage is known not to work now (the sync is tried all
// the same).
Module['axeStoreSync'] = function () {
  axeStore.sync();
  return axeStore.working && axeStore.factory() ? 1 : 0;
};

// What IndexedDB held at the last sync, for the browser tests, and whether a sync is on its way.
Module['axeStoreKept'] = function () {
  return { text: axeStore.kept, writing: axeStore.busy, working: axeStore.working };
};

Module['preRun'] = [].concat(Module['preRun'] || [], [function () {
  FS.mkdirTree(axeStore.dataDir);
  addRunDependency('axe-store');
  var started = false;
  var start = function () {
    if (started) return;
    started = true;
    removeRunDependency('axe-store');
  };
  var timer = setTimeout(function () {
    if (started) return;
    console.warn('saved state: IndexedDB has not answered in ' + axeStore.startWaitMs + ' ms; playing from memory until it does');
    start();
  }, axeStore.startWaitMs);
  var read = function (db) {
    var tx;
    try { tx = db.transaction(axeStore.storeName, 'readonly'); } catch (e) { failed(e); return; }
    var get = tx.objectStore(axeStore.storeName).get(axeStore.key);
    get.onsuccess = function () {
      var text = axeStore.textOf(get.result);
      axeStore.kept = text;
      if (!started) {
        clearTimeout(timer);
        if (text) FS.writeFile(axeStore.dataDir + '/' + axeStore.name, text);
        start();
      } else {
        axeStore.sync();  // late: the kept progress is merged into the running game
      }
    };
    tx.onabort = function () { failed(tx.error); };
  };
  var failed = function (err) {
    axeStore.fail('IndexedDB cannot be read', err);
    clearTimeout(timer);
    start();
  };
  axeStore.open(read, failed);
}]);

Module['postRun'] = [].concat(Module['postRun'] || [], [function () {
  if (axeStore.troubleLater) Module.ccall('axe_store_trouble', null, [], []);
  if (axeStore.again) axeStore.sync();
}]);

if (typeof BroadcastChannel === 'function') {
  try {
    axeStore.channel = new BroadcastChannel('axeoar-prefs');
    axeStore.channel.onmessage = function () { axeStore.sync(); };
  } catch (e) {
    axeStore.channel = null;
  }
}

// The back/forward cache: a page put away lets go of its storage at once (what it held was saved
// at its last flush; a save still on its way is given up and made again), and takes it up again,
// with what other pages saved meanwhile, when it is shown. A page that is left for good saves what
// it holds on the way out.
window.addEventListener('pagehide', function (e) {
  if (!e.persisted) { axeStore.sync(); return; }
  axeStore.parked = true;
  if (axeStore.channel) axeStore.channel.onmessage = null;
  axeStore.letGo();
});
window.addEventListener('pageshow', function (e) {
  if (!e.persisted || !axeStore.parked) return;
  axeStore.parked = false;
  if (axeStore.channel) axeStore.channel.onmessage = function () { axeStore.sync(); };
  axeStore.sync();
});
