// Walks a new player's path through the web build in headless Chromium as a phone (touch, 390 x
// 844 CSS pixels at a pixel ratio of 3), against a real updraft-server: the first visit's splash,
// the first entry, the tutorial, the day's wheel, the menu and a run by finger; then the page
// hidden in the middle of a run, and a reload in the same tab. It holds the game to the display's
// pace all along the way:
//   - the game steps at most once per frame the page paints (no frames stepped and never shown),
//   - the page paints at least 50 frames a second at the menu and during the run, and no task
//     holds the page's thread for more than 100 ms after the first screen (goals: reported on
//     a machine without a GPU, enforced with UPDRAFT_WEB_PACE_GOALS=enforce),
//   - a hidden page steps nothing, and the run it hid waits for the player's touch;
//   - the game's requests are signed with the deployment's own key, which the page learns from
//     the server; back stays on the game; held sideways, the page asks to turn the phone;
//   - over plain HTTP on the network address (no shared memory) the page says why it cannot start;
// once at the machine's speed and once with Chromium's CPU slowed down 4 times, as a modest phone.
// Writes the figures of each pass (player-path.json) and screenshots to the output folder.
//
// Usage: node player-path.mjs --server BIN --web-root DIR --out DIR [--promo-dir DIR]
//        [--slowdowns 1,4] [--loop timers] (the frame loop on timers instead, for comparison:
//        its checks are reported, not enforced)
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { networkInterfaces, tmpdir } from 'node:os';
import { join } from 'node:path';
import { findChromium, launchChromium, firstFrame, openPage, phone, referencePoint, sleep, startServer, touchFirstEntry,
         touchRun, waitFor } from './phone.mjs';

const minimumPaintRate = 50; // painted frames a second
const longestTaskMs = 100;
const windowSeconds = 5; // each measured stretch

const options = { slowdowns: '1,4' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const needed of ['server', 'web-root', 'out'])
  if (!options[needed]) fail(`--${needed} is needed (usage: node player-path.mjs --server BIN --web-root DIR --out DIR)`);
const onTimers = options.loop === 'timers';

const failures = [];
function fail(message) {
  console.error(`player path: ${message}`);
  process.exit(1);
}
function check(ok, message) {
  console.log(`${ok ? 'ok  ' : onTimers ? 'seen' : 'FAIL'} ${message}`);
  if (!ok && !onTimers) failures.push(message);
  return ok;
}
// The paint rate and the long tasks are goals for the page on a phone, whose GPU composites the
// canvas: headless Chromium here paints it with the CPU, at the phone's pixel ratio, so on a
// machine without a GPU they are measured and reported against the goal (GOAL lines), and
// enforced only with UPDRAFT_WEB_PACE_GOALS=enforce. Stepping more often than the page paints
// is the loop's own fault on any machine and always fails.
const enforceGoals = process.env.UPDRAFT_WEB_PACE_GOALS === 'enforce';
const goalsMissed = [];
function goal(ok, message) {
  if (enforceGoals) return check(ok, message);
  console.log(`${ok ? 'ok  ' : 'GOAL'} ${message}${ok ? '' : ' (not met on this machine; reported)'}`);
  if (!ok) goalsMissed.push(message);
  return ok;
}

// Runs in the page before its own scripts: counts the frames the page paints (each animation
// frame callback, with the game's step count at that moment) and keeps the long tasks. With
// `onTimers`, the game's loop is put on timers once its first frame is done, as a game that
// asks for no vertical sync would have it.
function probe(onTimers) {
  const paints = [];
  const longTasks = [];
  window.updraftProbe = { paints, longTasks };
  let switched = false;
  const frame = (at) => {
    paints.push([at, window.updraftStats ? window.updraftStats.frames : 0]);
    if (onTimers && !switched && window.updraftStats && window.updraftStats.frames > 0 &&
        typeof _emscripten_set_main_loop_timing === 'function') {
      switched = true;
      _emscripten_set_main_loop_timing(0, 0); // eslint-disable-line no-undef
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longTasks.push([entry.startTime, entry.duration]);
  }).observe({ type: 'longtask', buffered: true });
}

// Painted frames and game steps a second over the last `seconds`, and how the loop is timed.
async function measure(page, seconds) {
  await sleep(seconds * 1000);
  return page.evaluate((seconds) => {
    const { paints } = window.updraftProbe;
    const now = performance.now();
    const recent = paints.filter(([at]) => at >= now - seconds * 1000);
    const steps = recent.length > 1 ? recent[recent.length - 1][1] - recent[0][1] : 0;
    const span = recent.length > 1 ? (recent[recent.length - 1][0] - recent[0][0]) / 1000 : seconds;
    const loop = typeof Browser === 'object' ? Browser.mainLoop.timingMode : null; // eslint-disable-line no-undef
    const logic = window.updraftStats.logicMs.slice(-Math.max(1, steps)).sort((a, b) => a - b);
    return { paintsPerSecond: (recent.length - 1) / span, stepsPerSecond: steps / span,
             logicMedianMs: logic[Math.floor(logic.length / 2)],
             loop: loop === 1 ? 'requestAnimationFrame' : loop === 0 ? 'setTimeout' : String(loop) };
  }, seconds);
}

function judge(label, figures) {
  const { paintsPerSecond: paints, stepsPerSecond: steps } = figures;
  check(figures.loop === 'requestAnimationFrame', `${label}: the frame loop runs on ${figures.loop}`);
  check(steps <= paints * 1.02 + 1,
        `${label}: the game steps ${steps.toFixed(1)} times a second for ${paints.toFixed(1)} painted frames`);
  goal(paints >= minimumPaintRate, `${label}: ${paints.toFixed(1)} painted frames a second (at least ${minimumPaintRate})`);
}

async function longTasksAfter(page, fromMs) {
  const tasks = await page.evaluate(() => window.updraftProbe.longTasks);
  return tasks.filter(([start]) => start >= fromMs).map(([start, duration]) => ({ start: Math.round(start), duration }));
}

// Hides the page as a phone does when the player switches apps: another tab comes to the front.
async function hideFor(browser, page, ms) {
  const other = await browser.newPage();
  await other.bringToFront();
  const hidden = await page.evaluate(() => document.visibilityState);
  const before = await page.evaluate(() => window.updraftStats.frames);
  await sleep(ms);
  const after = await page.evaluate(() => window.updraftStats.frames);
  const sound = await page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
  await page.bringToFront();
  await other.close();
  await sleep(300); // the sound's resumption is asynchronous
  const soundBack = await page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
  return { hidden: hidden === 'hidden', stepsWhileHidden: after - before, soundWhileHidden: sound, soundBack };
}

async function walk(browser, server, slowdown, out) {
  const lines = [];
  const label = (what) => `${slowdown}x CPU, ${what}`;
  const figures = { slowdown };
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(probe, onTimers);
  const session = await page.createCDPSession();
  if (slowdown > 1) await session.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  const { page: same } = await openPage(browser, `${server.origin}/?verbose=1`, lines, page);
  const first = await firstFrame(same, 60000);
  check(first !== null, label(`the first frame came ${first === null ? 'never' : Math.round(first) + ' ms after navigation'}`));
  if (first === null) return figures;
  figures.firstFrameMs = Math.round(first);
  figures.splash = await measure(page, 3);
  judge(label('the splash'), figures.splash);
  await sleep(1500);
  await touchFirstEntry(page, lines, { out, check });
  figures.menu = await measure(page, windowSeconds);
  judge(label('the menu'), figures.menu);
  await touchRun(page, server, lines, {
    out, check,
    whileHeld: async () => {
      await sleep(1000);
      figures.run = await measure(page, windowSeconds);
      judge(label('the run'), figures.run);
      // The player switches away in the middle of the run and comes back.
      const away = await hideFor(browser, page, 3000);
      figures.hidden = away;
      if (check(away.hidden, label('another tab in front hides the page')))
        check(away.stepsWhileHidden <= 1, label(`the hidden page stepped ${away.stepsWhileHidden} frames (none)`));
      check(away.soundWhileHidden !== 'running' && away.soundBack === 'running',
            label(`the sound held while hidden (${away.soundWhileHidden}) and back after (${away.soundBack})`));
      await sleep(500);
      const paused = lines.some((line) => line.startsWith('run paused'));
      check(paused, label('the run it hid waits for the player (paused)'));
      await page.screenshot({ path: join(out, `paused-${slowdown}x.png`) });
      await page.touchscreen.touchEnd();
      await sleep(300);
      const finger = referencePoint(540, 900);
      await page.touchscreen.touchStart(finger.x, finger.y); // the touch that resumes, held on
      await sleep(500);
      check(lines.some((line) => line.startsWith('run resumed')), label('a touch resumes the run'));
    },
  });
  // Back, as the phone's gesture: the game's back, and the tab stays on the game.
  const at = page.url();
  const framesBefore = await page.evaluate(() => window.updraftStats.frames);
  await page.goBack({ timeout: 3000 }).catch(() => null);
  await sleep(1000);
  const stayed = page.url() === at && (await page.evaluate(() => !!window.updraftProbe && window.updraftStats.frames));
  check(stayed && stayed > framesBefore, label('back stays on the game'));
  // Sideways, the page asks to turn the phone upright.
  await page.setViewport({ ...phone, width: phone.height, height: phone.width, isLandscape: true });
  await sleep(800);
  const hint = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  await page.screenshot({ path: join(out, `sideways-${slowdown}x.png`) });
  check(hint === 'flex', label('held sideways, the page asks to turn the phone upright'));
  await page.setViewport(phone);
  await sleep(500);
  const tasks = await longTasksAfter(page, first);
  figures.longTasksAfterFirstScreen = tasks;
  const worst = tasks.reduce((most, task) => Math.max(most, task.duration), 0);
  goal(worst <= longestTaskMs, label(`the longest task after the first screen took ${Math.round(worst)} ms ` +
                                      `(${tasks.length} over 50 ms; at most ${longestTaskMs})`));
  // A reload in the same tab: the game's next start, its data kept.
  const reloaded = Date.now();
  await page.reload({ waitUntil: 'load' });
  const again = await firstFrame(page, 60000);
  figures.reloadFirstFrameMs = again === null ? null : Math.round(again);
  figures.reloadWallMs = Date.now() - reloaded;
  check(again !== null, label(`a reload in the same tab drew its first frame ${again === null ? 'never' : Math.round(again) + ' ms after navigation'}`));
  // Signed requests (scores, progress backups, analytics) signed with the deployment's key.
  const refused = server.requests.filter((line) => / \/api\/\S+ (401|403) /.test(line));
  check(refused.length === 0, label(`the server refused no request of the game${refused.length ? ': ' + refused.slice(0, 3).join(' | ') : ''}`));
  const backups = server.requests.filter((line) => / POST \/api\/v1\/user\/progress 200 /.test(line));
  check(backups.length > 0, label(`the game's progress backups were taken (${backups.length})`));
  writeFileSync(join(out, `server-requests-${slowdown}x.txt`), server.requests.join('\n'));
  const errors = lines.filter((line) => /page error|Uncaught|RuntimeError|Aborted/.test(line));
  check(errors.length === 0, label(`no script errors${errors.length ? ': ' + errors.slice(0, 3).join(' | ') : ''}`));
  writeFileSync(join(out, `console-${slowdown}x.txt`), lines.join('\n'));
  await page.close();
  return figures;
}

// This computer's address on its network, if it has one.
function networkAddress() {
  for (const entries of Object.values(networkInterfaces()))
    for (const entry of entries || []) if (entry.family === 'IPv4' && !entry.internal) return entry.address;
  return null;
}

// Over plain HTTP on a network address a browser gives the page no shared memory, so the game
// cannot start: the page must say why rather than stay on its loading bar.
async function plainAddressSaysWhy(browser, server, address) {
  const page = await browser.newPage();
  await page.goto(server.origin.replace('127.0.0.1', address) + '/', { waitUntil: 'load' });
  const said = await waitFor('the message', 15000, () =>
    page.evaluate(() => { const m = document.getElementById('message'); return m && /cannot start/.test(m.textContent) ? m.textContent : null; }));
  await page.screenshot({ path: join(options.out, 'insecure-address.png') });
  await page.close();
  check(said && /not secure/.test(said), `over plain HTTP at ${address} the page says why the game cannot start: "${said}"`);
}

async function main() {
  const chromium = findChromium();
  if (!chromium) fail('no Chromium (set UPDRAFT_CHROMIUM or put chromium on PATH)');
  mkdirSync(options.out, { recursive: true });
  const passes = [];
  for (const slowdown of options.slowdowns.split(',').map(Number)) {
    // Each pass is a first visit: a new browser profile and a new server store.
    const work = mkdtempSync(join(tmpdir(), 'updraft-path-'));
    // A deployment's own signing key, which the page must learn from the server.
    const keyFile = join(work, 'signing-key');
    writeFileSync(keyFile, `path-test-key-${process.pid}-${slowdown}\n`);
    const address = networkAddress();
    const server = await startServer(work, { ...options, 'signing-key-file': keyFile, host: address ? '0.0.0.0' : '' }, fail);
    const browser = await launchChromium(chromium, work);
    try {
      if (address && passes.length === 0) await plainAddressSaysWhy(browser, server, address);
      passes.push(await walk(browser, server, slowdown, options.out));
    } finally {
      await browser.close();
      server.child.kill('SIGTERM');
      rmSync(work, { recursive: true, force: true });
    }
  }
  writeFileSync(join(options.out, 'player-path.json'), JSON.stringify({ loop: onTimers ? 'timers' : 'display', passes }, null, 2) + '\n');
  for (const pass of passes) {
    const rate = (m) => (m ? `${m.paintsPerSecond.toFixed(1)} painted / ${m.stepsPerSecond.toFixed(1)} steps a second` : '-');
    console.log(`player path ${pass.slowdown}x CPU: first frame ${pass.firstFrameMs} ms; splash ${rate(pass.splash)}; ` +
                `menu ${rate(pass.menu)}; run ${rate(pass.run)}; hidden ${pass.hidden?.stepsWhileHidden} steps; ` +
                `long tasks after the first screen ${pass.longTasksAfterFirstScreen?.length ?? '-'}; ` +
                `reload ${pass.reloadFirstFrameMs} ms`);
  }
  if (goalsMissed.length) console.log(`player path: ${goalsMissed.length} pace goal(s) not met on this machine (see GOAL lines)`);
  if (failures.length) fail(`${failures.length} check(s) failed`);
  console.log('player path: every check passed');
}

main().catch((error) => fail(error.stack || String(error)));
