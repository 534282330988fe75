// The day's #1 raced as a ghost on the page, against a real leaderboard server (its own
// PostgreSQL), in the machine's Chromium as a phone. One player's page plays the daily run and
// reports it; a second player's page (another browser profile) picks #1 with the chooser on the
// daily run's start screen: the run is fetched, re-simulated to its board score between frames,
// kept with the page's saves and raced beside the cube. With the server stopped, a reload picks
// #1 again and races the copy kept in IndexedDB (with the server up, the kept copy is named by
// its tag and not downloaded again). Screenshots go to SCREENSHOT_FOLDER.
// usage: node board-ghost-test.mjs BUILD_WEB_FOLDER SERVER_BINARY [SCREENSHOT_FOLDER]
import {mkdirSync, mkdtempSync, rmSync} from 'node:fs';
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

function fail(message) {
  throw new Error(message);
}

const copy = mkdtempSync(join(tmpdir(), 'zelk-board-ghost-page-'));
const web = await serveFolder(copy);
const origin = `http://127.0.0.1:${web.address().port}`;
const url = `${origin}/?seed=5`;
let failed = null;
let leaderboard = null;
let browser = null;
const problems = [];
try {
  leaderboard = await startLeaderboard(serverBinary, [origin]);
  pageWithServer(folder, leaderboard.url, copy);
  browser = await launchChromium();
  const player = async () => {
    const page = await (await browser.createBrowserContext()).newPage();
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('console', (m) => { if (process.env.ZELK_WEB_VERBOSE) console.log(`page: ${m.text()}`); });
    await page.setViewport(phone);
    return {page, ...gamePage(page, shots, fail)};
  };
  const signedIn = (p) => async () => {
    const state = await p.json('online');
    return state && state.idle && state.playerId > 0 ? state : null;
  };
  // Taps DAILY RUN until the start screen is on the daily run, then the chooser until `choice`.
  async function onDailyRun(p, choice) {
    for (let taps = 0; !(await p.json('boardghost')).daily; ++taps) {
      if (taps === 2) fail(`DAILY RUN does not turn the daily run on: ${await p.dump('boardghost')}`);
      await p.tap(260, 122);
      await p.waitFrames(3);
    }
    for (let taps = 0; (await p.json('boardghost')).choice !== choice; ++taps) {
      if (taps === 3) fail(`the chooser never shows ${choice}: ${await p.dump('boardghost')}`);
      await p.tap(837, 122);
      await p.waitFrames(3);
    }
    // As text: a seed is a 64-bit number, past what a JavaScript number holds exactly.
    return /"sceneSeed":(\d+)/.exec(await p.dump('boardghost'))[1];
  }

  // The first player's daily run, reported at the next start.
  const ada = await player();
  await ada.open(url, problems);
  const adaId = (await ada.waitFor('the first page signing in', signedIn(ada), 20)).playerId;
  const seed = await onDailyRun(ada, 'mine');
  await ada.tap(540, 1305); // PLAY
  await ada.waitFor('the daily run starting', async () => JSON.parse(await ada.dump('player')).beginGame, 10);
  await ada.waitFor('the daily run ending', async () => !JSON.parse(await ada.dump('player')).alive, 90);
  const score = JSON.parse(await ada.dump('run')).score;
  await ada.page.evaluate(() => Module.zelkSaves.whenSaved());
  await ada.waitFor('the RESTART button', async () => (await ada.dump('button RestartGame')) === 'true', 10);
  await ada.tap(540, 1305); // RESTART: the new scene reports the runs
  const dayBoard = await ada.waitFor('the day\'s board holding the run', async () => {
    const board = (await leaderboard.get(`/v1/leaderboards/daily/${seed}?top=10`)).body;
    return board.entries?.length === 1 && board.entries[0].verified ? board : null;
  }, 60);
  const first = dayBoard.entries[0];
  if (first.playerId !== adaId || first.score !== score) {
    fail(`the day's board holds ${JSON.stringify(first)}, not player ${adaId}'s run of ${score}`);
  }
  console.log(`ok   the first page's daily run of ${score} is #1 of the day's board (seed ${seed}), verified`);
  await ada.page.close();

  // The second player picks #1 on the daily run's start screen.
  const bo = await player();
  await bo.open(url, problems);
  const boId = (await bo.waitFor('the second page signing in', signedIn(bo), 20)).playerId;
  if (boId === adaId) fail('the second browser profile signed in as the first player');
  const noGhostBefore = (await bo.json('boardghost')).shown;
  await onDailyRun(bo, 'first');
  const note = `#1 ${first.displayName} ${score}`;
  const chosen = await bo.waitFor(`the start screen saying "${note}"`, async () => {
    const state = await bo.json('boardghost');
    return state.note === note ? state : null;
  }, 30);
  await bo.waitFrames(5);
  await bo.screenshot('board-ghost-chosen');
  const keptName = `ghost-daily-${seed}-1.replay`;
  const keptFiles = () => bo.page.evaluate((name) => {
    const found = [];
    const walk = (dir) => FS.readdir(dir).filter((n) => n !== '.' && n !== '..').forEach((n) => {
      const path = `${dir}/${n}`;
      if (FS.isDir(FS.stat(path).mode)) walk(path); else if (n === name) found.push(path);
    });
    walk('/saves');
    return found;
  }, keptName);
  const kept = await keptFiles();
  if (kept.length !== 1) fail(`the ghost is not kept with the saves as ${keptName}: ${JSON.stringify(kept)}`);
  console.log(`ok   #1 is fetched, checked in ${chosen.checkMilliseconds.toFixed(1)} ms between frames, ` +
              `kept as ${kept[0]}; the start screen says "${note}"`);
  if (noGhostBefore) fail('a ghost was shown before any was chosen (the second player has no run of the day)');

  await bo.tap(540, 1305); // PLAY
  await bo.waitFor('the ghost racing beside the cube', async () => (await bo.json('boardghost')).shown, 10);
  await bo.waitFrames(20);
  await bo.screenshot('board-ghost-racing');
  console.log('ok   the second page races the #1 ghost beside its cube');
  // Reloaded while the run is under way: it never ends to be reported, so #1 stays the first's.
  await bo.page.evaluate(() => Module.zelkSaves.whenSaved());

  // A reload with the server up: the copy kept is offered by its tag and not downloaded again.
  const replayAnswers = (status) =>
    (leaderboard.log().match(new RegExp(` GET /v1/replays/${first.replayId} ${status} `, 'g')) || []).length;
  await bo.open(url, problems);
  const boAgain = (await bo.waitFor('the second page signing in again', signedIn(bo), 20)).playerId;
  if (boAgain !== boId) fail(`after a reload the second page is player ${boAgain}, not ${boId}`);
  await onDailyRun(bo, 'mine');
  await onDailyRun(bo, 'first');
  await bo.waitFor(`the start screen saying "${note}" again`, async () => (await bo.json('boardghost')).note === note, 30);
  if (replayAnswers(200) !== 1 || replayAnswers(304) !== 1) {
    fail(`choosing #1 again downloaded the kept run again:\n${leaderboard.log()}`);
  }
  console.log('ok   after a reload, choosing #1 again finds the kept copy current (304): no second download');

  // No server: a reload races the copy kept in IndexedDB.
  await leaderboard.stop();
  leaderboard = null;
  await bo.open(url, problems);
  if ((await keptFiles()).length !== 1) fail(`after a reload the kept ghost is gone from the saves`);
  await onDailyRun(bo, 'mine'); // whatever the chooser said last, from MINE round to #1
  await onDailyRun(bo, 'first');
  const offline = 'OFFLINE: THE #1 KEPT';
  await bo.waitFor(`the start screen saying "${offline}"`, async () => (await bo.json('boardghost')).note === offline, 30);
  await bo.waitFrames(5);
  await bo.screenshot('board-ghost-offline');
  await bo.tap(540, 1305); // PLAY
  await bo.waitFor('the kept ghost racing beside the cube', async () => (await bo.json('boardghost')).shown, 10);
  console.log(`ok   after a reload with the server stopped, the #1 kept in IndexedDB is raced ("${offline}")`);
  if (problems.length) fail(`the page reported errors: ${problems.join('; ')}`);
  console.log(`board ghost test passed (screenshots in ${shots})`);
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
