// What the browser tests share: the phone they emulate, Chromium, a real updraft-server on
// loopback, touches at points of the game's reference layout, and a new player's way through
// the first entry and a run by finger.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { join, delimiter } from 'node:path';
import puppeteer from 'puppeteer-core';

export const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };
export const phoneAgent =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36';
export const referenceSize = { width: 1080, height: 1920 }; // the interface's reference resolution
export const playerName = 'Ann Lee';
export const touchRunSeconds = 120;
// Chromium's switches for the tests: the software GPU, nothing of its own on the network.
export const chromiumArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
                             '--disable-background-networking', '--disable-component-update', '--disable-sync'];

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The command line's --name value pairs.
export function optionsOf(argv) {
  const options = {};
  for (let i = 2; i < argv.length; i += 2) options[argv[i].replace(/^--/, '')] = argv[i + 1];
  return options;
}

export function findChromium() {
  if (process.env.UPDRAFT_CHROMIUM) return process.env.UPDRAFT_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(delimiter))
    for (const name of ['chromium', 'chromium-browser'])
      if (existsSync(join(folder, name))) return join(folder, name);
  return null;
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

export async function waitFor(what, limitMs, test) {
  const until = Date.now() + limitMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > until) return null;
    await sleep(200);
  }
}

// The server, with a store of its own (in `work`), its access log read for the game's requests.
// `options`: server (its binary), web-root, and optionally promo-dir, signing-key-file and host
// (the address it listens on; its origin is loopback's all the same).
export async function startServer(work, options, fail) {
  const port = await freePort();
  const args = ['--port', String(port), '--database', join(work, 'server.sqlite'), '--web-root', options['web-root']];
  if (options['promo-dir']) args.push('--promo-dir', options['promo-dir']);
  if (options['signing-key-file']) args.push('--signing-key-file', options['signing-key-file']);
  if (options.host) args.push('--host', options.host);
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

// Headless Chromium with its profile in `work`, drawing through SwiftShader.
export function launchChromium(executablePath, work) {
  const args = [...chromiumArgs];
  // Chromium will not start as root with its sandbox; the project's users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath, headless: true, args, userDataDir: join(work, 'profile') });
}

// The build's files as its service worker lists them (the page, the hashed scripts, WebAssembly
// and data, the install files), and their size as served: the .br copy where there is one.
export function servedFiles(webRoot) {
  const worker = readFileSync(join(webRoot, 'sw.js'), 'utf8');
  const list = /const files = \[([^\]]*)\]/.exec(worker);
  if (!list) throw new Error(`${webRoot}/sw.js lists no files`);
  return [...list[1].matchAll(/'([^']+)'/g)].map((match) => {
    const br = join(webRoot, match[1] + '.br');
    return { name: match[1], servedBytes: statSync(existsSync(br) ? br : join(webRoot, match[1])).size };
  });
}

// A point of the interface's reference layout (x from the left, y from the bottom, in
// 1080 x 1920 units) in the page's CSS pixels, as the game's canvas fits the reference.
export function referencePoint(x, yFromBottom) {
  const scale = Math.sqrt((phone.width / referenceSize.width) * (phone.height / referenceSize.height));
  const cx = phone.width / 2 + (x - referenceSize.width / 2) * scale;
  const cy = phone.height / 2 + (yFromBottom - referenceSize.height / 2) * scale;
  return { x: cx, y: phone.height - cy };
}

export async function tap(page, point) {
  await page.touchscreen.touchStart(point.x, point.y);
  await sleep(90);
  await page.touchscreen.touchEnd();
}

// Opens `url` as the phone, in `page` (a new tab if none), its console lines kept.
export async function openPage(browser, url, consoleLines, page = null) {
  page = page || (await browser.newPage());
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

export async function firstFrame(page, limitMs) {
  return waitFor('the first frame', limitMs, () => page.evaluate(() => window.updraftStats?.firstFrameMs ?? null));
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0;
}

// Taps `point` every `everyMs` until `done()` holds or `limitMs` passed; true when it held.
export async function tapUntil(page, point, done, limitMs, everyMs = 1500) {
  const until = Date.now() + limitMs;
  while (Date.now() < until) {
    await tap(page, point);
    const wait = Date.now() + everyMs;
    while (Date.now() < wait) {
      if (await done()) return true;
      await sleep(100);
    }
  }
  return done();
}

export const seen = (lines, start) => () => lines.some((line) => line.startsWith(start));

// A new player's first entry by finger, from the privacy panel to the menu after the day's
// wheel; `out` takes the screenshots, `check` the checks.
export async function touchFirstEntry(page, lines, { out, check }) {
  // The privacy panel: accept, continue.
  await page.screenshot({ path: join(out, 'first-entry.png') });
  await tap(page, referencePoint(540, 755));
  await sleep(800);
  await tap(page, referencePoint(540, 575));
  // The name: the field brings up the phone's keyboard, which replaces the offered name.
  const keyboard = await tapUntil(page, referencePoint(540, 935),
    async () => (await page.evaluate(() => document.activeElement && document.activeElement.id)) === 'keys', 20000);
  check(keyboard, "tapping the name field brings up the phone's keyboard");
  for (let i = 0; i < 24; i++) await page.keyboard.press('Backspace', { delay: 20 });
  await page.keyboard.type(playerName, { delay: 40 });
  await sleep(800);
  await page.screenshot({ path: join(out, 'name.png') });
  await tap(page, referencePoint(540, 575));
  // The tutorial's continue button shows 8 s after it starts; the game scene's load then does
  // the daily check, and the day's first menu opens the wheel.
  await sleep(9000);
  await page.screenshot({ path: join(out, 'tutorial.png') });
  check(await tapUntil(page, referencePoint(540, 360), seen(lines, 'daily check:'), 30000, 2000),
        'the tutorial led to the menu');
  await sleep(2500);
  await page.screenshot({ path: join(out, 'wheel.png') });
  await tap(page, referencePoint(540, 400)); // spin
  await sleep(9000);
  await tap(page, referencePoint(540, 400)); // collect
  await sleep(2500);
  await page.screenshot({ path: join(out, 'menu.png') });
}

// PLAY, then a finger held on the burner until the run's game over; `whileHeld` (optional) runs
// while the finger is down.
export async function touchRun(page, server, lines, { out, check, whileHeld }) {
  const progressCalls = () => server.requests.filter((line) => line.includes('/api/v1/user/progress')).length;
  const before = progressCalls();
  // PLAY, until the run starts (a touch during a run is only the burner).
  check(await tapUntil(page, referencePoint(540, 450), seen(lines, 'Start Game'), 20000), 'PLAY started a run');
  await sleep(800);
  await page.screenshot({ path: join(out, 'touch-run.png') });
  // Hold the burner: the balloon climbs until it meets a row.
  const finger = referencePoint(540, 900);
  await page.touchscreen.touchStart(finger.x, finger.y);
  if (whileHeld) await whileHeld();
  // The game says so; a run that earned gems also backs them up.
  const over = await waitFor('the game over', touchRunSeconds * 1000,
                             () => seen(lines, 'game over: score')() || progressCalls() > before);
  await page.touchscreen.touchEnd();
  check(over, 'the touch run reached its game over');
  await sleep(2500); // the panel's entrance
  await page.screenshot({ path: join(out, 'game-over.png') });
}
