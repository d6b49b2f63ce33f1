// The fight is the same in the browser as natively: a run recorded by the native build
// (autoplay, its seed and every tap) replayed in the page ends with the same summary line.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

const native = process.env.LUAGAME_NATIVE_BINARY || path.resolve(__dirname, '../../build/luagame');

function summaryOf(output) {
  const line = output.split('\n').find((l) => l.startsWith('{"summary":'));
  assert.ok(line, 'no summary line in:\n' + output);
  return line;
}

test('a native recording replays in the browser to the same summary', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'luagame-replay-'));
  const recording = path.join(dir, 'fight.txt');
  const nativeRun = execFileSync(native, ['--headless', '--autoplay', '--frames', '2400',
    '--record', recording, '--data-dir', path.join(dir, 'data'),
    '--prefs', path.join(dir, 'prefs.sqlite')], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  const expected = summaryOf(nativeRun);
  assert.match(expected, /"kills":[1-9]/, 'the recorded fight kills something');

  // Served beside the page, as the page's ?replay= wants it.
  const served = path.join(s.buildDir, 'test-replays');
  fs.mkdirSync(served, { recursive: true });
  const name = path.basename(dir) + '.txt';
  fs.copyFileSync(recording, path.join(served, name));
  const server = await s.serve();
  const { browser } = await s.launch();
  t.after(async () => {
    await browser.close();
    server.stop();
    fs.rmSync(path.join(served, name), { force: true });
    fs.rmSync(dir, { recursive: true, force: true });
  });
  const { page, log } = await s.open(browser, server.url + '?replay=test-replays/' + name);
  await page.waitForFunction(() => window.luagame.finished, { timeout: s.TIMEOUT, polling: 200 });
  const line = await s.waitForLine(log, /^\{"summary":/);
  assert.strictEqual(line, expected);
  const times = log.lines.find((l) => l.startsWith('frame times:'));
  assert.ok(times, 'the replay reports its frame times');
  console.log('browser ' + times);
  assert.deepStrictEqual(log.errors, []);
});
