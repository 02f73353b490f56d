// The browser test of the web build: in headless Chromium, from an empty save, a scripted run
// is played and its dumps checked; a reload finds the save carried over; a second tab is kept
// away from the save; a damaged save is set aside as on the desktop.
//   node tools/web-test.mjs OUT_DIR [--pictures DIR]
// With --pictures it also writes web-garden.png and web-run.png to DIR and prints the time to
// the first frame and the frame rate.

import { writeFileSync } from 'node:fs';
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
async function openWhenFree(url, ready, size = undefined) {
  const page = await browser.open(url, size);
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
  // A key is a tap, as on the desktop: it plays the first frames without a fault.
  await first.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ' ', code: 'Space',
                                               windowsVirtualKeyCode: 32, text: ' ' });
  await first.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ' ', code: 'Space',
                                               windowsVirtualKeyCode: 32 });
  const second = await browser.open(pageUrl(server.url, { scene: 'run', seed: 5, script: 'dump' }));
  const said = await second.waitFor(l => l.includes('open in another tab'), 60000);
  check(said !== undefined, 'a second tab says the game is open in another tab');
  await new Promise(r => setTimeout(r, 500));
  check(second.dumps().length === 0, 'the second tab ran nothing');
  await second.close();
  check(!first.lines.some(l => l.startsWith('exception')), 'the played tab ran without a fault');

  // ---- a hidden tab pauses: its picture stands still until it is shown again ----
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
  const playing = [await shot(), (await sleep(700), await shot())];
  await setHidden(true);
  await sleep(300);
  const hidden = [await shot(), (await sleep(1000), await shot())];
  await setHidden(false);
  await sleep(700);
  const shown = await shot();
  check(playing[0] !== playing[1] && hidden[0] === hidden[1] && shown !== hidden[1],
        'a hidden tab stands still and goes on when shown');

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
  await damage.evaluate(`(FS.writeFile('/save/progress.db', 'not a save at all, '.repeat(300)),
                          new Promise(done => FS.syncfs(false, done)))`);
  await damage.reload();
  await damage.waitFor(l => l === 'script done', kScriptTimeout);
  const named = damage.lines.find(l => l.includes('error:') && l.includes('damaged'));
  check(named !== undefined, 'a damaged save is reported');
  const [fresh] = damage.dumps();
  check(fresh && fresh.store.Highscore === undefined, 'the game starts on a fresh save');
  const kept = await damage.evaluate(`FS.readdir('/save').filter(f => f.includes('.damaged-'))`);
  check(kept.length === 1, 'the damaged file is kept beside it');
  await damage.close();
} catch (e) {
  console.log('FAIL ' + e.message);
  failures++;
} finally {
  await browser.close();
  server.close();
}

if (failures > 0) {
  console.log(`${failures} browser check(s) failed`);
  process.exit(1);
}
console.log('the browser test passed');
