// The player's main journeys in each browser engine players come with (tests/web/engines.mjs):
// the game starts and draws, a press and a drag steer the lumberjack (a finger in Chromium and
// Firefox, the mouse in WebKitGTK), a won level is kept after a reload and after a same-origin
// navigation, and a fault in the game's code starts it again on what was saved (twice; the third
// says so). AXE_ENGINES (a comma-separated list) picks engines; all three by default.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, launchEngine } from './engines.mjs';
import { serve } from './browser.mjs';

const engines = (process.env.AXE_ENGINES || ENGINES.join(',')).split(',').map((e) => e.trim()).filter(Boolean);
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const distance = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);

const report = (page) => page.evaluate(() => (window.axeReport ? window.axeReport() : null));

async function waitForReport(page, test, { timeout = 30000, what }) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    last = await report(page).catch(() => null);
    if (last && test(last)) return last;
    await sleep(100);
  }
  const errors = await page.evaluate(() => ({ errors: window.axeErrors, restarts: window.axeRestarts }))
    .catch((why) => `the page does not answer: ${why.message}`);
  throw new Error(`${what} did not come within ${timeout} ms; the page: ${JSON.stringify(errors)}; last report: ${JSON.stringify(last)}`);
}

// Waits for the first frame after a load (or the page's word that it cannot), then for the play
// scene's level: the first frame is the boot scene's, and a report read before the level is set up
// shows the controller's defaults (level 1), not the saved level.
async function started(page) {
  try {
    await page.waitFor(() => (window.axeTimes && window.axeTimes.firstFrame !== null) || document.body.classList.contains('failed'),
      { timeout: 60000, what: 'the first frame' });
  } catch (e) {
    // Where the start stands: what the page has received and done, and what it kept of errors.
    const where = await page.evaluate(() => JSON.stringify({
      times: window.axeTimes, page: document.body.className, url: location.href,
      errors: window.axeErrors, restarts: window.axeRestarts,
      store: window.Module && window.Module.axeStoreKept && window.Module.axeStoreKept().writing,
    })).catch((why) => `the page does not answer: ${why.message}`);
    throw new Error(`${e.message}; the page: ${where}`);
  }
  const failed = await page.evaluate(() => document.body.classList.contains('failed') && document.getElementById('why').textContent);
  assert.equal(failed, false, `the page says: ${failed}`);
  const level = await waitForReport(page, (r) => r.player !== null, { timeout: 30000, what: 'the level set up' });
  // A start that the page had to make again after a fault in the game's code is played on, and named.
  const restarts = await page.evaluate(() => window.axeRestarts || []);
  for (const r of restarts) console.log(`# the page started the game again after: ${r.what}`);
  return level;
}

// A real fault in the game's code, as a browser engine that gets the code wrong makes one: a call
// into the game with a pointer far beyond its memory, from a task of its own as the frames are.
const fault = (page) => page.evaluate(() => {
  setTimeout(() => window.Module.ccall('axe_store_merge', 'number', ['number'], [0x7ffffff0]));
});
const pageStart = (page) => page.evaluate(() => performance.timeOrigin);

// Opens the game at `address` and waits until its level is set up.
async function open(page, address) {
  await page.goto(address);
  return started(page);
}

// Known faults of an engine that a journey waits for the mending of (none now).
const waiting = {};

for (const engine of engines) {
  describe(`the main journeys in ${engine}`, () => {
    let site, browser, page;
    // Each journey in a browser of its own (the last two share one: the second goes on from the first).
    const fresh = async () => {
      await browser?.close();
      browser = await launchEngine(engine, { width: 405, height: 720 });
      page = await browser.newPage();
    };
    before(async () => { site = await serve(); });
    after(async () => {
      await browser?.close();
      site?.server.close();
    });

    test('the game starts and draws; a press and a drag steer him, a release stops him', async () => {
      await fresh();
      const title = await open(page, site.url);
      assert.equal(title.phase, 'Prepare');
      const { width: W, height: H } = await page.viewport();
      const canvas = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        return [c.width, c.height, c.getBoundingClientRect().width, c.getBoundingClientRect().height];
      });
      assert.ok(canvas[0] > 0 && canvas[1] > 0 && Math.abs(canvas[2] - W) < 1 && Math.abs(canvas[3] - H) < 1,
        `the canvas fills the page: ${canvas} in ${W} x ${H}`);

      await page.pointer.tap(W / 2, H * 0.6);
      await waitForReport(page, (r) => r.phase === 'Start', { what: 'the level start after a tap' });
      await sleep(800);
      const from = (await report(page)).player.position;
      await page.pointer.down(W / 2, H * 0.7);
      for (let i = 1; i <= 6; ++i) {
        await sleep(30);
        await page.pointer.move(W / 2, H * 0.7 - i * H * 0.025);
      }
      const steering = await waitForReport(page, (r) => r.joystick.steering, { timeout: 5000, what: 'the steer' });
      assert.equal(steering.phase, 'Play');
      await sleep(1500);
      const walked = await report(page);
      assert.ok(distance(walked.player.position, from) > 1, `he walked: ${from} -> ${walked.player.position}`);
      await page.pointer.up();
      const released = await waitForReport(page, (r) => !r.joystick.steering, { timeout: 5000, what: 'the end of the steer' });
      await sleep(500);
      const still = await report(page);
      assert.ok(distance(still.player.position, released.player.position) < 0.05,
        `he stands still: ${released.player.position} -> ${still.player.position}`);
      assert.deepEqual(await page.errors(), []);
    });

    let next = null, money = null;
    test('a won level is kept after a reload', async () => {
      await fresh();
      await open(page, site.url + '?autoplay=1');
      const won = await waitForReport(page, (r) => r.result === 'won', { timeout: 120000, what: 'the won level' });
      // The win is saved the moment it is decided; the write to IndexedDB is on its way.
      await page.waitFor(() => {
        const kept = window.Module.axeStoreKept();
        return !kept.writing && /"Level":\s*(\d+)/.test(kept.text) && Number(/"Level":\s*(\d+)/.exec(kept.text)[1]) > 1;
      }, { timeout: 10000, what: 'the saved win' });
      next = won.level + 1;

      await page.reload();
      const reloaded = await started(page);
      assert.equal(reloaded.level, next, `the next level after a reload: ${JSON.stringify(reloaded)}`);
      assert.ok(reloaded.money > 0, `the reward is kept: ${reloaded.money}`);
      money = reloaded.money;
      assert.deepEqual(await page.errors(), []);
    });

    test('a won level is kept after a same-origin navigation', { skip: waiting[engine]?.navigation }, async () => {
      assert.ok(next !== null, 'the level won in the journey before');
      const navigated = await open(page, site.url);
      assert.equal(navigated.level, next, `the next level after a navigation: ${JSON.stringify(navigated)}`);
      assert.equal(navigated.money, money);
      assert.deepEqual(await page.errors(), []);
    });

    test('a fault in the game\'s code starts it again on what was saved; a third within minutes is told, not hidden', async () => {
      assert.ok(next !== null, 'the level won in the journeys before');
      for (let restart = 1; restart <= 2; ++restart) {
        const before = await pageStart(page);
        await fault(page);
        await page.waitFor((t) => performance.timeOrigin !== t, { args: [before], timeout: 30000, what: `restart ${restart}` });
        const again = await started(page);
        assert.equal(again.level, next, `the saved level after restart ${restart}: ${JSON.stringify(again)}`);
        assert.equal(again.money, money);
        const restarts = await page.evaluate(() => window.axeRestarts);
        assert.equal(restarts.length, restart);
        assert.match(restarts[restart - 1].what, /RuntimeError/);
        // (A driver that keeps the console across loads still holds the faults made here.)
        assert.deepEqual((await page.errors()).filter((m) => !/RuntimeError: .*out of bounds/i.test(m.text)), []);
      }
      const before = await pageStart(page);
      await fault(page);
      const told = await page.waitFor(() => document.body.classList.contains('failed') && document.getElementById('why').textContent,
        { timeout: 10000, what: 'the word that the game stopped' });
      assert.match(told, /^The game stopped: .*RuntimeError.*Reload the page to start again\.$/);
      assert.equal(await pageStart(page), before, 'no further restart');
    });
  });
}
