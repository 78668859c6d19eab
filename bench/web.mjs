// The browser build's figures (run by bench/web): the download's size, the time from navigation to
// the first frame and to the first answered tap (cold: a fresh browser process each time, as a new
// player comes; warm: fresh contexts in one running browser), the long tasks of a cold start with
// the processor slowed 4 times (as on a mid-range phone), frames per second over seconds of autoplay at a
// phone's and at the design's resolution, and the page's memory. Headless Chromium with WebGL 2 in
// software (SwiftShader), as the browser tests use; a GPU makes frames much cheaper.
//
//   node bench/web.mjs [--runs N] [--seconds S] [--json FILE]
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync, brotliCompressSync, constants } from 'node:zlib';
import { launch, phonePage, report, serve, siteDir } from '../tests/web/browser.mjs';

const opt = { runs: 5, seconds: 10, json: null };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  const a = argv[i];
  if ((a === '--runs' || a === '--seconds') && i + 1 < argv.length && Number(argv[i + 1]) > 0) opt[a.slice(2)] = Number(argv[++i]);
  else if (a === '--json' && i + 1 < argv.length) opt.json = argv[++i];
  else { console.error('usage: node bench/web.mjs [--runs N] [--seconds S] [--json FILE]'); process.exit(2); }
}

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN; };
const kb = (n) => (n / 1024).toFixed(1).padStart(8);
const mb = (n) => (n / (1 << 20)).toFixed(2);
const out = { sizes: {}, load: {}, fps: {}, memory: {} };

// Before the page's own scripts: every animation frame's callback is timed (the game's frame runs
// in one), and the original requestAnimationFrame is kept for the benchmark's own counting.
async function timeFrames(page) {
  await page.evaluateOnNewDocument(() => {
    const raf = window.requestAnimationFrame.bind(window);
    window.axeRaf = raf;
    window.axeFrames = [];  // start, end of every timed callback (ms after navigation)
    window.requestAnimationFrame = (cb) => raf((t) => {
      const s = performance.now();
      try { cb(t); } finally { if (window.axeFrames.length < 200000) window.axeFrames.push(s, performance.now()); }
    });
  });
}

// ---------------------------------------------------------------- download size
{
  const files = ['axeoar.wasm', 'axeoar.data', 'axeoar.js', 'index.html', 'page.js'];
  const total = { raw: 0, gzip: 0, brotli: 0 };
  console.log('download (KiB)          raw     gzip   brotli');
  for (const f of files) {
    const path = join(siteDir, f);
    if (!existsSync(path)) throw new Error(`${path} is missing: build the browser version first (scripts/build-web)`);
    const raw = readFileSync(path);
    const row = {
      raw: raw.length,
      gzip: gzipSync(raw, { level: 9 }).length,
      brotli: brotliCompressSync(raw, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: raw.length } }).length,
    };
    out.sizes[f] = row;
    for (const k of Object.keys(total)) total[k] += row[k];
    console.log(`  ${f.padEnd(14)} ${kb(row.raw)} ${kb(row.gzip)} ${kb(row.brotli)}`);
  }
  out.sizes.total = total;
  console.log(`  ${'all'.padEnd(14)} ${kb(total.raw)} ${kb(total.gzip)} ${kb(total.brotli)}   (${mb(total.gzip)} MiB gzip, ${mb(total.brotli)} MiB brotli)`);
}

const site = await serve();
try {
  // -------------------------------------------------------------- load: first frame, first answered tap
  // One visit: navigation to the first frame, and to the end of the frame that took the first tap
  // the game answers (a tap on the start control swings the camera into play: the phase is "Start").
  const W = 405, H = 720;
  // `slowdown`: the page's processor slowed that many times (DevTools' CPU throttling), as a
  // mid-range phone runs it; the long tasks (over 50 ms) on its main thread are kept then.
  async function visit(context, { slowdown = 1 } = {}) {
    const page = await phonePage(context, { width: W, height: H, scale: 1 });
    await timeFrames(page);
    if (slowdown > 1) {
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
      await page.evaluateOnNewDocument(() => {
        window.axeLongTasks = [];  // [start, duration] in ms after navigation
        try {
          new PerformanceObserver((list) => {
            for (const e of list.getEntries()) window.axeLongTasks.push([e.startTime, e.duration]);
          }).observe({ type: 'longtask', buffered: true });
        } catch { /* no long-task timing in this browser */ }
      });
    }
    await page.goto(site.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.axeTimes && window.axeTimes.firstFrame !== null, { timeout: 60000, polling: 10 });
    const times = await page.evaluate(() => ({ ...window.axeTimes }));
    let interactive = null;
    for (let t = 0; t < 10 && interactive === null; ++t) {
      const at = await page.evaluate(() => performance.now());
      await page.touchscreen.tap(W / 2, H * 0.6);
      const until = Date.now() + 3000;
      let r = null;
      while (Date.now() < until && (r = await report(page))?.phase === 'Prepare') await sleep(50);
      if (r && r.phase !== 'Prepare') {
        interactive = await page.evaluate((after) => {
          const f = window.axeFrames;
          for (let i = 0; i < f.length; i += 2) if (f[i] >= after) return f[i + 1];
          return null;
        }, at);
      }
    }
    // The long tasks from navigation to the end of the frame that took the tap.
    const longTasks = slowdown > 1
      ? await page.evaluate((until) => window.axeLongTasks.filter(([at]) => until === null || at < until), interactive)
      : null;
    return { lastByte: times.lastByte, firstFrame: times.firstFrame, interactive, longTasks };
  }
  const summary = (runs) => {
    const pick = (k) => runs.map((r) => r[k]).filter((v) => v !== null);
    return { runs, lastByte: median(pick('lastByte')), firstFrame: median(pick('firstFrame')), interactive: median(pick('interactive')) };
  };
  const show = (what, m) => {
    console.log(`\n${what} (median; every run: first frame ${m.runs.map((r) => r.firstFrame.toFixed(0)).join(', ')} ms)`);
    console.log(`  last byte of code and data ${m.lastByte.toFixed(0).padStart(6)} ms after navigation`);
    console.log(`  first frame                ${m.firstFrame.toFixed(0).padStart(6)} ms`);
    console.log(`  interactive (a tap taken)  ${m.interactive.toFixed(0).padStart(6)} ms`);
  };
  {
    // Cold, as a new player comes: a fresh browser process each time, its caches empty.
    const runs = [];
    for (let i = 0; i < opt.runs; ++i) {
      const browser = await launch({ width: W, height: H });
      try { runs.push(await visit(browser)); } finally { await browser.close(); }
    }
    out.load.cold = summary(runs);
    show(`load, cold: ${opt.runs} fresh browser processes at ${W} x ${H}`, out.load.cold);
  }
  {
    // Cold with the processor slowed 4 times: how long the start holds the page's main thread at
    // once (a task over 50 ms delays a touch noticeably).
    const runs = [];
    for (let i = 0; i < Math.min(opt.runs, 3); ++i) {
      const browser = await launch({ width: W, height: H });
      try { runs.push(await visit(browser, { slowdown: 4 })); } finally { await browser.close(); }
    }
    const counts = runs.map((r) => r.longTasks.length);
    const longest = runs.map((r) => Math.max(0, ...r.longTasks.map(([, d]) => d)));
    out.load.slow = { ...summary(runs), longTasks: median(counts), longest: median(longest) };
    console.log(`\nload, cold with the processor slowed 4 times: ${runs.length} fresh browser processes at ${W} x ${H} (median)`);
    console.log(`  first frame                ${out.load.slow.firstFrame.toFixed(0).padStart(6)} ms`);
    console.log(`  interactive (a tap taken)  ${out.load.slow.interactive.toFixed(0).padStart(6)} ms`);
    console.log(`  tasks over 50 ms before    ${String(median(counts)).padStart(6)}    (every run: ${counts.join(', ')})`);
    console.log(`  the longest of them        ${median(longest).toFixed(0).padStart(6)} ms (every run: ${longest.map((d) => d.toFixed(0)).join(', ')}; all of one run: ${runs[0].longTasks.map(([, d]) => d.toFixed(0)).join(', ')})`);
  }
  {
    // Warm: new contexts in one browser that has started before (an empty HTTP cache, no service
    // worker, no saved game each time, but the browser's own start-up and GPU process paid).
    const browser = await launch({ width: W, height: H });
    const runs = [];
    try {
      for (let i = 0; i < opt.runs; ++i) {
        const context = await browser.createBrowserContext();
        try { runs.push(await visit(context)); } finally { await context.close(); }
      }
    } finally {
      await browser.close();
    }
    out.load.warm = summary(runs);
    show(`load, warm: ${opt.runs} fresh contexts in one browser at ${W} x ${H}`, out.load.warm);
  }

  // -------------------------------------------------------------- frames per second over autoplay, memory
  console.log(`\nautoplay, ${opt.seconds} s of play (frames per second; frame times in ms)`);
  for (const [W, H] of [[405, 720], [1080, 1920]]) {
    const browser = await launch({ width: W, height: H });
    try {
      const page = await phonePage(browser, { width: W, height: H, scale: 1 });
      await timeFrames(page);
      await page.goto(site.url + '?autoplay=1', { waitUntil: 'load' });
      await page.waitForFunction(() => window.axeTimes && window.axeTimes.firstFrame !== null, { timeout: 60000, polling: 50 });
      // Autoplay taps the start control itself; the count starts once he is under way.
      const end = Date.now() + 30000;
      while (Date.now() < end && (await report(page))?.phase !== 'Play') await sleep(100);
      const canvas = await page.$eval('#canvas', (c) => [c.width, c.height]);
      const from = await page.evaluate(() => window.axeFrames.length);
      const frames = await page.evaluate((seconds) => new Promise((done) => {
        const stamps = [];
        const stop = performance.now() + seconds * 1000;
        const tick = (t) => { stamps.push(t); if (t < stop) window.axeRaf(tick); else done(stamps); };
        window.axeRaf(tick);
      }), opt.seconds);
      // The game's own work per frame: how long its animation frame callbacks ran.
      const work = await page.evaluate((from) => {
        const f = window.axeFrames, d = [];
        for (let i = from; i + 1 < f.length; i += 2) d.push(f[i + 1] - f[i]);
        return d;
      }, from);
      const gaps = frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
      const span = (frames[frames.length - 1] - frames[0]) / 1000;
      const fps = (frames.length - 1) / span;
      const p95 = gaps[Math.floor(gaps.length * 0.95)];
      const memory = await page.evaluate(() => ({
        // The whole linear memory: it starts at 32 MiB and would grow only if the game needed more.
        wasm: typeof wasmMemory !== 'undefined' ? wasmMemory.buffer.byteLength : null,
        js: performance.memory ? performance.memory.usedJSHeapSize : null,
      }));
      const r = await report(page);
      out.fps[`${W}x${H}`] = { canvas, fps, median: median(gaps), p95, max: gaps[gaps.length - 1], work: median(work), phase: r?.phase, level: r?.level, result: r?.result };
      out.memory[`${W}x${H}`] = memory;
      console.log(`  ${`${W} x ${H}`.padEnd(12)} canvas ${canvas.join(' x ').padEnd(12)} ${fps.toFixed(1).padStart(5)} fps   median ${median(gaps).toFixed(1)}  95% ${p95.toFixed(1)}  worst ${gaps[gaps.length - 1].toFixed(1)}, the game's own work ${median(work).toFixed(1)}`);
      console.log(`  ${''.padEnd(12)} memory: wasm heap ${mb(memory.wasm)} MiB, JavaScript heap ${memory.js === null ? '?' : mb(memory.js)} MiB (then: level ${r?.level}, ${r?.phase}${r?.result ? `, ${r.result}` : ''})`);
    } finally {
      await browser.close();
    }
  }
} finally {
  site.server.close();
}

if (opt.json) writeFileSync(opt.json, JSON.stringify(out, null, 2) + '\n');
