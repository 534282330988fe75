// A run shared as a link, end to end: a real PostgreSQL and leaderboard server, one run played
// by the native game and verified and stored by the server, then the page opened with the link
// the game's Share makes (PAGE?run=ID&server=URL) in headless Chromium, on a desktop and as a
// phone. The page fetches the run from the server, checks it and plays it with REPLAY, the
// player's name and the score the board shows; the press after its end starts a game on the
// run's track (its seed), and PLAY there plays it. A link to a run the server does not show,
// and one naming no usable server, say so on the page and start the game as usual.
// usage: node shared-run-test.mjs BUILD_WEB_FOLDER NATIVE_BUILD_FOLDER [SCREENSHOT_FOLDER]
// Exits 1 with the reason on any failure.
import {execFileSync} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {createServer} from 'node:http';
import {fileURLToPath} from 'node:url';
import {launchChromium} from './browser.mjs';
import {phone} from './game-page.mjs';
import {startLeaderboard} from './leaderboard.mjs';
import {serveFolder} from './serve.mjs';

const folder = resolve(process.argv[2] ?? 'build/web');
const native = resolve(process.argv[3] ?? 'build/dev');
const shots = resolve(process.argv[4] ?? join(folder, '..', 'web-test'));
const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const referenceWidth = 1080, referenceHeight = 1920;

let cleanup = [];
async function stopAll() {
  for (const step of cleanup.reverse()) {
    try { await step(); } catch { /* going anyway */ }
  }
  cleanup = [];
}
async function fail(message) {
  console.error(`FAIL: ${message}`);
  await stopAll();
  process.exit(1);
}

for (const file of [join(folder, 'index.html'), join(native, 'zelk-drift'), join(native, 'zelk-drift-server')]) {
  if (!existsSync(file)) await fail(`${file} is missing: build the dev preset and run make web`);
}
mkdirSync(shots, {recursive: true});

const scratch = mkdtempSync(join(tmpdir(), 'zelk-shared-run-'));
cleanup.push(() => rmSync(scratch, {recursive: true, force: true}));

// ---- The page's server, then the leaderboard server (and its PostgreSQL) that lets that page read it
const site = await serveFolder(folder);
cleanup.push(() => site.close());
const pageAddress = `http://127.0.0.1:${site.address().port}/`;
let leaderboard;
try {
  leaderboard = await startLeaderboard(join(native, 'zelk-drift-server'), [`http://127.0.0.1:${site.address().port}`],
                                       `game_settings = "${join(root, 'config', 'zelk-drift.toml')}"\n`);
} catch (error) {
  await fail(error.message);
}
cleanup.push(() => leaderboard.stop());
const serverUrl = leaderboard.url;

// ---- One run, played by the native game, reported on the next scene load, verified ---------
const gameConfig = join(scratch, 'game.toml');
writeFileSync(gameConfig, readFileSync(join(root, 'config', 'zelk-drift.toml'), 'utf8')
  .replace(/\[page\][^[]*/, '') + `\n[page]\naddress = "${pageAddress}"\n[online]\ndisplay_name = "Ada Lovelace"\n`);
const script = join(scratch, 'run.txt');
writeFileSync(script, 'frames 2\nonline wait\nframes 2\nonline wait\nframes 2\n' +
  'frames 60\nclick CloseTut\nframes 5\nclick BeginGame\nseconds 8\ndump run\n' +
  'click RestartGame\nframes 3\nonline wait\nframes 2\nclick ShareText\nframes 1\ndump links\n');
let played;
try {
  played = execFileSync(join(native, 'zelk-drift'),
                        ['--headless', '--seed', '5', '--config', gameConfig, '--online', serverUrl,
                         '--data-dir', join(scratch, 'saves'), '--script', script],
                        {stdio: ['ignore', 'pipe', 'pipe']}).toString().trim().split('\n').map((l) => JSON.parse(l));
} catch (error) {
  await fail(`the native game did not play its run: ${error.stderr ?? error.message}`);
}
const [run, links] = played;
if (run.alive) await fail(`the native run did not end: ${JSON.stringify(run)}`);
const board = await (await fetch(`${serverUrl}/v1/leaderboards/alltime`)).json();
const entry = board.entries?.[0];
if (!entry || entry.score !== run.score) await fail(`the server's board is not the run's: ${JSON.stringify(board)}`);
const link = `${pageAddress}?run=${entry.replayId}&server=${encodeURIComponent(serverUrl)}`;
const shared = links.shares?.[0]?.text ?? '';
if (!shared.includes(link)) await fail(`Share did not give the link ${link}: ${JSON.stringify(links)}`);
console.log(`ok   a run of ${run.score} verified and stored as run ${entry.replayId}; Share gives ${link}`);

// ---- The page plays the link ----------------------------------------------------------------
let browser;
try {
  browser = await launchChromium();
} catch (error) {
  await fail(error.message);
}
cleanup.push(() => browser.close());

async function openLink(address, viewport) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (process.env.ZELK_WEB_VERBOSE) console.log(`page: ${m.text()}`); });
  await page.setViewport(viewport);
  await page.goto(address, {waitUntil: 'load'});
  const dump = (what) => page.evaluate((w) => Module.ccall('zelk_page_dump', 'string', ['string'], [w]), what);
  const waitFor = async (what, test, seconds) => {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      try {
        const value = await test();
        if (value) return value;
      } catch { /* the page is between documents */ }
      if (Date.now() > until) await fail(`${what} did not happen within ${seconds} s (page errors: ${problems.join('; ') || 'none'})`);
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  const at = async (x, y) => {
    const r = await page.$eval('#canvas', (c) => {
      const b = c.getBoundingClientRect();
      return {left: b.left, top: b.top, width: b.width, height: b.height};
    });
    return {x: r.left + (r.width * x) / referenceWidth, y: r.top + (r.height * y) / referenceHeight};
  };
  const shot = async (name) => writeFileSync(join(shots, `${name}.png`), Buffer.from(await page.screenshot({type: 'png'})));
  return {page, problems, dump, waitFor, at, shot};
}

async function watchTheLink(viewport, name) {
  const p = await openLink(link, viewport);
  const watching = await p.waitFor('the watch mode', async () => {
    const w = JSON.parse(await p.dump('watch') || '{}');
    return w.state === 'playing' && (await p.page.evaluate(() => Module.zelkFrames > 20)) && w;
  }, 60);
  const label = `REPLAY - Ada Lovelace - ${entry.score}`;
  if (watching.label !== label || watching.score !== entry.score || watching.name !== 'Ada Lovelace') {
    await fail(`the watch mode shows ${JSON.stringify(watching)}, not "${label}"`);
  }
  // A few seconds in, the cube slides on the run's track.
  await p.waitFor('the run under way', () => p.page.evaluate(() => Module.zelkFrames > 220), 30);
  await p.shot(`shared-run-${name}-playing`);
  const ended = await p.waitFor('the end of the run', async () => {
    const w = JSON.parse(await p.dump('watch'));
    return w.label.includes('TAP TO PLAY') && w;
  }, 60);
  await p.shot(`shared-run-${name}-ended`);
  console.log(`ok   ${name}: the link plays the run with "${watching.label}", then "${ended.label}"`);
  return {p, seed: watching.seed};
}

try {
  const desktop = await watchTheLink({width: 540, height: 960, hasTouch: true}, 'desktop');
  const {p, seed} = desktop;
  const middle = await p.at(540, 1000);
  await p.page.mouse.click(middle.x, middle.y);
  await p.waitFor('the game on the run\'s track', async () =>
    new URL(p.page.url()).searchParams.get('seed') === seed && (await p.page.evaluate(() => Module.zelkFrames > 30)), 60);
  if ((await p.dump('button CloseTut')) === 'true') {
    const ok = await p.at(540, 1675);
    await p.page.mouse.click(ok.x, ok.y);
    await p.waitFor('the tutorial closing', async () => (await p.dump('button CloseTut')) === 'false', 10);
  }
  const play = await p.at(540, 1305);
  await p.page.mouse.click(play.x, play.y);
  const started = await p.waitFor('PLAY starting a run', async () => {
    const player = JSON.parse(await p.dump('player'));
    return player.beginGame && JSON.parse(await p.dump('run'));
  }, 20);
  if (String(started.seed) !== seed) await fail(`PLAY after the run started seed ${started.seed}, not the run's ${seed}`);
  await p.shot('shared-run-desktop-play');
  console.log(`ok   the press after the run starts the game on its seed ${seed}, and PLAY plays it`);
  if (p.problems.length) await fail(`the page reported errors: ${p.problems.join('; ')}`);
  await p.page.close();

  const onPhone = await watchTheLink(phone, 'phone');
  await onPhone.p.page.close();

  // A server of a stranger's: run 1 is the verified run with one byte changed, run 2 more bytes
  // than any run, and the player's name is markup.
  const verified = Buffer.from(await (await fetch(`${serverUrl}/v1/replays/${entry.replayId}`)).arrayBuffer());
  const tampered = Buffer.from(verified);
  tampered[Math.floor(tampered.length / 2)] ^= 0x20;
  const hostile = createServer((request, response) => {
    response.setHeader('Access-Control-Allow-Origin', '*');
    if (request.url.endsWith('/player')) {
      response.end(JSON.stringify({displayName: '<img src=x onerror=alert(1)>'}));
    } else {
      response.end(request.url === '/v1/replays/1' ? tampered : Buffer.alloc(70000, 7));
    }
  });
  await new Promise((listening) => hostile.listen(0, '127.0.0.1', listening));
  cleanup.push(() => hostile.close());
  const stranger = encodeURIComponent(`http://127.0.0.1:${hostile.address().port}`);

  // Links the page cannot play: it says why, as text, and the game starts as usual.
  for (const [what, address, says] of [
    ['a run changed on its way', `${pageAddress}?run=1&server=${stranger}`, 'did not check'],
    ['a server that sends too much', `${pageAddress}?run=2&server=${stranger}`, 'more than a run can hold'],
    ['a run the server does not show', `${pageAddress}?run=999999&server=${encodeURIComponent(serverUrl)}`, 'not on its server'],
    ['a server that is a script', `${pageAddress}?run=${entry.replayId}&server=${encodeURIComponent('javascript:alert(1)')}`, 'names no server'],
  ]) {
    const bad = await openLink(address, {width: 540, height: 960, hasTouch: true});
    await bad.waitFor(`the start screen after ${what}`, async () =>
      (await bad.dump('button BeginGame')) === 'true' || (await bad.dump('button CloseTut')) === 'true', 60);
    const note = await bad.page.$eval('#shared-run-note', (n) => ({text: n.textContent, html: n.innerHTML, shown: !n.hidden}));
    if (!note.shown || !note.text.includes(says) || note.html !== note.text) {
      await fail(`after ${what} the page says ${JSON.stringify(note)}, not "${says}"`);
    }
    if (JSON.parse(await bad.dump('watch')).state !== 'none') await fail(`${what} was played`);
    await bad.shot(`shared-run-refused-${says.replace(/ /g, '-')}`);
    console.log(`ok   ${what}: "${note.text}", and the game starts`);
    await bad.page.close();
  }
  console.log(`shared run test passed (screenshots in ${shots})`);
} catch (error) {
  await fail(error.message);
}
await stopAll();
