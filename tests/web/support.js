// What the browser tests share: the served build (scripts/serve-web, as ./run --web serves
// it), headless Chromium emulating a portrait phone, the game's console, and the pictures.
'use strict';
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const buildDir = process.env.LUAGAME_WEB_BUILD || path.join(root, 'build-web');
// Generous: a cold headless Chromium compiles 5 MB of wasm without a GPU.
const TIMEOUT = 120_000;

// The phone: portrait, touch, device pixel ratio 2.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch (_) {}
  }
  throw new Error('no chromium on PATH (apt-get install chromium)');
}

// Serves the build on a free port; resolves to { url, stop }.
function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'scripts/serve-web'), buildDir, '--port', '0'],
                         { env: { ...process.env, SERVE_WEB_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/(http:\/\/[0-9.]+:\d+\/)/);
      if (m) resolve({ url: m[1], stop: () => server.kill() });
    });
    server.on('exit', (code) => reject(new Error(`serve-web exited with ${code}: ${out}`)));
  });
}

// A browser with its own empty profile; the profile (IndexedDB) lasts until close().
async function launch(userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'luagame-web-'))) {
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                `--user-data-dir=${userDataDir}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
                                           defaultViewport: PHONE, protocolTimeout: TIMEOUT });
  return { browser, userDataDir };
}

// Opens the page in a new tab; the returned object collects its console and page errors.
async function open(browser, url, viewport = PHONE) {
  const page = await browser.newPage();
  await page.emulate({ viewport, userAgent:
    'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36' });
  const log = { lines: [], errors: [] };
  page.on('console', (m) => log.lines.push(m.text()));
  page.on('pageerror', (e) => log.errors.push(String(e)));
  await page.goto(url, { waitUntil: 'load', timeout: TIMEOUT });
  return { page, log };
}

// Waits until a console line matches `pattern` (a RegExp); returns the line.
async function waitForLine(log, pattern, timeout = TIMEOUT) {
  const start = Date.now();
  for (;;) {
    const line = log.lines.find((l) => pattern.test(l));
    if (line) return line;
    if (log.errors.length) throw new Error('page error: ' + log.errors.join('\n'));
    if (Date.now() - start > timeout) {
      throw new Error(`no console line matching ${pattern} in ${timeout} ms; the last lines:\n` +
                      log.lines.slice(-40).join('\n'));
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function waitForFirstFrame(page) {
  await page.waitForFunction(() => window.luagame && window.luagame.firstFrameMs !== null,
                             { timeout: TIMEOUT, polling: 100 });
}

// The page as the phone shows it, decoded: { width, height, rgba } in device pixels.
async function picture(page) {
  return decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
}

// A small PNG decoder (8-bit RGB / RGBA, not interlaced): what Chromium's screenshots are.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const kind = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4); type = data[9];
      if (data[8] !== 8 || data[12] !== 0 || (type !== 2 && type !== 6)) throw new Error('unsupported PNG');
    } else if (kind === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rgba = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const add = f === 1 ? a : f === 2 ? b : f === 3 ? (a + b) >> 1
                : f === 4 ? (pa <= pb && pa <= pc ? a : pb <= pc ? b : c) : 0;
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      rgba[(y * width + x) * 4] = line[x * bpp];
      rgba[(y * width + x) * 4 + 1] = line[x * bpp + 1];
      rgba[(y * width + x) * 4 + 2] = line[x * bpp + 2];
      rgba[(y * width + x) * 4 + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
    }
    prev = line;
  }
  return { width, height, rgba };
}

// Where a point of the 1080 x 1920 design (origin top left) lies on the page, in CSS
// pixels: the design is scaled to fit and centred, with bars on the other axis.
function designToPage(x, y, view = PHONE) {
  const scale = Math.min(view.width / 1080, view.height / 1920);
  const left = (view.width - 1080 * scale) / 2, top = (view.height - 1920 * scale) / 2;
  return { x: left + x * scale, y: top + y * scale };
}

async function tap(page, designX, designY) {
  const p = designToPage(designX, designY);
  await page.touchscreen.tap(p.x, p.y);
}

module.exports = { TIMEOUT, PHONE, serve, launch, open, waitForLine, waitForFirstFrame, picture,
                   decodePng, designToPage, tap, buildDir };

// The game's summary line (level, kills, hero), as the host hands it to the page.
async function summary(page) {
  const text = await page.evaluate(() => (window.Module && Module.summary) || null);
  return text ? JSON.parse(text).summary : null;
}

// Waits until `check(summary)` holds; `act` (optional) runs between looks, e.g. a tap.
async function waitForSummary(page, check, what, act, timeout = TIMEOUT) {
  const start = Date.now();
  let last = null;
  for (;;) {
    last = await summary(page);
    if (last && check(last)) return last;
    if (Date.now() - start > timeout) {
      throw new Error(`${what}: not reached in ${timeout} ms; the summary: ${JSON.stringify(last)}`);
    }
    if (act) await act();
    await new Promise((r) => setTimeout(r, 250));
  }
}

// Waits until everything written under /data has been saved to IndexedDB.
async function waitForSaved(page) {
  await page.waitForFunction(() => {
    const s = Module.webStorage;
    return s && !s.running && !s.pending && s.syncs > 0;
  }, { timeout: TIMEOUT, polling: 100 });
}

// Where the menu's and the panels' buttons are in the design (origin top left).
const BUTTONS = {
  play: [430, 825], settings: [540, 1039], fight: [540, 1820],
  musicToggle: [769, 769], settingsClose: [540, 1330], skillChoice2: [540, 979],
  firstCard: [140, 1536], firstBonus: [200, 920], leaderboard: [540, 1230],
};

module.exports.summary = summary;
module.exports.waitForSummary = waitForSummary;
module.exports.waitForSaved = waitForSaved;
module.exports.BUTTONS = BUTTONS;

// A finger's drag from one design point to another, in steps, as a phone reports it.
async function drag(page, from, to, steps = 12) {
  const a = designToPage(...from), b = designToPage(...to);
  await page.touchscreen.touchStart(a.x, a.y);
  for (let i = 1; i <= steps; ++i) {
    await page.touchscreen.touchMove(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps);
    await new Promise((r) => requestAnimationFrameLike(r));
  }
  await page.touchscreen.touchEnd();
}
// Between moves: about a frame, so the game sees a drag, not a jump.
function requestAnimationFrameLike(done) { setTimeout(done, 20); }

module.exports.drag = drag;
