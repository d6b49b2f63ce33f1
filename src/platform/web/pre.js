// Runs before main(): the data path and the preferences live in IndexedDB (IDBFS at
// /data). It is read in before main() starts, and every change under /data is written
// back as soon as the current task ends, so a reload or a closed tab keeps it.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var storage = { syncs: 0, pending: false, running: false, error: null, failedBefore: false };
  Module['webStorage'] = storage;
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');

  function syncOut() {
    if (storage.running) {
      storage.pending = true;
      return;
    }
    storage.running = true;
    storage.pending = false;
    FS.syncfs(false, function (err) {
      storage.running = false;
      storage.syncs++;
      if (err) {
        // A file that went away while it was being saved (a temporary one renamed) fails
        // the pass; the next pass sees the folder as it is now. Only a repeat is reported.
        if (storage.failedBefore) {
          storage.error = String(err);
          storage.failedBefore = false;  // tried again at the next change
          console.error('luagame: cannot save to IndexedDB: ' + err);
        } else {
          storage.failedBefore = true;
          storage.pending = true;
        }
      } else {
        storage.failedBefore = false;
        storage.error = null;
      }
      if (storage.pending) {
        setTimeout(syncOut, err ? 100 : 0);
        return;
      }
      if (Module['onHostEvent']) Module['onHostEvent']('saved', storage.syncs);
    });
  }
  var scheduled = false;
  function changed(path) {
    if (typeof path !== 'string' || path.indexOf('/data/') !== 0 || scheduled) return;
    scheduled = true;
    setTimeout(function () {
      scheduled = false;
      syncOut();
    }, 0);
  }
  storage.flush = syncOut;
  // Every way the C library changes a file goes through these.
  var write = FS.write;
  FS.write = function (stream) {
    var n = write.apply(this, arguments);
    changed(stream && stream.path);
    return n;
  };
  ['rename', 'unlink', 'rmdir', 'truncate', 'mkdir'].forEach(function (name) {
    var original = FS[name];
    FS[name] = function (path) {
      var result = original.apply(this, arguments);
      changed(path);
      return result;
    };
  });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') syncOut();
  });

  addRunDependency('idbfs-restore');
  FS.syncfs(true, function (err) {
    if (err) {
      storage.error = String(err);
      console.error('luagame: cannot read the saved data from IndexedDB: ' + err);
    }
    removeRunDependency('idbfs-restore');
  });
});
