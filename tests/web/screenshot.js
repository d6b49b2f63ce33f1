// Writes the README's pictures of the browser version: the menu and the fight as a phone
// (390 x 844 CSS pixels) shows them. Usage: node screenshot.js OUT_DIR (after a web build).
'use strict';
const path = require('node:path');
const s = require('./support');

(async () => {
  const out = process.argv[2] || path.join(__dirname, '../../docs/screens');
  const server = await s.serve();
  const { browser } = await s.launch();
  try {
    const { page, log } = await s.open(browser, server.url + '?arg=--seed&arg=3',
                                       { ...s.PHONE, deviceScaleFactor: 1 });
    await s.waitForLine(log, /panel MenuPanel opened/);
    await page.waitForFunction(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
    await page.screenshot({ path: path.join(out, 'web-menu.png') });
    await s.tap(page, ...s.BUTTONS.play);
    await s.waitForLine(log, /panel CardsPanel opened/);
    await s.tap(page, ...s.BUTTONS.fight);
    await s.waitForLine(log, /panel SkillDropPanel opened/);
    await s.tap(page, ...s.BUTTONS.skillChoice2);
    await s.waitForSummary(page, (x) => x.frames > 900, "the fight under way");
    await page.screenshot({ path: path.join(out, 'web-fight.png') });
    console.log('screenshot: wrote web-menu.png and web-fight.png in ' + out);
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
