// A player's journey through the browser build, in Debian's Chromium (headless), with the real
// mouse and keyboard: first run and a name, a typed result, a reload that finds it, a photo picked
// through the file input and read, a second tab, and a reload offline. Writes screenshots and the
// measured figures to OUT.
//
//   node journey.mjs URL OUT PHOTO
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
  defaultViewport: { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: false },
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
// Clicks the centre of the app's object at `objectPath` with the mouse, once it is shown.
async function click(page, objectPath, timeout = 20000) {
  const handle = await page.waitForFunction((p) => {
    const at = Module.ccall('steplog_object_centre', 'string', ['string'], [p]);
    return at ? at : null;
  }, { timeout, polling: 100 }, objectPath);
  const [x, y] = (await handle.jsonValue()).split(' ').map(Number);
  await page.mouse.click(x, y);
  await sleep(250);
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
// The profile's files as text (gunzipped), read from the app's data folder.
async function profileText(page) {
  return page.evaluate(async () => {
    const dir = '/data/Profiles';
    let text = '';
    for (const name of FS.readdir(dir)) {
      if (!name.endsWith('.json.zip')) continue;
      const bytes = FS.readFile(dir + '/' + name);
      const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
      text += await new Response(stream).text();
    }
    return text;
  });
}
const form = 'Result details/frame/content/form/content/';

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

  // A typed result, saved and flushed to IndexedDB.
  await click(page, 'Tracklist screen/column/Charts list/content/row');
  await click(page, 'Chart details/frame/content/Add result');
  await click(page, form + 'score row/Score/field');
  await page.keyboard.type('912345');
  await click(page, form + 'combo row/Misses/field');
  await page.keyboard.type('7');
  await click(page, form + 'marks/Bad');
  // From the mouse's release on Save to the end of the flush that holds the result.
  await page.evaluate(() => {
    window.steplogSaveClick = null;
    window.addEventListener('mouseup', () => { window.steplogSaveClick = performance.now(); }, { once: true });
  });
  const syncsBefore = await page.evaluate(() => window.steplogStats.syncs);
  await click(page, 'Result details/frame/content/actions/new/Save');
  await page.waitForFunction((n) => window.steplogStats.syncs > n && window.steplogStats.pendingWrites === 0,
    { timeout: 10000 }, syncsBefore);
  figures.savedAndSyncedMs = await page.evaluate(() => window.steplogStats.lastSyncDoneAt - window.steplogSaveClick);
  figures.lastSyncMs = await page.evaluate(() => window.steplogStats.lastSyncMs);
  check((await profileText(page)).includes('912345'), 'the typed result is in the profile files');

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
    click(page, form + 'judgement row/recognize/Gallery')]);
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
  await click(page, form + 'judgement row/recognize/Camera');
  check(await logHas(page, 'Update: Camera size'), 'the browser\'s camera delivers pictures to the camera panel');
  await sleep(500);
  await page.screenshot({ path: path.join(out, 'camera.png') });
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press('Escape');
    await sleep(400);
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
