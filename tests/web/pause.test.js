// The phone's ways to pause: the back gesture (a history step back) pauses the fight as
// Escape does, and a hidden page (another tab or app) reaches Main.OnApplicationPause.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
                                                         get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('back pauses the fight; a hidden page pauses the application', async (t) => {
  const server = await s.serve();
  const { browser } = await s.launch();
  t.after(async () => { await browser.close(); server.stop(); });
  const { page, log } = await s.open(browser, server.url);

  await s.waitForLine(log, /panel MenuPanel opened/);
  await s.tap(page, ...s.BUTTONS.play);
  await s.waitForLine(log, /panel CardsPanel opened/);
  await s.tap(page, ...s.BUTTONS.fight);
  await s.waitForLine(log, /Combat: the fight is set up/);

  await page.evaluate(() => history.back());
  await s.waitForLine(log, /panel PausePanel opened/);
  assert.ok(page.url().startsWith(server.url), 'back stays on the game: ' + page.url());

  const before = log.lines.length;
  await setHidden(page, true);
  await s.waitForLine(log, /OnApplicationPause: true/);
  await setHidden(page, false);
  await page.waitForFunction(() => true);
  const start = Date.now();
  while (!log.lines.slice(before).some((l) => /OnApplicationPause: false/.test(l))) {
    assert.ok(Date.now() - start < s.TIMEOUT, 'no resume after the page was shown again');
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.deepStrictEqual(log.errors, []);
});
