// The served page starts the game on a phone: no page error, the menu drawn (read from
// the screen's pixels), and a touch on Play opens the card choice.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

test('the page draws the menu and a touch on Play opens the card choice', async (t) => {
  const server = await s.serve();
  const { browser } = await s.launch();
  t.after(async () => { await browser.close(); server.stop(); });
  const { page, log } = await s.open(browser, server.url);

  await s.waitForFirstFrame(page);
  await s.waitForLine(log, /panel MenuPanel opened/);
  // A few frames for the menu's textures to be drawn.
  await page.waitForFunction(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
  assert.deepStrictEqual(log.errors, []);

  const shot = await s.picture(page);
  assert.strictEqual(shot.width, s.PHONE.width * 2, 'drawn at the device pixel ratio');
  // Inside the design area: many colours and mostly not black.
  const colours = new Set();
  let lit = 0, count = 0;
  for (let y = 0; y < shot.height; y += 4) {
    for (let x = 0; x < shot.width; x += 4) {
      const i = (y * shot.width + x) * 4;
      const r = shot.rgba[i], g = shot.rgba[i + 1], b = shot.rgba[i + 2];
      colours.add((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
      if (r + g + b > 60) lit++;
      count++;
    }
  }
  assert.ok(colours.size > 20, `the menu has ${colours.size} colours: not drawn`);
  assert.ok(lit > count * 0.3, `only ${lit} of ${count} pixels lit`);

  // The Play button (design 380..480 x 800..850).
  await s.tap(page, 430, 825);
  await s.waitForLine(log, /panel CardsPanel opened/);
  assert.deepStrictEqual(log.errors, []);
});
