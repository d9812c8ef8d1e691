// The page's side of the web build, run before the game's own script: where the game draws,
// which options the address gives it, where its data folder lives, and what the page shows
// while it loads, when it cannot start and when it has ended.
(function () {
  if (typeof document === 'undefined') return; // the game's threads load this script too
  const cover = document.getElementById('cover');
  const fill = document.getElementById('fill');
  const message = document.getElementById('message');
  const again = document.getElementById('again');
  const canvas = document.getElementById('canvas');
  const keys = document.getElementById('keys');
  const dataFolder = '/data';
  const recentErrors = [];

  const show = (text, withButton) => {
    message.textContent = text;
    again.hidden = !withButton;
    cover.hidden = false;
  };
  again.addEventListener('click', () => location.reload());

  // The options a link may carry, as the game's command line takes them.
  const argumentsOf = (query) => {
    const args = [];
    const flag = (name, option) => { if (query.get(name) === '1') args.push(option); };
    const valued = (name, option) => { if (query.has(name)) args.push(option, query.get(name)); };
    flag('autoplay', '--autoplay');
    valued('runs', '--runs');
    valued('seed', '--seed');
    valued('level', '--level');
    valued('scene', '--scene');
    flag('verbose', '--verbose');
    Module.updraftFixedStep = query.get('fixedstep') === '1';
    return args;
  };

  // The figures the browser test reads: when the first frame was done, and what each frame
  // cost outside rendering.
  const stats = window.updraftStats = {
    navigationStart: 0, firstFrameMs: null, frames: 0, logicMs: [], saves: 0, fileSaves: 0, saveErrors: 0, ended: null,
  };

  // Copies the data folder to IndexedDB; one copy at a time, and one more for what was written
  // during a copy. A copy that met a file being replaced under it is tried again.
  let persisting = false, persistAgain = false, retries = 0;
  const persist = () => {
    if (persisting) { persistAgain = true; return; }
    persisting = true;
    FS.syncfs(false, (error) => {
      persisting = false;
      if (error) {
        stats.saveErrors++;
        if (retries++ < 5) persistAgain = true;
        else console.error('updraft: the data could not be kept: ' + error);
      } else {
        retries = 0;
        stats.saves++;
      }
      if (persistAgain) { persistAgain = false; setTimeout(persist, error ? 100 : 0); }
    });
  };
  // Stores one file that was just written, in IDBFS's own form, without waiting for the whole
  // folder's comparison: the request is issued before this turn of the page ends.
  const persistFile = (path) => {
    if (!path.startsWith(dataFolder + '/')) return;
    IDBFS.getDB(dataFolder, (error, db) => {
      if (error) { stats.saveErrors++; console.error('updraft: ' + path + ' could not be kept: ' + error); return; }
      const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      transaction.oncomplete = () => { stats.fileSaves++; };
      transaction.onerror = () => { stats.saveErrors++; console.error('updraft: ' + path + ' could not be kept'); };
      IDBFS.loadLocalEntry(path, (loadError, entry) => {
        if (loadError) { transaction.abort(); return; }
        IDBFS.storeRemoteEntry(transaction.objectStore(IDBFS.DB_STORE_NAME), path, entry, () => {});
      });
    });
  };

  // The system's back (the gesture, the button) is the game's: Escape closes its pop-up or asks
  // whether to leave, and the tab stays on the game. The page keeps an entry of its own on top
  // of the tab's history for back to land on; browsers skip entries made without the player's
  // touch, so it is put back at the touch after each back.
  let backArmed = false;
  const armBack = () => {
    if (backArmed) return;
    backArmed = true;
    history.pushState({ updraftBack: true }, '');
  };
  window.addEventListener('popstate', () => {
    if (!backArmed) return;
    backArmed = false;
    if (Module.updraftLoopStarted) Module.ccall('updraft_page_key', null, ['number'], [3]);
  });

  // The installed game (platform/web/install): its service worker keeps this build's files for
  // the next visit and for play without a connection. Registered once the game draws, so that it
  // never competes with the first visit's download (it takes the files from the HTTP cache).
  const keepForOffline = () => {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' })
      .catch((error) => console.warn('updraft: the game cannot be kept for offline play: ' + error));
  };

  // Browsers start sound only after a touch, a click or a key.
  const unlockAudio = () => {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state !== 'running' && document.visibilityState === 'visible') audio.resume();
    if (!canvas.contains(document.activeElement) && document.activeElement !== keys) canvas.focus();
    armBack();
  };
  for (const kind of ['pointerdown', 'touchend', 'keydown']) window.addEventListener(kind, unlockAudio, true);
  // No page scrolling, zooming or long-press menus under the finger.
  for (const kind of ['touchstart', 'touchmove']) canvas.addEventListener(kind, (e) => e.preventDefault(), { passive: false });

  // The phone's keyboard: the game asks for it while a name is typed, and gets its text.
  keys.addEventListener('input', (event) => {
    if (event.inputType === 'deleteContentBackward') Module.ccall('updraft_page_key', null, ['number'], [1]);
    else if (event.data) Module.ccall('updraft_page_text', null, ['string'], [event.data]);
    keys.value = '';
  });
  keys.addEventListener('keydown', (event) => {
    const code = { Backspace: 1, Enter: 2, Escape: 3 }[event.key];
    if (!code) return;
    event.preventDefault();
    Module.ccall('updraft_page_key', null, ['number'], [code]);
  });

  Object.assign(Module, {
    canvas,
    arguments: argumentsOf(new URLSearchParams(location.search)),
    print: (text) => console.log(text),
    printErr: (text) => {
      recentErrors.push(text);
      if (recentErrors.length > 8) recentErrors.shift();
      console.warn(text);
    },
    setStatus: (text) => {
      const progress = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (progress) fill.style.width = (100 * Number(progress[1]) / Number(progress[2])) + '%';
    },
    updraftPersist: persist,
    updraftPersistFile: persistFile,
    updraftFrameDone: (frame, logicMs) => {
      if (frame === 0) {
        stats.firstFrameMs = performance.now();
        cover.hidden = true;
        keepForOffline();
      }
      stats.frames++;
      if (stats.logicMs.length < 100000) stats.logicMs.push(logicMs);
    },
    updraftEnded: (status) => {
      stats.ended = status;
      persist();
      show('Thanks for playing! You can close this tab.', true);
    },
    updraftShowKeyboard: (visible) => {
      if (visible) keys.focus({ preventScroll: true });
      else { keys.blur(); canvas.focus(); }
    },
    onAbort: (what) => { if (!Module.updraftCannotStart) show('Updraft stopped: ' + what, true); },
  });

  // The packed assets' loader queues its own steps here too: these go beside them.
  (Module.preRun = Module.preRun || []).push(() => {
    // The player's data lives in IndexedDB between visits and in memory while the game runs.
    FS.mkdir(dataFolder);
    FS.mount(IDBFS, {}, dataFolder);
    addRunDependency('updraft-data');
    FS.syncfs(true, (error) => {
      if (error) console.error('updraft: the saved data could not be read: ' + error);
      removeRunDependency('updraft-data');
    });
    // The game's backend and promotion server are the page's own origin.
    ENV.UPDRAFT_DATA_DIR = dataFolder;
    ENV.UPDRAFT_BACKEND_URL = location.origin;
    ENV.UPDRAFT_PROMO_URL = location.origin + '/promo/';
    ENV.LANG = (navigator.language || 'en').replace('-', '_') + '.UTF-8';
    // The deployment's signing key comes from the server that serves the page; without an
    // answer (no server of the game's, offline) the game keeps the local default.
    addRunDependency('updraft-config');
    fetch('/api/v1/web/config', { cache: 'no-store' })
      .then((answer) => (answer.ok ? answer.json() : null))
      .then((config) => { if (config && config.data && config.data.enc_str) ENV.UPDRAFT_ENC_STR = config.data.enc_str; })
      .catch(() => {})
      .finally(() => removeRunDependency('updraft-config'));
    // One tab plays at a time: two would each keep their own copy of the data and the last
    // to save would undo the other's progress.
    if (navigator.locks) {
      addRunDependency('updraft-tab');
      navigator.locks.request('updraft-data', { ifAvailable: true }, (lock) => {
        if (!lock) {
          show('Updraft is already open in another tab. Close it there, then play again here.', true);
          return undefined;
        }
        removeRunDependency('updraft-tab');
        return new Promise(() => {}); // held for as long as this page lives
      });
    }
  });
  (Module.postRun = Module.postRun || []).push(() => {
    if (!Module.updraftLoopStarted) show('Updraft could not start: ' + (recentErrors.join(' ') || 'unknown error'), true);
  });

  // Held sideways, a phone shows the page's hint to turn it over the game: a run under it is
  // out of the player's sight, and pauses as when the page loses the focus.
  const sideways = matchMedia('(orientation: landscape) and (pointer: coarse) and (max-height: 540px)');
  sideways.addEventListener('change', (event) => { if (event.matches) window.dispatchEvent(new FocusEvent('blur')); });

  // A tab that is hidden may never come back: keep what was written so far.
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') persist(); });
  window.addEventListener('pagehide', persist);

  // The game's threads share memory, which browsers give only to a secure page (HTTPS, or this
  // device's own localhost) that its server isolates from other sites' (the COOP and COEP
  // headers). Without it the game's script cannot even start: say why instead of "Loading…".
  if (typeof SharedArrayBuffer === 'undefined' || !self.crossOriginIsolated) {
    const why = !self.isSecureContext
      ? 'This address is not secure (' + location.protocol + '//' + location.host + '), and the browser keeps ' +
        'the game\'s threads from secure pages only. Open the game over HTTPS (scripts/play-phone serves it so), ' +
        'or at http://localhost on the computer that serves it.'
      : 'The server did not isolate this page (the Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy ' +
        'headers), and the browser keeps the game\'s threads from pages that are not isolated.';
    fill.parentElement.hidden = true;
    show('Updraft cannot start here. ' + why, false);
    console.error('updraft: no SharedArrayBuffer: ' + why);
    Module.updraftCannotStart = true;
  }
})();
