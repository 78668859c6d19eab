// The game in Debian's Chromium (headless, WebGL 2 in software): it loads cleanly and draws, a
// phone's touches play it exactly as the desktop's, and a browser without WebGL 2 or a broken
// download gets a clear message instead of a blank page. (A won level kept after a reload is one
// of the journeys every engine plays: journeys.test.mjs.)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { errorsOf, launch, openGame, phonePage, report, serve, waitForReport } from './browser.mjs';

const W = 405, H = 720;  // CSS pixels of the phone's screen, one device pixel each
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// How the screenshot's pixels spread: distinct colours and the brightness's standard deviation.
async function pictureStats(page) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    let sum = 0, sum2 = 0;
    const n = d.length / 4;
    for (let i = 0; i < d.length; i += 4) {
      colours.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | d[i + 2] >> 3);
      const v = 0.3 * d[i] + 0.59 * d[i + 1] + 0.11 * d[i + 2];
      sum += v; sum2 += v * v;
    }
    return { colours: colours.size, deviation: Math.sqrt(sum2 / n - (sum / n) ** 2) };
  }, png);
}

// A touch drag: down at `from`, through `steps` moves to `to`.
async function drag(page, from, to, steps = 6) {
  await page.touchscreen.touchStart(from[0], from[1]);
  for (let i = 1; i <= steps; ++i) {
    await sleep(30);
    await page.touchscreen.touchMove(from[0] + (to[0] - from[0]) * i / steps, from[1] + (to[1] - from[1]) * i / steps);
  }
}

// Taps the start control and waits for the camera to settle into play.
async function start(page) {
  await page.touchscreen.tap(W / 2, H * 0.6);
  await waitForReport(page, (r) => r.phase === 'Start', { what: 'the level start after a tap' });
  await sleep(800);
}

const distance = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);

describe('the game in a phone browser', () => {
  let site, browser;
  before(async () => {
    site = await serve();
    browser = await launch({ width: W, height: H });
  });
  after(async () => {
    await browser?.close();
    site?.server.close();
  });

  async function freshPage() {
    const context = await browser.createBrowserContext();
    const page = await phonePage(context, { width: W, height: H });
    page.closeAll = () => context.close();
    return page;
  }

  test('loads with no console error, takes its loading screen away over the level made and draws the title screen', async () => {
    const page = await freshPage();
    try {
      // The game's state in the very task that takes the loading screen away (the observer's
      // callback runs before any other task, so before another frame of the game).
      await page.evaluateOnNewDocument(() => {
        new MutationObserver((_, watch) => {
          if (!document.body || !document.body.classList.contains('loaded')) return;
          window.axeAtShow = window.axeReport();
          watch.disconnect();
        }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'] });
      });
      const r = await openGame(page, site.url);
      assert.equal(r.phase, 'Prepare');
      assert.equal(r.level, 1);
      const shown = await page.evaluate(() => window.axeAtShow);
      assert.ok(shown && shown.player !== null && shown.ship !== null, `the level is made when the page shows it: ${JSON.stringify(shown)?.slice(0, 300)}`);
      await sleep(1000);
      assert.ok(await page.evaluate(() => document.body.classList.contains('loaded')), 'the loading screen is gone');
      const stats = await pictureStats(page);
      assert.ok(stats.colours > 200 && stats.deviation > 20, `a drawn scene, not a blank page: ${JSON.stringify(stats)}`);
      assert.deepEqual(errorsOf(page), []);
    } finally {
      await page.closeAll();
    }
  });

  test('a tap starts the level; a drag up held for 2 s walks him to the trees and he chops; a release over the gear button stops him', async () => {
    const page = await freshPage();
    try {
      await openGame(page, site.url);
      await start(page);
      const before = (await report(page)).player.position;

      // Up the screen is forward: he walks while the finger is held.
      await drag(page, [W / 2, H * 0.7], [W / 2, H * 0.55]);
      const steering = await report(page);
      assert.equal(steering.phase, 'Play');
      assert.equal(steering.joystick.steering, true);
      await sleep(2000);
      const held = await report(page);
      assert.ok(distance(held.player.position, before) > 1, `he walked: ${before} -> ${held.player.position}`);
      await page.touchscreen.touchEnd();
      const chopped = await waitForReport(page, (r) => r.player.woodCount >= 1,
        { timeout: 20000, what: 'wood from the first tree he chopped' });
      assert.equal(chopped.player.isDie, false);

      // A new drag that ends on the gear button: the finger's release there ends the steer.
      await drag(page, [W / 2, H * 0.7], [W / 2, H * 0.55]);
      await sleep(500);
      assert.equal((await report(page)).joystick.steering, true);
      await drag(page, [W / 2, H * 0.55], [W - 36, 97], 4).catch(() => {});
      await page.touchscreen.touchEnd();
      const released = await waitForReport(page, (r) => r.joystick.steering === false,
        { timeout: 5000, what: 'the end of the steer after a release over the gear' });
      await sleep(700);
      const later = await report(page);
      assert.ok(distance(later.player.position, released.player.position) < 0.05,
        `he stands still: ${released.player.position} -> ${later.player.position}`);
      assert.deepEqual(errorsOf(page), []);
    } finally {
      await page.closeAll();
    }
  });

  test('a finger pressed while the camera swings steers once it ends; a second finger never takes the stick over', async () => {
    const page = await freshPage();
    try {
      await openGame(page, site.url);
      const before = (await report(page)).player.position;
      await page.touchscreen.tap(W / 2, H * 0.6);
      // At once, while the camera still swings into place: a press, and a drag up held.
      const first = await page.touchscreen.touchStart(W / 2, H * 0.7);
      for (let i = 1; i <= 4; ++i) {
        await sleep(30);
        await first.move(W / 2, H * 0.7 - 15 * i);
      }
      const steering = await waitForReport(page, (r) => r.phase === 'Play' && r.joystick.steering,
        { timeout: 5000, what: 'the steer of the finger pressed during the swing' });
      await sleep(1000);
      const walked = await report(page);
      assert.ok(distance(walked.player.position, before) > 0.5, `he walked: ${before} -> ${walked.player.position}`);
      assert.equal(steering.joystick.steering, true);

      // A second finger comes down and rests; the first lets go: he stops, and the resting finger
      // steers nothing, even when it moves.
      const second = await page.touchscreen.touchStart(W * 0.8, H * 0.85);
      await sleep(200);
      await first.end();
      const released = await waitForReport(page, (r) => r.joystick.steering === false,
        { timeout: 5000, what: 'the end of the steer when the first finger lifts' });
      await sleep(300);
      await second.move(W * 0.8, H * 0.65);
      await sleep(700);
      const later = await report(page);
      assert.equal(later.joystick.steering, false, 'the second finger took the stick over');
      assert.ok(distance(later.player.position, released.player.position) < 0.05,
        `he stands still: ${released.player.position} -> ${later.player.position}`);
      await second.end();
      assert.deepEqual(errorsOf(page), []);
    } finally {
      await page.closeAll();
    }
  });

  test('on a phone of 405 x 720 at 2.67 device pixels the canvas fills the screen at device pixels, fills it again turned to landscape and back, and the browser neither scrolls nor zooms', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await phonePage(context, { width: W, height: H, scale: 2.67 });
      await openGame(page, site.url);
      const canvas = () => page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return { css: [r.left, r.top, r.width, r.height], pixels: [c.width, c.height], screen: [innerWidth, innerHeight], dpr: devicePixelRatio };
      });
      // The drawing buffer catches up with the page on the game's next frames.
      const settled = async (what) => {
        for (let i = 0; i < 40; ++i) {
          const c = await canvas();
          if (c.pixels[0] === Math.round(c.css[2] * c.dpr) && c.pixels[1] === Math.round(c.css[3] * c.dpr)) return c;
          await sleep(50);
        }
        assert.fail(`${what}: the canvas's pixels do not follow its size: ${JSON.stringify(await canvas())}`);
      };
      const portrait = await settled('portrait');
      assert.deepEqual(portrait.css, [0, 0, W, H], 'the canvas covers the whole screen');
      await page.setViewport({ width: H, height: W, deviceScaleFactor: 2.67, isMobile: true, hasTouch: true, isLandscape: true });
      const landscape = await settled('landscape');
      assert.deepEqual(landscape.css, [0, 0, H, W], 'the canvas covers the whole turned screen');
      await page.setViewport({ width: W, height: H, deviceScaleFactor: 2.67, isMobile: true, hasTouch: true });
      assert.deepEqual((await settled('portrait again')).pixels, portrait.pixels);

      // A swipe and a two-finger pinch (which scroll and zoom a plain page) move nothing but the
      // game; a long press's menu is cancelled.
      await drag(page, [W / 2, H * 0.8], [W / 2, H * 0.2], 10);
      await page.touchscreen.touchEnd();
      const cdp = await page.createCDPSession();
      const pinch = (k) => [{ x: W / 2 - 50 - k * 10, y: H / 2, id: 1 }, { x: W / 2 + 50 + k * 10, y: H / 2, id: 2 }];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: pinch(0) });
      for (let k = 1; k <= 10; ++k) {
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: pinch(k) });
        await sleep(20);
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await sleep(300);
      const view = await page.evaluate(() => [scrollX, scrollY, visualViewport.scale, visualViewport.offsetLeft, visualViewport.offsetTop]);
      assert.deepEqual(view, [0, 0, 1, 0, 0]);
      const menuShown = await page.$eval('#canvas', (c) => c.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true })));
      assert.equal(menuShown, false, 'a long press opens no menu over the game');
      assert.deepEqual(errorsOf(page), []);
    } finally {
      await context.close();
    }
  });

  test('the first visit downloads every file once: the offline copy takes them from the browser\'s cache', async () => {
    const page = await freshPage();
    try {
      const from = site.sent.length;
      await openGame(page, site.url);
      // The worker installs after the first frame and keeps the build.
      await page.waitForFunction(async () => {
        const reg = await navigator.serviceWorker.getRegistration();
        if (!reg || !reg.active) return false;
        const keys = await caches.keys();
        return keys.length === 1 && (await (await caches.open(keys[0])).keys()).length >= 8;
      }, { timeout: 20000, polling: 200 });
      const twice = {};
      for (const { path } of site.sent.slice(from)) twice[path] = (twice[path] || 0) + 1;
      for (const [path, n] of Object.entries(twice)) assert.equal(n, 1, `${path} was sent ${n} times`);
      for (const f of ['/axeoar.wasm', '/axeoar.data', '/axeoar.js']) assert.equal(twice[f], 1, `${f} was sent`);
      assert.deepEqual(errorsOf(page), []);
    } finally {
      await page.closeAll();
    }
  });

  test('a broken download of the game says so', async () => {
    const page = await freshPage();
    try {
      await page.setRequestInterception(true);
      page.on('request', (req) => {
        if (req.url().includes('axeoar.wasm')) req.respond({ status: 200, contentType: 'application/wasm', body: 'not a module' });
        else req.continue();
      });
      await page.goto(site.url, { waitUntil: 'load' });
      await page.waitForFunction(() => document.body.classList.contains('failed'), { timeout: 20000 });
      const text = await page.$eval('#why', (e) => e.textContent);
      assert.match(text, /could not be/);
    } finally {
      await page.closeAll();
    }
  });
});

test('a browser without WebGL 2 shows a message instead of a blank page', async () => {
  const site = await serve();
  const browser = await launch({ extra: ['--disable-webgl2'], width: W, height: H });
  try {
    const page = await phonePage(browser, { width: W, height: H });
    await page.goto(site.url, { waitUntil: 'load' });
    await page.waitForFunction(() => document.body.classList.contains('failed'), { timeout: 20000 });
    const text = await page.$eval('#why', (e) => e.textContent);
    assert.match(text, /WebGL 2/);
    assert.ok(await page.$eval('#message', (e) => getComputedStyle(e).display !== 'none'));
    const stats = await page.$eval('#canvas', (e) => getComputedStyle(e).display);
    assert.equal(stats, 'none');
  } finally {
    await browser.close();
    site.server.close();
  }
});

test('the music starts with the first tap and falls silent while the page is hidden', async () => {
  const site = await serve();
  const browser = await launch({ width: W, height: H });
  try {
    const page = await phonePage(browser, { width: W, height: H });
    const title = await openGame(page, site.url);
    assert.equal(title.music, false);
    const states = () => page.evaluate(() => window.axeAudioStates());
    assert.ok((await states()).length > 0, 'the game made its audio context');

    await start(page);
    await page.waitForFunction(() => window.axeAudioStates().every((s) => s === 'running'), { timeout: 5000, polling: 50 })
      .catch(async () => assert.fail(`the tap woke no sound: ${await states()}`));
    assert.equal((await waitForReport(page, (r) => r.music, { timeout: 5000, what: 'the music' })).music, true);

    // The page put away: the frames stop, and the music with them; shown again, it plays on.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    assert.equal((await report(page)).music, false, 'the music plays on behind a hidden page');
    await setHidden(false);
    assert.equal((await waitForReport(page, (r) => r.music, { timeout: 5000, what: 'the music again' })).music, true);
    assert.deepEqual(errorsOf(page), []);
  } finally {
    await browser.close();
    site.server.close();
  }
});
