// What the browser tests share: a phone's emulation, Chromium, a real updraft-server on
// loopback with a store of its own, and small waits.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { join, delimiter } from 'node:path';
import puppeteer from 'puppeteer-core';

export const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };
export const phoneAgent =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36';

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

// The value `test` gives once it is truthy, polled every 200 ms; null after `limitMs`.
export async function waitFor(what, limitMs, test) {
  const until = Date.now() + limitMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > until) return null;
    await sleep(200);
  }
}

// updraft-server serving the web build, its store in `work`, its access log kept in
// `requests`; null when it did not answer /healthz within 10 s.
export async function startServer({ server, webRoot, promoDir, work }) {
  const port = await freePort();
  const args = ['--port', String(port), '--database', join(work, 'server.sqlite'), '--web-root', webRoot];
  if (promoDir) args.push('--promo-dir', promoDir);
  const child = spawn(server, args, { stdio: ['ignore', 'pipe', 'pipe'] });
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
  if (!up) {
    child.kill('SIGTERM');
    return null;
  }
  return { origin, child, requests };
}

// Headless Chromium with its profile in `work`, drawing through SwiftShader.
export function launchChromium(executablePath, work) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'];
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
