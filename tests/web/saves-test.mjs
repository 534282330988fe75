// The page's saves in a real browser, where they can go wrong: two tabs of the game at once
// (one owns the saves; the other says so, offers to take over and writes nothing until then;
// the tab that lost them stops copying), a page without IndexedDB (it plays and says progress
// will not be kept), IndexedDB refusing the copies (told, and told again once they go through)
// and a reload at once after a game over (the save is there).
// usage: node saves-test.mjs BUILD_WEB_FOLDER
// Exits 1 with the reason on any failure.
import {existsSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {launchChromium} from './browser.mjs';
import {serveFolder} from './serve.mjs';

const folder = resolve(process.argv[2] ?? 'build/web');
function fail(message) {
  console.error(`FAIL: ${message}`);
  process.exit(1);
}
for (const file of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
  if (!existsSync(join(folder, file))) fail(`${join(folder, file)} is missing: run make web`);
}

const server = await serveFolder(folder);
let browser;
try {
  browser = await launchChromium();
} catch (error) {
  server.close();
  fail(error.message);
}
const url = `http://127.0.0.1:${server.address().port}/?seed=5`;
const problems = [];

async function open(options = {}) {
  const page = await browser.newPage();
  await page.setViewport({width: 540, height: 960});
  page.on('pageerror', (e) => problems.push(e.message));
  if (options.withoutIndexedDb) {
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', {get() { return undefined; }});
    });
  }
  await page.goto(url, {waitUntil: 'load'});
  return page;
}
const frames = (page) => page.evaluate(() => (window.Module ? Module.zelkFrames : 0));
const saves = (page) => page.evaluate(() => ({owner: Module.zelkSaves.owner,
                                              written: Module.zelkSaves.written,
                                              acknowledged: Module.zelkSaves.acknowledged}));
const notice = (page) => page.evaluate(() => document.getElementById('saves-notice')?.textContent ?? '');
const playing = (page) => page.waitForFunction(() => window.Module && Module.zelkFrames > 30, {timeout: 60000});
// Keys IndexedDB holds for the saves' folder.
const storedKeys = (page) => page.evaluate(() => new Promise((done, failed) => {
  const request = indexedDB.open('/saves');
  request.onsuccess = () => {
    const keys = request.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').getAllKeys();
    keys.onsuccess = () => { request.result.close(); done(keys.result); };
    keys.onerror = () => failed(keys.error);
  };
  request.onerror = () => failed(request.error);
}));
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

try {
  // ---- Two tabs ---------------------------------------------------------------------------
  const first = await open();
  await playing(first);
  if ((await saves(first)).owner !== 'this tab') fail(`the first tab does not own the saves: ${JSON.stringify(await saves(first))}`);
  const second = await open();
  await second.waitForFunction(() => document.getElementById('saves-take-over'), {timeout: 60000});
  const told = await notice(second);
  if (!told.includes('open in another tab')) fail(`the second tab says "${told}"`);
  await pause(1000);
  if ((await frames(second)) !== 0) fail('the second tab runs the game beside the first');
  console.log(`ok   a second tab says "${told.replace('Play here', '')}" and runs nothing`);

  await second.click('#saves-take-over');
  await playing(second);
  if ((await saves(second)).owner !== 'this tab') fail('the second tab did not take the saves over');
  await first.waitForFunction(() => Module.zelkSaves.owner === 'another tab', {timeout: 10000});
  const firstTold = await notice(first);
  if (!firstTold.includes('opened in another tab')) fail(`the first tab says "${firstTold}"`);
  // What the first tab writes from now on never reaches IndexedDB.
  const before = await saves(first);
  await first.evaluate(() => FS.writeFile('/saves/left-behind', 'x'));
  await pause(1500);
  const after = await saves(first);
  if (after.acknowledged !== before.acknowledged) fail('the tab that lost the saves still copies them');
  if ((await storedKeys(second)).includes('/saves/left-behind')) fail('a write of the tab that lost the saves reached IndexedDB');
  console.log(`ok   taken over: the first tab says "${firstTold}" and copies nothing more`);
  await first.close();

  // ---- A reload at once after a game over ---------------------------------------------------
  // The second tab plays a run; nobody steers, so it ends at the first turn, and the page is
  // reloaded the moment it does, without waiting for the copy.
  const dump = (page, what) => page.evaluate((w) => Module.ccall('zelk_page_dump', 'string', ['string'], [w]), what);
  const click = async (page, x, y) => {
    const box = await page.$eval('#canvas', (c) => { const r = c.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
    await page.mouse.click(box[0] + (box[2] * x) / 1080, box[1] + (box[3] * y) / 1920);
  };
  if ((await dump(second, 'button CloseTut')) === 'true') await click(second, 540, 1675);
  await second.waitForFunction(() => Module.ccall('zelk_page_dump', 'string', ['string'], ['button BeginGame']) === 'true', {timeout: 20000});
  await click(second, 540, 1305); // PLAY
  await second.waitForFunction(() => !JSON.parse(Module.ccall('zelk_page_dump', 'string', ['string'], ['player'])).alive,
                               {timeout: 120000, polling: 'raf'});
  const score = JSON.parse(await dump(second, 'run')).score;
  await second.reload({waitUntil: 'load'});
  await playing(second);
  const best = JSON.parse(await dump(second, 'player')).highScore;
  if (!(score > 0) || best !== score) fail(`reloaded at the game over, the best is ${best}, not the run's ${score}`);
  console.log(`ok   reloaded the moment the run ended, the best score ${best} is kept`);
  // For the record (bench/README.md): the journal's size and what one copy of a change costs.
  const figures = await second.evaluate(async () => {
    const size = (path) => { try { return FS.stat(path).size; } catch (e) { return 0; } };
    const start = performance.now();
    FS.writeFile('/saves/copy-probe', 'x');
    await Module.zelkSaves.whenSaved();
    const copy = performance.now() - start;
    FS.unlink('/saves/copy-probe');
    await Module.zelkSaves.whenSaved();
    return {wal: size('/saves/saves.db-wal'), db: size('/saves/saves.db'), copy};
  });
  console.log(`info journal ${(figures.wal / 1024).toFixed(1)} KB beside a ${(figures.db / 1024).toFixed(0)} KB ` +
              `database; one change copied to IndexedDB in ${figures.copy.toFixed(1)} ms`);
  // ---- IndexedDB refusing the copies -------------------------------------------------------
  await second.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    window.zelkRefuse = true;
    IDBObjectStore.prototype.put = function (...args) {
      if (window.zelkRefuse) throw new DOMException('the quota is used up', 'QuotaExceededError');
      return put.apply(this, args);
    };
    FS.writeFile('/saves/refused', 'x');
  });
  await second.waitForFunction(() => (document.getElementById('saves-notice')?.textContent ?? '').includes('not being saved'),
                               {timeout: 10000}).catch(() => {});
  const refusedTold = await notice(second);
  if (!refusedTold.includes('Progress is not being saved')) fail(`with IndexedDB refusing the copies the page says "${refusedTold}"`);
  await second.evaluate(() => { window.zelkRefuse = false; FS.writeFile('/saves/refused', 'y'); });
  await second.waitForFunction(() => (document.getElementById('saves-notice')?.textContent ?? '').includes('again'),
                               {timeout: 10000}).catch(() => {});
  const againTold = await notice(second);
  if (!againTold.includes('being saved again')) fail(`once IndexedDB takes the copies again the page says "${againTold}"`);
  if (!(await storedKeys(second)).includes('/saves/refused')) fail('the refused file did not reach IndexedDB once it could');
  console.log(`ok   IndexedDB refusing: "${refusedTold}", then "${againTold}"`);
  await second.evaluate(async () => { FS.unlink('/saves/refused'); await Module.zelkSaves.whenSaved(); });
  await second.close();

  // ---- No IndexedDB ------------------------------------------------------------------------
  const bare = await open({withoutIndexedDb: true});
  await playing(bare);
  const bareTold = await notice(bare);
  if (!bareTold.includes('Progress will not be kept')) fail(`a page without IndexedDB says "${bareTold}"`);
  console.log(`ok   without IndexedDB the game plays and the page says "${bareTold}"`);
  await bare.close();

  if (problems.length) fail(`the pages reported errors: ${problems.join('; ')}`);
  console.log('saves test passed');
} catch (error) {
  fail(`${error.message}${problems.length ? ` (page errors: ${problems.join('; ')})` : ''}`);
} finally {
  await browser?.close();
  server.close();
}
