// The page's online client against a real leaderboard server (its own PostgreSQL), in the
// machine's Chromium as a phone: the page's settings (zelk-drift.toml beside it) name the
// server, which takes the page's origin. The page signs in, a run played by touch ends at the
// first turn, and the next start of a run reports it: the server re-simulates the replay and
// its board then holds the run, verified, under the page's player, with the id of the stored
// run that the page keeps to share. The page's leaderboard screen shows that board; a reload
// signs in as the same player and sends the run no second time. Share on the page copies the
// link that plays the run, and that link, opened elsewhere, plays it. Screenshots go to
// SCREENSHOT_FOLDER.
// usage: node online-test.mjs BUILD_WEB_FOLDER SERVER_BINARY [SCREENSHOT_FOLDER]
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {launchChromium} from './browser.mjs';
import {gamePage, phone} from './game-page.mjs';
import {pageWithServer, startLeaderboard} from './leaderboard.mjs';
import {serveFolder} from './serve.mjs';

const folder = resolve(process.argv[2] ?? 'build/web');
const serverBinary = resolve(process.argv[3] ?? 'build/dev/zelk-drift-server');
const shots = resolve(process.argv[4] ?? join(folder, '..', 'web-test'));
mkdirSync(shots, {recursive: true});

let failed = null;
function fail(message) {
  throw new Error(message);
}

const copy = mkdtempSync(join(tmpdir(), 'zelk-online-page-'));
const web = await serveFolder(copy);
const origin = `http://127.0.0.1:${web.address().port}`;
let leaderboard = null;
let browser = null;
const problems = [];
try {
  leaderboard = await startLeaderboard(serverBinary, [origin]);
  pageWithServer(folder, leaderboard.url, copy);
  browser = await launchChromium();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (process.env.ZELK_WEB_VERBOSE) console.log(`page: ${m.text()}`); });
  await page.setViewport(phone);

  const {dump, json, waitFrames, waitFor, tap, screenshot, open: openAt} = gamePage(page, shots, fail);
  const online = () => json('online');
  const open = () => openAt(`${origin}/?seed=5`, problems);
  const signedIn = async () => {
    const state = await online();
    return state && state.idle && state.playerId > 0 ? state : null;
  };

  await open();
  const first = await waitFor('the page signing in', signedIn, 20);
  console.log(`ok   the page signed in to the server of its settings as player ${first.playerId}`);

  await tap(540, 1305); // PLAY
  await waitFor('the run starting', async () => JSON.parse(await dump('player')).beginGame, 10);
  await waitFor('the run ending', async () => !JSON.parse(await dump('player')).alive, 90);
  const run = JSON.parse(await dump('run'));
  if (!(run.score > 0)) fail(`the run ended with score ${run.score}`);
  await page.evaluate(() => Module.zelkSaves.whenSaved());
  await screenshot('online-game-over');
  await waitFor('the RESTART button', async () => (await dump('button RestartGame')) === 'true', 10);
  await tap(540, 1305); // RESTART: the new scene reports the best run
  const reported = await waitFor('the run being reported and answered',
                                 async () => { const s = await signedIn(); return s && s.sharedRun ? s : null; }, 60);
  if (reported.errors.length) fail(`the page's client reported errors: ${reported.errors.join('; ')}`);
  const board = (await leaderboard.get('/v1/leaderboards/alltime')).body;
  const entry = board.entries[0];
  if (board.entries.length !== 1 || !entry.verified || entry.score !== run.score ||
      entry.playerId !== first.playerId || entry.replayId !== reported.sharedRun.replayId) {
    fail(`the server's board holds ${JSON.stringify(board.entries)}, not the page's run of ${run.score} ` +
         `by player ${first.playerId} stored as ${reported.sharedRun.replayId}`);
  }
  const stored = await fetch(`${leaderboard.url}/v1/replays/${entry.replayId}`);
  if (stored.status !== 200) fail(`the stored run ${entry.replayId} is not served: ${stored.status}`);
  console.log(`ok   the page's run of ${run.score} is on the server's board, verified, as stored run ${entry.replayId}`);
  if (!reported.board || reported.board.entries[0]?.score !== run.score || reported.board.rank !== 1) {
    fail(`the page read the board as ${JSON.stringify(reported.board)}`);
  }

  // Share on the page: the link to this page that plays the run (no share sheet in headless
  // Chromium, so the clipboard).
  await waitFor('the start screen', async () => (await dump('button ShareText')) === 'true', 10);
  await context.overridePermissions(origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await tap(775, 1675); // Share
  const link = `${origin}/?run=${entry.replayId}&server=${encodeURIComponent(leaderboard.url)}`;
  await waitFor(`Share copying ${link}`, async () =>
    (await page.evaluate(() => navigator.clipboard.readText().catch(() => ''))).includes(link), 10);
  console.log(`ok   Share on the page copies the link that plays its run: ${link}`);

  // The leaderboard screen: the server's board, in the game's panel.
  await waitFor('the start screen', async () => (await dump('button ShowLeaderBoard')) === 'true', 10);
  await tap(175, 1495);
  const line = `1. ${entry.displayName}  ${run.score}`;
  await waitFor(`the leaderboard screen showing "${line}"`, async () => JSON.parse(await dump('texts')).includes(line), 20);
  await waitFrames(5);
  await screenshot('online-leaderboard');
  console.log(`ok   the page's leaderboard screen shows the server's board ("${line}")`);

  // A reload: the same player, and the run is not sent again.
  await open();
  const again = await waitFor('the page signing in again', signedIn, 20);
  if (again.playerId !== first.playerId) fail(`after a reload the page is player ${again.playerId}, not ${first.playerId}`);
  await tap(540, 1305);
  await waitFor('the second run starting', async () => JSON.parse(await dump('player')).beginGame, 10);
  const sent = (leaderboard.log().match(/ POST \/v1\/scores /g) || []).length;
  if (sent !== 1) fail(`the page sent ${sent} score reports, not 1:\n${leaderboard.log()}`);
  const players = (await leaderboard.get('/v1/leaderboards/alltime')).body.players;
  if (players !== 1) fail(`the server counts ${players} players after a reload`);
  console.log('ok   after a reload the page is the same player and sends its run no second time');

  // The shared link, opened by someone else: the page plays the run with its name and score.
  await page.close();
  const viewer = await (await browser.createBrowserContext()).newPage();
  await viewer.setViewport(phone);
  await viewer.goto(link, {waitUntil: 'load'});
  const label = `REPLAY - ${entry.displayName} - ${run.score}`;
  for (let tries = 0; ; ++tries) {
    const shown = await viewer.evaluate(() => typeof Module.ccall === 'function' && Module.zelkFrames > 5 ?
      Module.ccall('zelk_page_dump', 'string', ['string'], ['watch']) : '').catch(() => '');
    if (shown && JSON.parse(shown).label === label) break;
    if (tries > 300) fail(`the shared link did not play the run as "${label}" (${shown})`);
    await new Promise((r) => setTimeout(r, 100));
  }
  writeFileSync(join(shots, 'online-shared-run.png'), Buffer.from(await viewer.screenshot({type: 'png'})));
  console.log(`ok   the link plays the page's run: "${label}"`);
  if (problems.length) fail(`the page reported errors: ${problems.join('; ')}`);
  console.log(`online test passed (screenshots in ${shots})`);
} catch (error) {
  failed = `${error.message}${problems.length ? ` (page errors: ${problems.join('; ')})` : ''}`;
} finally {
  await browser?.close();
  await leaderboard?.stop();
  web.close();
  rmSync(copy, {recursive: true, force: true});
}
if (failed) {
  console.error(`FAIL: ${failed}`);
  process.exit(1);
}
