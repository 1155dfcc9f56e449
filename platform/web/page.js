// The page around the game: checks for WebGL 2, shows the download, keeps the data folder in
// the browser's IndexedDB across reloads, then starts stumbrix.js (whose sound wakes on the
// first touch). `?args=--autoplay%20hold` passes flags to the game as its command line.
(function () {
  'use strict';
  const cover = document.getElementById('cover');
  const statusLine = document.getElementById('status');
  const fill = document.getElementById('fill');
  // Where the game keeps its saves: its data folder under the home the runtime gives it.
  const dataFolder = '/home/web_user/.local/share/stumbrix';

  function fail(text) {
    cover.classList.add('failed');
    cover.style.display = 'flex';
    statusLine.textContent = text;
    console.error('[Page] ' + text);
  }

  if (!document.createElement('canvas').getContext('webgl2')) {
    fail('Stumbrix needs WebGL 2, which this browser lacks or has switched off. ' +
         'An up-to-date Chrome, Firefox, Edge or Safari has it.');
    return;
  }

  const params = new URLSearchParams(location.search);
  const args = (params.get('args') || '').split(' ').filter(Boolean);
  if (!args.includes('--window'))
    args.push('--window', Math.round(innerWidth) + 'x' + Math.round(innerHeight));

  // The saves reach IndexedDB after each store commit and when the page is hidden; a write
  // asked for while one runs goes right after it.
  let syncing = false;
  let again = false;
  function persist() {
    if (!window.FS) return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error('[Page] Saving to IndexedDB failed: ' + err);
      else Module.savedCount = (Module.savedCount || 0) + 1;
      if (again) {
        again = false;
        persist();
      }
    });
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
    persistData: persist,
    // True while a change of the saves has not reached IndexedDB yet.
    savesPending: () => syncing || again,
    // The game's loop ended (a run with --frames or --levels): what it exits with.
    onGameEnd: (code) => {
      Module.exitCode = code;
      persist();
    },
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
      if (text) statusLine.textContent = text.replace(/\(.*\)/, '').trim() || 'Loading…';
    },
    preRun: [() => {
      FS.mkdirTree(dataFolder);
      FS.mount(IDBFS, {}, dataFolder);
      addRunDependency('saves');
      FS.syncfs(true, (err) => {
        if (err) console.error('[Page] Reading the saves from IndexedDB failed: ' + err);
        removeRunDependency('saves');
      });
    }],
    onRuntimeInitialized: () => {
      cover.style.display = 'none';
      Module.started = true;
    },
    onAbort: (what) => fail('Stumbrix stopped: ' + what),
  };

  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') persist();
  });
  addEventListener('pagehide', persist);

  const script = document.createElement('script');
  script.src = 'stumbrix.js';
  script.onerror = () => fail('The game could not be downloaded. Check the connection and reload.');
  document.body.appendChild(script);
})();
