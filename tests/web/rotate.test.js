// The page follows the phone: drawn at the device pixel ratio, and after a turn to
// landscape (and back) the canvas takes the new size, the design letterboxed in it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

// The share of lit pixels in the outer sixth on the left and right, and in the middle tenth.
function columns(shot) {
  const lit = (x0, x1) => {
    let on = 0, all = 0;
    for (let y = 0; y < shot.height; y += 4) {
      for (let x = Math.floor(x0); x < x1; x += 4) {
        const i = (y * shot.width + x) * 4;
        if (shot.rgba[i] + shot.rgba[i + 1] + shot.rgba[i + 2] > 30) on++;
        all++;
      }
    }
    return on / all;
  };
  const w = shot.width;
  return { left: lit(0, w / 6), middle: lit(0.45 * w, 0.55 * w), right: lit((5 * w) / 6, w) };
}

async function canvasMatches(page, view) {
  await page.waitForFunction((w, h) => {
    const c = document.getElementById('canvas');
    return c.width === w && c.height === h;
  }, { timeout: s.TIMEOUT, polling: 100 }, view.width * view.deviceScaleFactor,
  view.height * view.deviceScaleFactor);
  // Two more animation frames: one drawn at the new size.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));
}

// The picture's columns once `ready` holds for them (the first frames after a resize may
// still be the old drawing or none), or the last ones seen when it never does.
async function pictureUntil(page, ready) {
  const start = Date.now();
  for (;;) {
    const c = columns(await s.picture(page));
    if (ready(c) || Date.now() - start > 20_000) return c;
  }
}

test('the canvas follows rotation at the device pixel ratio, the design letterboxed', async (t) => {
  const server = await s.serve();
  const { browser } = await s.launch();
  t.after(async () => { await browser.close(); server.stop(); });
  const { page, log } = await s.open(browser, server.url);
  await s.waitForLine(log, /panel MenuPanel opened/);
  await canvasMatches(page, s.PHONE);

  const landscape = { ...s.PHONE, width: s.PHONE.height, height: s.PHONE.width, isLandscape: true };
  await page.setViewport(landscape);
  await canvasMatches(page, landscape);
  const wide = await pictureUntil(page, (c) => c.middle > 0.9);
  assert.ok(wide.left < 0.02 && wide.right < 0.02, `bars at the sides: ${JSON.stringify(wide)}`);
  assert.ok(wide.middle > 0.9, `the design in the middle: ${JSON.stringify(wide)}`);

  await page.setViewport(s.PHONE);
  await canvasMatches(page, s.PHONE);
  const tall = await pictureUntil(page, (c) => c.left > 0.5 && c.right > 0.5);
  assert.ok(tall.left > 0.5 && tall.right > 0.5, `the design fills the width again: ${JSON.stringify(tall)}`);
  assert.deepStrictEqual(log.errors, []);
});
