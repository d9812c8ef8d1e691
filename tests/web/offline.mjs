// The installed game in headless Chromium as a phone (390 x 844 at a pixel ratio of 3, touch),
// served by a real updraft-server on loopback:
//   1. the first visit: the page is installable (no installability errors), its service worker
//      takes control, the WebAssembly comes brotli-compressed, and the first entry makes the
//      player's account;
//   2. the next visit online loads nothing but the version check: under 20 KB on the wire,
//      counted by Chromium (the page's and the service worker's network events) and by the
//      server (its access log), the build's files all from the service worker;
//   3. a visit in Chromium's offline mode: the page loads and the bot plays; the score of a run
//      made offline is owed, and reaches the server once the connection returns.
//
// Usage: node offline.mjs --server BIN --web-root DIR --out DIR [--promo-dir DIR]
// Chromium: $UPDRAFT_CHROMIUM, else chromium on PATH. Exits 0 when every check passed.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { phone, phoneAgent, sleep, optionsOf, findChromium, waitFor, startServer, launchChromium,
         servedFiles } from './phone.mjs';

const options = optionsOf(process.argv);
for (const needed of ['server', 'web-root', 'out'])
  if (!options[needed]) fail(`--${needed} is needed (usage: node offline.mjs --server BIN --web-root DIR --out DIR)`);
const secondVisitLimit = 20 * 1024;

const failures = [];
const figures = {};
function fail(message) {
  console.error(`offline test: ${message}`);
  process.exit(1);
}
function check(ok, message) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${message}`);
  if (!ok) failures.push(message);
  return ok;
}

// The network as Chromium saw it for a page and for the service worker that serves it: every
// response (its address, status, encoding, and whether the worker answered it) and the bytes
// that came over the wire (encodedDataLength: headers and body as received).
class Traffic {
  constructor() {
    this.responses = [];
    this.wireBytes = 0;
  }

  async watch(session, where) {
    const seen = new Map();
    session.on('Network.responseReceived', ({ requestId, response }) => {
      const entry = { where, url: response.url, status: response.status, fromServiceWorker: response.fromServiceWorker,
                      encoding: response.headers['content-encoding'] || response.headers['Content-Encoding'] || '' };
      seen.set(requestId, entry);
      this.responses.push(entry);
    });
    session.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
      const entry = seen.get(requestId);
      // What a worker answered from its cache came over no wire (the worker's own fetches are
      // counted on its session).
      if (entry && entry.fromServiceWorker) return;
      this.wireBytes += encodedDataLength;
    });
    await session.send('Network.enable');
  }

  fromTheNetwork() {
    return this.responses.filter((response) => !response.fromServiceWorker);
  }
}

// Counts the traffic of the page and of every service worker that starts meanwhile.
async function watchTraffic(browser, page) {
  const traffic = new Traffic();
  await traffic.watch(await page.createCDPSession(), 'page');
  const onTarget = async (target) => {
    if (target.type() !== 'service_worker') return;
    try {
      await traffic.watch(await target.createCDPSession(), 'service worker');
    } catch {
      // a worker that ended at once
    }
  };
  browser.on('targetcreated', onTarget);
  for (const target of browser.targets()) await onTarget(target);
  traffic.stop = () => browser.off('targetcreated', onTarget);
  return traffic;
}

// What the server sent from its access log's line `from` on: "<time> <address> GET /path 200 1234 0.10ms".
function serverBytes(requests, from) {
  let bytes = 0;
  const paths = [];
  for (const line of requests.slice(from)) {
    const fields = line.split(' ');
    if (fields.length < 7) continue;
    bytes += Number(fields[5]) || 0;
    paths.push(`${fields[3]} ${fields[4].split('?')[0]} ${fields[5]}`);
  }
  return { bytes, paths };
}

async function newPage(browser, lines) {
  const page = await browser.newPage();
  await page.emulate({ viewport: phone, userAgent: phoneAgent });
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (error) => lines.push(`page error: ${error.message}`));
  return page;
}

const firstFrame = (page, limitMs) =>
  waitFor('the first frame', limitMs, () => page.evaluate(() => window.updraftStats?.firstFrameMs ?? null));

// The preferences the game keeps in the page's IndexedDB copy of its data folder.
async function preferences(page) {
  return page.evaluate(() => {
    try {
      return JSON.parse(new TextDecoder().decode(Module.FS.readFile('/data/preferences.json')));
    } catch {
      return null;
    }
  });
}

function query(database, sql) {
  return Number(execFileSync('sqlite3', [database, sql]).toString().trim());
}

async function main() {
  const chromium = findChromium();
  if (!chromium) fail('no Chromium (set UPDRAFT_CHROMIUM or put chromium on PATH)');
  mkdirSync(options.out, { recursive: true });
  const work = mkdtempSync(join(tmpdir(), 'updraft-offline-'));
  const database = join(work, 'server.sqlite');
  const server = await startServer(work, options, fail);
  const browser = await launchChromium(chromium, work);
  const lines = [];
  try {
    // 1. The first visit.
    const page = await newPage(browser, lines);
    const firstTraffic = await watchTraffic(browser, page);
    await page.goto(`${server.origin}/?verbose=1`, { waitUntil: 'load' });
    check((await firstFrame(page, 60000)) !== null, 'the first visit drew its first frame');
    // Polled: `navigator.serviceWorker.ready` never settles for a page that registers none.
    const controlled = await waitFor('the service worker', 30000, () =>
      page.evaluate(() => !!navigator.serviceWorker?.controller));
    check(controlled, 'the service worker took control of the page');
    const client = await page.createCDPSession();
    const manifest = await client.send('Page.getAppManifest');
    check(manifest.errors.length === 0 && manifest.url.endsWith('updraft.webmanifest'),
          `the page names its manifest, which reads cleanly${manifest.errors.length ? ': ' + JSON.stringify(manifest.errors) : ''}`);
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0,
          `Chromium finds the page installable${installabilityErrors.length ? ': ' + JSON.stringify(installabilityErrors) : ''}`);
    const wasm = firstTraffic.responses.find((response) => /\.wasm$/.test(new URL(response.url).pathname));
    check(wasm && wasm.encoding === 'br', `the WebAssembly came brotli-compressed (${wasm ? wasm.encoding || 'none' : 'not seen'})`);
    // The first entry makes the account as it opens; the game keeps its token.
    const token = await waitFor('the account', 60000, async () => (await preferences(page))?.playerToken);
    check(token, "the first entry made the player's account and the page kept its token");
    await sleep(3000); // the service worker's copies and the data's copy in IndexedDB settle
    firstTraffic.stop();
    figures.firstVisitWireBytes = firstTraffic.wireBytes;
    await page.close();

    // 2. The next visit, online: only the version check goes to the network for the build.
    const fromLine = server.requests.length;
    const again = await newPage(browser, lines);
    const secondTraffic = await watchTraffic(browser, again);
    await again.goto(`${server.origin}/?verbose=1`, { waitUntil: 'load' });
    check((await firstFrame(again, 30000)) !== null, 'the next visit drew its first frame');
    // The worker's answers keep the server's headers: the page stays cross-origin isolated.
    check(await again.evaluate(() => self.crossOriginIsolated), 'the page the service worker gave is cross-origin isolated');
    await sleep(5000); // the boot's requests to the backend, the worker's version check
    secondTraffic.stop();
    const build = new Set(servedFiles(options['web-root']).map((file) => file.name));
    const buildFromNetwork = secondTraffic.fromTheNetwork().filter((response) => {
      const name = new URL(response.url).pathname.slice(1) || 'updraft.html';
      return response.where === 'page' && build.has(name);
    });
    check(buildFromNetwork.length === 0,
          `the next visit took the build's files from the service worker${buildFromNetwork.length ? ', not: ' + buildFromNetwork.map((r) => r.url).join(' ') : ''}`);
    const sent = serverBytes(server.requests, fromLine);
    figures.secondVisitWireBytes = secondTraffic.wireBytes;
    figures.secondVisitServerBytes = sent.bytes;
    figures.secondVisitRequests = sent.paths;
    check(secondTraffic.wireBytes < secondVisitLimit && sent.bytes < secondVisitLimit,
          `the next visit took ${secondTraffic.wireBytes} bytes on the wire as Chromium counted them, ${sent.bytes} as the ` +
          `server sent them (goal under ${secondVisitLimit}): ${sent.paths.join(', ')}`);
    await again.close();

    // 3. Offline: the page loads from the device and the bot plays; its first run's score is
    // owed until the connection returns.
    const offline = await newPage(browser, lines);
    const network = await offline.createCDPSession();
    await network.send('Network.enable');
    const conditions = (isOffline) =>
      network.send('Network.emulateNetworkConditions', { offline: isOffline, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await conditions(true);
    const offlineFrom = lines.length;
    await offline.goto(`${server.origin}/?autoplay=1&runs=2&seed=22&fixedstep=1&verbose=1`, { waitUntil: 'load' });
    check((await firstFrame(offline, 30000)) !== null, 'offline, the page loaded from the device and drew its first frame');
    check(await offline.evaluate(() => self.crossOriginIsolated), 'offline, the page is cross-origin isolated');
    const run = await waitFor('the first run', 240000, () => {
      const line = lines.slice(offlineFrom).find((text) => text.startsWith('{"score":') && text.includes('"ending"'));
      return line ? JSON.parse(line) : null;
    });
    check(run, 'offline, the bot played a run to its end');
    const score = run ? Math.ceil(run.score) : 0;
    if (run && score === 0) console.log('note the offline run scored nothing, so it owes no score');
    if (run && score > 0) {
      const owed = await waitFor('the owed score', 10000, async () => (await preferences(offline))?.scoreUnsent);
      check(owed && Object.values(owed)[0] === score, `offline, the run's score (${score}) is kept as owed`);
      check(query(database, `SELECT COUNT(*) FROM scores WHERE value = ${score}`) === 0, 'offline, no score reached the server');
      await conditions(false);
      const arrived = await waitFor('the score', 60000, () => query(database, `SELECT COUNT(*) FROM scores WHERE value = ${score}`) >= 1);
      check(arrived, `the score made offline (${score}) reached the server once the connection returned`);
      const settled = await waitFor('the owed score to clear', 10000, async () => !(await preferences(offline))?.scoreUnsent);
      check(settled, 'the owed score cleared once the server took it');
    }
    await offline.screenshot({ path: join(options.out, 'offline.png') });
    const errors = lines.filter((line) => /page error|Uncaught|RuntimeError|Aborted/.test(line));
    check(errors.length === 0, `no script errors${errors.length ? ': ' + errors.slice(0, 3).join(' | ') : ''}`);
  } finally {
    writeFileSync(join(options.out, 'offline-console.txt'), lines.join('\n'));
    writeFileSync(join(options.out, 'offline-server-requests.txt'), server.requests.join('\n'));
    await browser.close();
    server.child.kill('SIGTERM');
    rmSync(work, { recursive: true, force: true });
  }
  writeFileSync(join(options.out, 'offline-figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log(`offline test figures: first visit ${figures.firstVisitWireBytes} bytes on the wire, next visit ` +
              `${figures.secondVisitWireBytes} (server: ${figures.secondVisitServerBytes})`);
  if (failures.length) fail(`${failures.length} check(s) failed`);
  console.log('offline test: every check passed');
}

main().catch((error) => fail(error.stack || String(error)));
