// The page around the app: one tab at a time on the data folder, the data folder kept in
// IndexedDB, the photo picker, the service worker, and the loading screen.
'use strict';

(function () {
  const statusBox = document.getElementById('status');
  const message = document.getElementById('message');
  const bar = document.querySelector('#bar > div');
  const photoInput = document.getElementById('photo');
  const profileInput = document.getElementById('profile-file');
  const keyboard = document.getElementById('keyboard');
  const DATA = '/data';

  function showStatus(text, progress) {
    statusBox.hidden = false;
    message.textContent = text;
    bar.parentElement.hidden = progress === undefined;
    if (progress !== undefined) bar.style.width = Math.round(progress * 100) + '%';
  }

  // What the page measured, for the player's curiosity and the browser tests.
  const stats = (window.steplogStats = {
    pageStart: performance.timeOrigin,
    firstFrameMs: null,     // first frame presented, after the page's navigation began
    syncs: 0,               // flushes of the data folder to IndexedDB that completed
    syncErrors: 0,
    lastSyncMs: null,       // duration of the last flush
    lastSyncDoneAt: null,   // when it ended (performance.now())
    lastSyncStoredMs: null, // of the last flush: from its start until its writes were handed to IndexedDB
    pendingWrites: 0,       // files written that no finished flush has covered yet
    log: [],
  });

  // --- The data folder in IndexedDB. A flush starts as soon as the app has written a file;
  // writes that arrive during a flush are covered by one more flush right after it. A flush
  // stores only the files the app named (and their folders), in IDBFS's own layout, in one
  // transaction; a whole-folder comparison (FS.syncfs) only when a change came without a name.
  let syncing = false;
  let again = false;
  let waiters = [];
  let changed = new Set();
  let wholeFolder = false;
  let flushStartedAt = 0;

  function statOrNull(path) {
    try { return FS.stat(path); } catch (e) { return null; }
  }
  function storeChanged(paths, done) {
    IDBFS.getDB(DATA, (err, db) => {
      if (err) { done(err); return; }
      let tx;
      try { tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite'); } catch (e) { done(e); return; }
      let reported = false;
      const finish = (e) => { if (!reported) { reported = true; done(e); } };
      tx.oncomplete = () => finish(null);
      tx.onabort = tx.onerror = (e) => { if (e && e.preventDefault) e.preventDefault(); finish(tx.error || new Error('aborted')); };
      const store = tx.objectStore(IDBFS.DB_STORE_NAME);
      const folders = new Set();
      for (const p of paths) {
        for (let d = p.slice(0, p.lastIndexOf('/')); d.startsWith(DATA + '/'); d = d.slice(0, d.lastIndexOf('/'))) folders.add(d);
      }
      try {
        for (const d of folders) {
          const st = statOrNull(d);
          if (st && FS.isDir(st.mode)) store.put({ timestamp: st.mtime, mode: st.mode }, d);
        }
        for (const p of paths) {
          const st = statOrNull(p);
          if (!st) store.delete(p);
          else if (FS.isFile(st.mode)) store.put({ timestamp: st.mtime, mode: st.mode, contents: FS.readFile(p) }, p);
        }
        stats.lastSyncStoredMs = performance.now() - flushStartedAt;
        // Committed now, not once the page's thread has run the requests' events.
        if (tx.commit) tx.commit();
      } catch (e) {
        try { tx.abort(); } catch (ignored) { /* ended already */ }
        finish(e);
      }
    });
  }

  function flush() {
    if (syncing) { again = true; return; }
    syncing = true;
    const covered = stats.pendingWrites;
    const paths = [...changed];
    const whole = wholeFolder || paths.some((p) => !p.startsWith(DATA + '/') || p.includes('/../'));
    changed = new Set();
    wholeFolder = false;
    const t0 = (flushStartedAt = performance.now());
    const store = whole ? (cb) => FS.syncfs(false, cb) : (cb) => storeChanged(paths, cb);
    store((err) => {
      syncing = false;
      stats.lastSyncDoneAt = performance.now();
      stats.lastSyncMs = stats.lastSyncDoneAt - t0;
      if (err) {
        stats.syncErrors++;
        wholeFolder = true;  // the next flush compares everything
        console.error('Steplog: cannot save to the browser storage', err);
        showStatus('Steplog cannot save to this browser’s storage. Results entered now may be lost.');
      } else {
        stats.syncs++;
        stats.pendingWrites -= covered;
      }
      if (again) { again = false; flush(); return; }
      const done = waiters; waiters = [];
      done.forEach((w) => w());
    });
  }
  // Resolves once everything written so far is in IndexedDB.
  window.steplogFlushed = () => new Promise((resolve) => {
    if (!syncing && stats.pendingWrites === 0) { resolve(); return; }
    waiters.push(resolve);
    if (!syncing) flush();
  });

  // --- The photo picker: the browser's own, answered with the picked file written into the
  // app's file system (its EXIF date comes with its bytes).
  let photoCount = 0;
  photoInput.addEventListener('change', async () => {
    const file = photoInput.files && photoInput.files[0];
    photoInput.value = '';
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const ext = /\.png$/i.test(file.name) ? '.png' : '.jpg';
    try { FS.mkdir('/tmp/photos'); } catch (e) { /* made before */ }
    const path = '/tmp/photos/photo-' + (++photoCount) + ext;
    FS.writeFile(path, bytes);
    Module.ccall('steplog_photo_picked', null, ['string'], [path]);
  });

  // --- Profile files: an export is a download, an import the file the player picks, written into
  // the app's file system for the app to read (a file over the app's limit is not read at all).
  function download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/json' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    return true;
  }
  let profileMaxBytes = 0;
  let profileCount = 0;
  profileInput.addEventListener('change', async () => {
    const file = profileInput.files && profileInput.files[0];
    profileInput.value = '';
    if (!file) return;
    let path = '';
    if (file.size <= profileMaxBytes) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      try { FS.mkdir('/tmp/profile-files'); } catch (e) { /* made before */ }
      path = '/tmp/profile-files/' + (++profileCount);
      FS.writeFile(path, bytes);
    }
    Module.ccall('steplog_profile_file_picked', null, ['string', 'string', 'number'], [file.name, path, file.size]);
  });

  // --- The keyboard. SDL reads text from key presses only, which a phone's soft keyboard and
  // input methods do not send (Android's sends key code 229 and edits the focused field). While
  // the app edits a text, a field of the page has the focus: what is typed or composed in it goes
  // to the app as text, and it is emptied again. Key presses aimed at it reach SDL as keys
  // (Backspace, Enter, arrows, Escape) but never as text, so nothing arrives twice.
  let composing = false;
  let softKey = false;  // the last key down was a soft keyboard's (229, "Unidentified")
  const toApp = (fn, ...args) => { if (window.Module && Module.ccall) Module.ccall(fn, null, args.map(() => 'string'), args.map(String)); };
  let appTextInput = false;
  // A tap on the app while it edits keeps the field focused (a phone would hide its keyboard).
  const keepFocus = () => { if (appTextInput && document.activeElement !== keyboard) keyboard.focus({ preventScroll: true }); };
  document.getElementById('canvas').addEventListener('touchend', keepFocus);
  document.getElementById('canvas').addEventListener('mouseup', keepFocus);
  window.addEventListener('keypress', (e) => { if (e.target === keyboard) e.stopImmediatePropagation(); }, true);
  keyboard.addEventListener('keydown', (e) => { softKey = e.keyCode === 229 || e.key === 'Unidentified'; });
  keyboard.addEventListener('compositionstart', () => { composing = true; });
  keyboard.addEventListener('compositionupdate', (e) => toApp('steplog_keyboard_composition', e.data || ''));
  keyboard.addEventListener('compositionend', (e) => {
    composing = false;
    toApp('steplog_keyboard_composition', '');
    if (e.data) toApp('steplog_keyboard_text', e.data);
    keyboard.value = '';
  });
  keyboard.addEventListener('input', (e) => {
    if (composing || e.isComposing || e.inputType === 'insertCompositionText') return;
    if (e.inputType === 'deleteContentBackward') {
      if (softKey) Module.ccall('steplog_keyboard_key', null, ['number'], [8]);
    } else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      if (softKey) Module.ccall('steplog_keyboard_key', null, ['number'], [13]);
    } else if (e.data) {
      toApp('steplog_keyboard_text', e.data);
    } else if (keyboard.value) {
      toApp('steplog_keyboard_text', keyboard.value);  // pasted, or an edit without its data
    }
    keyboard.value = '';
  });

  function onPrint(text) {
    if (stats.log.length < 2000) stats.log.push(text);
    if (stats.firstFrameMs === null && text.indexOf('First frame presented') >= 0) {
      stats.firstFrameMs = performance.now();
    }
    console.log(text);
  }

  // A scripted run, as the desktop's "--script FILE" ("?script=NAME", a flow of the site's flows/
  // folder, and "?screen=NAME" for "--screen"): the tests replay the desktop's flows this way. Only
  // plain names are taken, so the page fetches nothing but a file of that folder.
  const query = new URLSearchParams(location.search);
  const plainName = (v) => (v && /^[A-Za-z0-9_-]{1,64}$/.test(v) ? v : null);
  const scriptName = plainName(query.get('script'));
  const screenName = plainName(query.get('screen'));
  if (query.has('script') && !scriptName) console.warn('Steplog: no such script: ' + query.get('script'));
  stats.scriptEnded = false;

  const SCRIPT_FILE = '/tmp/flows/' + scriptName + '.txt';
  function fetchScript() {
    const file = SCRIPT_FILE;
    Module.addRunDependency('steplog-script');
    fetch('flows/' + scriptName + '.txt', { cache: 'no-store' })
      .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error('HTTP ' + r.status))))
      .then((bytes) => {
        try { FS.mkdir('/tmp/flows'); } catch (e) { /* made before */ }
        FS.writeFile(file, new Uint8Array(bytes));
      })
      .catch((e) => console.warn('Steplog: cannot fetch the script ' + scriptName + ': ' + e.message))
      .finally(() => Module.removeRunDependency('steplog-script'));
  }

  // A script's "screenshot" reads back the frame on the canvas, which WebGL clears once it is
  // shown unless told to keep it (kept only in scripted runs: it costs a copy per frame).
  if (scriptName) {
    const canvas = document.getElementById('canvas');
    const getContext = canvas.getContext.bind(canvas);
    canvas.getContext = (type, attributes) => getContext(type, { ...(attributes || {}), preserveDrawingBuffer: true });
  }

  function start() {
    showStatus('Loading Steplog…', 0);
    window.Module = {
      canvas: document.getElementById('canvas'),
      print: onPrint,
      printErr: onPrint,
      // Read by the app's glue as it loads, before preRun.
      arguments: [...(scriptName ? ['--script', SCRIPT_FILE] : []), ...(screenName ? ['--screen', screenName] : [])],
      steplogScriptEnded: () => { stats.scriptEnded = true; },
      preRun: [() => {
        if (scriptName) fetchScript();
        FS.mkdir(DATA);
        FS.mount(IDBFS, {}, DATA);
        Module.addRunDependency('steplog-data');
        FS.syncfs(true, (err) => {
          if (err) {
            console.error('Steplog: cannot read the browser storage', err);
            showStatus('Steplog cannot read this browser’s storage (private mode?). Profiles will not be kept.');
          }
          Module.removeRunDependency('steplog-data');
        });
      }],
      onRuntimeInitialized: () => { statusBox.hidden = true; },
      setStatus: (text) => {
        const m = text && text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
        if (m) showStatus('Loading Steplog…', Number(m[1]) / Number(m[2]));
      },
      steplogDataChanged: (pathPointer) => {
        if (pathPointer) { changed.add(UTF8ToString(pathPointer)); _free(pathPointer); } else { wholeFolder = true; }
        stats.pendingWrites++;
        flush();
      },
      steplogPickPhoto: () => photoInput.click(),
      steplogDownload: download,
      steplogChooseProfileFile: (maxBytes) => { profileMaxBytes = maxBytes; profileInput.click(); },
      steplogTextInput: (active) => {
        appTextInput = active;
        if (active) {
          keyboard.value = '';
          keyboard.focus({ preventScroll: true });
        } else if (document.activeElement === keyboard) {
          keyboard.blur();
        }
      },
      onAbort: (what) => showStatus('Steplog stopped: ' + what),
    };
    // Leaving the page or hiding it flushes what is still pending.
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden' && (stats.pendingWrites > 0 || changed.size > 0)) flush();
    });
    const script = document.createElement('script');
    script.src = 'steplog.js';
    script.onerror = () => showStatus('Steplog could not be loaded. Check the connection and reload.');
    document.body.appendChild(script);
  }

  if (!window.crossOriginIsolated) {
    showStatus('Steplog needs a cross-origin isolated page (the server must send ' +
               'Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp).');
    return;
  }

  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('Steplog: no offline copy', e));
  }

  // --- One tab at a time: the tab that holds the lock owns the data folder for as long as it
  // is open; another tab says so and starts when the first one closes.
  if (navigator.locks) {
    navigator.locks.request('steplog-data', { ifAvailable: true }, (lock) => {
      if (lock) { start(); return new Promise(() => {}); }
      showStatus('Steplog is open in another tab. Close it there, and Steplog starts here.');
      navigator.locks.request('steplog-data', () => { start(); return new Promise(() => {}); });
      return undefined;
    });
  } else {
    start();
  }
})();
