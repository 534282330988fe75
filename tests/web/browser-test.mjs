// The browser build in a real browser: the machine's Chromium, headless, over the page served
// on 127.0.0.1. The page loads and draws its start screen (checked in a screenshot), a click on
// PLAY starts a run, a held mouse press and a held touch stop the cube and letting go lets it
// slide, a press is placed at the moment the DOM stamped it, the run ends, and after the save
// has reached IndexedDB a reload of the page still has the best score, which the high-score
// screen shows.
// usage: node browser-test.mjs BUILD_WEB_FOLDER [SCREENSHOT_FOLDER]
// Exits 1 with the reason on any failure, including a browser that cannot start.
import {existsSync, mkdirSync, writeFileSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {launchChromium} from './browser.mjs';
import {colourShare, readPng} from './png.mjs';
import {serveFolder} from './serve.mjs';

const folder = resolve(process.argv[2] ?? 'build/web');
const shots = resolve(process.argv[3] ?? join(folder, '..', 'web-test'));
const referenceWidth = 1080, referenceHeight = 1920;
const gold = [255, 219, 107];     // the title's colour
const playColour = [92, 189, 199]; // the PLAY button's

function fail(message) {
  console.error(`FAIL: ${message}`);
  process.exit(1);
}

for (const file of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
  if (!existsSync(join(folder, file))) fail(`${join(folder, file)} is missing: run make web`);
}
mkdirSync(shots, {recursive: true});

const server = await serveFolder(folder);
let browser;
try {
  browser = await launchChromium();
} catch (error) {
  server.close();
  fail(error.message);
}

const problems = [];
let page;
const dump = async (what) => page.evaluate((w) => Module.ccall('zelk_page_dump', 'string', ['string'], [w]), what);
const player = async () => JSON.parse(await dump('player'));
const frames = async () => page.evaluate(() => Module.zelkFrames);
async function waitFrames(n) {
  const target = (await frames()) + n;
  await page.waitForFunction((t) => Module.zelkFrames >= t, {timeout: 60000}, target);
}
async function waitFor(what, test, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > until) fail(`${what} did not happen within ${seconds} s`);
    await waitFrames(2);
  }
}
// A point of the game's reference layout, in page pixels.
async function at(x, y) {
  const box = await page.$eval('#canvas', (c) => {
    const r = c.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  return {x: box.left + (box.width * x) / referenceWidth, y: box.top + (box.height * y) / referenceHeight};
}
async function screenshot(name) {
  // puppeteer gives a Uint8Array; the reader wants a Buffer.
  const png = Buffer.from(await (await page.$('#canvas')).screenshot({type: 'png'}));
  writeFileSync(join(shots, `${name}.png`), png);
  return readPng(png);
}
const rect = (x, y, w, h) => ({x: x / referenceWidth, y: y / referenceHeight, w: w / referenceWidth, h: h / referenceHeight});

async function openPage() {
  await page.goto(`http://127.0.0.1:${server.address().port}/?seed=5`, {waitUntil: 'load'});
  await page.waitForFunction(() => Module.zelkFrames > 30, {timeout: 60000}).catch(() =>
    fail(`the page drew no frames: ${problems.join('; ') || 'no error reported'}`));
}

// Two files written as a pair, then changed again while a copy to IndexedDB is under way: what
// IndexedDB holds once that copy is acknowledged is one of the pairs, never a mix (a new
// journal beside an old database would be a damaged save after a reload).
async function checkSavesArriveWhole() {
  const stored = await page.evaluate(async () => {
    const saves = Module.zelkSaves;
    const a = '/saves/pair-check-a', b = '/saves/pair-check-b';
    FS.writeFile(a, '1');
    FS.writeFile(b, '1');
    await saves.whenSaved();
    FS.writeFile(a, '2');
    const copied = saves.whenSaved(); // the pair (2, 1)
    FS.writeFile(b, '2');
    FS.writeFile(a, '3'); // the pair (3, 2), after the copy began
    await copied;
    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open('/saves');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const read = (key) => new Promise((resolve, reject) => {
      const request = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get(key);
      request.onsuccess = () => resolve(new TextDecoder().decode(request.result.contents));
      request.onerror = () => reject(request.error);
    });
    const pair = [await read(a), await read(b)].join(',');
    db.close();
    FS.unlink(a);
    FS.unlink(b);
    await saves.whenSaved();
    return pair;
  });
  if (stored !== '2,1' && stored !== '3,2') {
    fail(`IndexedDB holds the pair (${stored}): files written together were stored apart`);
  }
  console.log(`ok   a copy to IndexedDB holds the files as they were together (${stored})`);
}

try {
  page = await browser.newPage();
  await page.setViewport({width: 540, height: 960, hasTouch: true});
  page.on('pageerror', (e) => problems.push(e.message));
  // The game's log goes to the console (errors included, as stderr): shown, not judged.
  page.on('console', (m) => { if (process.env.ZELK_WEB_VERBOSE) console.log(`page: ${m.text()}`); });

  await openPage();
  await checkSavesArriveWhole();
  // First launch: the tutorial covers the start screen until GOT IT.
  if ((await dump('button CloseTut')) === 'true') {
    const p = await at(540, 1675); // GOT IT
    await page.mouse.click(p.x, p.y);
    await waitFor('the tutorial closing', async () => (await dump('button CloseTut')) === 'false', 10);
  }
  await waitFrames(10);
  const start = await screenshot('start-screen');
  const title = colourShare(start, rect(90, 380, 900, 160), gold);
  const button = colourShare(start, rect(300, 1230, 480, 150), playColour);
  if (title < 0.03 || button < 0.3) {
    fail(`the start screen is not drawn (title ${(title * 100).toFixed(1)}% gold, PLAY ${(button * 100).toFixed(1)}% its colour; see ${shots}/start-screen.png)`);
  }
  console.log(`ok   start screen drawn (title ${(title * 100).toFixed(1)}% gold, PLAY ${(button * 100).toFixed(1)}%)`);

  const play = await at(540, 1305);
  await page.mouse.click(play.x, play.y);
  await waitFor('the run starting after PLAY', async () => (await dump('button BeginGame')) === 'false' && (await player()).beginGame, 10);
  await waitFor('the cube sliding', async () => (await player()).ContinueMovement, 10);
  console.log('ok   PLAY started a run: the cube slides');

  // The hold control, by mouse and then by touch: held, the cube stays where it is.
  async function holdStops(how, press, release) {
    await press();
    await waitFrames(10);
    const held1 = await player();
    await waitFrames(15);
    const held2 = await player();
    const moved = Math.hypot(held2.position[0] - held1.position[0], held2.position[2] - held1.position[2]);
    if (held2.ContinueMovement || !held2.holdingDown || moved > 0.01) {
      fail(`a held ${how} did not stop the cube (moved ${moved.toFixed(3)}, ContinueMovement ${held2.ContinueMovement}, holdingDown ${held2.holdingDown})`);
    }
    await screenshot(`holding-${how.replace(/ /g, '-')}`);
    await release();
    await waitFor(`the cube sliding again after the ${how} is let go`, async () => (await player()).ContinueMovement, 5);
    console.log(`ok   a held ${how} stopped the cube; let go, it slides again`);
  }
  const middle = await at(540, 1000);
  await holdStops('mouse press', async () => {
    await page.mouse.move(middle.x, middle.y);
    await page.mouse.down();
  }, () => page.mouse.up());
  await holdStops('touch', () => page.touchscreen.touchStart(middle.x, middle.y),
                  () => page.touchscreen.touchEnd());

  // A press is placed at the moment the browser stamped it (the DOM event's timeStamp), not
  // when SDL's handler ran: Space stamped well before the frame's stretch of real time began
  // counts as made at its start, and one stamped after the frame counts in its input phase
  // (with the handler's time, both would fall inside the stretch).
  const cdp = await page.createCDPSession();
  async function spaceStampedAt(offsetMs) {
    const stamp = await page.evaluate((o) => (performance.timeOrigin + performance.now() + o) / 1000, offsetMs);
    const key = {key: ' ', code: 'Space', windowsVirtualKeyCode: 32, timestamp: stamp};
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', ...key});
    await waitFrames(2);
    const placed = JSON.parse(await dump('press'));
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', ...key});
    await waitFrames(2);
    return placed;
  }
  for (const [offset, kind, value] of [[-150, 'moment', 0], [5000, 'inputPhase', 0]]) {
    const placed = await spaceStampedAt(offset);
    if (placed.kind !== kind || placed.value !== value) {
      fail(`Space stamped ${offset} ms from now was placed at ${JSON.stringify(placed)}, not ${kind} ${value}`);
    }
  }
  await cdp.detach();
  console.log('ok   presses are placed at the moment the DOM stamped them');

  // Nobody steers: the cube leaves the track at the first turn.
  await waitFor('the run ending', async () => !(await player()).alive, 90);
  const run = JSON.parse(await dump('run'));
  await screenshot('game-over');
  if (!(run.score > 0)) fail(`the run ended with score ${run.score}: no best score to keep`);
  await page.evaluate(() => Module.zelkSaves.whenSaved());
  const acknowledged = await page.evaluate(() => [Module.zelkSaves.written, Module.zelkSaves.acknowledged]);
  console.log(`ok   the run ended with score ${run.score}; ${acknowledged[1]} of ${acknowledged[0]} writes acknowledged by IndexedDB`);

  await openPage();
  const after = await player();
  await screenshot('after-reload');
  if (after.highScore !== run.score) {
    fail(`after the reload the best score is ${after.highScore}, not the run's ${run.score}`);
  }
  if ((await dump('button CloseTut')) === 'true') fail('after the reload the tutorial shows again: the saves were lost');
  // The best score on the screen: the leaderboard button's high-score screen.
  const leaderboard = await at(175, 1495);
  await page.mouse.click(leaderboard.x, leaderboard.y);
  const best = `You: ${run.score}`;
  await waitFor(`the high-score screen showing "${best}"`, async () => JSON.parse(await dump('texts')).includes(best), 10);
  await waitFrames(5);
  await screenshot('best-score');
  console.log(`ok   after a reload the best score is ${after.highScore} (kept in IndexedDB), shown as "${best}"`);
  if (problems.length) fail(`the page reported errors: ${problems.join('; ')}`);
  console.log(`browser test passed (screenshots in ${shots})`);
} catch (error) {
  fail(`${error.message}${problems.length ? ` (page errors: ${problems.join('; ')})` : ''}`);
} finally {
  await browser?.close();
  server.close();
}
