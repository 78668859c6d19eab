// The three browser engines the browser tests and the benchmark play the game in, launched the same
// way everywhere and driven through one small page interface:
//
//   chromium  Debian's Chromium, headless, WebGL 2 in software (SwiftShader through ANGLE), driven
//             by puppeteer-core over the DevTools protocol;
//   firefox   Debian's Firefox ESR through puppeteer-core's WebDriver BiDi support, in a window on a
//             virtual X display (headless Firefox has no software WebGL; llvmpipe draws here);
//   webkit    WebKitGTK's MiniBrowser through Debian's WebKitWebDriver (W3C WebDriver over HTTP),
//             in a window on the same virtual X display.
//
// scripts/install-deps --web installs all three and Xvfb. Each browser runs with a profile of its
// own that close() removes; the virtual display starts with the first window that needs it and
// ends with this process.
//
//   const browser = await launchEngine('webkit', { width: 405, height: 720 });
//   const page = await browser.newPage();
//   await page.goto(url);
//   await page.evaluate((a) => a + 1, 41);     // a function and plain arguments, in every engine
//   await page.pointer.tap(200, 400);           // CSS pixels from the page's top-left
//   await browser.close();
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import puppeteer from 'puppeteer-core';

export const ENGINES = ['chromium', 'firefox', 'webkit'];

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// The first of `names` on PATH, or the setting `variable`, or one of the `fixed` paths.
function findProgram(what, variable, names, fixed = []) {
  if (process.env[variable]) return process.env[variable];
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of names) {
      const p = join(dir, name);
      if (dir && existsSync(p)) return p;
    }
  }
  for (const p of fixed) if (existsSync(p)) return p;
  throw new Error(`no ${what} found (scripts/install-deps --web installs it; or set ${variable})`);
}

export const findChromium = () => findProgram('Chromium', 'AXE_CHROMIUM', ['chromium', 'chromium-browser']);
export const findFirefox = () => findProgram('Firefox', 'AXE_FIREFOX', ['firefox-esr', 'firefox']);
export const findWebKitDriver = () => findProgram('WebKitWebDriver', 'AXE_WEBKIT_DRIVER', ['WebKitWebDriver']);
export const findMiniBrowser = () => findProgram('WebKitGTK MiniBrowser', 'AXE_MINIBROWSER', [],
  ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
    '/usr/libexec/webkit2gtk-4.1/MiniBrowser']);

// ------------------------------------------------------------------ the virtual X display

let display = null;  // Promise of ':N', one Xvfb for the whole process

// An X display for the windowed engines: the DISPLAY already set when AXE_USE_DISPLAY=1, else an
// Xvfb of our own on a free display number (it picks the number itself and tells it on a pipe).
export function virtualDisplay() {
  if (process.env.AXE_USE_DISPLAY === '1' && process.env.DISPLAY) return Promise.resolve(process.env.DISPLAY);
  if (display) return display;
  display = new Promise((resolve, reject) => {
    const xvfb = findProgram('Xvfb', 'AXE_XVFB', ['Xvfb']);
    const child = spawn(xvfb, ['-displayfd', '3', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp', '-noreset'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'], detached: false });
    let told = '', errors = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb told no display within 20 s: ${errors}`)), 20000);
    child.stderr.on('data', (d) => { errors = (errors + d).slice(-2000); });
    child.stdio[3].on('data', (d) => {
      told += d;
      const m = /^(\d+)\n/.exec(told);
      if (m) { clearTimeout(timer); resolve(`:${m[1]}`); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`Xvfb ended (${code}): ${errors}`)); display = null; });
    child.unref();
    child.stdio[3].unref?.();
    child.stderr.unref?.();
    // The display goes with this process, however it ends.
    process.on('exit', () => { try { child.kill(); } catch { /* gone already */ } });
  });
  return display;
}

// ------------------------------------------------------------------ pages

// What every engine's page offers the tests. Coordinates are CSS pixels from the page's top-left.
class Page {
  constructor(engine) {
    this.engine = engine;
  }
  // Waits until `fn(...args)` is truthy in the page; returns its value.
  async waitFor(fn, { timeout = 30000, what = 'the page', args = [], polling = 50 } = {}) {
    const end = Date.now() + timeout;
    let last;
    for (;;) {
      try {
        last = await this.evaluate(fn, ...args);
        if (last) return last;
      } catch (e) {
        // A page on its way to another document answers nothing for a moment.
        last = String(e && e.message || e);
      }
      if (Date.now() > end) throw new Error(`${what} did not come within ${timeout} ms (last: ${JSON.stringify(last)})`);
      await sleep(polling);
    }
  }
  // The page's viewport in CSS pixels and its device pixel ratio.
  viewport() {
    return this.evaluate(() => ({ width: innerWidth, height: innerHeight, scale: devicePixelRatio }));
  }
}

// Chromium and Firefox through puppeteer: `raw` is puppeteer's own page, for what only it offers.
class PuppeteerPage extends Page {
  constructor(engine, raw, { touch }) {
    super(engine);
    this.raw = raw;
    this.touch = touch;
    this.messages = [];
    raw.on('console', (m) => this.messages.push({ type: m.type(), text: m.text() }));
    raw.on('pageerror', (e) => this.messages.push({ type: 'pageerror', text: String(e) }));
    raw.on('requestfailed', (r) => this.messages.push({ type: 'requestfailed', text: `${r.url()} ${r.failure()?.errorText}` }));
    let held = null;
    const mouse = raw.mouse, screen = raw.touchscreen;
    // One finger (or the mouse's left button): down, moves, up.
    this.pointer = {
      kind: touch ? 'touch' : 'mouse',
      down: async (x, y) => {
        if (touch) held = await screen.touchStart(x, y);
        else { await mouse.move(x, y); await mouse.down(); }
      },
      move: async (x, y) => {
        if (touch) { if (held) await held.move(x, y); } else await mouse.move(x, y);
      },
      up: async () => {
        if (touch) { if (held) await held.end(); held = null; } else await mouse.up();
      },
      tap: async (x, y) => {
        if (touch) await screen.tap(x, y);
        else await mouse.click(x, y);
      },
    };
  }
  goto(url, { timeout = 60000 } = {}) { return this.raw.goto(url, { waitUntil: 'load', timeout }); }
  reload({ timeout = 60000 } = {}) { return this.raw.reload({ waitUntil: 'load', timeout }); }
  evaluate(fn, ...args) { return this.raw.evaluate(fn, ...args); }
  setViewport({ width, height, scale = 1 }) {
    return this.raw.setViewport({ width, height, deviceScaleFactor: scale, isMobile: this.touch && this.engine === 'chromium', hasTouch: this.touch });
  }
  screenshot() { return this.raw.screenshot(); }
  errors() { return this.messages.filter((m) => m.type === 'error' || m.type === 'pageerror' || m.type === 'requestfailed'); }
  close() { return this.raw.close(); }
}

// WebKitGTK through W3C WebDriver. Scripts are sent as text: a function's source and JSON arguments.
// WebDriver keeps no console, so errors() reads what the page itself kept (page.js's window.axeErrors).
class WebDriverPage extends Page {
  constructor(engine, session) {
    super(engine);
    this.session = session;
    const act = (actions) => session.command('POST', '/actions', {
      actions: [{ type: 'pointer', id: 'finger', parameters: { pointerType: 'mouse' }, actions }],
    });
    const at = (x, y) => ({ type: 'pointerMove', duration: 0, x: Math.round(x), y: Math.round(y), origin: 'viewport' });
    this.pointer = {
      kind: 'mouse',
      down: (x, y) => act([at(x, y), { type: 'pointerDown', button: 0 }]),
      move: (x, y) => act([at(x, y)]),
      up: () => act([{ type: 'pointerUp', button: 0 }]),
      tap: (x, y) => act([at(x, y), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]),
    };
  }
  async goto(url) {
    await this.session.command('POST', '/url', { url });
  }
  async reload() {
    await this.session.command('POST', '/refresh', {});
  }
  evaluate(fn, ...args) {
    const script = typeof fn === 'function' ? `return (${fn}).apply(null, arguments);` : `return (${fn});`;
    return this.session.command('POST', '/execute/sync', { script, args });
  }
  // The window is sized so that its web view has the asked size, as near as the window allows.
  async setViewport({ width, height }) {
    for (let i = 0; i < 3; ++i) {
      const v = await this.viewport();
      if (v.width === width && v.height === height) return;
      const rect = await this.session.command('GET', '/window/rect');
      await this.session.command('POST', '/window/rect', { width: rect.width + width - v.width, height: rect.height + height - v.height });
    }
  }
  async screenshot() {
    return Buffer.from(await this.session.command('GET', '/screenshot'), 'base64');
  }
  errors() {
    return this.evaluate(() => (window.axeErrors || []).map((text) => ({ type: 'error', text })));
  }
  close() { return Promise.resolve(); }
}

// ------------------------------------------------------------------ browsers

// A process as /proc tells it: its id and start time (which tell it from a later process given the
// same id), or null once it is gone.
function processOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return { pid, started: stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19] };
  } catch {
    return null;
  }
}

// The processes `pid` started (Linux: /proc), as far as they are still its children.
function childrenOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').split(/\s+/).filter(Boolean).map(Number)
      .map(processOf).filter(Boolean);
  } catch {
    return [];
  }
}

// Ends `p` (from processOf) if it is still that very process.
function endProcess(p) {
  const now = processOf(p.pid);
  if (!now || now.started !== p.started) return;
  try { process.kill(p.pid, 'SIGKILL'); } catch { /* gone meanwhile */ }
}

async function freePort() {
  return new Promise((ok, no) => {
    const s = createServer();
    s.once('error', no);
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => ok(port)); });
  });
}

async function launchChromium({ width, height, extra }) {
  const profile = mkdtempSync(join(tmpdir(), 'axeoar-chromium-'));
  const args = [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic', '--mute-audio',
    '--autoplay-policy=no-user-gesture-required', '--disable-renderer-backgrounding',
    '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows',
    `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
    ...extra,
  ];
  // Chromium's sandbox cannot start as root; users' machines keep it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, args, defaultViewport: null, timeout: 60000, protocolTimeout: 120000,
  });
  return { browser, profile };
}

async function launchFirefox({ width, height, extra }) {
  const profile = mkdtempSync(join(tmpdir(), 'axeoar-firefox-'));
  const env = { ...process.env, DISPLAY: await virtualDisplay(), MOZ_CRASHREPORTER_DISABLE: '1' };
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: findFirefox(), headless: false, userDataDir: profile, env,
    args: [`--width=${width}`, `--height=${height}`, ...extra], defaultViewport: null, timeout: 60000, protocolTimeout: 120000,
    extraPrefsFirefox: {
      // WebGL 2 on the virtual display's software GL; touch events as a phone has them; sound
      // without a gesture and no first-run pages, updates or telemetry.
      'webgl.force-enabled': true,
      'dom.w3c_touch_events.enabled': 1,
      'media.autoplay.default': 0,
      'media.autoplay.blocking_policy': 0,
      'browser.shell.checkDefaultBrowser': false,
      'datareporting.policy.dataSubmissionEnabled': false,
      'toolkit.telemetry.reportingpolicy.firstRun': false,
      'app.update.disabledForTesting': true,
      'browser.sessionstore.resume_from_crash': false,
    },
  });
  return { browser, profile };
}

// One WebDriver session of WebKitWebDriver, which starts MiniBrowser in automation mode.
async function launchWebKit({ width, height }) {
  const port = await freePort();
  // WebKitGTK 2.50's JavaScript engine now and then gets a long loop of the game's code wrong as it
  // moves the loop from its interpreter into its compiler mid-run (a trap out of bounds, or a number
  // read wrong from the game's data), most of all on a busy machine; the page starts the game again
  // after a trap, but a run of tests must not hang on the engine's fault. The tests keep that step
  // off unless the caller's environment says otherwise (JSC_useWasmIPIntLoopOSR=1 to see it).
  const env = { JSC_useWasmIPIntLoopOSR: '0', ...process.env, DISPLAY: await virtualDisplay() };
  const driver = spawn(findWebKitDriver(), [`--port=${port}`, '--host=127.0.0.1'], { stdio: ['ignore', 'ignore', 'pipe'], env });
  let driverLog = '';
  driver.stderr.on('data', (d) => { driverLog = (driverLog + d).slice(-4000); });
  const exited = new Promise((ok) => driver.once('exit', ok));
  const base = `http://127.0.0.1:${port}`;
  let sessionId = null;
  const command = async (method, path, body, { timeout = 120000 } = {}) => {
    const url = base + (sessionId && path[0] === '/' && !path.startsWith('/session') ? `/session/${sessionId}${path}` : path);
    const r = await fetch(url, {
      method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeout),
    });
    const answer = await r.json().catch(() => ({}));
    if (!r.ok) throw new Error(`WebKitWebDriver ${method} ${path}: ${answer.value?.error || r.status} ${answer.value?.message || ''}`);
    return answer.value;
  };
  // The driver listens once it has started.
  for (let i = 0; ; ++i) {
    try { await command('GET', '/status', undefined, { timeout: 2000 }); break; } catch (e) {
      if (i > 100 || driver.exitCode !== null) { driver.kill(); throw new Error(`WebKitWebDriver did not start: ${e.message} ${driverLog}`); }
      await sleep(100);
    }
  }
  const created = await command('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: findMiniBrowser(), args: ['--automation'] } } },
  });
  sessionId = created.sessionId;
  const session = { command, version: created.capabilities?.browserVersion };
  // The browser the driver started: a driver that ends with its session (its page's process died)
  // leaves it running, holding the test server's connections open, and the test would never end.
  const browsers = childrenOf(driver.pid);
  await command('POST', '/window/rect', { width, height });
  const close = async () => {
    try { await command('DELETE', `/session/${sessionId}`, undefined, { timeout: 20000 }); } catch { /* a hung browser goes below */ }
    driver.kill();
    await Promise.race([exited, sleep(5000)]);
    if (driver.exitCode === null) driver.kill('SIGKILL');
    browsers.forEach(endProcess);
  };
  return { session, close };
}

// A fresh browser of `engine` (one of ENGINES): { engine, version, newPage(), close() }. A new page
// is `width` x `height` CSS pixels at `scale` device pixels each; `touch` makes its pointer a finger
// (Chromium and Firefox; WebKitGTK's driver plays the mouse). `extra` adds command-line switches.
export async function launchEngine(engine, { width = 405, height = 720, scale = 1, touch = true, extra = [] } = {}) {
  if (engine === 'chromium' || engine === 'firefox') {
    const { browser, profile } = await (engine === 'chromium' ? launchChromium : launchFirefox)({ width, height, extra });
    const closeBrowser = browser.close.bind(browser);
    return {
      engine,
      version: await browser.version(),
      raw: browser,
      async newPage({ context = null, ...size } = {}) {
        const raw = await (context || browser).newPage();
        const page = new PuppeteerPage(engine, raw, { touch });
        await page.setViewport({ width, height, scale, ...size });
        return page;
      },
      async close() {
        try { await closeBrowser(); } finally { rmSync(profile, { recursive: true, force: true }); }
      },
    };
  }
  if (engine === 'webkit') {
    const { session, close } = await launchWebKit({ width, height });
    let page = null;
    return {
      engine,
      version: `WebKitGTK ${session.version}`,
      // WebDriver drives the one window of its session: every page is that window.
      async newPage(size = {}) {
        page = page || new WebDriverPage(engine, session);
        await page.setViewport({ width, height, ...size });
        return page;
      },
      close,
    };
  }
  throw new Error(`no browser engine '${engine}' (one of ${ENGINES.join(', ')})`);
}
