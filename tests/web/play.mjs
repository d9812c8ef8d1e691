// Plays the web build in headless Chromium as a phone does (touch, 390 x 844 CSS pixels at a
// pixel ratio of 3), served by a real updraft-server on loopback:
//   1. a new player's first visit, by finger: the privacy panel, the name typed on the phone's
//      keyboard, the tutorial, the day's wheel, PLAY and a run to the game-over panel; the name
//      and the score must reach the server;
//   2. the next visit, after the tab was closed, must find the player's data (read back from
//      IndexedDB); the bot plays a run (?autoplay=1), whose score must reach the server.
// Writes screenshots and the figures (download, first frame, frame logic) to the output folder.
//
// Usage: node play.mjs --server BIN --web-root DIR --out DIR [--playerdata BIN]
// Chromium: $UPDRAFT_CHROMIUM, else chromium on PATH. Exits 0 when every check passed.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { findChromium, launchChromium, servedFiles, firstFrame, median, openPage, playerName, sleep, startServer, touchFirstEntry,
         touchRun, waitFor } from './phone.mjs';

const botRunSeconds = 240;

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
function query(database, sql) {
  return Number(execFileSync('sqlite3', [database, sql]).toString().trim());
}
const sqlText = (text) => "'" + text.replace(/'/g, "''") + "'";

// A value of the game's preferences file ({"key": {"float": 1.5}, ...}), or null.
function preferenceValue(bytes, key) {
  if (!bytes) return null;
  try {
    const entry = JSON.parse(Buffer.from(bytes).toString('utf8'))[key];
    return entry ? Object.values(entry)[0] : null;
  } catch {
    return null;
  }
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

async function main() {
  const chromium = findChromium();
  if (!chromium) fail('no Chromium (set UPDRAFT_CHROMIUM or put chromium on PATH)');
  mkdirSync(options.out, { recursive: true });
  const work = mkdtempSync(join(tmpdir(), 'updraft-browser-'));
  const database = join(work, 'server.sqlite');
  const server = await startServer(work, options, fail);
  const browser = await launchChromium(chromium, work);
  const touchLines = [], botLines = [];
  try {
    // 1. A new player's first visit, played with a finger: the first entry, the wheel, a run.
    const { page, transferred } = await openPage(browser, `${server.origin}/?verbose=1`, touchLines);
    check(await page.evaluate(() => self.crossOriginIsolated), 'the page is cross-origin isolated (threads available)');
    const firstFrameMs = await firstFrame(page, 30000);
    figures.firstFrameMs = firstFrameMs;
    check(firstFrameMs !== null && firstFrameMs < 3000,
          `the first frame ${firstFrameMs === null ? 'never came' : Math.round(firstFrameMs) + ' ms after navigation'} (goal under 3000)`);
    figures.downloadBytes = transferred.bytes;
    await sleep(4000); // the splash, the configuration and the sign-in
    await touchFirstEntry(page, touchLines, { out: options.out, check });
    await touchRun(page, server, touchLines, { out: options.out, check });
    const named = query(database, 'SELECT COUNT(*) FROM accounts WHERE name = ' + sqlText(playerName));
    check(named === 1, `the name typed on the phone's keyboard reached the server ("${playerName}")`);
    await sleep(1500);
    const before = await dataFiles(page);
    // A run that ends on the first row scores nothing, and the game sends no score of 0: the
    // finger's run depends on where the row's obstacles happen to be when the balloon meets it.
    const touchBest = preferenceValue(before['preferences.json'], 'score');
    if (touchBest !== 0)
      check(query(database, 'SELECT COUNT(*) FROM scores') >= 1, `the touch run's score (${touchBest}) reached the server`);
    else
      console.log("note the touch run scored nothing (it met the first row), so it sent no score");
    check(before['DataFile.dat'], 'the player data file was written');
    const recordBefore = playerRecord(before['DataFile.dat'], work, 'before');
    await page.close(); // as a player closes the tab

    // 2. The next visit keeps the player's data; the bot plays a run.
    const { page: botPage } = await openPage(browser, `${server.origin}/?autoplay=1&runs=2&seed=22&fixedstep=1&verbose=1`, botLines);
    check((await firstFrame(botPage, 30000)) !== null, 'the next visit drew its first frame');
    const botLinesHave = (text) => botLines.some((line) => line.includes(text));
    const after = await dataFiles(botPage);
    const recordAfter = playerRecord(after['DataFile.dat'], work, 'after');
    const same = (name) => before[name] && after[name] && Buffer.compare(Buffer.from(before[name]), Buffer.from(after[name])) === 0;
    if (recordBefore && recordAfter)
      check(JSON.stringify(recordBefore) === JSON.stringify(recordAfter),
            `the player data survived the closed tab (${recordAfter.currency} gems, ${recordAfter.skinOwned?.length} skins)`);
    else check(same('DataFile.dat'), 'the player data survived the closed tab');
    check(same('identity.json'), 'the game-services identity survived the closed tab');
    check(after['preferences.json'] && !botLinesHave('is damaged'), 'the preferences survived the closed tab');
    await sleep(3000);
    await botPage.screenshot({ path: join(options.out, 'bot-playing.png') });
    // Two runs: the first one's score is sent while the second is flown.
    const results = await waitFor('the bot runs', 2 * botRunSeconds * 1000, async () => {
      const found = botLines.filter((line) => line.startsWith('{"score":') && line.includes('"ending"'));
      return found.length >= 2 ? found : null;
    });
    check(results, 'the bot finished its two runs');
    if (results) {
      const score = Math.ceil(JSON.parse(results[0]).score);
      const stored = score === 0 || query(database, `SELECT COUNT(*) FROM scores WHERE value = ${score}`) >= 1;
      check(stored, `the bot's first run's score (${score}) reached the server`);
    }
    const ended = await waitFor('the game to end', 60000, () => botPage.evaluate(() => window.updraftStats.ended !== null));
    check(ended, "the game closed after the bot's runs and kept its data");
    await botPage.screenshot({ path: join(options.out, 'bot-ended.png') });
    const stats = await botPage.evaluate(() => window.updraftStats);
    const logic = stats.logicMs.slice(120);
    figures.frames = stats.frames;
    figures.logicMedianMs = median(logic);
    figures.logicMeanMs = logic.reduce((a, b) => a + b, 0) / Math.max(1, logic.length);
    check(stats.saveErrors === 0 || stats.saves > 0, `the data folder was kept (${stats.saves} copies, ${stats.fileSaves} files)`);
    const errors = [...touchLines, ...botLines].filter((line) => /page error|Uncaught|RuntimeError|Aborted/.test(line));
    check(errors.length === 0, `no script errors${errors.length ? ': ' + errors.slice(0, 3).join(' | ') : ''}`);
  } finally {
    writeFileSync(join(options.out, 'console.txt'), [...touchLines, '---- next visit ----', ...botLines].join('\n'));
    writeFileSync(join(options.out, 'server-requests.txt'), server.requests.join('\n'));
    await browser.close();
    server.child.kill('SIGTERM');
    rmSync(work, { recursive: true, force: true });
  }

  // What the page downloads as served: each build file (hashed names included) by its compressed copy.
  const served = servedFiles(options['web-root']).reduce((sum, file) => sum + file.servedBytes, 0);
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
