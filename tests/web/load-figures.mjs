// Load figures of one or more web builds side by side, as a phone on Chromium's Fast 4G with a
// 4x CPU slowdown (CDP) meets them, each build served by its own updraft-server and visited
// with a fresh browser profile: the first game frame and the bytes on the wire of the first
// visit (by its first frame, and in all 10 s later), of the next visit online, and the first
// frame of a visit offline. Not a test: it prints the figures (and writes them to --out as JSON).
//
// Usage: node load-figures.mjs --server BIN --builds NAME=DIR[,NAME=DIR...] [--rounds N]
//        [--promo-dir DIR] [--out FILE]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { phone, phoneAgent, sleep, optionsOf, findChromium, waitFor, startServer, launchChromium } from './phone.mjs';

// Chromium's "Fast 4G": 9 Mbit/s down, 1.5 Mbit/s up at 90 % efficiency, a 165 ms round trip.
const fast4g = { offline: false, latency: 165, downloadThroughput: (9e6 / 8) * 0.9, uploadThroughput: (1.5e6 / 8) * 0.9 };
const cpuSlowdown = 4;

const options = optionsOf(process.argv);
if (!options.server || !options.builds) {
  console.error('usage: node load-figures.mjs --server BIN --builds NAME=DIR[,NAME=DIR...] [--rounds N] [--out FILE]');
  process.exit(1);
}
const builds = options.builds.split(',').map((pair) => {
  const [name, dir] = pair.split('=');
  return { name, dir };
});
const rounds = Number(options.rounds || 2);

// One visit: throttled, the bytes its page and service workers took over the wire until the
// first frame and `settleMs` after it, and when the first frame came (ms after navigation).
async function visit(browser, url, { offline = false, settleMs = 4000 } = {}) {
  const page = await browser.newPage();
  await page.emulate({ viewport: phone, userAgent: phoneAgent });
  let wireBytes = 0;
  const count = async (session) => {
    const fromWorker = new Set();
    session.on('Network.responseReceived', ({ requestId, response }) => {
      if (response.fromServiceWorker) fromWorker.add(requestId);
    });
    session.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
      if (!fromWorker.has(requestId)) wireBytes += encodedDataLength;
    });
    await session.send('Network.enable');
  };
  const session = await page.createCDPSession();
  await count(session);
  const workers = (target) => target.type() === 'service_worker' && target.createCDPSession().then(count, () => {});
  browser.on('targetcreated', workers);
  for (const target of browser.targets()) await workers(target);
  await session.send('Network.emulateNetworkConditions', offline ? { ...fast4g, offline: true } : fast4g);
  await session.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
  let firstFrameMs = null;
  try {
    await page.goto(url, { waitUntil: 'load', timeout: 120000 });
    firstFrameMs = await waitFor('the first frame', 120000,
      () => page.evaluate(() => window.updraftStats?.firstFrameMs ?? null));
  } catch (error) {
    console.log(`note ${url}${offline ? ' offline' : ''}: ${error.message.split('\n')[0]}`); // the page did not load
  }
  const bytesAtFirstFrame = wireBytes;
  await sleep(settleMs);
  browser.off('targetcreated', workers);
  await page.close();
  return { firstFrameMs: firstFrameMs === null ? null : Math.round(firstFrameMs), bytesAtFirstFrame, wireBytes };
}

async function measure(chromium, build) {
  const work = mkdtempSync(join(tmpdir(), 'updraft-load-'));
  const server = await startServer(work, { ...options, 'web-root': build.dir }, (message) => {
    throw new Error(message);
  });
  const browser = await launchChromium(chromium, work);
  try {
    const url = `${server.origin}/`;
    const first = await visit(browser, url, { settleMs: 10000 });
    const second = await visit(browser, url);
    const offline = await visit(browser, url, { offline: true, settleMs: 1000 });
    return { first, second, offline };
  } finally {
    await browser.close();
    server.child.kill('SIGTERM');
    rmSync(work, { recursive: true, force: true });
  }
}

const chromium = findChromium();
if (!chromium) {
  console.error('no Chromium (set UPDRAFT_CHROMIUM or put chromium on PATH)');
  process.exit(1);
}
const results = [];
for (let round = 1; round <= rounds; round++) {
  for (const build of builds) {
    const figures = await measure(chromium, build);
    results.push({ build: build.name, round, ...figures });
    const mb = (bytes) => (bytes / 1048576).toFixed(2) + ' MB';
    console.log(`${build.name} (round ${round}): first visit: first frame ${figures.first.firstFrameMs} ms, ` +
                `${mb(figures.first.bytesAtFirstFrame)} by then, ${mb(figures.first.wireBytes)} in all; ` +
                `next visit: first frame ${figures.second.firstFrameMs} ms, ` +
                `${figures.second.wireBytes} bytes; offline: first frame ${figures.offline.firstFrameMs ?? 'never'} ms`);
  }
}
if (options.out) writeFileSync(options.out, JSON.stringify(results, null, 2) + '\n');
