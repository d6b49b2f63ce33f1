// Touch plays the fight: Play, a role card dragged onto the first bonus (which gives it),
// Fight!, then taps on the two halves of the screen until the hero has killed a monster.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

test('a dragged card gives its bonus and taps on the sides kill a monster', async (t) => {
  const server = await s.serve();
  const { browser } = await s.launch();
  t.after(async () => { await browser.close(); server.stop(); });
  const { page, log } = await s.open(browser, server.url + '?arg=--seed&arg=7');

  await s.waitForLine(log, /panel MenuPanel opened/);
  await s.tap(page, ...s.BUTTONS.play);
  await s.waitForLine(log, /panel CardsPanel opened/);
  await s.drag(page, s.BUTTONS.firstCard, s.BUTTONS.firstBonus);
  await s.tap(page, ...s.BUTTONS.fight);
  await s.waitForLine(log, /Panels: skill 1 \(Attack \+10%\) added/);
  const start = await s.waitForSummary(page, (x) => x.level >= 1, 'the fight at level 1');
  assert.strictEqual(start.skills, '1,', 'the hero holds the dropped bonus');

  let side = 0, drops = 0;
  const taps = async () => {
    // A skill drop (after the between-levels pause) waits for a pick.
    const opened = log.lines.filter((l) => /panel SkillDropPanel opened/.test(l)).length;
    if (opened > drops) {
      drops = opened;
      await s.tap(page, ...s.BUTTONS.skillChoice2);
      return;
    }
    // One tap on each half in turn: the monsters come from either side.
    await s.tap(page, side++ % 2 ? 810 : 270, 1300);
  };
  const end = await s.waitForSummary(page, (x) => x.kills >= 1, 'a kill', taps);
  assert.ok(end.kills >= 1);
  assert.ok(!log.lines.some((l) => l.includes('[error]')), log.lines.filter((l) => l.includes('[error]')).join('\n'));
  assert.deepStrictEqual(log.errors, []);
});
