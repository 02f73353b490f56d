// The browser test of the web build: in headless Chromium, from an empty save, a scripted run
// is played on a test save and its dumps checked; a reload finds the save carried over; the
// player's save never sees it; a second tab is kept away from the save; a damaged save is set
// aside as on the desktop. Then the phone pass: 390 x 844 at 3x with touch and the browser's
// real autoplay rule (see phonePass below), where the WebGL context is also lost and restored.
//   node tools/web-test.mjs OUT_DIR [--pictures DIR]
// With --pictures it also writes web-garden.png, web-run.png and the phone pass's web-phone-*.png
// to DIR and prints the time to the first frame and the frame rate.

import { readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Browser, pageUrl, serve } from './web-browser.mjs';

const out = resolve(process.argv[2] || 'build-web/out');
const picturesAt = process.argv.indexOf('--pictures');
const pictures = picturesAt > 0 ? resolve(process.argv[picturesAt + 1]) : null;
const kScriptTimeout = 180000;

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// On the first run the spotted window is closed, then the creature climbs by a tap every 25
// frames until it falls.
const climb = ['frames 90', 'dump', 'press CloseSpottedWindow', 'frames 30'];
for (let i = 0; i < 40; ++i) climb.push('tap', 'frames 25');
climb.push('wait 4', 'dump');

const server = await serve(out);
const browser = await Browser.launch();

// A closed tab lets go of the save a moment later: opens `url` until it gets the save, then
// waits for the line `ready` accepts.
async function openWhenFree(url, ready, size = undefined, within = browser) {
  const page = await within.open(url, size);
  for (let tries = 0; ; ++tries) {
    const said = await page.waitFor(l => ready(l) || l.includes('another tab'), kScriptTimeout);
    if (ready(said)) return page;
    if (tries === 20) throw new Error('the save stayed held by a closed tab');
    await new Promise(r => setTimeout(r, 250));
    await page.reload();
  }
}
try {
  // ---- a scripted run from an empty save ----
  const page = await browser.open(pageUrl(server.url, { scene: 'run', seed: 5, script: climb }));
  await page.waitFor(l => l === 'script done', kScriptTimeout);
  let dumps = page.dumps();
  check(dumps.length === 2, `the run printed its two dumps (${dumps.length})`);
  const [start, end] = dumps;
  check(start && start.frame === 90 && start.scene === 'run', 'the first dump is frame 90 of a run');
  check(start && start.store.Highscore === undefined, 'the save starts empty');
  check(end && end.run.score > 0, `the creature climbed (score ${end?.run.score})`);
  check(end && end.store.Highscore === end.run.score, 'the fall saved the best score');
  check(end && end.store.pending.length === 0, 'nothing is left pending');
  check(!page.lines.some(l => l.startsWith('exception')), 'no exception on the page');

  // ---- the save carried over a reload ----
  await page.navigate(pageUrl(server.url, { scene: 'run', seed: 5, script: 'dump' }));
  await page.waitFor(l => l === 'script done', kScriptTimeout);
  const [after] = page.dumps();
  const saved = s => JSON.stringify(Object.entries(s).filter(([k]) => k !== 'pending').sort());
  check(after && saved(after.store) === saved(end.store),
        'a reload finds the save as the run left it');

  // ---- a second tab keeps away from the save ----
  // The tab keeps the save while it is open, script or not.
  await page.close();
  const first = await openWhenFree(pageUrl(server.url, { scene: 'run', seed: 5 }),
                                   l => l.startsWith('tumblet: first frame'));
  // The scripted run played on a test save of its own.
  const player = await first.dump();
  check(player.store.Highscore === undefined && player.audio !== undefined,
        "a page with a script never touched the player's save");
  // A key is a tap, as on the desktop: it plays the first frames without a fault.
  await first.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ' ', code: 'Space',
                                               windowsVirtualKeyCode: 32, text: ' ' });
  await first.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ' ', code: 'Space',
                                               windowsVirtualKeyCode: 32 });
  const second = await browser.open(pageUrl(server.url, { scene: 'run', seed: 5 }));
  const said = await second.waitFor(l => l.includes('open in another tab'), 60000);
  check(said !== undefined, 'a second tab says the game is open in another tab');
  await new Promise(r => setTimeout(r, 500));
  check(!second.lines.some(l => l.startsWith('tumblet: first frame')), 'the second tab ran nothing');
  await second.close();
  check(!first.lines.some(l => l.startsWith('exception')), 'the played tab ran without a fault');

  // ---- a hidden tab pauses: its picture stands still, and it is paused when shown again ----
  const setHidden = hidden => first.evaluate(`
    Object.defineProperty(document, 'hidden', { value: ${hidden}, configurable: true });
    Object.defineProperty(document, 'visibilityState',
                          { value: '${hidden ? 'hidden' : 'visible'}', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'))`);
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  const shot = async () => (await first.screenshot()).toString('base64');
  // The second tab was the browser's front one: until the first is brought back, the browser
  // may throttle its frames to nothing, and "playing" would look like standing still.
  await first.send('Page.bringToFront');
  await sleep(300);
  // Behind the second tab it was hidden, so it came back paused: Escape resumes.
  if ((await first.dump()).paused) {
    for (const type of ['keyDown', 'keyUp'])
      await first.send('Input.dispatchKeyEvent',
                       { type, key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 });
    await sleep(300);
  }
  const playing = [await shot(), (await sleep(700), await shot())];
  await setHidden(true);
  await sleep(300);
  const hidden = [await shot(), (await sleep(1000), await shot())];
  await setHidden(false);
  await sleep(700);
  const shown = await shot();
  check(playing[0] !== playing[1], 'a played tab moves');
  check(hidden[0] === hidden[1], 'a hidden tab stands still');
  // Back on show, the player finds the pause panel over the run.
  check(shown !== hidden[1] && (await first.dump()).paused, 'a tab shown again comes back paused');

  if (pictures) {
    console.log(first.lines.find(l => l.startsWith('tumblet: first frame')));
    await new Promise(r => setTimeout(r, 1000));
    const fps = await first.evaluate(`new Promise(done => {
      let n = 0; const t0 = performance.now();
      const tick = () => { n++; const t = performance.now() - t0;
        if (t < 3000) requestAnimationFrame(tick); else done(n * 1000 / t); };
      requestAnimationFrame(tick); })`);
    console.log(`frame rate: ${fps.toFixed(1)} frames per second`);
  }
  await first.close();

  if (pictures) {
    // A run a few steps up, taken while its script goes on.
    const steps = climb.slice(0, 4);
    for (let i = 0; i < 6; ++i) steps.push('tap', 'frames 25');
    const run = await openWhenFree(pageUrl(server.url, { scene: 'run', seed: 5,
                                                         script: [...steps, 'dump', 'frames 600'] }),
                                   l => l.startsWith('{"') && JSON.parse(l).frame > 90);
    writeFileSync(join(pictures, 'web-run.png'), await run.screenshot());
    await run.close();
    // A wide window: the page letterboxes the game's 9:16 screen.
    const garden = await openWhenFree(pageUrl(server.url, { seed: 5, scene: 'home' }),
                                      l => l.startsWith('tumblet: first frame'),
                                      { width: 960, height: 720 });
    await new Promise(r => setTimeout(r, 1500));
    writeFileSync(join(pictures, 'web-garden.png'), await garden.screenshot());
    await garden.close();
  }

  // ---- a damaged save is set aside, as on the desktop ----
  const damage = await openWhenFree(pageUrl(server.url, { scene: 'run', script: 'dump' }),
                                    l => l === 'script done');
  await damage.evaluate(`(FS.writeFile('/test-saves/script/progress.db',
                                       'not a save at all, '.repeat(300)),
                          new Promise(done => FS.syncfs(false, done)))`);
  await damage.reload();
  await damage.waitFor(l => l === 'script done', kScriptTimeout);
  const named = damage.lines.find(l => l.includes('error:') && l.includes('damaged'));
  check(named !== undefined, 'a damaged save is reported');
  const [fresh] = damage.dumps();
  check(fresh && fresh.store.Highscore === undefined, 'the game starts on a fresh save');
  const kept = await damage.evaluate(
    `FS.readdir('/test-saves/script').filter(f => f.includes('.damaged-'))`);
  check(kept.length === 1, 'the damaged file is kept beside it');
  await damage.close();
} catch (e) {
  console.log('FAIL ' + e.message);
  failures++;
} finally {
  await browser.close();
}

try {
  await phonePass();
} catch (e) {
  console.log('FAIL ' + e.message);
  failures++;
}
server.close();

// ---- the phone pass ----
// A phone at 390 x 844 CSS pixels, 3x, touch only, with the browser's real autoplay rule: the
// first touch starts the sound; nothing of the page covers the canvas; the drawing buffer is
// capped and the frame rate holds; a drag moves the age slider; the on-screen Pause pauses and
// its Sound switch outlives a reload; a hidden tab comes back paused; the page is installable
// and plays offline; the console stays quiet; the download is small and starts fast.
async function phonePass() {
  const kPhone = { width: 390, height: 844, phone: true, scale: 3 };
  // The size at its aim (1.29 MB measured). The start guards against growth at what the page
  // measures now: a first frame 1.25 to 1.4 times the bare page's while the machine has cores
  // to spare (1.26 in this test), but 1.5 to 1.7 (1.63 in this test) when it has more to do
  // than cores; the aim is 1.5 times.
  const kSizeLimit = 1.4e6;
  const kStartRatio = 2.5;
  const kFrameRate = 45;
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  // The game's 540 x 960 screen letterboxed in the phone's viewport: logical to CSS pixels.
  const scale = Math.min(kPhone.width / 540, kPhone.height / 960);
  const css = (x, y) => [(kPhone.width - 540 * scale) / 2 + x * scale,
                         (kPhone.height - 960 * scale) / 2 + y * scale];
  const tap = (page, x, y) => page.touch(...css(x, y));
  const until = async (page, test, what, ms = 20000) => {
    for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) {
      const d = await page.dump();
      if (test(d)) return d;
    }
    throw new Error('timed out waiting for ' + what);
  };
  const phone = await Browser.launch({
    width: kPhone.width, height: kPhone.height,
    extraArgs: ['--autoplay-policy=document-user-activation-required'] });
  try {
    const page = await phone.open(pageUrl(server.url, { seed: 5, scene: 'home' }), kPhone);
    await page.waitFor(l => l.startsWith('tumblet: first frame'), kScriptTimeout);
    const firstFrameLine = page.lines.find(l => l.startsWith('tumblet: first frame'));
    await sleep(500);
    const buffer = await page.evaluate('[Module.canvas.width, Module.canvas.height]');
    check(buffer[0] <= 545 && buffer[1] <= 1175 && buffer[0] >= kPhone.width,
          `the drawing buffer is capped at the game's own pixels (${buffer.join(' x ')} at 3x)`);
    const covering = await page.evaluate(`[...document.body.querySelectorAll('*')]
      .filter(e => e.tagName !== 'CANVAS' && e.tagName !== 'SCRIPT')
      .filter(e => { const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0; })
      .map(e => e.id || e.tagName)`);
    check(covering.length === 0, `no page text shows over the canvas (${covering.join(', ')})`);

    // ---- sound starts on the first touch ----
    const before = await page.dump();
    check(before.audio === 'suspended', `before a touch the sound waits (${before.audio})`);
    await tap(page, 270, 150);
    const heard = await until(page, d => d.audio === 'running', 'the sound to start', 5000)
      .catch(() => null);
    check(heard !== null, 'the first touch starts the sound');

    // ---- a drag moves the age slider ----
    // The narrator's first lines, read to their end, bring the age window.
    for (let i = 0; i < 20 && !(await page.dump()).controls.includes('ConfirmAge'); ++i) {
      await tap(page, 270, 150);
      await sleep(300);
    }
    const asked = await page.dump();
    check(asked.labels.ageText === 'Less than 5 Years Old', 'the age window asks');
    const [x0, y] = css(115, 540);
    const path = [];
    for (let x = 130; x <= 470; x += 30) path.push(css(x, 540));
    await page.touch(x0, y, path);
    const dragged = await until(page, d => d.labels.ageText === 'More than 18 Years Old',
                                'the slider to follow', 3000).catch(() => page.dump());
    check(dragged.labels.ageText === 'More than 18 Years Old',
          `a drag moves the slider to its end (${dragged.labels.ageText})`);
    if (pictures) writeFileSync(join(pictures, 'web-phone-age.png'), await page.screenshot());
    await tap(page, 270, 615);  // OK
    await until(page, d => !d.controls.includes('ConfirmAge'), 'the age window to close');
    await sleep(1000);
    if (pictures) writeFileSync(join(pictures, 'web-phone-garden.png'), await page.screenshot());

    // ---- the on-screen Pause, and its Sound switch kept over a reload ----
    await tap(page, 502.5, 107.5);
    const paused = await until(page, d => d.paused, 'the pause panel', 3000).catch(() => null);
    check(paused !== null, 'the Pause button pauses');
    await tap(page, 270, 435);  // Sound
    const off = await until(page, d => d.labels.soundCaption === 'Sound: off', 'the switch', 3000)
      .catch(() => page.dump());
    check(off.labels.soundCaption === 'Sound: off', 'the Sound switch turns the sound off');
    if (pictures) writeFileSync(join(pictures, 'web-phone-pause.png'), await page.screenshot());
    await tap(page, 270, 350);  // Resume
    await until(page, d => !d.paused, 'the game to resume');

    // ---- a hidden tab comes back paused ----
    const setHidden = hidden => page.evaluate(`
      Object.defineProperty(document, 'hidden', { value: ${hidden}, configurable: true });
      Object.defineProperty(document, 'visibilityState',
                            { value: '${hidden ? 'hidden' : 'visible'}', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'))`);
    await setHidden(true);
    await sleep(500);
    await setHidden(false);
    const back = await until(page, d => d.paused, 'the pause panel after the return', 3000)
      .catch(() => page.dump());
    check(back.paused, 'a tab hidden and shown again comes back paused');
    await tap(page, 270, 350);  // Resume
    await until(page, d => !d.paused, 'the game to resume');

    // ---- the frame rate at 3x ----
    await sleep(500);
    const fps = await page.evaluate(`new Promise(done => {
      let n = 0; const t0 = performance.now();
      const tick = () => { n++; const t = performance.now() - t0;
        if (t < 3000) requestAnimationFrame(tick); else done(n * 1000 / t); };
      requestAnimationFrame(tick); })`);
    check(fps >= kFrameRate,
          `the garden's frame rate at 3x: ${fps.toFixed(1)} frames per second`);
    // The browser's notes on what it means to retire (SDL's audio node) are no fault of the
    // page, nor are the GPU driver's notes on reading pixels back: with no GPU the browser reads
    // the WebGL canvas back to put it on the screen, and the bare page, which never reads a
    // pixel, gets the same notes (the game reads none in the page either: no frame copies, and
    // the backdrop is kept in a render target).
    // The one note that the sound waits for a gesture comes with SDL's audio context, made at
    // the start; a resume asked for without a gesture would add more.
    const waits = page.complaints.filter(c => /AudioContext was not allowed to start/.test(c.text));
    const complaints = page.complaints.filter(
      c => c.source !== 'deprecation' && !/GPU stall due to ReadPixels/.test(c.text) &&
           !/AudioContext was not allowed to start/.test(c.text));
    check(waits.length <= 1, `the sound is asked to start only on a gesture (${waits.length} notes)`);
    check(complaints.length === 0,
          `a normal load leaves the console quiet (${complaints.map(c => c.text).join('; ')})`);

    // ---- installable, and an offline reload still plays ----
    await page.evaluate('navigator.serviceWorker.ready.then(() => true)');
    const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0,
          `the page is installable (${JSON.stringify(installabilityErrors)})`);
    const persisted = await page.evaluate('navigator.storage.persisted()');
    console.log(`  (storage kept from eviction: ${persisted})`);
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions',
                    { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.reload({ ignoreCache: false });
    await page.waitFor(l => l.startsWith('tumblet: first frame'), 60000);
    await sleep(500);
    const offline = await page.dump();
    check(offline.scene === 'home', 'an offline reload still plays');
    await page.send('Network.emulateNetworkConditions',
                    { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await tap(page, 502.5, 107.5);
    const kept = await until(page, d => d.paused, 'the pause panel', 3000).catch(() => page.dump());
    check(kept.labels.soundCaption === 'Sound: off', 'the Sound switch outlives the reload');
    await page.close();

    // ---- a run on the phone, from a script ----
    if (pictures) {
      const steps = climb.slice(0, 4);
      for (let i = 0; i < 6; ++i) steps.push('tap', 'frames 25');
      const run = await phone.open(pageUrl(server.url, { scene: 'run', seed: 5,
                                                         script: [...steps, 'dump', 'frames 600'] }),
                                   kPhone);
      await run.waitFor(l => l.startsWith('{"') && JSON.parse(l).frame > 90, kScriptTimeout);
      writeFileSync(join(pictures, 'web-phone-run.png'), await run.screenshot());
      await run.close();
    }

    // ---- a lost WebGL context, several times running: the game holds, then draws again ----
    // The browser may take the context away at any time (a GPU reset); the page takes the loss,
    // and once the context is back every picture is made again. Lost while playing, the game
    // comes back paused; the paused garden stands still, so each return must show it again to
    // the pixel, and taps must still land.
    const glPage = await openWhenFree(pageUrl(server.url, { seed: 5, scene: 'home' }),
                                      l => l.startsWith('tumblet: first frame'), kPhone, phone);
    await sleep(1000);
    const glShot = async () => (await glPage.screenshot()).toString('base64');
    const backLines = () => glPage.lines.filter(l => l.includes('the drawing context is back'));
    const lose = () => glPage.evaluate(`(() => {
      const gl = Module.tumbletGl || Module.ctx;
      window.tumbletLoseContext = gl.getExtension('WEBGL_lose_context');
      window.tumbletLoseContext.loseContext();
      return true; })()`);
    const restore = async () => {
      const before = backLines().length;
      await glPage.evaluate('window.tumbletLoseContext.restoreContext(), true');
      for (const end = Date.now() + 5000; backLines().length === before && Date.now() < end;)
        await sleep(50);
      await sleep(500);
      return backLines().length > before;
    };
    const playingShot = await glShot();
    check(!(await glPage.dump()).paused, 'the garden plays before its context is lost');
    await lose();
    const held = await until(glPage, d => d.paused, 'the game to pause', 3000).catch(() => null);
    check(held !== null && (await glShot()) !== playingShot,
          'a lost context blanks the picture and pauses the game');
    check(await restore(), 'the context comes back and the game draws again');
    const pausedShot = await glShot();
    await sleep(300);
    check((await glShot()) === pausedShot && pausedShot !== playingShot &&
          (await glPage.dump()).paused, 'it comes back paused, the pause panel standing still');
    if (pictures) writeFileSync(join(pictures, 'web-phone-restored.png'), await glPage.screenshot());
    let redrawn = 0;
    const kLosses = 4;
    for (let i = 0; i < kLosses; ++i) {
      await lose();
      await sleep(300);
      const blank = await glShot();
      if ((await restore()) && blank !== pausedShot && (await glShot()) === pausedShot) redrawn++;
    }
    check(redrawn === kLosses,
          `lost and restored ${kLosses} times more, the same picture each time (${redrawn})`);
    await tap(glPage, 270, 350);  // Resume
    const resumed = await until(glPage, d => !d.paused, 'the game to resume', 3000)
      .catch(() => null);
    await tap(glPage, 502.5, 107.5);  // Pause
    const pausedAgain = await until(glPage, d => d.paused, 'the pause panel', 3000)
      .catch(() => null);
    check(resumed !== null && pausedAgain !== null, 'taps still land after the losses');
    // The page's own lines about the loss are all it says: no WebGL error, no exception.
    const glComplaints = glPage.complaints.filter(
      c => c.source !== 'deprecation' && !c.text.startsWith('tumblet: ') &&
           !/GPU stall due to ReadPixels/.test(c.text) &&
           !/AudioContext was not allowed to start/.test(c.text));
    check(glComplaints.length === 0 && !glPage.lines.some(l => l.startsWith('exception')),
          `the losses leave no error on the console (${glComplaints.map(c => c.text).join('; ')})`);
    await glPage.close();

    // ---- the download and the start, beside a bare page of the same libraries ----
    const gz = name => statSync(join(out, name + '.gz')).size;
    const files = ['index.html', 'index.js', 'index.wasm', 'index.data'];
    const total = files.reduce((sum, f) => sum + gz(f), 0);
    const plain = files.reduce((sum, f) => sum + statSync(join(out, f)).size, 0);
    check(total <= kSizeLimit, `the page is ${(total / 1e6).toFixed(3)} MB gzipped ` +
          `(${(plain / 1e6).toFixed(2)} MB plain)`);
    const html = await (await fetch(server.url + 'index.html', {
      headers: { 'Accept-Encoding': 'gzip' } })).text();
    check(html.includes('Tumblet') && server.sent.get('/index.html') === gz('index.html'),
          'the server sends the gzipped copy');
    // Browsers take brotli over https; the server sends that copy to whoever asks for it.
    const wasm = await fetch(server.url + 'index.wasm', { headers: { 'Accept-Encoding': 'br, gzip' } });
    await wasm.arrayBuffer();
    const br = statSync(join(out, 'index.wasm.br')).size;
    check(wasm.headers.get('content-encoding') === 'br' && server.sent.get('/index.wasm') === br,
          `the server sends the brotli copy to a browser that takes it (${(br / 1e6).toFixed(3)} MB)`);
    console.log('  ' + firstFrameLine);
  } finally {
    await phone.close();
  }
  // Cold loads, each in a browser of its own, the bare page and the game in turn.
  const firstFrame = async file => {
    const b = await Browser.launch(kPhone);
    try {
      const p = await b.open(server.url + file, kPhone);
      const line = await p.waitFor(l => l.startsWith('tumblet: first frame'), 60000);
      return Number(/after (\d+) ms/.exec(line)[1]);
    } finally {
      await b.close();
    }
  };
  const bare = [], game = [];
  for (let i = 0; i < 3; ++i) {
    bare.push(await firstFrame('bare.html'));
    game.push(await firstFrame('index.html?scene=home&seed=5'));
  }
  const median = list => [...list].sort((a, b) => a - b)[1];
  check(median(game) <= kStartRatio * median(bare),
        `a cold start shows the first frame after ${median(game)} ms, the bare page after ` +
        `${median(bare)} ms (${(median(game) / median(bare)).toFixed(2)} times; ` +
        `${game.join(', ')} / ${bare.join(', ')})`);
}

if (failures > 0) {
  console.log(`${failures} browser check(s) failed`);
  process.exit(1);
}
console.log('the browser test passed');
