#!/usr/bin/env node
// Renders the README's picture of the browser version: the built game (build/web) in headless
// Chromium as a phone of 405 x 720 CSS pixels at 2 device pixels each, playing itself, SECONDS in
// (12 by default), the whole page as the phone shows it: docs/web-screenshot.png.
//
//   scripts/build-web && node scripts/web-screenshot.mjs [SECONDS]
import { join } from 'node:path';
import { launch, openGame, phonePage, root, serve } from '../tests/web/browser.mjs';

const seconds = Number(process.argv[2] || 12);
if (!(seconds > 0)) { console.error('usage: node scripts/web-screenshot.mjs [SECONDS]'); process.exit(2); }
const out = join(root, 'docs', 'web-screenshot.png');
const site = await serve();
const browser = await launch({ width: 405, height: 720 });
try {
  const page = await phonePage(browser, { width: 405, height: 720, scale: 2 });
  await openGame(page, site.url, '?autoplay=1&seed=3');
  await new Promise((ok) => setTimeout(ok, seconds * 1000));
  await page.screenshot({ path: out });
  console.log(out);
} finally {
  await browser.close();
  site.server.close();
}
