// The browser's storage with more than one page of the game, and storage that fails: two windows
// or tabs of one origin never undo each other's progress or settings, and a browser whose IndexedDB is missing,
// refuses to open or is out of quota lets the game play on, says so once on screen, and keeps
// trying at every save.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { errorsOf, launch, openGame, phonePage, report, serve, waitForReport } from './browser.mjs';

const W = 405, H = 720;
const TROUBLE = "toast: Progress can't be saved in this browser";

// The page hidden (as a phone's browser put in the background): the game saves.
const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

// What IndexedDB holds now, read by the page itself (not the game's idea of it).
const keptText = (page) => page.evaluate(() => new Promise((done) => {
  const req = indexedDB.open('/idb');
  req.onsuccess = () => {
    const db = req.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); done(''); return; }
    const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/idb/prefs.json');
    get.onsuccess = () => { db.close(); done(get.result ? new TextDecoder().decode(get.result.contents) : ''); };
    get.onerror = () => { db.close(); done(''); };
  };
  req.onerror = () => done('');
}));

const levelOf = (text) => { try { return JSON.parse(text).Level || 1; } catch { return 0; } };
// A switch as kept: 1 on (also when never saved), 0 off.
const switchOf = (text, key) => { try { return JSON.parse(text)[key] ?? 1; } catch { return -1; } };
const moneyOf = (text) => {
  try { return JSON.parse(JSON.parse(text).data_center).values[0]; } catch { return 0; }
};

async function waitForKept(page, test, what, timeout = 15000) {
  const end = Date.now() + timeout;
  let text = '';
  while (Date.now() < end) {
    text = await keptText(page);
    if (test(text)) return text;
    await new Promise((ok) => setTimeout(ok, 100));
  }
  throw new Error(`${what} is not kept within ${timeout} ms; IndexedDB holds ${JSON.stringify(text)}`);
}

// How many times the page's game said it on screen (since message `from`).
const told = (page, from = 0) => page.messages.slice(from).filter((m) => m.text.includes(TROUBLE)).length;

describe('the saved state in the browser', () => {
  let site, browser;
  before(async () => {
    site = await serve();
    browser = await launch({ width: W, height: H });
  });
  after(async () => {
    await browser?.close();
    site?.server.close();
  });

  async function context() {
    const c = await browser.createBrowserContext();
    c.page = (init) => phonePage(c, { width: W, height: H }).then(async (p) => { if (init) await p.evaluateOnNewDocument(init); return p; });
    return c;
  }

  // The game opened playing itself in `page`, until its win of level 1 is kept: the coins it paid.
  async function winFirstLevel(page) {
    await openGame(page, site.url, '?autoplay=1');
    await waitForReport(page, (r) => r.result === 'won', { timeout: 120000, what: 'the won first level' });
    const won = await waitForKept(page, (t) => levelOf(t) === 2, 'the win');
    const coins = moneyOf(won);
    assert.ok(coins >= 50, `the reward is kept: ${won}`);
    return coins;
  }

  test('two windows of one origin: a window that waited on level 1 while the other won it keeps the win when it saves', async () => {
    const c = await context();
    try {
      const waiting = await c.page();
      await openGame(waiting, site.url);
      const playing = await c.page();
      const coins = await winFirstLevel(playing);
      // The waiting window heard of the save while it was behind: brought to the front, still on
      // its title, it shows the level and the money the other saved.
      await waitForReport(waiting, (r) => r.money === coins, { timeout: 10000, what: 'the other window\'s coins' });
      await waiting.bringToFront();
      await waitForReport(waiting, (r) => r.money === coins && r.level === 2 && r.hud.level === 'Level 2',
        { timeout: 10000, what: 'the other window\'s level and coins' });

      // Put in the background, the waiting window saves: the win stays.
      await setHidden(waiting, true);
      await new Promise((ok) => setTimeout(ok, 1000));
      const after = await keptText(waiting);
      assert.equal(levelOf(after), 2, `the later save kept the level: ${after}`);
      assert.equal(moneyOf(after), coins, `and every coin, once: ${after}`);
      await playing.close();
      const fresh = await c.page();
      const r = await openGame(fresh, site.url);
      assert.equal(r.level, 2);
      assert.equal(r.money, coins);
      for (const p of [waiting, fresh]) assert.deepEqual(errorsOf(p), []);
    } finally {
      await c.close();
    }
  });

  // The settings screen of a 405 x 720 page: the gear under the money, the two switches and OK.
  const GEAR = [W - 36, 97], SOUND = [296, 325], VIBRATION = [296, 389], OK = [202, 449];
  async function switchOff(page, where) {
    await page.bringToFront();
    await page.touchscreen.tap(...GEAR);
    await waitForReport(page, (r) => r.paused, { timeout: 5000, what: 'the settings screen' });
    await page.touchscreen.tap(...where);
    await new Promise((ok) => setTimeout(ok, 300));
    await page.touchscreen.tap(...OK);
    await waitForReport(page, (r) => !r.paused, { timeout: 5000, what: 'play back from the settings' });
  }

  test('two tabs of one origin: a tab that changes a setting while the other wins keeps the win, and the other keeps the setting', async () => {
    const c = await context();
    try {
      // B switches the sound off on its title, then A plays and wins level 1.
      const b = await c.page();
      await openGame(b, site.url);
      await switchOff(b, SOUND);
      const a = await c.page();
      const coins = await winFirstLevel(a);
      // B, back in front on the level the other tab saved, switches the vibration off too, and goes
      // into the background: it saves.
      await b.bringToFront();
      await waitForReport(b, (r) => r.money === coins && r.level === 2 && r.hud.level === 'Level 2',
        { timeout: 10000, what: 'the other tab\'s level and coins' });
      await switchOff(b, VIBRATION);
      await setHidden(b, true);
      const kept = await waitForKept(b, (t) => switchOf(t, 'Haptics') === 0, 'the vibration switched off');
      assert.equal(levelOf(kept), 2, `the setting's save kept the won level: ${kept}`);
      assert.equal(moneyOf(kept), coins, `and every coin, once: ${kept}`);
      assert.equal(switchOf(kept, 'Audio'), 0, `and the sound switched off before the win: ${kept}`);

      await a.close();
      await b.close();
      const fresh = await c.page();
      const r = await openGame(fresh, site.url);
      assert.equal(r.level, 2);
      assert.equal(r.money, coins);
      const after = await keptText(fresh);
      assert.deepEqual([switchOf(after, 'Audio'), switchOf(after, 'Haptics')], [0, 0], after);
      assert.deepEqual(errorsOf(fresh), []);
    } finally {
      await c.close();
    }
  });

  const failing = [
    ['missing', () => { Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => undefined }); }],
    ['refusing to open', () => {
      const real = IDBFactory.prototype.open;
      window.axeRefuse = true;
      IDBFactory.prototype.open = function (...args) {
        if (!window.axeRefuse) return real.apply(this, args);
        const req = { error: new DOMException('refused for this test', 'UnknownError') };
        setTimeout(() => req.onerror && req.onerror({ preventDefault() {} }), 5);
        return req;
      };
    }],
  ];
  for (const [how, init] of failing) {
    test(`IndexedDB ${how}: the game starts, wins and plays on from memory, and says once that progress can't be saved`, async () => {
      const c = await context();
      try {
        const page = await c.page(init);
        const first = await openGame(page, site.url, '?autoplay=1');
        assert.equal(first.level, 1);
        const r = await waitForReport(page, (x) => x.level === 2, { timeout: 150000, what: 'the next level, played from memory' });
        assert.ok(r.money >= 50, 'the reward is in memory');
        assert.equal(told(page), 1, `one line on screen: ${JSON.stringify(page.messages.filter((m) => /saved state|toast/.test(m.text)))}`);
        if (how === 'refusing to open') {
          // Storage that comes back is used at the next save.
          await page.evaluate(() => { window.axeRefuse = false; });
          await setHidden(page, true);
          const kept = await waitForKept(page, (t) => levelOf(t) === 2, 'the win, once the storage opens');
          assert.ok(moneyOf(kept) >= 50);
          assert.equal(told(page), 1);
        }
        assert.deepEqual(errorsOf(page).filter((m) => !/IndexedDB|saved state/.test(m.text)), []);
      } finally {
        await c.close();
      }
    });
  }

  test('a write that finds no quota left: the game plays on, says so once, and saves once there is room', async () => {
    const c = await context();
    try {
      const page = await c.page();
      await openGame(page, site.url);
      const cdp = await page.createCDPSession();
      const origin = new URL(site.url).origin;
      await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
      const from = page.messages.length;  // the title page, left now, may say it as it goes
      await page.goto(site.url + '?autoplay=1');
      await waitForReport(page, (x) => x && x.result === 'won', { timeout: 150000, what: 'the won first level' });
      await page.waitForFunction(() => window.Module && window.Module.axeStoreKept && !window.Module.axeStoreKept().working, { timeout: 10000, polling: 100 });
      assert.equal(levelOf(await keptText(page)) <= 1, true, 'nothing is kept without quota');
      assert.equal(told(page, from), 1);
      await cdp.send('Storage.overrideQuotaForOrigin', { origin });
      await setHidden(page, true);
      await waitForKept(page, (t) => levelOf(t) === 2, 'the win, once there is room');
      assert.equal(told(page, from), 1);
    } finally {
      await c.close();
    }
  });
});
