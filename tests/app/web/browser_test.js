#!/usr/bin/env node
// Plays the browser build in headless Chromium (software WebGL 2 on SwiftShader), driven through
// the DevTools protocol over a pipe: the page is served from localhost, level 1 must be drawn
// (the desktop player's level-1 layout: the coin counter at the top centre, the body on the water,
// the vehicle near the centre), a touch drag must move the vehicle, a reload must keep the saved
// level and coins, and the console must stay free of errors. Screenshots go to the artefacts
// folder. Plain Node: no packages.
//
//   node browser_test.js WEB_BUILD_DIR ARTEFACTS_DIR
// Exit status: 0 passed, 1 failed, 77 skipped (no web build).
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawn } = require('child_process');

const webDir = path.resolve(process.argv[2] || 'build/web/app/web');
const outDir = path.resolve(process.argv[3] || 'web-artefacts');
const W = 540, H = 960;

if (!fs.existsSync(path.join(webDir, 'trimlands.wasm'))) {
  console.log(`skipped: no web build in ${webDir} (scripts/web-build.sh makes it)`);
  process.exit(77);
}
fs.mkdirSync(outDir, { recursive: true });

// ---------------------------------------------------------------- PNG (8-bit RGB/RGBA, as Chromium writes)
function decodePng(buf) {
  let at = 8, width = 0, height = 0, colorType = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at), type = buf.toString('latin1', at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unsupported PNG');
      colorType = data[9];
    } else if (type === 'IDAT') idat.push(data);
    at += 12 + len;
  }
  const bpp = colorType === 6 ? 4 : colorType === 2 ? 3 : 0;
  if (!bpp) throw new Error('unsupported PNG colour type ' + colorType);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp, px = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride), line = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)], src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let p = src[i];
      if (f === 1) p += a; else if (f === 2) p += b; else if (f === 3) p += (a + b) >> 1;
      else if (f === 4) { const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      line[i] = p & 255;
    }
    for (let x = 0; x < width; ++x) {
      px[(y * width + x) * 4] = line[x * bpp]; px[(y * width + x) * 4 + 1] = line[x * bpp + 1];
      px[(y * width + x) * 4 + 2] = line[x * bpp + 2]; px[(y * width + x) * 4 + 3] = 255;
    }
    [prev, line] = [line, prev];
  }
  return {
    width, height,
    at(x, y) { const i = (y * width + x) * 4; return { r: px[i], g: px[i + 1], b: px[i + 2] }; },
    count(x0, y0, x1, y1, pred) {
      let n = 0;
      for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) if (pred(this.at(x, y))) ++n;
      return n;
    },
  };
}

// ---------------------------------------------------------------- a static server for the build folder
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
  const file = path.join(webDir, path.normalize(name));
  if (!file.startsWith(webDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404); res.end(); return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});

// ---------------------------------------------------------------- the browser over --remote-debugging-pipe
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'trimlands-chromium-'));
let browser, nextId = 1, pending = new Map(), listeners = [], sessionId;
const failures = [], consoleErrors = [], logLines = [];
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failures.push(what); };

function send(method, params = {}, withSession = true) {
  const id = nextId++;
  const msg = { id, method, params };
  if (withSession && sessionId) msg.sessionId = sessionId;
  browser.stdio[3].write(JSON.stringify(msg) + '\0');
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject, method }));
}
function startBrowser() {
  const bin = ['chromium', 'chromium-browser', 'google-chrome'].find((b) =>
    ['/usr/bin/', '/usr/local/bin/'].some((d) => fs.existsSync(d + b)));
  if (!bin) { console.log('FAIL no Chromium on this machine (apt-get install chromium)'); process.exit(1); }
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--remote-debugging-pipe', `--user-data-dir=${profile}`, `--window-size=${W},${H}`,
    '--no-first-run', '--no-default-browser-check',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding', 'about:blank'];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');  // Chromium refuses root otherwise
  browser = spawn(bin, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  browser.stderr.on('data', () => {});  // dbus complaints and the like
  let buf = '';
  browser.stdio[4].on('data', (chunk) => {
    buf += chunk.toString('utf8');
    let end;
    while ((end = buf.indexOf('\0')) >= 0) {
      const msg = JSON.parse(buf.slice(0, end));
      buf = buf.slice(end + 1);
      if (msg.id && pending.has(msg.id)) {
        const p = pending.get(msg.id); pending.delete(msg.id);
        if (msg.error) p.reject(new Error(`${p.method}: ${msg.error.message}`)); else p.resolve(msg.result);
      } else if (msg.method) {
        for (const l of listeners) l(msg);
      }
    }
  });
}

listeners.push((m) => {
  if (m.method === 'Runtime.consoleAPICalled') {
    const text = m.params.args.map((a) => a.value ?? '').join(' ');
    logLines.push(text);
    if (m.params.type === 'warning') console.log(`note: ${text}`);
  }
  if (m.method === 'Runtime.consoleAPICalled' && (m.params.type === 'error' || m.params.type === 'assert'))
    consoleErrors.push(m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
  if (m.method === 'Runtime.exceptionThrown')
    consoleErrors.push(m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text);
  if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error')
    consoleErrors.push(`${m.params.entry.source}: ${m.params.entry.text} ${m.params.entry.url || ''}`);
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function evaluate(expr) {
  const r = await send('Runtime.evaluate', { expression: expr, returnByValue: true, awaitPromise: true });
  if (r.exceptionDetails) throw new Error(`${expr}: ${r.exceptionDetails.text}`);
  return r.result.value;
}
async function state() {
  const s = await evaluate("typeof Module !== 'undefined' && Module.trimlandsStarted ? " +
                           "Module.UTF8ToString(Module._trimlands_state()) : ''");
  return s ? JSON.parse(s) : null;
}
async function waitFor(what, pred, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const s = await state();
    if (s && pred(s)) return s;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(s)}`);
    await sleep(20);
  }
}
async function screenshot(name) {
  const r = await send('Page.captureScreenshot', { format: 'png' });
  const buf = Buffer.from(r.data, 'base64');
  fs.writeFileSync(path.join(outDir, name), buf);
  return decodePng(buf);
}
async function touch(type, x, y) {
  await send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
}

// The desktop player's level-1 colours (tests/app/desktop/WindowTest.cpp).
const skin = (p) => p.r > 200 && p.g > 150 && p.b > 110 && p.r > p.b + 40;
const closedSkin = (p) => p.r > 130 && p.r <= 215 && p.r > p.b + 30 && p.g > 90;  // closed pieces, darker
const bodyTone = (p) => skin(p) || closedSkin(p);
const water = (p) => p.b > 180 && p.b > p.r + 60;
const yellow = (p) => p.r > 200 && p.g > 160 && p.b < 90;
const counterPanel = (p) => p.r < 90 && p.b > p.r + 20;
// The counter itself: its coin icon at the left end of its panel, which is as wide as its
// balance and centred, and the light digits in the rest of it. The coin covers the panel's left
// end, so the panel is found by its right end.
const coinIcon = (p) => p.r > 200 && p.g > 150 && p.b < 110 && p.r > p.b + 100;  // the gold coin
const digit = (p) => p.r > 220 && p.g > 200 && p.b > 90;  // the counter's light digits
const navy = (p) => p.r < 110 && p.g < 120 && p.b > p.r + 15 && p.b < 200;  // the HUD's panels, not the sky
function counterBox(png) {
  let right = -1;
  for (let x = 0; x < png.width; ++x)
    if (png.count(x, 25, x + 1, 70, navy) >= 10) right = x;
  return right < png.width / 2 ? null : { left: png.width - right, right };
}
const counterIcon = (png) => {
  const b = counterBox(png);
  return b ? png.count(Math.max(0, b.left - 10), 25, b.left + 60, 70, coinIcon) : 0;
};
const counterDigits = (png) => {
  const b = counterBox(png);
  return b ? png.count(b.left + 50, 25, b.right + 1, 65, digit) : 0;
};

async function main() {
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  startBrowser();
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' }, false);
  ({ sessionId } = await send('Target.attachToTarget', { targetId, flatten: true }, false));
  await send('Page.enable');
  await send('Runtime.enable');
  await send('Log.enable');
  await send('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: true });
  await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

  // ---- first visit: level 1
  const loadStart = Date.now();
  await send('Page.navigate', { url });
  let s = await waitFor('the game to start', (st) => st.frame > 0, 120000);
  console.log(`started after ${Date.now() - loadStart} ms: ${JSON.stringify(s)}`);
  check(s.width === W && s.height === H, `the canvas fills the ${W} x ${H} page (${s.width} x ${s.height})`);
  // The start view overlooks the level for a moment before the play camera takes over.
  // (held for a second of real time, as on the desktop's frame 60).
  s = await waitFor('level 1 with its vehicle', (st) => st.buildIndex === 0 && st.vehicle && st.time >= 0.5, 120000);
  check(s.level === 1 && s.coins === 0, `a fresh profile starts at level 1 with no coins (level ${s.level}, ${s.coins} coins)`);
  const a = await screenshot('web-level1-start.png');
  check(a.width === W && a.height === H, 'the screenshot has the page size');
  check(a.count(0, 280, W, 850, bodyTone) > 150000, `the giant fills the middle (${a.count(0, 280, W, 850, bodyTone)} skin pixels)`);
  check(a.count(0, 600, W, H, water) > 100000, `water below it (${a.count(0, 600, W, H, water)} water pixels)`);
  check(a.count(240, 25, 300, 65, counterPanel) > 500,
        `the coin counter's panel at the top centre (${a.count(240, 25, 300, 65, counterPanel)} panel pixels)`);
  check(counterIcon(a) > 600 && counterDigits(a) > 30,
        `the counter's coin and digits (${counterIcon(a)} icon, ${counterDigits(a)} digit pixels)`);

  // ---- a touch drag drives the vehicle, once the game has started (after the start view's sweep)
  const started = () => logLines.some((l) => l.includes('START_GAME'));
  s = await waitFor('the game to announce its start', () => started(), 60000);
  const before = s.vehicle;
  const audioBefore = s.audio;
  await touch('touchStart', 270, 700);
  for (let i = 1; i <= 10; ++i) { await touch('touchMove', 270, 700 - i * 25); await sleep(30); }
  const driveUntil = Date.now() + 3000;
  while (Date.now() < driveUntil) { await touch('touchMove', 270, 450); await sleep(100); }
  const b = await screenshot('web-level1-drive.png');
  await touch('touchEnd');
  // (resuming Web Audio takes a moment)
  s = await waitFor('the sound to start', (st) => st.audio === 'running', 3000).catch(() => state());
  const moved = Math.hypot(s.vehicle[0] - before[0], s.vehicle[2] - before[2]);
  check(moved > 1, `the drag moved the vehicle ${moved.toFixed(2)} units (from ${before} to ${s.vehicle})`);
  check(b.count(120, 300, 420, 700, yellow) > 1500,
        `the play view shows the vehicle near the centre (${b.count(120, 300, 420, 700, yellow)} yellow pixels)`);
  const frameMs = s.frameMs, intervalMs = s.intervalMs;
  // Browsers hold sound back until the page is touched.
  check(audioBefore === 'suspended' && s.audio === 'running',
        `sound starts with the first touch (Web Audio ${audioBefore} before it, ${s.audio} after)`);

  // ---- progress through the game's save, then a reload
  await evaluate('Module._trimlands_dev_progress(1234)');
  s = await waitFor('level 2 and its save stored', (st) => st.buildIndex === 1 && !st.syncPending, 60000);
  const syncs = await evaluate('[Module.trimlandsSyncs || 0, Module.trimlandsSyncFailures || 0]');
  console.log(`note: ${syncs[0]} copies of the data folder to IndexedDB, ${syncs[1]} failed and made again`);
  check(s.level === 2 && s.coins === 1234, `level 2 with 1234 coins before the reload (level ${s.level}, ${s.coins} coins)`);
  await send('Page.reload', { ignoreCache: false });
  await sleep(500);
  s = await waitFor('the game to start again', (st) => st.frame > 30 && st.buildIndex >= 0, 120000);
  s = await waitFor('the saved level', (st) => st.buildIndex === 1 && st.frame > 60, 60000).catch(() => s);
  check(s.level === 2 && s.coins === 1234 && s.buildIndex === 1,
        `the reload keeps the saved level and coins (level ${s.level}, scene ${s.scene}, ${s.coins} coins)`);
  const c = await screenshot('web-reloaded.png');
  // Four digits where there was one.
  check(counterIcon(c) > 600 && counterDigits(c) > 1.6 * counterDigits(a),
        `the counter shows the coins after the reload (${counterIcon(c)} icon, ${counterDigits(c)} digit pixels)`);

  // ---- the browser's back gesture is the game's back action, and the page stays
  const backsBefore = s.backs;
  await evaluate('history.back()');
  s = await waitFor('the back action', (st) => st.backs > backsBefore, 5000).catch(() => state());
  const where = await evaluate('location.href');
  check(s.backs === backsBefore + 1 && where === url,
        `the back gesture reaches the game once and the page stays (${s.backs - backsBefore} back actions, at ${where})`);

  // ---- a smaller, denser screen: the canvas follows the page and the device pixel ratio
  await send('Emulation.setDeviceMetricsOverride', { width: 400, height: 700, deviceScaleFactor: 2, mobile: true });
  s = await waitFor('the canvas to follow', (st) => st.width !== W, 20000).catch(() => s);
  check(s.width === 788 && s.height === 1400,
        `a 400 x 700 page at 2 pixels per point draws a 788 x 1400 portrait canvas (${s.width} x ${s.height})`);

  check(consoleErrors.length === 0, `no console error${consoleErrors.length ? ': ' + consoleErrors.join(' | ') : ''}`);
  console.log(`FRAME_MS cpu ${frameMs.toFixed(3)} interval ${intervalMs.toFixed(3)} ` +
              '(mean CPU time per frame and mean time between frames while driving, SwiftShader)');
}

main().catch((e) => { failures.push(String(e.stack || e)); console.log('FAIL ' + (e.stack || e)); if (consoleErrors.length) console.log('console errors: ' + consoleErrors.join(' | ')); })
  .finally(async () => {
    try { await send('Browser.close', {}, false); } catch (e) { /* already gone */ }
    if (browser && browser.exitCode === null) {
      const gone = new Promise((r) => browser.once('exit', r));
      browser.kill();
      await Promise.race([gone, sleep(5000)]);
    }
    server.close();
    try { fs.rmSync(profile, { recursive: true, force: true }); } catch (e) { /* a helper still writing */ }
    console.log(failures.length ? `${failures.length} check(s) failed` : 'all checks passed');
    process.exit(failures.length ? 1 : 0);
  });
