// The leaderboard over the browser's fetch: a local game service's reply is listed best
// first, and a refused request (no service) says "no connection" while the game goes on.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const s = require('./support');

// Sets the service address, then prints the leaderboard's status and first row once the
// panel (opened by the test's touch) has its answer.
function script(url) {
  return `
MyGameAnalyticsMgr.GetInstance().getRankUrl = "${url}"
print("leaderboard address set")
local function text(p, path) return p:Find(path).gameObject:GetComponent("Text").text end
while true do
  local p = DefultObjectManager.getInstance().UIRoot.transform:Find("RankPanel")
  if p and text(p, "Board/Status") ~= "Loading..." then
    print("leaderboard: " .. text(p, "Board/Status") .. " | " .. text(p, "Board/Row1") .. " | " .. text(p, "Board/Row2"))
    return
  end
  coroutine.yield()
end
`;
}

test('the leaderboard lists a local service and says no connection without one', async (t) => {
  const service = http.createServer((req, res) => {
    // A service for browsers answers across origins.
    res.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
    res.end('{"data":[{"uid":"ann","score":"7","level":"7"},{"uid":"bob","score":"12","level":"12"}]}');
  });
  await new Promise((r) => service.listen(0, '127.0.0.1', r));
  const refused = http.createServer();
  await new Promise((r) => refused.listen(0, '127.0.0.1', r));
  const closedPort = refused.address().port;
  await new Promise((r) => refused.close(r));

  const served = path.join(s.buildDir, 'test-scripts');
  fs.mkdirSync(served, { recursive: true });
  const server = await s.serve();
  const { browser } = await s.launch();
  const written = [];
  t.after(async () => {
    await browser.close();
    server.stop();
    service.close();
    for (const f of written) fs.rmSync(f, { force: true });
  });

  const cases = [
    { url: `http://127.0.0.1:${service.address().port}/gr?q=`, expect: 'leaderboard: Top 2 | 1.  bob   level 12 | 2.  ann   level 7' },
    { url: `http://127.0.0.1:${closedPort}/gr?q=`, expect: 'leaderboard: No connection |  | Your best: level 0' },
  ];
  for (const [i, c] of cases.entries()) {
    const name = `rank-${process.pid}-${i}.lua`;
    fs.writeFileSync(path.join(served, name), script(c.url));
    written.push(path.join(served, name));
    const { page, log } = await s.open(browser, server.url + '?script=test-scripts/' + name);
    await s.waitForLine(log, /panel MenuPanel opened/);
    await s.waitForLine(log, /leaderboard address set/);
    await s.tap(page, ...s.BUTTONS.leaderboard);
    // Lua's print goes through the game's log, which marks its level.
    const line = await s.waitForLine(log, /^(\[info\] )?leaderboard: /);
    assert.strictEqual(line.replace(/^\[info\] /, ''), c.expect, c.url);
    assert.deepStrictEqual(log.errors, []);
    await page.close();
  }
});
