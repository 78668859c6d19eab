#!/usr/bin/env node
// Renders the README's pictures of the browser version from build/web in headless Chromium, the
// game playing itself SECONDS in (5 by default), the whole page as the phone shows it:
//   docs/web-screenshot.png  a phone of 405 x 720 CSS pixels at 2 device pixels each, upright;
//   docs/web-landscape.png   a phone of 844 x 390 at 2, turned, its notch and home indicator
//                            emulated (the interface keeps inside the safe area).
//
//   scripts/build-web && node scripts/web-screenshot.mjs [SECONDS]
import { join } from 'node:path';
import { launch, openGame, phonePage, root, serve } from '../tests/web/browser.mjs';

const seconds = Number(process.argv[2] || 5);
if (!(seconds > 0)) { console.error('usage: node scripts/web-screenshot.mjs [SECONDS]'); process.exit(2); }
const shots = [
  { file: 'web-screenshot.png', width: 405, height: 720, insets: null },
  { file: 'web-landscape.png', width: 844, height: 390, insets: { left: 47, right: 47, bottom: 21 } },
];
const site = await serve();
const browser = await launch({ width: 844, height: 720 });
try {
  for (const s of shots) {
    const context = await browser.createBrowserContext();
    try {
      const page = await phonePage(context, { width: s.width, height: s.height, scale: 2 });
      if (s.insets) await (await page.createCDPSession()).send('Emulation.setSafeAreaInsetsOverride', { insets: s.insets });
      await openGame(page, site.url, '?autoplay=1&seed=3');
      await new Promise((ok) => setTimeout(ok, seconds * 1000));
      const out = join(root, 'docs', s.file);
      await page.screenshot({ path: out });
      console.log(out);
    } finally {
      await context.close();
    }
  }
} finally {
  await browser.close();
  site.server.close();
}
