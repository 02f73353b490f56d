// Drives Debian's headless Chromium over the DevTools protocol for the web build's tests and
// pictures. Node 18 or later and nothing else: the protocol goes over a pipe to the browser
// (--remote-debugging-pipe), so no WebSocket client is needed; a small static server for
// build-web/out, the browser, and pages whose console lines are collected.

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve as resolvePath, sep } from 'node:path';

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// Serves `root` on 127.0.0.1 (at `port`, else $TUMBLET_WEB_PORT, else a free one); resolves to
// { url, close, sent }.
// A file with a brotli or gzipped copy beside it (name.br, name.gz) goes out as that copy to a
// browser that takes it (brotli first), with Content-Encoding saying so; `sent` counts the bytes
// each path went out as.
export function serve(root, port = Number(process.env.TUMBLET_WEB_PORT || 0)) {
  root = resolvePath(root);
  const sent = new Map();
  const server = createServer((req, res) => {
    let path;
    try {
      path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    } catch {
      res.writeHead(400).end();
      return;
    }
    // Only the files of the page itself, never a path outside it.
    const file = join(root, path === '/' ? 'index.html' : path);
    if (!file.startsWith(root + sep) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      res.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
                      'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding' };
    const accepts = req.headers['accept-encoding'] || '';
    const copy = [['br', '.br'], ['gzip', '.gz']].find(([coding, suffix]) =>
      new RegExp(`\\b${coding}\\b`).test(accepts) &&
      statSync(file + suffix, { throwIfNoEntry: false })?.isFile());
    if (copy) headers['Content-Encoding'] = copy[0];
    const body = readFileSync(copy ? file + copy[1] : file);
    sent.set(path, body.length);
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => server.close(),
      sent,
    }));
  });
}

// The chromium on PATH, or $TUMBLET_CHROMIUM.
function chromiumPath() {
  return process.env.TUMBLET_CHROMIUM || 'chromium';
}

export class Browser {
  static async launch({ width = 540, height = 960, extraArgs = [] } = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'tumblet-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update',
                  '--disable-sync', `--user-data-dir=${profile}`, '--remote-debugging-pipe',
                  // WebGL on the CPU, as a machine with no GPU has it, without the warning.
                  '--enable-unsafe-swiftshader',
                  `--window-size=${width},${height}`, ...extraArgs, 'about:blank'];
    // Chromium's sandbox refuses to start as root; anyone else keeps it.
    if (process.geteuid() === 0) args.unshift('--no-sandbox');
    // Its own process group, so that closing ends its helper processes too. The protocol:
    // commands written to its fd 3, answers and events read from its fd 4, each message ended
    // by a NUL byte.
    const child = spawn(chromiumPath(), args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
                                                detached: true });
    let said = '';
    child.stderr.on('data', chunk => { said = (said + chunk).slice(-4000); });
    const b = new Browser(child, profile);
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('chromium did not start: ' + said)), 30000);
      child.on('error', e => reject(new Error('chromium could not start: ' + e.message)));
      child.on('exit', code => reject(new Error(`chromium ended (${code}): ${said}`)));
      b.send('Browser.getVersion').then(() => { clearTimeout(timer); resolve(); }, reject);
    });
    return b;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.toBrowser = child.stdio[3];
    let pending = Buffer.alloc(0);
    child.stdio[4].on('data', chunk => {
      pending = Buffer.concat([pending, chunk]);
      for (let end = pending.indexOf(0); end >= 0; end = pending.indexOf(0)) {
        const text = pending.subarray(0, end).toString('utf8');
        pending = pending.subarray(end + 1);
        this.receive(JSON.parse(text));
      }
    });
    // A browser that went away answers nothing more: every waiting call fails at once.
    child.on('exit', () => {
      for (const { reject } of this.waiting.values()) reject(new Error('chromium ended'));
      this.waiting.clear();
    });
  }

  receive(message) {
    if (message.id && this.waiting.has(message.id)) {
      const { resolve, reject } = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) reject(new Error(JSON.stringify(message.error)));
      else resolve(message.result);
    } else if (message.method) {
      for (const listen of this.listeners) listen(message);
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const promise = new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
    this.toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    return promise;
  }

  // A new tab showing `url`; `phone` emulates a phone: its pixel density (`scale`), a mobile
  // viewport and touch events.
  async open(url, { width = 540, height = 960, phone = false, scale = 3 } = {}) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await this.send('Runtime.enable', {}, sessionId);
    await this.send('Page.enable', {}, sessionId);
    await this.send('Log.enable', {}, sessionId);
    await this.send('Emulation.setDeviceMetricsOverride',
                    { width, height, deviceScaleFactor: phone ? scale : 1, mobile: phone },
                    sessionId);
    if (phone) {
      await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 },
                      sessionId);
      await this.send('Emulation.setEmitTouchEventsForMouse',
                      { enabled: true, configuration: 'mobile' }, sessionId);
    }
    await page.navigate(url);
    return page;
  }

  // Ends the browser and its helpers, then removes its profile (they write there until they
  // exit).
  async close() {
    this.toBrowser.end();
    if (this.child.exitCode === null) {
      const exited = new Promise(resolve => this.child.once('exit', resolve));
      process.kill(-this.child.pid, 'SIGTERM');
      await exited;
    }
    try {
      rmSync(this.profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch (e) {
      console.error(`warning: the browser profile ${this.profile} stays: ${e.message}`);
    }
  }
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.lines = [];
    // The console's warnings and errors, and the browser's own (a file not found), as
    // { level, text }.
    this.complaints = [];
    this.waiters = [];
    browser.listeners.push(message => {
      if (message.sessionId !== sessionId) return;
      if (message.method === 'Log.entryAdded') {
        const { level, text, url, source } = message.params.entry;
        if (level === 'error' || level === 'warning')
          this.complaints.push({ level, source, text: text + (url ? ' ' + url : '') });
      } else if (message.method === 'Runtime.consoleAPICalled') {
        const text = message.params.args.map(a => a.value ?? a.description ?? '').join(' ');
        const level = message.params.type;
        if (level === 'error' || level === 'warning') this.complaints.push({ level, text });
        this.lines.push(text);
        if (process.env.TUMBLET_WEB_VERBOSE) console.error('  [page] ' + text);
        for (const w of [...this.waiters]) w();
      } else if (message.method === 'Runtime.exceptionThrown') {
        this.lines.push('exception: ' + message.params.exceptionDetails.text + ' ' +
                        (message.params.exceptionDetails.exception?.description ?? ''));
        for (const w of [...this.waiters]) w();
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async navigate(url) {
    this.lines = [];
    this.complaints = [];
    await this.send('Page.navigate', { url });
  }

  // `ignoreCache` also passes the service worker by.
  async reload({ ignoreCache = true } = {}) {
    this.lines = [];
    this.complaints = [];
    await this.send('Page.reload', { ignoreCache });
  }

  // The live game's dump, as the script's `dump` gives it.
  async dump() {
    return JSON.parse(await this.evaluate('UTF8ToString(_tumbletDump())'));
  }

  // A finger down at (x, y), moved through `path`, lifted at its last point: CSS pixels.
  async touch(x, y, path = []) {
    const point = (px, py) => [{ x: px, y: py, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(x, y) });
    let last = [x, y];
    for (const [px, py] of path) {
      await new Promise(r => setTimeout(r, 34));
      await this.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(px, py) });
      last = [px, py];
    }
    await new Promise(r => setTimeout(r, 34));
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    return last;
  }

  // Resolves to the first console line (from `from` on) that `test` accepts.
  waitFor(test, timeoutMs, from = 0) {
    return new Promise((resolve, reject) => {
      const check = () => {
        const found = this.lines.slice(from).find(test);
        if (found === undefined) return false;
        clearTimeout(timer);
        this.waiters = this.waiters.filter(w => w !== check);
        resolve(found);
        return true;
      };
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter(w => w !== check);
        reject(new Error('timed out; the page said:\n' + this.lines.join('\n')));
      }, timeoutMs);
      if (!check()) this.waiters.push(check);
    });
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate',
                              { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.text);
    return r.result.value;
  }

  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  // The JSON lines the page printed (each `dump`).
  dumps() {
    return this.lines.filter(l => l.startsWith('{')).map(l => JSON.parse(l));
  }

  async close() {
    await this.browser.send('Target.closeTarget', { targetId: this.targetId });
  }
}

// The URL of the page with these parameters (script given as lines).
export function pageUrl(base, params) {
  const search = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) search.set(k, Array.isArray(v) ? v.join('\n') : v);
  return base + 'index.html?' + search.toString();
}
