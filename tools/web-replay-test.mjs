// The browser test's replay pass: a run recorded in the page verifies with the desktop binary,
// and a run recorded by the desktop binary verifies in the page, to the same result.
//   node tools/web-replay-test.mjs OUT_DIR TUMBLET_BINARY

import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Browser, pageUrl, serve } from './web-browser.mjs';

const out = resolve(process.argv[2] || 'build-web/out');
const binary = resolve(process.argv[3] || 'build/tumblet');
const kTimeout = 180000;

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// A first run: the spotted window closed, a tap every 25 frames until the fall, the revive
// offer declined, the results.
const climb = ['frames 90', 'press CloseSpottedWindow', 'frames 30'];
for (let i = 0; i < 40; ++i) climb.push('tap', 'frames 25');
climb.push('wait 2', 'press CancelRevive', 'wait 2', 'dump');

const scratch = mkdtempSync(join(tmpdir(), 'tumblet-replay-'));
const verifyNative = file => {
  const r = spawnSync(binary, ['--verify', file], { encoding: 'utf8' });
  return { status: r.status, line: r.stdout.trim(), err: r.stderr };
};

const server = await serve(out);
const browser = await Browser.launch();
try {
  // ---- recorded in the page, verified by the desktop ----
  const page = await browser.open(pageUrl(server.url, { scene: 'run', seed: 5, script: climb }));
  await page.waitFor(l => l === 'script done', kTimeout);
  const recorded = page.lines.find(l => l.startsWith('replay {'));
  check(recorded !== undefined, 'the page printed the replay of its run');
  const [end] = page.dumps().slice(-1);
  const pageFile = join(scratch, 'page.replay');
  writeFileSync(pageFile, recorded ? recorded.slice('replay '.length) : '');
  const native = verifyNative(pageFile);
  check(native.status === 0, `the desktop verifies the page's replay (exit ${native.status}) ` +
        `${native.line} ${native.err}`.trim());
  let verdict = {};
  try { verdict = JSON.parse(native.line); } catch { /* reported below */ }
  check(verdict.verified === true && end && verdict.score === end.run.score &&
        verdict.coins === end.run.coinCount,
        `to the page's own score and coins (${end?.run.score}, ${end?.run.coinCount})`);
  // Kept beside the save in the browser's storage: a reload finds them. A scripted page plays on
  // a test save of its own, "script" unless it names another.
  await page.navigate(pageUrl(server.url, { scene: 'run', seed: 5, script: 'dump' }));
  await page.waitFor(l => l === 'script done', kTimeout);
  const kept = await page.evaluate(`FS.readdir('/test-saves/script/replays').sort().join(' ')`);
  check(kept.includes('best.replay') && kept.includes('last.replay'),
        `the page keeps last.replay and best.replay with the save (${kept})`);
  await page.close();

  // ---- recorded by the desktop, verified in the page ----
  const saveDir = join(scratch, 'save');
  const played = spawnSync(binary, ['--headless', '--scene', 'run', '--seed', '9', '--save-dir',
                                    saveDir, '--script', '-'],
                           { input: climb.join('\n') + '\n', encoding: 'utf8' });
  check(played.status === 0, `the desktop played its run (exit ${played.status})`);
  const desktopText = readFileSync(join(saveDir, 'replays', 'last.replay'), 'utf8');
  const desktop = verifyNative(join(saveDir, 'replays', 'last.replay'));
  const inPage = await browser.open(pageUrl(server.url, { verify: desktopText }));
  await inPage.waitFor(l => l === 'verify done', kTimeout);
  const line = inPage.lines.find(l => l.startsWith('{"verified"'));
  check(line === desktop.line && desktop.status === 0,
        `the page verifies the desktop's replay to the same result (${line})`);
  check(!inPage.lines.some(l => l.startsWith('exception')), 'no exception on the page');
  await inPage.close();
} catch (e) {
  console.log('FAIL ' + e.message);
  failures++;
} finally {
  await browser.close();
  server.close();
  rmSync(scratch, { recursive: true, force: true });
}

if (failures > 0) {
  console.log(`${failures} replay check(s) failed`);
  process.exit(1);
}
console.log('the replay pass passed');
