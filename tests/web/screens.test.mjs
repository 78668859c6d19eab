// The game on every screen, in Chromium: turned to landscape on a phone and in a laptop's browser
// window it fills the window and a press anywhere steers, up to the side edges; a turn mid-level
// plays on; the interface keeps inside the safe area the page reports; the canvas matches the
// device pixels at a fractional ratio; a level beyond reach in the URL is refused.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { errorsOf, launch, openGame, phonePage, report, serve, waitForReport } from './browser.mjs';

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const distance = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);

describe('every screen', () => {
  let site, browser;
  before(async () => {
    site = await serve();
    browser = await launch({ width: 1280, height: 720 });
  });
  after(async () => {
    await browser?.close();
    site?.server.close();
  });

  async function freshPage(size) {
    const context = await browser.createBrowserContext();
    const page = await phonePage(context, size);
    page.closeAll = () => context.close();
    return page;
  }

  // A drag from `x` (a fraction of the width) toward the middle, held: how far he walks.
  async function walkFrom(page, pointer, x, { width, height }) {
    const from = (await report(page)).player.position;
    const at = [width * x, height * 0.6];
    const to = [width * (x < 0.5 ? x + 0.08 : x - 0.08), height * 0.45];
    await pointer.down(...at);
    for (let i = 1; i <= 5; ++i) {
      await sleep(30);
      await pointer.move(at[0] + (to[0] - at[0]) * i / 5, at[1] + (to[1] - at[1]) * i / 5);
    }
    await sleep(900);
    const walked = await report(page);
    await pointer.up();
    await waitForReport(page, (r) => !r.joystick.steering, { timeout: 5000, what: 'the end of the steer' });
    return distance(walked.player.position, from);
  }

  // A press at 6 % and at 94 % of the width, each dragged inward, walks him.
  async function steersFromBothEdges(page, pointer, size) {
    for (const x of [0.06, 0.94]) {
      const walked = await walkFrom(page, pointer, x, size);
      assert.ok(walked > 0.5, `a press at ${x * 100} % of the width steers: ${walked} m`);
    }
  }

  const finger = (page) => {
    let held = null;
    return {
      down: async (x, y) => { held = await page.touchscreen.touchStart(x, y); },
      move: (x, y) => held.move(x, y),
      up: () => held.end(),
    };
  };
  const mouse = (page) => ({
    down: async (x, y) => { await page.mouse.move(x, y); await page.mouse.down(); },
    move: (x, y) => page.mouse.move(x, y),
    up: () => page.mouse.up(),
  });

  test('a phone turned to landscape mid-level plays on; a press near either side edge steers him', async () => {
    const page = await freshPage({ width: 390, height: 844, scale: 2 });
    try {
      await openGame(page, site.url);
      await page.touchscreen.tap(195, 500);
      await waitForReport(page, (r) => r.phase === 'Start', { what: 'the level start' });
      await sleep(800);
      assert.ok(await walkFrom(page, finger(page), 0.5, { width: 390, height: 844 }) > 0.5, 'he walks in portrait');

      await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true });
      await sleep(500);
      const turned = await report(page);
      assert.equal(turned.phase, 'Play', 'the level goes on after the turn');
      const canvas = await page.$eval('#canvas', (c) => [c.width, c.height]);
      assert.deepEqual(canvas, [1688, 780], 'the canvas fills the turned screen');
      await steersFromBothEdges(page, finger(page), { width: 844, height: 390 });
      assert.deepEqual(errorsOf(page), []);
    } finally {
      await page.closeAll();
    }
  });

  test('in a laptop browser window of 1280 x 720 the game fills it and the mouse steers from either side edge', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      page.messages = [];
      page.on('console', (m) => page.messages.push({ type: m.type(), text: m.text() }));
      page.on('pageerror', (e) => page.messages.push({ type: 'pageerror', text: String(e) }));
      await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
      await openGame(page, site.url);
      assert.deepEqual(await page.$eval('#canvas', (c) => [c.width, c.height]), [1280, 720]);
      await page.mouse.click(640, 400);
      await waitForReport(page, (r) => r.phase === 'Start', { what: 'the level start after a click' });
      await sleep(800);
      await steersFromBothEdges(page, mouse(page), { width: 1280, height: 720 });
      assert.deepEqual(errorsOf(page), []);
    } finally {
      await context.close();
    }
  });

  test('the safe area the page reports reaches the game, in device pixels, portrait and turned', async () => {
    const page = await freshPage({ width: 390, height: 844, scale: 3 });
    try {
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34 } });
      await openGame(page, site.url);
      const screen = () => page.evaluate(() => window.axeScreen());
      const settle = async (want) => {
        for (let i = 0; i < 40; ++i) {
          const s = await screen();
          if (JSON.stringify(s) === JSON.stringify(want)) return;
          await sleep(50);
        }
        assert.deepEqual(await screen(), want);
      };
      await settle({ width: 1170, height: 2532, insets: [141, 0, 102, 0] });
      await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true });
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { left: 47, right: 47, bottom: 21 } });
      await settle({ width: 2532, height: 1170, insets: [0, 141, 63, 141] });
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
      await settle({ width: 2532, height: 1170, insets: [0, 0, 0, 0] });
      assert.deepEqual(errorsOf(page), []);
    } finally {
      await page.closeAll();
    }
  });

  test('at 2.6 device pixels the canvas has exactly the device pixels it covers; a level beyond reach in the URL is refused', async () => {
    const page = await freshPage({ width: 412, height: 915, scale: 2.6 });
    try {
      const r = await openGame(page, site.url + '?level=1000001');
      assert.equal(r.level, 1, 'the game starts on the saved level');
      assert.ok(page.messages.some((m) => m.type === 'warn' && /level=1000001/.test(m.text)), 'a console warning names the refused option');
      await sleep(300);
      const c = await page.$eval('#canvas', (e) => [e.width, e.height]);
      assert.deepEqual(c, [1071, 2379], 'the canvas covers every device pixel of 412 x 915 at 2.6');
      const furthest = await openGame(page, site.url + '?level=1000000');
      assert.equal(furthest.level, 1000000);
      assert.deepEqual(errorsOf(page), []);
    } finally {
      await page.closeAll();
    }
  });
});
