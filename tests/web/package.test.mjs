// The package for web game portals and static hosts (scripts/package-web): its files keep to the
// portals' rules, and the game unpacked under a sub-path of a plain static server plays by touch
// inside an iframe of a page of another origin: it starts and steers, saves to the browser's
// storage, and pauses and falls silent while the host page hides it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { launch, root } from './browser.mjs';

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json' };

// A static server as a host offers it: the folder's files under `prefix`, nothing else.
function staticServer(dir, prefix) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (!path.startsWith(prefix)) { res.writeHead(404).end(); return; }
    const rel = normalize(path.slice(prefix.length) || 'index.html');
    const file = join(dir, rel.endsWith(sep) || rel === '.' ? join(rel, 'index.html') : rel);
    if (!file.startsWith(dir + sep)) { res.writeHead(404).end(); return; }
    try {
      const body = readFileSync(file);
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' }).end(body);
    } catch { res.writeHead(404).end(); }
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({ server, port: server.address().port })));
}

let dir, game, host, browser;
before(async () => {
  execFileSync(join(root, 'scripts', 'package-web'), ['--no-build'], { cwd: root, stdio: 'pipe' });
  dir = mkdtempSync(join(tmpdir(), 'axeoar-package-'));
  execFileSync('python3', ['-m', 'zipfile', '-e', join(root, 'build', 'axeoar-web.zip'), dir]);
  game = await staticServer(dir, '/portal/games/axe-and-oar/');
  // The host page lives on another origin (localhost, not 127.0.0.1, and another port).
  const hostDir = mkdtempSync(join(tmpdir(), 'axeoar-host-'));
  const frame = `http://127.0.0.1:${game.port}/portal/games/axe-and-oar/index.html`;
  const page = `<!doctype html><meta name="viewport" content="width=device-width, initial-scale=1">
<body style="margin:0;background:#333"><iframe id="game" src="${frame}" allow="autoplay; fullscreen"
style="position:fixed;left:10px;top:10px;width:380px;height:680px;border:0"></iframe></body>`;
  execFileSync('sh', ['-c', `cat > ${join(hostDir, 'index.html')}`], { input: page });
  host = await staticServer(hostDir, '/');
  host.dir = hostDir;
  browser = await launch({ width: 400, height: 700 });
});
after(async () => {
  await browser?.close();
  game?.server.close();
  host?.server.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
  if (host?.dir) rmSync(host.dir, { recursive: true, force: true });
});

test('the package keeps to the portals\' rules', () => {
  const listing = execFileSync('python3', ['-c', `import zipfile,sys,json; z=zipfile.ZipFile(sys.argv[1]); print(json.dumps([[i.filename, i.file_size] for i in z.infolist()]))`,
    join(root, 'build', 'axeoar-web.zip')]).toString();
  const files = JSON.parse(listing);
  assert.ok(files.some(([n]) => n === 'index.html'), 'index.html at the top');
  for (const [name, size] of files) {
    assert.ok(!name.startsWith('/') && !name.split('/').includes('..'), `${name} is relative`);
    for (const part of name.split('/')) assert.match(part, /^[A-Za-z0-9_.-]+$/, `${name}: a plain file name`);
    assert.ok(size < 5 * 1024 * 1024, `${name}: ${size} bytes, under 5 MiB`);
  }
  assert.ok(statSync(join(root, 'build', 'axeoar-web.zip')).size < 5 * 1024 * 1024);
});

test('unpacked under a sub-path and played by touch in an iframe of another origin: it starts, steers, saves and pauses while hidden', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 400, height: 700, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.goto(`http://localhost:${host.port}/`, { waitUntil: 'load' });
    const frame = await (await page.$('#game')).contentFrame();
    await frame.waitForFunction(() => (window.axeTimes && window.axeTimes.firstFrame !== null) || document.body.classList.contains('failed'),
      { timeout: 60000, polling: 50 });
    assert.equal(await frame.evaluate(() => document.body.classList.contains('failed') && document.getElementById('why').textContent), false);
    const report = () => frame.evaluate(() => window.axeReport());
    const until = async (test, what, timeout = 10000) => {
      const end = Date.now() + timeout;
      let r;
      while (Date.now() < end) { r = await report(); if (r && test(r)) return r; await sleep(100); }
      assert.fail(`${what}: ${JSON.stringify(r)}`);
    };
    await until((r) => r.player !== null, 'the level built');

    // Frame coordinates are the host page's plus the frame's offset (10, 10).
    await page.touchscreen.tap(200, 420);
    await until((r) => r.phase === 'Start', 'the start after a tap in the frame');
    await sleep(800);
    const from = (await report()).player.position;
    const finger = await page.touchscreen.touchStart(200, 500);
    for (let i = 1; i <= 5; ++i) { await sleep(30); await finger.move(200, 500 - 20 * i); }
    await sleep(1200);
    const walked = await report();
    await finger.end();
    assert.ok(Math.hypot(walked.player.position[0] - from[0], walked.player.position[2] - from[2]) > 0.5, 'he walked');
    await until((r) => r.music, 'the music after the first touch');

    // The host hides the frame: the game pauses and falls silent; what it saved is in the browser's
    // storage of a frame of another origin.
    await page.evaluate(() => { document.getElementById('game').style.display = 'none'; });
    await until((r) => !r.music, 'silence while the host hides the game');
    await frame.waitForFunction(() => (window.axeStoreWrites || 0) > 0 && !window.Module.axeStoreKept().writing &&
      /"login_time"/.test(window.Module.axeStoreKept().text), { timeout: 10000, polling: 50 });
    const kept = await frame.evaluate(() => window.Module.axeStoreKept().text.length);
    assert.ok(kept < 500 * 1024, `the saved state is ${kept} bytes, under 500 KiB`);
    await page.evaluate(() => { document.getElementById('game').style.display = 'block'; });
    await until((r) => r.music, 'the music again once the frame is shown');
    const errors = await frame.evaluate(() => window.axeErrors);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
