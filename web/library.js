// SDL's audio calls these from emscripten's library without naming them from C, so the linker
// would leave them out: the AudioContext resumed by the first tap or key, and the caller of the
// audio callback. Listing them as the needs of one small function brings them in.
mergeInto(LibraryManager.library, {
  tumblet_sdl_audio_needs: function() {},
  tumblet_sdl_audio_needs__deps: ['$autoResumeAudioContext', '$dynCall'],

  // SQLite's fsync would make emscripten copy the whole save folder to IndexedDB and wait for it,
  // pausing the program in the middle of SQLite. The page copies every changed file at the end
  // of its frame instead (platform/web_save), so the file system's own sync is all it takes.
  fd_sync: function(fd) {
    return FS.streams[fd] ? 0 : {{{ cDefine('EBADF') }}};
  },

  // SDL hands its audio context to this to be resumed by the first touchstart, mousedown or key,
  // then stops listening; a touchstart is no gesture a browser counts, so a player who only
  // touches never heard a thing. The page asks on every counted gesture instead (shell.html).
  $autoResumeAudioContext: function(context, elements) {},

  // The save's claim (platform/web_save.cpp): the tab's Web Lock (another tab is told at once
  // rather than queued behind it; a browser without Web Locks plays with one tab's worth of
  // safety less), then the folder loaded from IndexedDB, a database of its own. The page starts
  // it while the game's code compiles (Module.tumbletClaimSave, shell.html); the game starts it
  // if the page did not. Module.tumbletClaims[dir] is then -1 while it runs, 0 claimed, 1 held
  // by another tab, 2 refused by the browser (Module.tumbletSaveError says why).
  $tumbletClaimSave__deps: ['$FS', '$IDBFS'],
  $tumbletClaimSave__postset: "Module['tumbletClaimSave'] = tumbletClaimSave;",
  $tumbletClaimSave: function(dir, lockName) {
    var claims = Module['tumbletClaims'] = Module['tumbletClaims'] || {};
    if (dir in claims) return;
    claims[dir] = -1;
    var claim = async () => {
      // The database is opened (made, on a first visit) while the lock is asked for: only
      // reading it waits for the lock, so nothing is read that another tab is still writing.
      var viaIdbfs = () => new Promise((resolve, reject) => IDBFS.getDB(dir, (e, db) => {
        if (e) reject(e);
        else resolve(db);
      }));
      // The page may have opened it already; it is IDBFS's own once it is the database IDBFS
      // would have opened, else IDBFS opens its own.
      var early = (Module['tumbletDatabases'] || {})[dir];
      var opened = !early ? viaIdbfs() : early.then(db => {
        if (IDBFS.dbs[dir]) {
          db.close();
          return IDBFS.dbs[dir];
        }
        if (db.version === IDBFS.DB_VERSION && db.objectStoreNames.contains(IDBFS.DB_STORE_NAME)) {
          IDBFS.dbs[dir] = db;
          return db;
        }
        db.close();
        return viaIdbfs();
      }, viaIdbfs);
      // Its failure is this claim's, reported once it is awaited.
      opened.catch(() => {});
      if (navigator.locks) {
        // The page may have asked for the lock already, before this code had even arrived.
        var asked = (Module['tumbletLocks'] || {})[lockName];
        var got = await (asked || new Promise(resolve => {
          navigator.locks.request(lockName, { ifAvailable: true }, lock => {
            resolve(lock !== null);
            // Held for the life of the page.
            return lock ? new Promise(() => {}) : undefined;
          });
        }));
        if (!got) return 1;
      }
      // The folder's files are read from IndexedDB while the game's code compiles, and written
      // into the page's file system once the game's memory exists: what FS.syncfs(true) does
      // for a folder that is still empty.
      var db = await opened;
      // Read by the page as soon as the lock was held (shell.html), else here: every file in
      // two requests, in the order of their paths.
      var read = () => new Promise((resolve, reject) => {
        var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readonly');
        var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        var keys = store.getAllKeys(), values = store.getAll();
        transaction.oncomplete = () => resolve(keys.result.map((key, i) => [key, values.result[i]]));
        transaction.onerror = event => {
          reject(transaction.error);
          event.preventDefault();
        };
      });
      var early = (Module['tumbletSaves'] || {})[dir];
      var saved = await (early && early.db === db ? early.entries.catch(read) : read());
      if (!runtimeInitialized) await new Promise(resolve => addOnPreRun(resolve));
      FS.mkdirTree(dir);
      FS.mount(IDBFS, {}, dir);
      // A folder before what it holds.
      saved.sort((a, b) => a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0);
      for (var [path, entry] of saved) {
        IDBFS.storeLocalEntry(path, entry, e => { if (e) throw e; });
      }
      // Each file's name, size and time: what changes with every write SQLite makes.
      Module['tumbletSaveSignature'] = () => FS.readdir(dir)
        .filter(name => name !== '.' && name !== '..')
        .map(name => {
          var stat = FS.stat(dir + '/' + name);
          return name + ':' + stat.size + ':' + stat.mtime.getTime();
        }).join('/');
      var sync = Module['tumbletSync'] = { busy: false, again: false, failures: 0 };
      sync.signature = Module['tumbletSaveSignature']();
      // A tab being closed gets one last copy on its way out.
      addEventListener('pagehide', () => Module['_tumbletFlushSave']());
      return 0;
    };
    // The game hears of the answer at once rather than on its next animation frame.
    var answered = () => {
      if (runtimeInitialized && Module['_tumbletClaimAnswered']) Module['_tumbletClaimAnswered']();
    };
    claim().then(result => { claims[dir] = result; answered(); }, e => {
      Module['tumbletSaveError'] = String(e);
      claims[dir] = 2;
      answered();
    });
  },
  tumblet_begin_claim__deps: ['$tumbletClaimSave'],
  tumblet_begin_claim: function(dir, lockName) {
    tumbletClaimSave(UTF8ToString(dir), UTF8ToString(lockName));
  },
  tumblet_claim_state: function(dir) {
    var claims = Module['tumbletClaims'] || {};
    var state = claims[UTF8ToString(dir)];
    return state === undefined ? -1 : state;
  },

  // SDL's renderer compiles its shaders as it is made and asks after each one at once, and each
  // answer waits for the browser to finish compiling it: a third of making the window. Here the
  // answer is yes without waiting, so they compile while the start goes on; a shader that did
  // not compile fails its program's link, which SDL checks, and once the first frame is shown
  // the page asks after each for real and names any failure.
  emscripten_glGetShaderiv__deps: ['$GL'],
  emscripten_glGetShaderiv: function(shader, pname, p) {
    if (!p) {
      GL.recordError(0x501 /* GL_INVALID_VALUE */);
      return;
    }
    var object = GL.shaders[shader];
    if (pname == 0x8B81 /* GL_COMPILE_STATUS */ && object) {
      (GL.tumbletUnasked = GL.tumbletUnasked || []).push(object);
      HEAP32[p >> 2] = 1;
    } else if (pname == 0x8B84 /* GL_INFO_LOG_LENGTH */) {
      var log = GLctx.getShaderInfoLog(object);
      if (log === null) log = '(unknown error)';
      HEAP32[p >> 2] = log ? log.length + 1 : 0;
    } else if (pname == 0x8B88 /* GL_SHADER_SOURCE_LENGTH */) {
      var source = GLctx.getShaderSource(object);
      HEAP32[p >> 2] = source ? source.length + 1 : 0;
    } else {
      HEAP32[p >> 2] = GLctx.getShaderParameter(object, pname);
    }
  },
  // Asks, in an idle moment, after the shaders whose compiling was not waited for.
  tumblet_check_shaders_soon__deps: ['$GL'],
  tumblet_check_shaders_soon: function() {
    var check = () => {
      var unasked = GL.tumbletUnasked || [];
      GL.tumbletUnasked = [];
      var gl = GLctx;
      if (!gl || gl.isContextLost()) return;
      for (var shader of unasked) {
        if (!gl.isShader(shader) || gl.getShaderParameter(shader, 0x8B81 /* GL_COMPILE_STATUS */))
          continue;
        console.error('tumblet: error: a shader of the renderer did not compile: ' +
                      gl.getShaderInfoLog(shader));
      }
    };
    if (typeof requestIdleCallback == 'function') requestIdleCallback(check, { timeout: 2000 });
    else setTimeout(check, 500);
  },

  // SDL sizes the canvas's drawing buffer by the device's pixel ratio. Every picture and label
  // is drawn for the game's 540 x 960 logical screen, so more drawing pixels than that add no
  // sharpness and cost the frame rate (a 3x phone would draw nine times the pixels): the ratio
  // is capped where the letterboxed screen gets one drawing pixel per logical pixel.
  emscripten_get_device_pixel_ratio: function() {
    var device = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1;
    var canvas = Module['canvas'];
    var width = (canvas && canvas.clientWidth) || innerWidth;
    var height = (canvas && canvas.clientHeight) || innerHeight;
    var cssPerLogical = Math.min(width / 540, height / 960);
    if (!(cssPerLogical > 0)) return device;
    return Math.min(device, Math.max(1, 1 / cssPerLogical));
  },
});
