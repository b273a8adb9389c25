// The desktop's scripted flows (tests/shell/flows, replayed there by run-flows.sh with
// `steplog --headless --script FILE`), replayed in the browser build through the page's
// "?script=NAME": the same script player, the same files. Each chain of flows runs in a browser
// context of its own, so it starts on an empty data folder (its own IndexedDB); the flows of a
// chain follow one another as the desktop's runs do, each in a fresh page on the data the one
// before left. A flow fails when the app logs a tap that missed, when it does not reach its end,
// or when what it should have done is not in the log or the data folder.
//
//   node flows.mjs URL OUT FLOWS     (FLOWS: the flows' folder; the site serves them in flows/)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [url, out, flowsDir] = process.argv.slice(2);
fs.mkdirSync(out, { recursive: true });

// The chains of run-flows.sh, in its order. `screen` is its --screen; `logs` are lines the log
// must hold (patterns); `data` are texts the profile files must hold afterwards; `shots` are the
// screenshots the flow takes.
const chains = [
  [
    { name: 'first-run-add-result', shots: ['side-bar.png'], profile: /^Flow Player\..*\.patch\.json\.zip$/ },
    {
      name: 'restart-finds-result', logs: [/Switching to profile Flow Player/], shots: ['chart-details.png'],
      data: ['912345', '"mark": "Bad"'],
    },
  ],
  [
    { name: 'practice-attitudes', shots: ['attitudes-set.png'], dataCount: ['"attitude": "L2"', 3] },
    { name: 'practice-goal', screen: 'goal', shots: ['goal-after.png'], data: ['955000'] },
    { name: 'practice-search', screen: 'searchByName', shots: ['search-chart.png'] },
    { name: 'practice-sessions', screen: 'sessions', logs: [/Recognized [1-9][0-9]* sessions/], shots: ['sessions-expanded.png'] },
  ],
  [{ name: 'edit-then-quit', shots: ['edit-finished.png'], data: ['"finished before quitting"'] }],
  // The desktop stops these with SIGTERM once their screenshot is taken. A page gets no signal:
  // what a phone does to a tab is hide it (another app, another tab) and later end it unasked, so
  // the page is hidden behind another tab and then closed.
  [{ name: 'edit-then-stop', stopAfter: 'edit-open.png', data: ['"typed when stopped"'] }],
  [
    { name: 'new-then-stop', stopAfter: 'new-open.png', profile: /^Draft Player\.draft\.json$/ },
    { name: 'draft-back', shots: ['draft-back.png'], data: ['"typed when stopped"', '912345', '"mark": "Good"'], noProfile: /draft/ },
  ],
];
// Flows a page cannot replay as the desktop does, by name, with the reason.
const skipped = {};
// Every flow of the folder is either run or skipped with its reason.
const known = new Set([...chains.flat().map((f) => f.name), ...Object.keys(skipped)]);
const unknown = fs.readdirSync(flowsDir).filter((f) => f.endsWith('.txt')).map((f) => f.slice(0, -4)).filter((n) => !known.has(n));

const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'steplog-chromium-flows-'));
const args = [
  '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader', `--user-data-dir=${userData}`,
];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.STEPLOG_CHROMIUM || '/usr/bin/chromium', headless: false, args,
  // The desktop's headless window: 414x896 units at one pixel each, so a flow's taps by position
  // land where they do there.
  defaultViewport: { width: 414, height: 896, deviceScaleFactor: 1 },
});

let failed = false;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failed = true;
  return ok;
}

// The profile files of the data folder, as text (gzip'd ones unpacked).
async function profileFiles(page) {
  const files = await page.evaluate(() => {
    const dir = '/data/Profiles';
    let names = [];
    try { names = FS.readdir(dir).filter((n) => n !== '.' && n !== '..'); } catch (e) { return []; }
    return names.map((n) => ({ name: n, bytes: Array.from(FS.readFile(dir + '/' + n)) }));
  });
  return files.map(({ name, bytes }) => {
    const b = Buffer.from(bytes);
    let text = '';
    try { text = b[0] === 0x1f && b[1] === 0x8b ? zlib.gunzipSync(b).toString('utf8') : b.toString('utf8'); } catch (e) { /* not ours */ }
    return { name, text };
  });
}

async function runFlow(context, flow, timeoutMs = 180000) {
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('page error: ' + e.message));
  const query = `?script=${flow.name}` + (flow.screen ? `&screen=${flow.screen}` : '');
  const what = `${flow.name}${flow.screen ? ` (on ${flow.screen})` : ''}`;
  try {
    await page.goto(url + query, { waitUntil: 'load' });
    let ended = true;
    try {
      if (flow.stopAfter) {
        const said = `Screenshot saved to ${flow.stopAfter}`;
        await page.waitForFunction((t) => window.steplogStats && window.steplogStats.log.some((l) => l.includes(t)),
          { timeout: timeoutMs, polling: 200 }, said);
        const front = await context.newPage();
        await front.bringToFront();
        await page.waitForFunction(() => document.visibilityState === 'hidden' &&
          window.steplogStats.log.some((l) => l.includes('The app is paused')), { timeout: 20000, polling: 100 });
        // The saves the pause started, then their flush to IndexedDB.
        await new Promise((r) => setTimeout(r, 1000));
        await page.evaluate(() => window.steplogFlushed());
        await front.close();
      } else {
        await page.waitForFunction(() => window.steplogStats && window.steplogStats.scriptEnded, { timeout: timeoutMs, polling: 200 });
        await page.evaluate(() => window.steplogFlushed());
      }
    } catch (e) {
      ended = false;
    }
    fs.writeFileSync(path.join(out, flow.name + '.log'), lines.join('\n') + '\n');
    let ok = check(ended, flow.stopAfter ? `${what}: reaches ${flow.stopAfter} and is paused behind another tab` : `${what}: reaches its end`);
    const missed = lines.filter((l) => /no object '|is not on the screen|Cannot read the script|cannot fetch the script|page error:|Aborted\(/.test(l));
    ok = check(missed.length === 0, `${what}: every scripted tap reaches a shown object${missed.length ? '\n      ' + missed.join('\n      ') : ''}`) && ok;
    for (const re of flow.logs || []) ok = check(lines.some((l) => re.test(l)), `${what}: the log says ${re}`) && ok;
    for (const shot of flow.shots || []) {
      const bytes = await page.evaluate((f) => { try { return Array.from(FS.readFile('/' + f)); } catch (e) { return null; } }, shot);
      if (bytes) fs.writeFileSync(path.join(out, shot), Buffer.from(bytes));
      ok = check(!!bytes, `${what}: takes the screenshot ${shot}`) && ok;
    }
    if (flow.profile || flow.data || flow.dataCount || flow.noProfile) {
      let files;
      if (flow.stopAfter) {
        // What the stopped tab kept: the data folder as the next visit reads it from IndexedDB.
        await page.close();
        const next = await context.newPage();
        await next.goto(url, { waitUntil: 'load' });
        await next.waitForFunction(() => window.steplogStats && window.steplogStats.firstFrameMs !== null, { timeout: 60000 });
        files = await profileFiles(next);
        await next.close();
      } else {
        files = await profileFiles(page);
      }
      if (flow.profile) ok = check(files.some((f) => flow.profile.test(f.name)), `${what}: a file ${flow.profile} is saved (${files.map((f) => f.name).join(', ')})`) && ok;
      if (flow.noProfile) ok = check(!files.some((f) => flow.noProfile.test(f.name)), `${what}: no file ${flow.noProfile} is left (${files.map((f) => f.name).join(', ')})`) && ok;
      const all = files.map((f) => f.text).join('\n');
      for (const d of flow.data || []) ok = check(all.includes(d), `${what}: the profile holds ${d}`) && ok;
      if (flow.dataCount) {
        const [d, n] = flow.dataCount;
        ok = check(all.split(d).length - 1 >= n, `${what}: the profile holds ${d} at least ${n} times`) && ok;
      }
    }
    return ok;
  } finally {
    if (!page.isClosed()) await page.close();
  }
}

const passed = [];
try {
  check(unknown.length === 0, `every flow is run or skipped by name${unknown.length ? ': not ' + unknown.join(', ') : ''}`);
  for (const [name, reason] of Object.entries(skipped)) console.log(`skip ${name}: ${reason}`);
  for (const chain of chains) {
    const context = await browser.createBrowserContext();
    try {
      for (const flow of chain) if (await runFlow(context, flow)) passed.push(flow.name);
    } finally {
      await context.close();
    }
  }
} catch (e) {
  check(false, 'the flows ran to their end: ' + e.message);
} finally {
  await browser.close();
  fs.rmSync(userData, { recursive: true, force: true });
}
console.log(`flows passed in the browser: ${passed.join(', ') || 'none'}`);
process.exit(failed ? 1 : 0);
