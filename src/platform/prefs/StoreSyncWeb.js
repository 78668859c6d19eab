// The browser build's saved state, run inside axeoar.js before the game starts (a --pre-js file).
// The game's data folder is /save, in memory; /idb is a folder kept in the page's IndexedDB and
// holds the one file worth keeping, prefs.json. Before main() runs, /idb is read from IndexedDB
// and its prefs.json copied into /save; after every durable save the game calls axeStoreSaved
// (StoreSyncWeb.cpp) and the new file goes back the other way. The log and the analytics events
// stay in memory: they would only grow in the player's storage.
var axeStore = {
  dataDir: '/save',
  keptDir: '/idb',
  name: 'prefs.json',
  busy: false,     // a write to IndexedDB is on its way
  again: false,    // another save came meanwhile: write once more when it is done
  usable: true,    // false when the browser offers no IndexedDB (the game then plays unsaved)
};

Module['arguments'] = ['--data-dir', axeStore.dataDir].concat(Module['arguments'] || []);

Module['preRun'] = [].concat(Module['preRun'] || [], [function () {
  FS.mkdirTree(axeStore.dataDir);
  FS.mkdir(axeStore.keptDir);
  try {
    FS.mount(IDBFS, {}, axeStore.keptDir);
  } catch (e) {
    axeStore.usable = false;
    console.warn('saved state: no IndexedDB here, playing without saving (' + e + ')');
    return;
  }
  addRunDependency('axe-store');
  FS.syncfs(true, function (err) {
    if (err) {
      axeStore.usable = false;
      console.warn('saved state: IndexedDB cannot be read, playing without saving (' + err + ')');
    } else {
      var kept = axeStore.keptDir + '/' + axeStore.name;
      if (FS.analyzePath(kept).exists) FS.writeFile(axeStore.dataDir + '/' + axeStore.name, FS.readFile(kept));
    }
    removeRunDependency('axe-store');
  });
}]);

// What IndexedDB holds now, for the browser tests: the kept file's text ('' when there is none)
// and whether a write is still on its way.
Module['axeStoreKept'] = function () {
  var kept = axeStore.keptDir + '/' + axeStore.name;
  var text = axeStore.usable && FS.analyzePath(kept).exists ? FS.readFile(kept, { encoding: 'utf8' }) : '';
  return { text: text, writing: axeStore.busy };
};

Module['axeStoreSaved'] = function (path) {
  if (!axeStore.usable) return;
  try {
    var copy = axeStore.keptDir + '/' + axeStore.name;
    FS.writeFile(copy + '.tmp', FS.readFile(path));
    FS.rename(copy + '.tmp', copy);
  } catch (e) {
    console.warn('saved state: cannot copy ' + path + ' (' + e + ')');
    return;
  }
  if (axeStore.busy) {
    axeStore.again = true;
    return;
  }
  var write = function () {
    axeStore.busy = true;
    axeStore.again = false;
    FS.syncfs(false, function (err) {
      if (err) console.warn('saved state: IndexedDB cannot be written (' + err + ')');
      if (axeStore.again) {
        write();
      } else {
        axeStore.busy = false;
        if (typeof Module['onStoreWritten'] === 'function') Module['onStoreWritten']();
      }
    });
  };
  write();
};
