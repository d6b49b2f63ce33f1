// What a player keeps: a setting changed by touch and the best level stay through a closed
// browser (IndexedDB), and the second start does not extract the content again.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

const EXTRACTING = /正在解包文件/;

test('a restart keeps the settings and the best level, and skips the extraction', async (t) => {
  const server = await s.serve();
  t.after(() => server.stop());
  let { browser, userDataDir } = await s.launch();
  let { page, log } = await s.open(browser, server.url);

  await s.waitForLine(log, /panel MenuPanel opened/);
  assert.ok(log.lines.some((l) => EXTRACTING.test(l)), 'the first start extracts the content');
  assert.strictEqual(await page.evaluate(() => Module.prefInt('BsetRecord', -1)), -1);

  await s.tap(page, ...s.BUTTONS.settings);
  await s.waitForLine(log, /panel SettingsPanel opened/);
  await s.tap(page, ...s.BUTTONS.musicToggle);
  await page.waitForFunction(() => Module.prefInt('LuaGame_BackSound', 1) === 0,
                             { timeout: s.TIMEOUT, polling: 100 });
  await s.tap(page, ...s.BUTTONS.settingsClose);

  await s.tap(page, ...s.BUTTONS.play);
  await s.waitForLine(log, /panel CardsPanel opened/);
  await s.tap(page, ...s.BUTTONS.fight);
  await page.waitForFunction(() => Module.prefInt('BsetRecord', 0) >= 1,
                             { timeout: s.TIMEOUT, polling: 100 });
  await s.waitForSaved(page);
  await browser.close();

  // The same profile again, as after the phone closed the tab.
  ({ browser } = await s.launch(userDataDir));
  t.after(() => browser.close());
  ({ page, log } = await s.open(browser, server.url));
  await s.waitForLine(log, /panel MenuPanel opened/);
  assert.ok(!log.lines.some((l) => EXTRACTING.test(l)), 'the second start extracts nothing:\n' +
            log.lines.filter((l) => EXTRACTING.test(l)).join('\n'));
  assert.strictEqual(await page.evaluate(() => Module.prefInt('BsetRecord', 0)), 1);
  assert.strictEqual(await page.evaluate(() => Module.prefInt('LuaGame_BackSound', 1)), 0);
  assert.deepStrictEqual(log.errors, []);
});
