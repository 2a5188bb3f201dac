// The data folder (/data) kept in IndexedDB. The game writes its files in memory; store() copies
// the whole folder into the database as one transaction, from a copy of every file taken at once,
// so the database always holds the folder as it was between two frames (never a commit half done,
// never a temporary file that was renamed meanwhile). The page's start reads it back before main().
var TrimlandsDataStore = {
  root: '/data',
  dbName: 'trimlands-data',
  storeName: 'files',
  db: null,

  open: function (callback) {
    if (TrimlandsDataStore.db) return callback(null);
    var req;
    try {
      req = indexedDB.open(TrimlandsDataStore.dbName, 1);
    } catch (e) {
      return callback(e);
    }
    req.onupgradeneeded = function () { req.result.createObjectStore(TrimlandsDataStore.storeName); };
    req.onsuccess = function () { TrimlandsDataStore.db = req.result; callback(null); };
    req.onerror = function () { callback(req.error); };
  },

  // Every regular file under the root: relative path -> a copy of its bytes.
  snapshot: function () {
    var files = {};
    var walk = function (dir, rel) {
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name, st = FS.lstat(path);
        if (FS.isDir(st.mode)) walk(path, rel + name + '/');
        else if (FS.isFile(st.mode)) files[rel + name] = FS.readFile(path).slice();
      });
    };
    walk(TrimlandsDataStore.root, '');
    return files;
  },

  store: function (callback) {
    var files;
    try {
      files = TrimlandsDataStore.snapshot();
    } catch (e) {
      return callback(e);
    }
    TrimlandsDataStore.open(function (err) {
      if (err) return callback(err);
      var tx = TrimlandsDataStore.db.transaction(TrimlandsDataStore.storeName, 'readwrite');
      var os = tx.objectStore(TrimlandsDataStore.storeName);
      os.clear();
      Object.keys(files).forEach(function (rel) { os.put(files[rel], rel); });
      tx.oncomplete = function () { callback(null); };
      tx.onabort = tx.onerror = function () { callback(tx.error || new Error('the transaction was aborted')); };
    });
  },

  load: function (callback) {
    TrimlandsDataStore.open(function (err) {
      if (err) return callback(err);
      var tx = TrimlandsDataStore.db.transaction(TrimlandsDataStore.storeName, 'readonly');
      var cursorReq = tx.objectStore(TrimlandsDataStore.storeName).openCursor();
      cursorReq.onsuccess = function () {
        var cursor = cursorReq.result;
        if (!cursor) return;
        var path = TrimlandsDataStore.root + '/' + cursor.key;
        var parts = cursor.key.split('/'), dir = TrimlandsDataStore.root;
        for (var i = 0; i + 1 < parts.length; ++i) {
          dir += '/' + parts[i];
          try { FS.mkdir(dir); } catch (e) { /* there already */ }
        }
        FS.writeFile(path, new Uint8Array(cursor.value));
        cursor.continue();
      };
      tx.oncomplete = function () { callback(null); };
      tx.onabort = tx.onerror = function () { callback(tx.error || new Error('the transaction was aborted')); };
    });
  },
};

Module['preRun'] = [].concat(Module['preRun'] || [], [function () {
  FS.mkdir(TrimlandsDataStore.root);
  addRunDependency('trimlands-data');
  TrimlandsDataStore.load(function (err) {
    if (err) console.warn('[Web] the saved data could not be read: ' + err);
    removeRunDependency('trimlands-data');
  });
}]);
