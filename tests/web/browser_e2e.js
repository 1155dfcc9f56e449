// The web build in a real browser (Debian's Chromium, headless, software WebGL 2), beside the
// desktop build of the same sources:
//   the page loads; autoplay wins the first two levels with the desktop's level_finished lines;
//   touches win Tutorial Tap in a phone-sized page; reloads keep the progression and the coins;
//   a level in play looks like the desktop's; then frames per second under software WebGL 2 and
//   the headless frame against the native one.
// Environment: STX_WEB_PAGE (the built page folder), STX_NATIVE (build/stumbrix),
// STX_NODE_MODULES (where playwright-core is), STX_CHROMIUM (the browser), STX_SHOTS (optional:
// where to leave the phone-sized screenshots).
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');
const {chromium} = require(path.join(process.env.STX_NODE_MODULES, 'playwright-core'));

const pageDir = process.env.STX_WEB_PAGE;
const native = process.env.STX_NATIVE;
const shots = process.env.STX_SHOTS || '';
const dataFolder = '/home/web_user/.local/share/stumbrix';
let passed = 0;
let failed = 0;

function serve() {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                 '.data': 'application/octet-stream', '.png': 'image/png'};
  const server = http.createServer((req, res) => {
    const name = path.basename(new URL(req.url, 'http://x').pathname) || 'index.html';
    const file = path.join(pageDir, name);
    if (!fs.existsSync(file)) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function nativeRun(args, dataDir) {
  const dir = dataDir || fs.mkdtempSync(path.join(os.tmpdir(), 'stx-native-'));
  const t0 = process.hrtime.bigint();
  const r = spawnSync(native, [...args, '--data-dir', dir],
                      {encoding: 'utf8', env: {...process.env, SDL_AUDIODRIVER: 'dummy'}});
  const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
  assert.strictEqual(r.status, 0, `native ${args.join(' ')} failed: ${r.stderr}`);
  return {lines: r.stdout.split('\n').filter((l) => l.includes('level_finished')), seconds,
          stdout: r.stdout, stderr: r.stderr, dir};
}

// One load of the page with `args`; resolves once the game's loop has ended (or at once with
// `wait: false`), with what it printed.
async function load(page, base, args, {wait = true, timeout = 240000} = {}) {
  const out = {lines: [], log: []};
  const onConsole = (m) => {
    const text = m.text();
    out.log.push(text);
    if (text.includes('"level_finished"')) out.lines.push(text);
  };
  page.on('console', onConsole);
  out.detach = () => page.off('console', onConsole);
  await page.goto(`${base}/index.html?args=${encodeURIComponent(args)}`);
  await page.waitForFunction(() => window.Module && Module.started, null, {timeout: 60000});
  out.startedAt = await page.evaluate(() => performance.now());
  if (wait) {
    await page.waitForFunction(() => Module.exitCode !== undefined, null, {timeout});
    out.endedAt = await page.evaluate(() => performance.now());
    await page.waitForFunction(() => !Module.savesPending(), null, {timeout: 10000});
    out.detach();
  }
  return out;
}

async function check(name, body) {
  try {
    await body();
    passed++;
    console.log(`ok: ${name}`);
  } catch (e) {
    failed++;
    console.log(`FAILED: ${name}\n  ${(e && e.stack) || e}`);
  }
}

// Mean difference per channel (0-255) of two PNGs, both drawn at 54x96 in the page.
async function pictureDistance(page, a, b) {
  return page.evaluate(async ([a, b]) => {
    const pixels = async (bytes) => {
      const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], {type: 'image/png'}));
      const c = new OffscreenCanvas(54, 96);
      const g = c.getContext('2d');
      g.drawImage(image, 0, 0, 54, 96);
      return g.getImageData(0, 0, 54, 96).data;
    };
    const [pa, pb] = [await pixels(a), await pixels(b)];
    let sum = 0;
    for (let i = 0; i < pa.length; i += 4)
      for (let k = 0; k < 3; ++k) sum += Math.abs(pa[i + k] - pb[i + k]);
    return sum / (pa.length / 4 * 3);
  }, [Array.from(a), Array.from(b)]);
}

(async () => {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root has no sandbox
  const browser = await chromium.launch({executablePath: process.env.STX_CHROMIUM, args});
  const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 2, isMobile: true,
                 hasTouch: true};
  const results = {};

  await check('autoplay wins the first two levels with the desktop\'s lines', async () => {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    const web = await load(page, base, '--headless --autoplay hold --levels 2');
    const desktop = nativeRun(['--headless', '--autoplay', 'hold', '--levels', '2']);
    assert.strictEqual(web.lines.length, 2, web.log.slice(-20).join('\n'));
    assert.deepStrictEqual(web.lines, desktop.lines);
    await context.close();
  });

  await check('touches win Tutorial Tap; reloads keep the progression and the coins', async () => {
    const context = await browser.newContext({...phone, deviceScaleFactor: 1});
    const page = await context.newPage();
    const run = await load(page, base, '', {wait: false});
    const box = await page.locator('#canvas').boundingBox();
    // The consent banner's Accept first, as a player would, then taps on the course below the
    // level's title.
    await page.waitForTimeout(4000);
    if (shots) await page.screenshot({path: path.join(shots, 'web_consent.png')});
    await page.touchscreen.tap(box.x + box.width * 0.71, box.y + box.height * 0.95);
    const deadline = Date.now() + 150000;
    for (let taps = 0; !run.lines.length && Date.now() < deadline; ++taps) {
      await page.touchscreen.tap(box.x + box.width * 0.5, box.y + box.height * 0.62);
      await page.waitForTimeout(250);
      if (shots && taps === 24) await page.screenshot({path: path.join(shots, 'web_touch.png')});
    }
    run.detach();
    assert.strictEqual(run.lines.length, 1, 'no level was finished by touch');
    const won = JSON.parse(run.lines[0]);
    assert.strictEqual(won.level, 'Tutorial Tap');
    assert.strictEqual(won.success, true);
    assert.strictEqual(won.progression, 1);
    await page.waitForFunction(() => !Module.savesPending(), null, {timeout: 10000});

    // A reload goes on from the second level, and what it wins is stored as the desktop's is.
    const next = await load(page, base, '--headless --autoplay hold --levels 2');
    const desktop = nativeRun(['--headless', '--autoplay', 'hold', '--levels', '3']);
    // (Timings differ: the first level was walked by touch, not by the autoplayer.)
    const gist = (lines) => lines.map((l) => {
      const j = JSON.parse(l);
      return `${j.level} ${j.progression} ${j.success}`;
    });
    assert.deepStrictEqual(gist(next.lines), gist(desktop.lines.slice(1)),
                           next.log.slice(-20).join('\n'));
    // The store as the page holds it: the database with its write-ahead log, if one is left.
    const store = await page.evaluate((f) => FS.readdir(f).filter((n) => n.startsWith('prefs.sqlite3'))
        .map((n) => [n, Array.from(FS.readFile(f + '/' + n))]), dataFolder);
    const storeDir = fs.mkdtempSync(path.join(os.tmpdir(), 'stx-web-store-'));
    for (const [name, bytes] of store) fs.writeFileSync(path.join(storeDir, name), Buffer.from(bytes));
    const file = path.join(storeDir, 'prefs.sqlite3');
    const query = (key) => spawnSync('sqlite3', [file, `select value from preferences where key='${key}'`],
                                     {encoding: 'utf8'}).stdout.trim();
    const coins = query('Currency');
    assert.ok(coins !== '', 'the stored balance is missing');
    assert.strictEqual(query('Level Progression'),
                       String(JSON.parse(desktop.lines[2]).progression + 1));

    // And one more reload shows that balance and loads the level the desktop goes on with.
    const after = await load(page, base, '--headless --verbose --frames 60');
    const desktopAfter = nativeRun(['--headless', '--verbose', '--frames', '60'], desktop.dir);
    const loading = (text) => (text.match(/Loading level ([^(]+)\(/) || [])[1];
    const nativeLevel = desktopAfter.stderr.split('\n').map(loading).find(Boolean);
    assert.ok(after.log.some((l) => l.includes(`The counter shows ${coins} coins`)),
              `no "${coins} coins" after the reload:\n${after.log.join('\n')}`);
    assert.strictEqual(after.log.map(loading).find(Boolean), nativeLevel);
    await context.close();
  });

  await check('a level in play looks like the desktop\'s', async () => {
    // Small, for software WebGL's sake: the comparison is of the picture's gist.
    const shotArgs = ['--autoplay', 'hold', '--frames', '620', '--window', '270x480'];
    const context = await browser.newContext({viewport: {width: 270, height: 480}});
    const page = await context.newPage();
    await load(page, base, [...shotArgs, '--screenshot', '/tmp/level.png'].join(' '));
    const web = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/tmp/level.png'))));
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'stx-shot-'));
    const desktopShot = path.join(dir, 'level.png');
    const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', native, ...shotArgs,
                                     '--screenshot', desktopShot, '--data-dir', dir],
                        {encoding: 'utf8', env: {...process.env, SDL_AUDIODRIVER: 'dummy'}});
    assert.strictEqual(r.status, 0, r.stderr);
    const distance = await pictureDistance(page, web, fs.readFileSync(desktopShot));
    console.log(`web-vs-desktop-picture-distance ${distance.toFixed(2)} (mean of 0-255 per channel at 54x96)`);
    if (shots) fs.writeFileSync(path.join(shots, 'web_level.png'), web);
    assert.ok(distance < 12, `the web frame differs from the desktop's by ${distance}`);
    await context.close();
  });

  await check('benchmark: frames per second in a level, headless frame against native', async () => {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    await load(page, base, '--autoplay hold', {wait: false});
    await page.waitForTimeout(8000);  // into the first level
    const fps = await page.evaluate(() => new Promise((resolve) => {
      let frames = 0;
      const t0 = performance.now();
      const tick = () => {
        ++frames;
        if (performance.now() - t0 < 5000) requestAnimationFrame(tick);
        else resolve(frames * 1000 / (performance.now() - t0));
      };
      requestAnimationFrame(tick);
    }));
    const inPlay = await page.screenshot();
    if (shots) fs.writeFileSync(path.join(shots, 'web_phone.png'), inPlay);
    // The page in play at its own pace (frame budget on, unlike the screenshot run) shows the
    // course, not a blank 3D pass: little of it is near black.
    const dark = await page.evaluate(async (bytes) => {
      const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], {type: 'image/png'}));
      const c = new OffscreenCanvas(39, 84);
      const g = c.getContext('2d');
      g.drawImage(image, 0, 0, 39, 84);
      const d = g.getImageData(0, 8, 39, 64).data;  // between the title and the banner
      let n = 0;
      for (let i = 0; i < d.length; i += 4) n += d[i] + d[i + 1] + d[i + 2] < 60 ? 1 : 0;
      return n / (d.length / 4);
    }, Array.from(inPlay));
    assert.ok(dark < 0.3, `${(100 * dark).toFixed(0)} % of the page in play is black`);
    await context.close();
    const levels = ['--headless', '--autoplay', 'hold', '--levels', '4'];
    const desktop = nativeRun(levels);
    const frames = Number((desktop.stdout.match(/stumbrix: (\d+) frames/) || [])[1]);
    const page2 = await (await browser.newContext()).newPage();
    const web = await load(page2, base, levels.join(' '));
    // Past the tutorials floating point may take another path; every level is still won.
    assert.deepStrictEqual(web.lines.slice(0, 2), desktop.lines.slice(0, 2));
    assert.strictEqual(web.lines.filter((l) => JSON.parse(l).success).length, 4);
    const webSeconds = (web.endedAt - web.startedAt) / 1000;
    const ratio = webSeconds / desktop.seconds;
    console.log(`web-fps-software-webgl2 ${fps.toFixed(1)} (390x844 at 2x, a level in play under autoplay)`);
    console.log(`web-vs-native-headless-frame-ratio ${ratio.toFixed(2)} (${frames} frames: ` +
                `${(1000 * webSeconds / frames).toFixed(3)} ms vs ${(1000 * desktop.seconds / frames).toFixed(3)} ms a frame)`);
    results.fps = fps;
    assert.ok(fps > 0);
  });

  await browser.close();
  server.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.log(`FAILED: ${e.stack || e}`);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
