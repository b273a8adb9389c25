// A player's journey through the browser build, in Debian's Chromium (headless), with the real
// mouse, touchscreen and keyboard: first run and a name, a result typed in by touch, a reload that
// finds it, a photo picked through the file input and read, the camera, a backup to a WebDAV
// server and its listing, a second tab, and a reload offline. Writes screenshots and the measured
// figures to OUT.
//
//   node journey.mjs URL OUT PHOTO
// The backup goes to $STEPLOG_TEST_DAV_URL (a WebDAV folder that allows the page's origin) as
// $STEPLOG_TEST_DAV_USER / $STEPLOG_TEST_DAV_PASSWORD, whose files are in $STEPLOG_TEST_DAV_ROOT;
// without them it is skipped.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [url, out, photo] = process.argv.slice(2);
const figures = {};
const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'steplog-chromium-'));
const args = [
  '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader',
  '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
  `--user-data-dir=${userData}`,
];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.STEPLOG_CHROMIUM || '/usr/bin/chromium', headless: false, args,
  defaultViewport: { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
});

let failed = false;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failed = true;
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function started(page) {
  await page.waitForFunction(() => window.steplogStats && window.steplogStats.firstFrameMs !== null,
    { timeout: 60000 });
  return page.evaluate(() => window.steplogStats.firstFrameMs);
}
async function logHas(page, text, timeout = 20000) {
  try {
    await page.waitForFunction((t) => window.steplogStats.log.some((l) => l.includes(t)), { timeout }, text);
    return true;
  } catch (e) {
    return false;
  }
}
// Clicks the centre of the app's object at `objectPath` with the mouse (or taps it with a finger),
// once it is shown.
async function click(page, objectPath, timeout = 20000, how = 'mouse') {
  const handle = await page.waitForFunction((p) => {
    const at = Module.ccall('steplog_object_centre', 'string', ['string'], [p]);
    return at ? at : null;
  }, { timeout, polling: 100 }, objectPath);
  const [x, y] = (await handle.jsonValue()).split(' ').map(Number);
  if (how === 'touch') await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
  await sleep(250);
}
const tap = (page, objectPath, timeout = 20000) => click(page, objectPath, timeout, 'touch');
// The path of the first shown object named `name` whose path holds `fragment`.
async function pathOf(page, name, fragment = '', timeout = 20000) {
  const handle = await page.waitForFunction((n, f) => {
    const all = Module.ccall('steplog_object_paths', 'string', ['string'], [n]).split('\n').filter(Boolean);
    return all.find((p) => p.includes(f)) || null;
  }, { timeout, polling: 100 }, name, fragment);
  return handle.jsonValue();
}
const textOf = (page, objectPath) =>
  page.evaluate((p) => Module.ccall('steplog_object_text', 'string', ['string'], [p]), objectPath);
async function textShows(page, objectPath, wanted, timeout = 20000) {
  try {
    await page.waitForFunction((p, w) => Module.ccall('steplog_object_text', 'string', ['string'], [p]).includes(w),
      { timeout, polling: 100 }, objectPath, wanted);
    return true;
  } catch (e) {
    return false;
  }
}
// Types `text` as keys. Puppeteer's own key for "/" sends no character; the Slash key does.
async function typeText(page, text) {
  for (const c of text) {
    if (c === '/') await page.keyboard.press('Slash');
    else await page.keyboard.type(c);
  }
}
// Replaces the text of the field at `fieldPath` with `text`, typed; typed again when the field
// does not show it (keys sent before the field took the keyboard are lost, as a player's are).
async function typeInto(page, fieldPath, text, masked = false) {
  const wanted = masked ? '*'.repeat(text.length) : text;
  for (let attempt = 0; attempt < 3; ++attempt) {
    await click(page, fieldPath);
    await sleep(200);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.keyboard.press('Backspace');
    await sleep(200);
    await typeText(page, text);
    await sleep(300);
    if ((await textOf(page, fieldPath)) === wanted) return;
  }
}
async function shown(page, objectPath, timeout = 20000) {
  try {
    await page.waitForFunction((p) => !!Module.ccall('steplog_object_centre', 'string', ['string'], [p]),
      { timeout, polling: 100 }, objectPath);
    return true;
  } catch (e) {
    return false;
  }
}
// The profile's files as text (gunzipped), read from the app's data folder (only those of the
// profile `name` when given).
async function profileText(page, name = '') {
  return page.evaluate(async (only) => {
    const dir = '/data/Profiles';
    let text = '';
    for (const name of FS.readdir(dir)) {
      if (!name.endsWith('.json.zip') || (only && !name.startsWith(only + '.'))) continue;
      const bytes = FS.readFile(dir + '/' + name);
      const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
      text += await new Response(stream).text();
    }
    return text;
  }, name);
}
const form = 'Result details/frame/content/form/content/';
// Opens the profiles dialog from the top bar's name; a dialog still open above it is closed first
// with the back key.
async function openProfiles(page) {
  for (let attempt = 0; attempt < 4; ++attempt) {
    await click(page, 'Top bar/Profile name');
    if (await shown(page, 'Profile selection/frame/content/Profile file/Export', 3000)) return;
    await page.keyboard.press('Escape');
    await sleep(400);
  }
}

// The JPEG `from` with an EXIF DateTimeOriginal of `date` ("YYYY:MM:DD HH:MM:SS"), written to `to`.
function copyWithExifDate(from, to, date) {
  const jpeg = fs.readFileSync(from);
  const t = [];
  const u16 = (v) => t.push(v & 0xFF, v >> 8);
  const u32 = (v) => { for (let i = 0; i < 4; ++i) t.push((v >> (8 * i)) & 0xFF); };
  u16(0x4949); u16(42); u32(8); u16(1); u16(0x8769); u16(4); u32(1); u32(26); u32(0);
  u16(1); u16(0x9003); u16(2); u32(20); u32(44); u32(0);
  for (const c of date) t.push(c.charCodeAt(0));
  t.push(0);
  const app1 = Buffer.concat([Buffer.from('Exif\0\0', 'binary'), Buffer.from(t)]);
  const segment = Buffer.from([0xFF, 0xE1, (app1.length + 2) >> 8, (app1.length + 2) & 0xFF]);
  fs.writeFileSync(to, Buffer.concat([jpeg.subarray(0, 2), segment, app1, jpeg.subarray(2)]));
}

try {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));

  // First visit: the name dialog has the keyboard.
  await page.goto(url, { waitUntil: 'load' });
  figures.firstFrameColdMs = await started(page);
  await sleep(500);
  await page.keyboard.type('Web Player');
  await page.keyboard.press('Enter');
  check(await logHas(page, 'Switching to profile Web Player'), 'first run: the typed name makes the profile');
  await sleep(1500);
  await page.screenshot({ path: path.join(out, 'tracklist.png') });

  // Scrolling the "XX" list with a finger: the frames' intervals while it moves.
  const frames = () => page.evaluate(() => {
    window.steplogFrames = [];
    let last = performance.now();
    const tick = (now) => {
      window.steplogFrames.push(now - last);
      last = now;
      if (window.steplogFrames.length < 100000) window.steplogFrameLoop = requestAnimationFrame(tick);
    };
    window.steplogFrameLoop = requestAnimationFrame(tick);
  });
  const framesTaken = () => page.evaluate(() => {
    cancelAnimationFrame(window.steplogFrameLoop);
    const all = window.steplogFrames.slice(1).sort((a, b) => a - b);
    return { median: all[Math.floor(all.length / 2)], p90: all[Math.floor(all.length * 0.9)], count: all.length };
  });
  {
    const [lx, ly] = (await page.evaluate(() => Module.ccall('steplog_object_centre', 'string', ['string'],
      ['Tracklist screen/column/Charts list']))).split(' ').map(Number);
    await frames();
    await page.evaluate(() => Module.ccall('steplog_frame_times', 'string', [], []));
    for (let pass = 0; pass < 3; ++pass) {
      await page.touchscreen.touchStart(lx, ly + 150);
      for (let i = 1; i <= 20; ++i) {
        await page.touchscreen.touchMove(lx, ly + 150 - i * 15);
        await sleep(16);
      }
      await page.touchscreen.touchEnd();
      await sleep(600);
    }
    const scrolled = await framesTaken();
    const [, appMedian, appP90] = (await page.evaluate(() => Module.ccall('steplog_frame_times', 'string', [], [])))
      .split(' ').map(Number);
    figures.scrollAppFrameMedianMs = appMedian;
    figures.scrollAppFrameP90Ms = appP90;
    figures.scrollFrameMedianMs = scrolled.median;
    figures.scrollFrameP90Ms = scrolled.p90;
    check(scrolled.count > 10, 'the list scrolls under a finger with frames drawn');
    await page.screenshot({ path: path.join(out, 'scrolled.png') });
    for (let pass = 0; pass < 4; ++pass) {  // back to the top
      await page.touchscreen.touchStart(lx, ly - 150);
      for (let i = 1; i <= 20; ++i) {
        await page.touchscreen.touchMove(lx, ly - 150 + i * 15);
        await sleep(16);
      }
      await page.touchscreen.touchEnd();
      await sleep(400);
    }
    await sleep(800);
  }

  // Recognition of a 4000x3000 photo of the project's generator, in the page.
  if (process.env.STEPLOG_TEST_BIG_PHOTO) {
    const bytes = [...fs.readFileSync(process.env.STEPLOG_TEST_BIG_PHOTO)];
    const timed = await page.evaluate((b) => {
      FS.writeFile('/tmp/big.jpg', new Uint8Array(b));
      return Module.ccall('steplog_time_recognition', 'string', ['string', 'number'], ['/tmp/big.jpg', 5]);
    }, bytes);
    const [recognizeMs, fileMs, score] = timed.split(' ').map(Number);
    figures.recognize4000x3000Ms = recognizeMs;
    figures.file4000x3000ToValuesMs = fileMs;
    check(score > 0, 'the 4000x3000 photo is read in the browser');
  }

  // A result typed in by touch, saved and flushed to IndexedDB.
  await tap(page, 'Tracklist screen/column/Charts list/content/row');
  await tap(page, 'Chart details/frame/content/Add result');
  await tap(page, form + 'score row/Score/field');
  await page.keyboard.type('912345');
  await tap(page, form + 'combo row/Misses/field');
  await page.keyboard.type('7');
  await tap(page, form + 'marks/Bad');
  // From the finger's lifting on Save to the end of the flush that holds the result.
  await page.evaluate(() => {
    window.steplogSaveClick = null;
    window.addEventListener('touchend', () => { window.steplogSaveClick = performance.now(); }, { once: true, capture: true });
  });
  const syncsBefore = await page.evaluate(() => window.steplogStats.syncs);
  await page.evaluate(() => Module.ccall('steplog_frame_times', 'string', [], []));
  await tap(page, 'Result details/frame/content/actions/new/Save');
  await page.waitForFunction((n) => window.steplogStats.syncs > n && window.steplogStats.pendingWrites === 0,
    { timeout: 10000 }, syncsBefore);
  figures.savedAndSyncedMs = await page.evaluate(() => window.steplogStats.lastSyncDoneAt - window.steplogSaveClick);
  figures.lastSyncMs = await page.evaluate(() => window.steplogStats.lastSyncMs);
  figures.lastSyncStoredMs = await page.evaluate(() => window.steplogStats.lastSyncStoredMs);
  figures.saveLongestAppFrameMs = Number((await page.evaluate(() => Module.ccall('steplog_frame_times', 'string', [], [])))
    .split(' ')[3]);
  check((await profileText(page)).includes('912345'), 'the result typed in by touch is in the profile files');
  // Only the profile's changed files were stored: what IndexedDB holds matches the folder.
  const stored = await page.evaluate(() => new Promise((resolve) => {
    IDBFS.getDB('/data', (err, db) => {
      const keys = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => resolve(keys.result.filter((k) => k.startsWith('/data/Profiles/') && !k.endsWith('.lock')).sort());
    });
  }));
  const onDisk = await page.evaluate(() => FS.readdir('/data/Profiles').filter((n) => n.endsWith('.zip'))
    .map((n) => '/data/Profiles/' + n).sort());
  check(JSON.stringify(onDisk.filter((f) => stored.includes(f))) === JSON.stringify(onDisk),
    'IndexedDB holds every profile file written');

  // A reload finds it (a later visit: the service worker's copy).
  await page.reload({ waitUntil: 'load' });
  figures.firstFrameWarmMs = await started(page);
  check(await logHas(page, 'Switching to profile Web Player'), 'after a reload the profile is loaded');
  check((await profileText(page)).includes('912345'), 'after a reload the result is there');
  await sleep(1000);

  // A photo picked through the browser's file input, read and saved with its values.
  await click(page, 'Tracklist screen/column/Charts list/content/row');
  await click(page, 'Chart details/frame/content/Add result');
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }),
    click(page, await pathOf(page, 'Gallery', 'recognize'))]);
  const dated = path.join(out, 'score.jpg');
  copyWithExifDate(photo, dated, '2026:03:01 21:07:00');
  await chooser.accept([dated]);
  // The panel opens on the score column it found on the photo.
  await click(page, 'RecognizeFromGalleryPanel/beforeRecognition/recognize');
  check(await shown(page, 'RecognizeFromGalleryPanel/afterRecognition/submit'), 'the photo was read');
  await page.screenshot({ path: path.join(out, 'gallery.png') });
  await click(page, 'RecognizeFromGalleryPanel/afterRecognition/submit');
  await click(page, form + 'marks/Avg');
  await click(page, 'Result details/frame/content/actions/new/Save');
  await page.evaluate(() => window.steplogFlushed());
  const text = await profileText(page);
  check(text.includes('358917'), 'the photo\'s score is in the profile');
  check(text.includes('01.03.26 21:07'), 'the result is dated by the photo\'s EXIF time');

  // The live camera: the browser's (a fake one here) shows in the camera panel.
  await click(page, 'Tracklist screen/column/Charts list/content/row');
  await click(page, 'Chart details/frame/content/Add result');
  await click(page, await pathOf(page, 'Camera', 'recognize'));
  check(await logHas(page, 'Update: Camera size'), 'the browser\'s camera delivers pictures to the camera panel');
  await sleep(500);
  await page.screenshot({ path: path.join(out, 'camera.png') });
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press('Escape');
    await sleep(400);
  }

  // A backup to a WebDAV server through the browser (CORS), the password kept out of storage.
  if (process.env.STEPLOG_TEST_DAV_URL) {
    const davUrl = process.env.STEPLOG_TEST_DAV_URL;
    const davPassword = process.env.STEPLOG_TEST_DAV_PASSWORD;
    await click(page, 'Top bar/Menu button');
    // The side bar's entries scroll: the last ones come into view under a finger.
    const backupEntry = await pathOf(page, 'Backup', 'Side bar');
    for (let i = 0; i < 5; ++i) {
      const [ex, ey] = (await page.evaluate((p) => Module.ccall('steplog_object_centre', 'string', ['string'], [p]),
        backupEntry)).split(' ').map(Number);
      if (ey < 600) break;
      await page.touchscreen.touchStart(ex, 500);
      for (let k = 1; k <= 10; ++k) {
        await page.touchscreen.touchMove(ex, 500 - k * 30);
        await sleep(16);
      }
      await page.touchscreen.touchEnd();
      await sleep(600);
    }
    await click(page, backupEntry);
    await click(page, await pathOf(page, 'settings', 'destination'));
    await click(page, await pathOf(page, 'webdav', 'kind'));
    const address = (await pathOf(page, 'address')) + '/field';
    const status = await pathOf(page, 'status', 'content');
    // Plain http to another machine would send the password in the clear: refused.
    await typeInto(page, address, 'http://192.0.2.1/dav/Steplog/');
    await typeInto(page, (await pathOf(page, 'user')) + '/field', process.env.STEPLOG_TEST_DAV_USER);
    await typeInto(page, (await pathOf(page, 'password', 'server')) + '/field', davPassword, true);
    await click(page, await pathOf(page, 'save', 'actions'));
    check(await textShows(page, status, 'plain http'), 'plain http to another machine is refused');
    await typeInto(page, address, davUrl);
    await click(page, await pathOf(page, 'test', 'actions'));
    if (!check(await textShows(page, status, 'Signed in'), 'the settings sign in to the WebDAV server'))
      console.log('  the settings say:', await textOf(page, status));
    await click(page, await pathOf(page, 'save', 'actions'));
    await click(page, await pathOf(page, 'backup', 'actions'));
    const root = process.env.STEPLOG_TEST_DAV_ROOT;
    const backupFile = path.join(root, 'Steplog', 'Web Player.json.zip');
    for (let i = 0; i < 300 && !fs.existsSync(backupFile); ++i) await sleep(100);
    const zlib = await import('node:zlib');
    let backedUp = '';
    try { backedUp = zlib.gunzipSync(fs.readFileSync(backupFile)).toString(); } catch (e) { /* missing */ }
    if (!check(backedUp.includes('912345'), 'the backup reached the WebDAV server with the result'))
      await page.screenshot({ path: path.join(out, 'backup-failed.png') });
    await page.screenshot({ path: path.join(out, 'backup.png') });
    // The description beside it, as another device may have written it: in Hangul, kana and Han,
    // which the fallback face draws (look at backups-cjk.png).
    const descriptionFile = path.join(root, 'Steplog', 'Web Player.description.txt');
    const description = fs.existsSync(descriptionFile) ? fs.readFileSync(descriptionFile, 'utf8') : '';
    check(/^sha256=[0-9a-f]{64}$/m.test(description), 'the backup\'s description carries its SHA-256');
    // Through the server (it keeps its own idea of its files' sizes).
    const rewritten = await fetch(davUrl + 'Web%20Player.description.txt', {
      method: 'PUT', body: description.replace(/^description=.*$/m, 'description=스텝 ステップ 步'),
      headers: { Authorization: 'Basic ' + Buffer.from(process.env.STEPLOG_TEST_DAV_USER + ':' + davPassword).toString('base64') },
    });
    check(rewritten.ok, 'the description is rewritten on the server');
    await click(page, await pathOf(page, 'restore', 'actions'));
    const slot = await pathOf(page, 'Backup 1');
    check(await textShows(page, slot, 'Web Player'), 'the server\'s backups are listed');
    const labels = (await page.evaluate((p) => Module.ccall('steplog_object_paths', 'string', ['string'], ['details']), slot))
      .split('\n').filter((p) => p.startsWith(slot));
    let cjk = false;
    for (const p of labels) if ((await textOf(page, p)).includes('스텝 ステップ 步')) cjk = true;
    check(cjk, 'a description in Hangul, kana and Han is shown');
    await sleep(500);
    await page.screenshot({ path: path.join(out, 'backups-cjk.png') });
    await page.evaluate(() => window.steplogFlushed());
    const kept = await page.evaluate(() => new Promise((resolve) => {
      IDBFS.getDB('/data', (err, db) => {
        const all = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').getAll();
        all.onsuccess = () => resolve(all.result.map((e) => (e.contents ? new TextDecoder().decode(e.contents) : '')).join('\n'));
      });
    }));
    check(kept.includes(davUrl) && !kept.includes(davPassword), 'the settings are kept, the password is not');
    const logged = await page.evaluate(() => window.steplogStats.log.join('\n'));
    check(!logged.includes(davPassword), 'the password is never logged');
    for (let i = 0; i < 4; ++i) {
      await page.keyboard.press('Escape');
      await sleep(300);
    }
  }

  // The profile as a file: exported as a download, imported back through the file input as a new
  // profile beside it with every result; a file that is no profile changes nothing.
  {
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'steplog-downloads-'));
    const browserCdp = await browser.target().createCDPSession();
    await browserCdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const profiles = 'Profile selection/frame/content/Profile file/';
    const message = 'Profile file dialog/frame/content/message';
    const close = 'Profile file dialog/frame/content/actions/close';
    await openProfiles(page);
    await click(page, profiles + 'Export');
    const exported = path.join(downloads, 'Web Player.steplog.json');
    for (let i = 0; i < 100 && !fs.existsSync(exported); ++i) await sleep(100);
    await sleep(300);
    const exportedText = fs.existsSync(exported) ? fs.readFileSync(exported, 'utf8') : '';
    check(exportedText.includes('912345') && exportedText.includes('358917'),
      'the profile is exported as a download with its results');
    check(await textShows(page, message, 'downloaded as "Web Player.steplog.json"'), 'the app says what was downloaded');
    await page.screenshot({ path: path.join(out, 'export.png') });
    await click(page, close);
    const importFile = async (file) => {
      const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), click(page, profiles + 'Import')]);
      await chooser.accept([file]);
    };
    await importFile(dated);  // a photo
    check(await textShows(page, message, 'does not hold a profile document'), 'a file that is no profile is refused');
    check(!(await page.evaluate(() => FS.readdir('/data/Profiles').some((n) => n.startsWith('Web Player 2')))),
      'the refused file added nothing');
    await click(page, close);
    await importFile(exported);
    check(await textShows(page, message, 'as profile "Web Player 2"'), 'the downloaded file imports as a new profile');
    await sleep(500);
    await page.screenshot({ path: path.join(out, 'import.png') });
    await page.evaluate(() => window.steplogFlushed());
    const importedText = await profileText(page, 'Web Player 2');
    check(importedText.includes('912345') && importedText.includes('358917') &&
      (await profileText(page, 'Web Player')).includes('912345'), 'the imported profile has every result, the original too');
    await click(page, close);
    fs.rmSync(downloads, { recursive: true, force: true });
  }

  // A second tab on the same data waits for the first.
  const second = await browser.newPage();
  await second.goto(url, { waitUntil: 'load' });
  await sleep(1000);
  const note = await second.evaluate(() => document.getElementById('message').textContent);
  check(note.includes('open in another tab'), 'a second tab says the app is open in another');
  await second.close();

  // Offline: the service worker's copy starts the app and the profile is there.
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  figures.firstFrameOfflineMs = await started(page);
  check(await logHas(page, 'Switching to profile Web Player'), 'offline, the app starts on the profile');
  await page.setOfflineMode(false);

  // A phone's soft keyboard: its text comes as edits of the focused page field (`input` events,
  // as CDP's insertText sends them), words as compositions, Backspace as key code 229 and an edit.
  await sleep(1000);
  await openProfiles(page);
  await click(page, 'Profile selection/frame/content/New profile');
  const nameField = 'Profile name dialog/frame/content/name/text';
  let focused = true;
  try {
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'keyboard', { timeout: 5000 });
  } catch (e) {
    focused = false;
  }
  check(focused, 'the page\'s keyboard field has the focus while a field edits');
  const cdp = await page.target().createCDPSession();
  await cdp.send('Input.insertText', { text: 'Soft' });
  await cdp.send('Input.imeSetComposition', { text: ' Ke', selectionStart: 3, selectionEnd: 3 });
  check(await textShows(page, nameField, 'Soft Ke', 5000), 'the text being composed shows in the field');
  await cdp.send('Input.insertText', { text: ' Keyz' });  // the composition committed
  await page.evaluate(() => {
    const k = document.getElementById('keyboard');
    k.dispatchEvent(new KeyboardEvent('keydown', { key: 'Unidentified', bubbles: true }));
    k.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward', bubbles: true }));
  });
  await cdp.send('Input.insertText', { text: 's' });
  if (!check(await textShows(page, nameField, 'Soft Keys', 5000), 'text, a composition and Backspace from a soft keyboard reach the field'))
    console.log('  the field shows:', await textOf(page, nameField));
  await page.screenshot({ path: path.join(out, 'keyboard.png') });
  await page.keyboard.press('Enter');
  check(await logHas(page, 'Switching to profile Soft Keys'), 'the name typed on the soft keyboard makes the profile');
  check(!(await page.evaluate(() => document.activeElement && document.activeElement.id === 'keyboard')),
    'the keyboard field lets go when the editing ends');
} catch (e) {
  check(false, 'the journey ran to its end: ' + e.message);
} finally {
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  for (const p of await browser.pages()) {
    const log = await p.evaluate(() => (window.steplogStats ? window.steplogStats.log.join('\n') : '')).catch(() => '');
    if (log) fs.writeFileSync(path.join(out, 'log.txt'), log + '\n');
  }
  console.log(JSON.stringify(figures));
  await browser.close();
  fs.rmSync(userData, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
