// Plays the web build in headless Chromium as a phone does (touch, 390 x 844 CSS pixels at a
// pixel ratio of 3), served by a real updraft-server on loopback:
//   1. the bot plays one run (?autoplay=1) from a new player's first visit; its score must
//      reach the server and the game must keep its data when it ends;
//   2. a reload keeps the player's data (read back from IndexedDB);
//   3. a finger presses PLAY and flies a run until the game-over panel.
// Writes screenshots and the figures (download, first frame, frame logic) to the output folder.
//
// Usage: node play.mjs --server BIN --web-root DIR --out DIR [--playerdata BIN]
// Chromium: $UPDRAFT_CHROMIUM, else chromium on PATH. Exits 0 when every check passed.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync, statSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, delimiter } from 'node:path';
import puppeteer from 'puppeteer-core';

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };
const phoneAgent =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36';
const referenceSize = { width: 1080, height: 1920 }; // the interface's reference resolution
const botRunSeconds = 240;
const touchRunSeconds = 120;

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const needed of ['server', 'web-root', 'out'])
  if (!options[needed]) fail(`--${needed} is needed (usage: node play.mjs --server BIN --web-root DIR --out DIR)`);

const failures = [];
const figures = {};
function fail(message) {
  console.error(`browser test: ${message}`);
  process.exit(1);
}
function check(ok, message) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${message}`);
  if (!ok) failures.push(message);
  return ok;
}
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function findChromium() {
  if (process.env.UPDRAFT_CHROMIUM) return process.env.UPDRAFT_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(delimiter))
    for (const name of ['chromium', 'chromium-browser'])
      if (existsSync(join(folder, name))) return join(folder, name);
  return null;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function waitFor(what, limitMs, test) {
  const until = Date.now() + limitMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > until) return null;
    await sleep(200);
  }
}

// The server, with a store of its own, its access log read for the game's requests.
async function startServer(work) {
  const port = await freePort();
  const args = ['--port', String(port), '--database', join(work, 'server.sqlite'), '--web-root', options['web-root']];
  if (options['promo-dir']) args.push('--promo-dir', options['promo-dir']);
  const child = spawn(options.server, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const requests = [];
  let buffered = '';
  child.stdout.on('data', (chunk) => {
    buffered += chunk;
    const lines = buffered.split('\n');
    buffered = lines.pop();
    requests.push(...lines);
  });
  child.stderr.on('data', (chunk) => process.stderr.write(`server: ${chunk}`));
  const origin = `http://127.0.0.1:${port}`;
  const up = await waitFor('the server', 10000, async () => {
    try {
      return (await fetch(`${origin}/healthz`)).ok;
    } catch {
      return false;
    }
  });
  if (!up) fail('updraft-server did not answer /healthz within 10 s');
  return { origin, child, requests };
}

function bestScoreOnServer(database) {
  const out = execFileSync('sqlite3', [database, 'SELECT COALESCE(MAX(value), -1) FROM scores;']).toString().trim();
  return Number(out);
}

// Reads files of the game's data folder from the page's file system (IndexedDB's copy).
async function dataFiles(page) {
  return page.evaluate(() => {
    const files = {};
    for (const name of Module.FS.readdir('/data')) {
      if (name === '.' || name === '..') continue;
      const stat = Module.FS.stat('/data/' + name);
      if (Module.FS.isFile(stat.mode)) files[name] = Array.from(Module.FS.readFile('/data/' + name));
    }
    return files;
  });
}

function playerRecord(bytes, work, label) {
  if (!options.playerdata || !bytes) return null;
  const file = join(work, `${label}.dat`);
  writeFileSync(file, Buffer.from(bytes));
  return JSON.parse(execFileSync(options.playerdata, ['show', file]).toString());
}

// A point of the interface's reference layout (x from the left, y from the bottom, in
// 1080 x 1920 units) in the page's CSS pixels, as the game's canvas fits the reference.
function referencePoint(x, yFromBottom) {
  const scale = Math.sqrt((phone.width / referenceSize.width) * (phone.height / referenceSize.height));
  const cx = phone.width / 2 + (x - referenceSize.width / 2) * scale;
  const cy = phone.height / 2 + (yFromBottom - referenceSize.height / 2) * scale;
  return { x: cx, y: phone.height - cy };
}

async function tap(page, point) {
  await page.touchscreen.touchStart(point.x, point.y);
  await sleep(90);
  await page.touchscreen.touchEnd();
}

async function openPage(browser, url, consoleLines) {
  const page = await browser.newPage();
  await page.emulate({ viewport: phone, userAgent: phoneAgent });
  page.on('console', (message) => consoleLines.push(message.text()));
  page.on('pageerror', (error) => consoleLines.push(`page error: ${error.message}`));
  const transferred = { bytes: 0 };
  page.on('response', async (response) => {
    const length = Number(response.headers()['content-length'] || 0);
    transferred.bytes += length;
  });
  await page.goto(url, { waitUntil: 'load' });
  return { page, transferred };
}

async function firstFrame(page, limitMs) {
  return waitFor('the first frame', limitMs, () => page.evaluate(() => window.updraftStats?.firstFrameMs ?? null));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0;
}

async function main() {
  const chromium = findChromium();
  if (!chromium) fail('no Chromium (set UPDRAFT_CHROMIUM or put chromium on PATH)');
  mkdirSync(options.out, { recursive: true });
  const work = mkdtempSync(join(tmpdir(), 'updraft-browser-'));
  const server = await startServer(work);
  const args = ['--disable-gpu-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic',
                '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  // Chromium will not start as root with its sandbox; the project's users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                          userDataDir: join(work, 'profile') });
  try {
    // 1. The bot's run, on a new player's first visit.
    const botLines = [];
    const { page: botPage, transferred } = await openPage(browser, `${server.origin}/?autoplay=1&runs=1&seed=22`, botLines);
    const isolated = await botPage.evaluate(() => self.crossOriginIsolated);
    check(isolated, 'the page is cross-origin isolated (threads available)');
    const firstFrameMs = await firstFrame(botPage, 30000);
    check(firstFrameMs !== null, 'the game drew its first frame');
    figures.firstFrameMs = firstFrameMs;
    check(firstFrameMs !== null && firstFrameMs < 3000, `first frame ${firstFrameMs?.toFixed(0)} ms after navigation (goal under 3000)`);
    await sleep(2500);
    await botPage.screenshot({ path: join(options.out, 'bot-playing.png') });
    const resultLine = await waitFor('the bot run', botRunSeconds * 1000, async () =>
      botLines.find((line) => line.startsWith('{"score"')));
    check(resultLine, 'the bot finished its run');
    const result = resultLine ? JSON.parse(resultLine) : { score: -1 };
    const ended = await waitFor('the game to end', 20000, () => botPage.evaluate(() => window.updraftStats.ended));
    check(ended !== null, 'the game ended after the bot\'s run');
    const saved = await waitFor('the data to be kept', 10000, () => botPage.evaluate(() => window.updraftStats.saves > 0));
    check(saved, 'the data folder was copied to IndexedDB');
    await botPage.screenshot({ path: join(options.out, 'bot-ended.png') });
    const stats = await botPage.evaluate(() => window.updraftStats);
    const logic = stats.logicMs.slice(120);
    figures.frames = stats.frames;
    figures.logicMedianMs = median(logic);
    figures.logicMeanMs = logic.reduce((a, b) => a + b, 0) / Math.max(1, logic.length);
    figures.downloadBytes = transferred.bytes;
    const scoreOnServer = await waitFor('the score on the server', 10000, () => {
      const best = bestScoreOnServer(join(work, 'server.sqlite'));
      return best === Math.ceil(result.score) ? best : null;
    });
    check(scoreOnServer !== null, `the run's score (${result.score}) reached the server`);
    const before = await dataFiles(botPage);
    check(before['DataFile.dat'], 'the player data file was written');
    const recordBefore = playerRecord(before['DataFile.dat'], work, 'before');
    await botPage.close();

    // 2. A reload keeps the player's data.
    const touchLines = [];
    const { page } = await openPage(browser, `${server.origin}/`, touchLines);
    check((await firstFrame(page, 30000)) !== null, 'the reloaded game drew its first frame');
    const after = await dataFiles(page);
    const same = (name) => before[name] && after[name] && Buffer.compare(Buffer.from(before[name]), Buffer.from(after[name])) === 0;
    const recordAfter = playerRecord(after['DataFile.dat'], work, 'after');
    if (recordBefore && recordAfter)
      check(JSON.stringify(recordBefore) === JSON.stringify(recordAfter),
            `the player data survived the reload (${recordAfter.currency} gems)`);
    else check(same('DataFile.dat'), 'the player data survived the reload');
    check(same('identity.json') || !before['identity.json'], 'the game-services identity survived the reload');
    await sleep(3000); // the menu's entrance
    await page.screenshot({ path: join(options.out, 'menu.png') });

    // 3. A finger presses PLAY and flies until the game over.
    const backupsBefore = server.requests.filter((line) => line.includes('/api/v1/user/progress')).length;
    await tap(page, referencePoint(540, 450));
    await sleep(1500);
    await page.screenshot({ path: join(options.out, 'touch-started.png') });
    let gameOver = false;
    const until = Date.now() + touchRunSeconds * 1000;
    let shot = false;
    while (!gameOver && Date.now() < until) {
      const centre = { x: phone.width / 2, y: phone.height * 0.6 };
      await page.touchscreen.touchStart(centre.x, centre.y);
      await sleep(450);
      await page.touchscreen.touchEnd();
      await sleep(350);
      if (!shot) {
        await page.screenshot({ path: join(options.out, 'touch-flying.png') });
        shot = true;
      }
      gameOver = server.requests.filter((line) => line.includes('/api/v1/user/progress')).length > backupsBefore;
    }
    check(gameOver, 'the touch run reached its game over (the progress backup arrived)');
    await sleep(2000); // the panel's entrance
    await page.screenshot({ path: join(options.out, 'game-over.png') });
    const errors = [...botLines, ...touchLines].filter((line) => /page error|Uncaught|RuntimeError|Aborted/.test(line));
    check(errors.length === 0, `no script errors${errors.length ? ': ' + errors.slice(0, 3).join(' | ') : ''}`);
    writeFileSync(join(options.out, 'console.txt'), [...botLines, '---- reload ----', ...touchLines].join('\n'));
  } finally {
    await browser.close();
    server.child.kill('SIGTERM');
    rmSync(work, { recursive: true, force: true });
  }

  let served = 0;
  for (const file of ['updraft.html', 'updraft.js', 'updraft.worker.js', 'updraft.wasm', 'updraft.data']) {
    const br = join(options['web-root'], file + '.br');
    served += statSync(existsSync(br) ? br : join(options['web-root'], file)).size;
  }
  figures.servedBytes = served;
  check(served < 10 * 1024 * 1024, `the download is ${(served / 1048576).toFixed(2)} MB as served (goal under 10 MB)`);
  writeFileSync(join(options.out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log(`browser test figures: first frame ${figures.firstFrameMs?.toFixed(0)} ms, download ` +
              `${(served / 1048576).toFixed(2)} MB, frame logic median ${figures.logicMedianMs?.toFixed(3)} ms ` +
              `mean ${figures.logicMeanMs?.toFixed(3)} ms over ${figures.frames} frames; screenshots in ${options.out}`);
  if (failures.length) fail(`${failures.length} check(s) failed`);
  console.log('browser test: every check passed');
}

main().catch((error) => fail(error.stack || String(error)));
