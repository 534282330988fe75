// How long the page takes to check a board ghost: the re-simulation that must give the run's
// score before it is raced, which the page (no threads) runs between two frames. A three-minute
// run of today's daily track is recorded by the native game (its built-in player, then no input
// until it falls), put in the page's saves as the day's #1 kept copy, and the page, with no
// server, is made to pick #1 again and again: each pick checks the copy. Prints one JSON line:
// the check's milliseconds for each pick (the first is with the code still cold).
// usage: node bench/web_ghost_check.mjs [BUILD_WEB_FOLDER] [NATIVE_GAME] [PICKS]
//   (after make web, the dev build and the web tests' npm ci)
import {spawnSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {launchChromium} from '../tests/web/browser.mjs';
import {gamePage, phone} from '../tests/web/game-page.mjs';
import {serveFolder} from '../tests/web/serve.mjs';

const folder = resolve(process.argv[2] ?? 'build/web');
const game = resolve(process.argv[3] ?? 'build/dev/zelk-drift');
const picks = Number(process.argv[4] ?? 8);
const fail = (message) => { throw new Error(message); };

const work = mkdtempSync(join(tmpdir(), 'zelk-ghost-check-'));
const now = new Date().toISOString().slice(0, 19);
const script = join(work, 'record.txt');
spawnSync('sh', ['-c', `printf '%s\\n' 'clock set ${now}' 'frames 2' 'click CloseTut' 'frames 5' ` +
  `'click ToggleDailyRun' 'frames 30' 'autoplay on' 'click BeginGame' 'seconds 180' 'autoplay off' ` +
  `'seconds 60' > ${script}`]);
const recorded = spawnSync(game, ['--headless', '--seed', '12', '--data-dir', join(work, 'data'), '--script', script],
                           {encoding: 'utf8'});
if (recorded.status !== 0) fail(`the native game could not record the run: ${recorded.stderr}`);
const replay = [...readFileSync(join(work, 'data', 'last-run.replay'))];
const verifiedText = spawnSync(game, ['--verify', join(work, 'data', 'last-run.replay')], {encoding: 'utf8'}).stdout;
const verified = JSON.parse(verifiedText);
const runSeed = /"seed":(\d+)/.exec(verifiedText)[1]; // 64 bits: past a JavaScript number

const copy = join(work, 'page');
cpSync(folder, copy, {recursive: true});
const web = await serveFolder(copy);
const browser = await launchChromium();
const checks = [];
try {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.setViewport(phone);
  const p = gamePage(page, work, fail);
  await p.open(`http://127.0.0.1:${web.address().port}/?seed=5`, []);
  const chooseUntil = async (x, test) => {
    for (let taps = 0; !test(await p.json('boardghost')); ++taps) {
      if (taps === 4) fail(`the start screen does not answer: ${await p.dump('boardghost')}`);
      await p.tap(x, 122);
      await p.waitFrames(3);
    }
  };
  await chooseUntil(260, (s) => s.daily); // DAILY RUN
  const seed = /"sceneSeed":(\d+)/.exec(await p.dump('boardghost'))[1];
  if (seed !== runSeed) fail(`the page's day is ${seed}, the run's ${runSeed}`);
  for (let i = 0; i < picks; ++i) {
    await page.evaluate((s, b) => FS.writeFile(`/saves/ghost-daily-${s}-1.replay`, new Uint8Array(b)), seed, replay);
    await chooseUntil(837, (s) => s.choice === 'first');
    await p.waitFor('the kept #1 checked', async () => (await p.json('boardghost')).note === 'OFFLINE: THE #1 KEPT', 10);
    checks.push(Math.round((await p.json('boardghost')).checkMilliseconds * 10) / 10);
    await chooseUntil(837, (s) => s.choice === 'mine');
  }
} finally {
  await browser.close();
  web.close();
  rmSync(work, {recursive: true, force: true});
}
console.log(JSON.stringify({runSeconds: verified.gameSeconds, replayBytes: replay.length, checkMs: checks}));
