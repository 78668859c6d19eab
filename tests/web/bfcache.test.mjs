// A page of the game left by a same-origin navigation sits in the engine's back/forward cache:
// it lets go of its storage, so the page that follows saves, and what it saves is there at the
// next start. WebKitGTK (the engine of Safari) froze the old page's storage with it and left every
// later save and start waiting. AXE_ENGINES (a comma-separated list) picks engines; all by default.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, launchEngine } from './engines.mjs';
import { serve } from './browser.mjs';

const engines = (process.env.AXE_ENGINES || ENGINES.join(',')).split(',').map((e) => e.trim()).filter(Boolean);
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

const report = (page) => page.evaluate(() => (window.axeReport ? window.axeReport() : null)).catch(() => null);

async function waitForReport(page, test, { timeout = 30000, what }) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    last = await report(page);
    if (last && test(last)) return last;
    await sleep(100);
  }
  const where = await page.evaluate(() => ({
    times: window.axeTimes, page: document.body.className, url: location.href, errors: window.axeErrors,
    restarts: window.axeRestarts, store: window.Module && window.Module.axeStoreKept && window.Module.axeStoreKept().writing,
  })).catch((why) => `the page does not answer: ${why.message}`);
  throw new Error(`${what} did not come within ${timeout} ms; the page: ${JSON.stringify(where)}; last report: ${JSON.stringify(last)}`);
}

async function open(page, address) {
  await page.goto(address);
  await page.waitFor(() => (window.axeTimes && window.axeTimes.firstFrame !== null) || document.body.classList.contains('failed'),
    { timeout: 30000, what: 'the first frame' });
  return waitForReport(page, (r) => r.phase === 'Prepare', { what: 'the level on its title screen' });
}

for (const engine of engines) {
  describe(`the back/forward cache in ${engine}`, () => {
    let site, browser;
    before(async () => {
      site = await serve();
      browser = await launchEngine(engine, { width: 405, height: 720 });
    });
    after(async () => {
      await browser?.close();
      site?.server.close();
    });

    test('a win made after a same-origin navigation is kept and there at the next start', async () => {
      const page = await browser.newPage();
      const title = await open(page, site.url);
      assert.equal(title.level, 1);
      // The title page goes into the cache as the autopilot's page comes.
      await open(page, site.url + '?autoplay=1');
      await waitForReport(page, (r) => r.result === 'won', { timeout: 120000, what: 'the won first level' });
      await page.waitFor(() => {
        const kept = window.Module.axeStoreKept();
        return !kept.writing && /"Level":\s*2\b/.test(kept.text);
      }, { timeout: 10000, what: 'the saved win' });
      const won = await report(page);

      // The next start: on the next level, at once or (when the storage answers after a moment,
      // as a busy engine's may) as soon as it does, before anything is played.
      await open(page, site.url);
      const next = await waitForReport(page, (r) => r.level === 2 && r.phase === 'Prepare', { timeout: 15000, what: 'the next level on its title' });
      assert.equal(next.money, won.money);
      assert.deepEqual(await page.errors(), []);
    });
  });
}
