// Browser figures for docs/benchmarks.md (its "Browser" section, between the markers):
// what a phone downloads, page load to the first menu frame (first start and later start)
// against the native warm start, and the fight's logic frame in the page against native
// for the same recording. Usage: node bench.js [--out FILE] (after a web build).
'use strict';
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

const root = path.resolve(__dirname, '../..');
const native = process.env.LUAGAME_NATIVE_BINARY || path.join(root, 'build/luagame');
const outArg = process.argv.indexOf('--out');
const out = outArg > 0 ? process.argv[outArg + 1] : path.join(root, 'docs/benchmarks.md');
const RUNS = 3;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mb = (n) => (n / 1048576).toFixed(2);

// Milliseconds from start to the native menu, headless, data path already extracted.
function nativeMenuMs(dir) {
  return new Promise((resolve, reject) => {
    const start = process.hrtime.bigint();
    const child = spawn(native, ['--headless', '--frames', '120', '--data-dir', path.join(dir, 'data'),
                                 '--prefs', path.join(dir, 'prefs.sqlite')], { stdio: ['ignore', 'ignore', 'pipe'] });
    let err = '', done = false;
    child.stderr.on('data', (d) => {
      err += d;
      if (!done && err.includes('panel MenuPanel opened')) {
        done = true;
        resolve(Number(process.hrtime.bigint() - start) / 1e6);
      }
    });
    child.on('exit', () => done || reject(new Error('native run showed no menu:\n' + err)));
  });
}

function nativeRunMs(args) {
  const start = process.hrtime.bigint();
  const output = execFileSync(native, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  return { ms: Number(process.hrtime.bigint() - start) / 1e6, output };
}

(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'luagame-bench-'));
  const server = await s.serve();
  const rows = [];
  try {
    // Page loads: a first start (empty profile) and a later one (same profile), RUNS each.
    const cold = [], warm = [], coldFrame = [], warmFrame = [];
    let transfers = null;
    for (let i = 0; i < RUNS; ++i) {
      const { browser } = await s.launch();
      try {
        for (const list of [[cold, coldFrame], [warm, warmFrame]]) {
          const { page, log } = await s.open(browser, server.url);
          await page.waitForFunction(() => window.luagame.menuMs !== null, { timeout: s.TIMEOUT, polling: 50 });
          const t = await page.evaluate(() => ({ menu: window.luagame.menuMs, frame: window.luagame.firstFrameMs }));
          list[0].push(t.menu);
          list[1].push(t.frame);
          if (!transfers) {
            transfers = await page.evaluate(() => performance.getEntriesByType('resource')
              .concat(performance.getEntriesByType('navigation'))
              .map((e) => ({ name: e.name.split('/').pop() || 'index.html', bytes: e.transferSize, body: e.decodedBodySize })));
          }
          if (log.errors.length) throw new Error(log.errors.join('\n'));
          await page.close();
        }
      } finally {
        await browser.close();
      }
    }
    // The native warm start: the content extracted by a first run, then RUNS timed starts.
    await nativeMenuMs(dir);
    const nativeWarm = [];
    for (let i = 0; i < RUNS; ++i) nativeWarm.push(await nativeMenuMs(dir));

    let total = 0;
    for (const t of transfers) {
      if (!/^(index\.html|luagame\.(js|wasm|data))$/.test(t.name)) continue;
      // A page taken from the memory of a just-closed tab may report no transfer: its gzip
      // copy on disk is what the server sends.
      if (!t.bytes) t.bytes = fs.statSync(path.join(s.buildDir, t.name + '.gz')).size;
      total += t.bytes;
      rows.push(`| download | ${t.name} | ${mb(t.bytes)} | ${mb(t.body)} unpacked | MB | | |`);
    }
    rows.push(`| download | all a phone fetches on its first visit (gzip as served) | ${mb(total)} | goal 8 | MB | ${(total / 1048576 / 8).toFixed(2)} | <= 1 ${total <= 8 * 1048576 ? 'ok' : 'MISSED'} |`);
    rows.push(`| start | page load to the menu, first start (download, extraction) | ${median(cold).toFixed(0)} | native warm start ${median(nativeWarm).toFixed(0)} | ms | ${(median(cold) / median(nativeWarm)).toFixed(2)} | |`);
    rows.push(`| start | page load to the menu, later start (cached, no extraction) | ${median(warm).toFixed(0)} | native warm start ${median(nativeWarm).toFixed(0)} | ms | ${(median(warm) / median(nativeWarm)).toFixed(2)} | |`);
    rows.push(`| start | page load to the first frame (loading screen), first / later start | ${median(coldFrame).toFixed(0)} / ${median(warmFrame).toFixed(0)} | | ms | | |`);

    // The fight's logic frame: one native autoplay recording, replayed natively and in the page.
    const recording = path.join(dir, 'fight.txt');
    const frames = 3600;
    nativeRunMs(['--headless', '--autoplay', '--frames', String(frames), '--record', recording,
                 '--data-dir', path.join(dir, 'rec'), '--prefs', path.join(dir, 'rec.sqlite')]);
    const nativeFull = [], nativeShort = [];
    for (let i = 0; i < RUNS; ++i) {
      for (const [list, n] of [[nativeFull, frames], [nativeShort, 60]]) {
        const d = path.join(dir, `r${i}-${n}`);
        list.push(nativeRunMs(['--replay', recording, '--frames', String(n), '--data-dir', d,
                               '--prefs', d + '.sqlite']).ms);
      }
    }
    const nativeFrameMs = (median(nativeFull) - median(nativeShort)) / (frames - 60);
    const served = path.join(s.buildDir, 'test-replays');
    fs.mkdirSync(served, { recursive: true });
    fs.copyFileSync(recording, path.join(served, 'bench.txt'));
    const { browser } = await s.launch();
    let stats;
    try {
      const { page, log } = await s.open(browser, server.url + '?replay=test-replays/bench.txt');
      await page.waitForFunction(() => window.luagame.finished, { timeout: s.TIMEOUT, polling: 200 });
      const line = await s.waitForLine(log, /^frame times:/);
      const m = line.match(/mean ([\d.]+) ms, p50 ([\d.]+) ms, p99 ([\d.]+) ms, max ([\d.]+) ms/);
      stats = { mean: +m[1], p50: +m[2], p99: +m[3], max: +m[4] };
      const steady = (await s.waitForLine(log, /^steady frame times:/)).match(/from frame (\d+), mean ([\d.]+) ms/);
      stats.from = +steady[1];
      stats.steady = +steady[2];
    } finally {
      await browser.close();
      fs.rmSync(path.join(served, 'bench.txt'), { force: true });
    }
    // Drawn frames of the fight in the page (game and drawing), played by touch.
    {
      const { browser } = await s.launch();
      try {
        const { page, log } = await s.open(browser, server.url + '?arg=--seed&arg=7');
        await s.waitForLine(log, /panel MenuPanel opened/);
        await s.tap(page, ...s.BUTTONS.play);
        await s.waitForLine(log, /panel CardsPanel opened/);
        await s.tap(page, ...s.BUTTONS.fight);
        await s.waitForLine(log, /panel SkillDropPanel opened/);
        await page.evaluate(() => { Module.frameStats = null; });
        await s.tap(page, ...s.BUTTONS.skillChoice2);
        let side = 0;
        await s.waitForSummary(page, () => false, 'never', async () => {
          if (await page.evaluate(() => Module.frameStats)) throw Object.assign(new Error(), { done: true });
          await s.tap(page, side++ % 2 ? 810 : 270, 1300);
        }).catch((e) => { if (!e.done) throw e; });
        stats.drawn = await page.evaluate(() => Module.frameStats);
      } finally {
        await browser.close();
      }
    }
    rows.push(`| fight | whole drawn frame in the page (game + drawing, SwiftShader), mean / p99 over 600 | ${stats.drawn.mean.toFixed(2)} / ${stats.drawn.p99.toFixed(2)} | logic alone ${stats.steady.toFixed(3)} | ms | | |`);
    // Both sides without start-up: the native one by difference, the page's from frame 60 on.
    rows.push(`| fight | logic frame, mean over autoplay frames ${stats.from}-${frames} (same recording) | browser ${stats.steady.toFixed(3)} | native ${nativeFrameMs.toFixed(3)} | ms | ${(stats.steady / nativeFrameMs).toFixed(2)} | <= 3 ${stats.steady <= 3 * nativeFrameMs ? 'ok' : 'MISSED'} |`);
    rows.push(`| fight | logic frame in the browser, mean over all ${frames} frames (start-up included) | ${stats.mean.toFixed(3)} | | ms | | |`);
    rows.push(`| fight | logic frame in the browser, p99 / max | ${stats.p99.toFixed(2)} / ${stats.max.toFixed(1)} | goal p99 4 | ms | | p99 < 4 ${stats.p99 < 4 ? 'ok' : 'MISSED'} |`);
  } finally {
    server.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }

  const chromium = execFileSync('sh', ['-c', 'chromium --version 2>/dev/null || true']).toString().trim();
  const section = [
    '<!-- web-bench: written by tests/web/bench.js; bench/run keeps it -->',
    '## Browser',
    '',
    `Written by \`node tests/web/bench.js\` on ${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC; ${chromium}, headless with SwiftShader (no GPU), ` +
    `emulating a phone (390 x 844, pixel ratio 2); the page served by scripts/serve-web on loopback. Medians of ${RUNS} runs. ` +
    'The native warm start is the headless binary with its content already extracted, timed to the same menu log line. ' +
    'The native logic frame is (time of a 3600-frame replay - time of a 60-frame one) / 3540, start-up cancelled out; ' +
    "the browser's comes from the page's own clock around each headless frame, its mean over the same frames 60-3600 (Chromium rounds the clock to 0.1 ms without cross-origin isolation, so p50 reads 0). " +
    'The page is built with native WebAssembly exceptions (-fwasm-exceptions).',
    '',
    '| Group | Figure | Ours | Reference | Unit | Ratio | Target |',
    '|---|---|---:|---|---|---:|---|',
    ...rows,
    '<!-- /web-bench -->',
    '',
  ].join('\n');
  let text = fs.existsSync(out) ? fs.readFileSync(out, 'utf8') : '# Benchmarks\n';
  text = text.replace(/<!-- web-bench[\s\S]*?<!-- \/web-bench -->\n?/, '').replace(/\s*$/, '\n\n') + section;
  fs.writeFileSync(out, text);
  console.log(section);
})().catch((e) => { console.error(e); process.exit(1); });
