// The browser test of the web build: in headless Chromium, from an empty save, a scripted run
// is played and its dumps checked; a reload finds the save carried over; a second tab is kept
// away from the save; a damaged save is set aside as on the desktop.
//   node --experimental-websocket tools/web-test.mjs OUT_DIR [--pictures DIR]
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
  const first = await browser.open(pageUrl(server.url, { scene: 'run', seed: 5 }));
  await first.waitFor(l => l.startsWith('tumblet: first frame'), 60000);
  const second = await browser.open(pageUrl(server.url, { scene: 'run', seed: 5, script: 'dump' }));
  const said = await second.waitFor(l => l.includes('open in another tab'), 60000);
  check(said !== undefined, 'a second tab says the game is open in another tab');
  await new Promise(r => setTimeout(r, 500));
  check(second.dumps().length === 0, 'the second tab ran nothing');
  await second.close();

  if (pictures) {
    const firstFrame = first.lines.find(l => l.startsWith('tumblet: first frame'));
    console.log(firstFrame);
    const fps = await first.evaluate(`new Promise(done => {
      let n = 0; const t0 = performance.now();
      const tick = () => { n++; const t = performance.now() - t0;
        if (t < 3000) requestAnimationFrame(tick); else done(n * 1000 / t); };
      requestAnimationFrame(tick); })`);
    console.log(`frame rate: ${fps.toFixed(1)} frames per second`);
    await first.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: 270, y: 480,
                                                    button: 'left', clickCount: 1 });
    await first.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: 270, y: 480,
                                                    button: 'left', clickCount: 1 });
    await new Promise(r => setTimeout(r, 700));
    writeFileSync(join(pictures, 'web-run.png'), await first.screenshot());
  }
  await first.close();

  if (pictures) {
    const garden = await browser.open(pageUrl(server.url, { seed: 5, scene: 'home' }),
                                      { width: 900, height: 800 });
    await garden.waitFor(l => l.startsWith('tumblet: first frame'), 60000);
    await new Promise(r => setTimeout(r, 1500));
    writeFileSync(join(pictures, 'web-garden.png'), await garden.screenshot());
    await garden.close();
  }

  // ---- a damaged save is set aside, as on the desktop ----
  // A closed tab lets go of the save a moment later.
  const damage = await browser.open(pageUrl(server.url, { scene: 'run', script: 'dump' }));
  for (let tries = 0; ; ++tries) {
    const said = await damage.waitFor(l => l === 'script done' || l.includes('another tab'),
                                      kScriptTimeout);
    if (said === 'script done' || tries === 20) break;
    await new Promise(r => setTimeout(r, 250));
    await damage.reload();
  }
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
