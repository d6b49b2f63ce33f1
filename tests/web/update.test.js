// The content update over the browser's fetch, against a local content server: a signed
// update (packed and signed by the native pack-content) installs, is saved to IndexedDB and
// runs at the next start; a bad signature, or a file whose MD5 does not match, is refused
// in the log and the game goes on with the content it had.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

const root = path.resolve(__dirname, '../..');
const nativeBuild = process.env.LUAGAME_NATIVE_BINARY
  ? path.dirname(process.env.LUAGAME_NATIVE_BINARY) : path.join(root, 'build');
const REFUSED = /content update refused/;

// Starts the update once the menu is up, and says when the installed manifest changed.
const UPDATE = `
local game = ManagerRegistry.GetManager("GameManager")
local manifest = Util.DataPath .. "files.txt"
local before = Util.md5file(manifest)
print("update: started on version " .. game:GetLuaGameVersion())
game:OnUpdateResource()
while Util.md5file(manifest) == before do coroutine.yield() end
print("update: installed " .. #game.downloadFiles .. " download(s)")
`;
// What the next start runs.
const VERSION = `
print("content: version " .. ManagerRegistry.GetManager("GameManager"):GetLuaGameVersion())
`;
const UPDATED = VERSION + `
print("content: " .. require("Logic/Updated"))
`;

// Version 7 of the demo content with one script the old set lacks, packed and signed.
function packUpdate(work) {
  const source = path.join(work, 'src');
  fs.cpSync(path.join(root, 'content-src'), source, { recursive: true });
  fs.writeFileSync(path.join(source, 'lua/Version.lua'),
                   'Version = {}\nfunction Version.GetVersion()\n    return 7\nend\n');
  fs.writeFileSync(path.join(source, 'lua/Logic/Updated.lua'), "return 'the updated scripts'\n");
  const key = path.join(work, 'key.pem');
  execFileSync('openssl', ['genpkey', '-algorithm', 'ed25519', '-out', key]);
  const served = path.join(work, 'served');
  const out = execFileSync(path.join(nativeBuild, 'pack-content'),
                           [source, served, '--sign-key', key]).toString();
  const m = out.match(/public key setting: (\S+)/);
  assert.ok(m, out);
  return { served, publicKey: m[1] };
}

// Serves the packed folder under /StreamingAssets/ to any origin; `overrides` replaces
// files by name. Records what was asked for.
async function contentServer(folder) {
  const served = { overrides: {}, requested: [] };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname)
      .replace(/^\/StreamingAssets\//, '');
    served.requested.push(name);
    const file = path.join(folder, name);
    const body = served.overrides[name] ??
      (!name.includes('..') && fs.existsSync(file) && fs.statSync(file).isFile()
        ? fs.readFileSync(file) : null);
    const headers = { 'Access-Control-Allow-Origin': '*' };
    if (body === null) {
      res.writeHead(404, headers);
      res.end('not found');
      return;
    }
    res.writeHead(200, { ...headers, 'Content-Type': 'application/octet-stream' });
    res.end(body);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  served.url = `http://127.0.0.1:${server.address().port}/StreamingAssets/`;
  served.close = () => server.close();
  return served;
}

test('a signed update installs and runs after a restart; a bad signature or file is refused',
     async (t) => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'luagame-web-update-'));
  const update = packUpdate(work);
  const content = await contentServer(update.served);
  const scripts = path.join(s.buildDir, 'test-scripts');
  fs.mkdirSync(scripts, { recursive: true });
  const written = [];
  function serveFile(name, text) {
    const file = path.join(scripts, `update-${process.pid}-${name}`);
    fs.writeFileSync(file, text);
    written.push(file);
    return 'test-scripts/' + path.basename(file);
  }
  const settings = JSON.parse(fs.readFileSync(path.join(root, 'config/settings.json'), 'utf8'));
  Object.assign(settings.content,
                { web_url: content.url, update_mode: true, public_key: update.publicKey });
  const query = (script) => `?settings=${serveFile('settings.json', JSON.stringify(settings))}` +
                            `&script=${serveFile(script.name, script.text)}`;
  const server = await s.serve();
  const browsers = [];
  t.after(async () => {
    for (const b of browsers) await b.close().catch(() => {});
    server.stop();
    content.close();
    for (const f of written) fs.rmSync(f, { force: true });
    fs.rmSync(work, { recursive: true, force: true });
  });
  async function start(script, userDataDir) {
    const launched = await s.launch(userDataDir);
    browsers.push(launched.browser);
    const opened = await s.open(launched.browser, server.url + query(script));
    await s.waitForLine(opened.log, /panel MenuPanel opened/);
    return { ...launched, ...opened };
  }

  await t.test('signed', async () => {
    let { browser, userDataDir, page, log } = await start({ name: 'update.lua', text: UPDATE });
    await s.waitForLine(log, /update: started on version 6/);
    const installed = await s.waitForLine(log, /update: installed \d+ download/);
    assert.ok(!/installed 0 /.test(installed), installed);
    // The manifest, its signature, then only what changed, each fetched by the browser.
    assert.deepStrictEqual(content.requested.slice(0, 2), ['files.txt', 'files.txt.sig']);
    assert.ok(content.requested.includes('lua/lua.unity3d'), content.requested.join(' '));
    assert.ok(!log.lines.some((l) => REFUSED.test(l) || /download failed/.test(l)),
              log.lines.join('\n'));
    await s.waitForSaved(page);
    assert.deepStrictEqual(log.errors, []);
    await browser.close();

    // The same profile again: the update came back from IndexedDB and its scripts run.
    ({ page, log } = await start({ name: 'updated.lua', text: UPDATED }, userDataDir));
    await s.waitForLine(log, /content: the updated scripts/);
    assert.ok(log.lines.some((l) => /content: version 7/.test(l)), log.lines.join('\n'));
    assert.ok(!log.lines.some((l) => /正在解包文件/.test(l)), 'nothing extracted over it');
    assert.deepStrictEqual(log.errors, []);
  });

  // Refused updates: the refusal is logged, the game goes on and keeps the content it had.
  const flipped = (name) => {
    const bytes = Buffer.from(fs.readFileSync(path.join(update.served, name)));
    bytes[bytes.length - 1] ^= 0x5a;
    return bytes;
  };
  const refused = [
    { name: 'bad signature', file: 'files.txt.sig',
      line: /content update refused: files\.txt\.sig does not match files\.txt/, lines: 1 },
    // Same size, other bytes: only the MD5 tells.
    { name: 'wrong bytes', file: 'lua/lua.unity3d',
      line: /download of lua\/lua\.unity3d refused: MD5 does not match files\.txt/, lines: 2 },
  ];
  for (const c of refused) {
    await t.test(c.name, async () => {
      content.overrides = { [c.file]: flipped(c.file) };
      content.requested.length = 0;
      let { browser, userDataDir, page, log } = await start({ name: 'update.lua', text: UPDATE });
      await s.waitForLine(log, c.line);
      assert.deepStrictEqual(content.requested.slice(0, 2), ['files.txt', 'files.txt.sig']);
      assert.strictEqual(content.requested.at(-1), c.file);
      // The game goes on: a touch on Play still opens the card choice.
      await s.tap(page, ...s.BUTTONS.play);
      await s.waitForLine(log, /panel CardsPanel opened/);
      // The refusal once (with the update's own line for a file), nothing installed.
      assert.strictEqual(log.lines.filter((l) => /refused/.test(l)).length, c.lines,
                         log.lines.join('\n'));
      assert.ok(!log.lines.some((l) => /update: installed/.test(l)));
      await s.waitForSaved(page);
      assert.deepStrictEqual(log.errors, []);
      await browser.close();

      // And the next start runs the content it had.
      ({ log } = await start({ name: 'version.lua', text: VERSION }, userDataDir));
      await s.waitForLine(log, /content: version 6/);
      assert.deepStrictEqual(log.errors, []);
    });
  }
});
