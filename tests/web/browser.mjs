// What the browser tests and the benchmark share: the build's server on a free port of this
// machine, and Chromium as tests/web/engines.mjs launches it, driven by puppeteer-core.
import { existsSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../scripts/serve-web.mjs';
import { launchEngine } from './engines.mjs';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const siteDir = process.env.AXE_WEB_DIR || join(root, 'build', 'web');

export async function serve() {
  if (!existsSync(join(siteDir, 'index.html'))) throw new Error(`${siteDir} holds no build (scripts/build-web)`);
  return startServer({ dir: siteDir });
}

// A fresh headless Chromium (tests/web/engines.mjs) as puppeteer's own browser, with a profile of
// its own that close() removes. `extra` adds switches.
export async function launch({ extra = [], width = 405, height = 720 } = {}) {
  const chromium = await launchEngine('chromium', { width, height, extra });
  const browser = chromium.raw;
  browser.close = chromium.close;
  return browser;
}

// A page that records its console and errors, as a phone (touch, portrait) of `width` x `height`
// CSS pixels at `scale` device pixels each.
export async function phonePage(browser, { width = 405, height = 720, scale = 1 } = {}) {
  const page = await browser.newPage();
  page.messages = [];
  page.on('console', (m) => { page.messages.push({ type: m.type(), text: m.text() }); if (process.env.AXE_ECHO) console.log('[page]', m.type(), m.text().slice(0, 300)); });
  page.on('pageerror', (e) => { page.messages.push({ type: 'pageerror', text: String(e) }); if (process.env.AXE_ECHO) console.log('[page] error', String(e), e.stack); });
  page.on('requestfailed', (r) => page.messages.push({ type: 'requestfailed', text: `${r.url()} ${r.failure()?.errorText}` }));
  await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: true, hasTouch: true });
  return page;
}

// Opens the game and waits until its level is set up; returns the report then.
export async function openGame(page, base, query = '', { timeout = 60000 } = {}) {
  await page.goto(base + query, { waitUntil: 'load', timeout });
  await page.waitForFunction(() => window.axeTimes && window.axeTimes.firstFrame !== null || document.body.classList.contains('failed'),
    { timeout, polling: 50 });
  const failed = await page.evaluate(() => document.body.classList.contains('failed') && document.getElementById('why').textContent);
  if (failed) throw new Error(`the page says: ${failed}`);
  // The first frame is the boot scene's: the play scene's level is set up a frame or two later.
  return waitForReport(page, (r) => r.player !== null, { timeout, what: 'the level set up' });
}

export const report = (page) => page.evaluate(() => window.axeReport());

// Waits until `test(report)` holds; returns that report.
export async function waitForReport(page, test, { timeout = 30000, what = 'the game' } = {}) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    last = await report(page);
    if (last && test(last)) return last;
    await new Promise((ok) => setTimeout(ok, 100));
  }
  throw new Error(`${what} did not come within ${timeout} ms; last report: ${JSON.stringify(last)}`);
}

export const errorsOf = (page) => page.messages.filter((m) => m.type === 'error' || m.type === 'pageerror' || m.type === 'requestfailed');
