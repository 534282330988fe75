// The page as a phone player meets it, in the machine's Chromium (headless), each case in a
// fresh browser context (no cache, no saves, no service worker):
// - sound starts on the first tap under the browsers' rule (emulated: AudioContext.resume
//   works only inside a touchend, click or keydown handler);
// - the keyboard alone starts a run; a hidden tab pauses it at once and silences the sound;
// - after one visit the game starts offline and plays; a new build at the same address
//   replaces the kept files whole;
// - the 30 FPS setting draws about 30 frames a second;
// - Share copies to the clipboard where there is no share sheet, and says so; Rate opens the
//   store's page;
// - a browser without WebGL 2 gets a message in plain words and no download;
// - a phone held upright fills its width, keeps its tools at least 44 px, and its vibration
//   switch stays off once turned off; a run's death buzzes it; turned sideways it pauses the
//   run and shows the rotate hint.
// Screenshots (phone emulation: 390 x 844 CSS px at 3x, touch) go to SCREENSHOT_FOLDER.
// usage: node phone-test.mjs BUILD_WEB_FOLDER [SCREENSHOT_FOLDER]
import {createHash} from 'node:crypto';
import {cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {launchChromium} from './browser.mjs';
import {serveFolder} from './serve.mjs';

const folder = resolve(process.argv[2] ?? 'build/web');
const shots = resolve(process.argv[3] ?? join(folder, '..', 'web-test'));
const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const referenceWidth = 1080, referenceHeight = 1920;

function fail(message) {
  console.error(`FAIL: ${message}`);
  process.exit(1);
}
for (const file of ['index.html', 'sw.js', 'manifest.webmanifest', 'index.wasm.br']) {
  if (!existsSync(join(folder, file))) fail(`${join(folder, file)} is missing: run make web`);
}
mkdirSync(shots, {recursive: true});

let server = await serveFolder(folder);
const port = server.address().port;
const origin = `http://127.0.0.1:${port}`;
// The same address serving another folder.
async function switchTo(other) {
  await new Promise((r) => server.close(r));
  server = await serveFolder(other, port);
}
// A copy of the build with a changed index.html, its hash in the service worker's list changed
// with it, as the next make web would write them.
function newBuild() {
  const next = mkdtempSync(join(tmpdir(), 'zelk-next-build-'));
  cpSync(folder, next, {recursive: true});
  const html = readFileSync(join(next, 'index.html'), 'utf8').replace('</body>', '<!-- a later build --></body>');
  writeFileSync(join(next, 'index.html'), html);
  rmSync(join(next, 'index.html.br'));
  rmSync(join(next, 'index.html.gz'));
  for (const copy of ['sw.js.br', 'sw.js.gz']) rmSync(join(next, copy));
  const hash = createHash('sha256').update(html).digest('hex');
  const worker = readFileSync(join(next, 'sw.js'), 'utf8').replace(/"index\.html": *"[0-9a-f]+"/, `"index.html": "${hash}"`);
  writeFileSync(join(next, 'sw.js'), worker);
  return next;
}
let browser;
try {
  browser = await launchChromium();
} catch (error) {
  server.close();
  fail(error.message);
}

// One page in a fresh context, with its helpers.
async function openPhone(viewport = phone, beforeLoad = null) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.setViewport(viewport);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const p = {
    page, context, problems,
    dump: (what) => page.evaluate((w) => Module.ccall('zelk_page_dump', 'string', ['string'], [w]), what),
    player: async () => JSON.parse(await p.dump('player')),
    async frames(n) {
      const target = (await page.evaluate(() => Module.zelkFrames)) + n;
      await page.waitForFunction((t) => Module.zelkFrames >= t, {timeout: 60000}, target);
    },
    async until(what, test, seconds = 10) {
      const end = Date.now() + seconds * 1000;
      for (;;) {
        if (await test()) return;
        if (Date.now() > end) fail(`${what} did not happen within ${seconds} s`);
        await p.frames(2);
      }
    },
    async open(query = '?seed=5') {
      await page.goto(`${origin}/${query}`, {waitUntil: 'load'});
      await page.waitForFunction(() => window.Module && Module.zelkFrames > 30, {timeout: 60000})
        .catch(() => fail(`the page drew no frames: ${problems.join('; ') || 'no error reported'}`));
    },
    // A point of the game's 1080 x 1920 layout, in CSS pixels.
    async at(x, y) {
      const r = await page.$eval('#canvas', (c) => c.getBoundingClientRect().toJSON());
      return {x: r.left + (r.width * x) / referenceWidth, y: r.top + (r.height * y) / referenceHeight};
    },
    async shot(name) {
      writeFileSync(join(shots, `${name}.png`), Buffer.from(await page.screenshot({type: 'png'})));
    },
    async close() {
      if (problems.length) fail(`the page reported errors: ${problems.join('; ')}`);
      await context.close();
    },
  };
  return p;
}

// The browsers' rule for sound: a context starts suspended and resume() does anything only
// while a touchend, click or keydown is being handled (the standard's user activation).
function soundNeedsAGesture() {
  let inGesture = false;
  for (const type of ['touchend', 'click', 'keydown']) {
    window.addEventListener(type, () => {
      inGesture = true;
      setTimeout(() => { inGesture = false; }, 0);
    }, true);
  }
  const Real = window.AudioContext;
  const resume = Real.prototype.resume;
  window.zelkRefusedResumes = 0;
  Real.prototype.resume = function () {
    if (inGesture) return resume.call(this);
    window.zelkRefusedResumes++;
    return new Promise(() => {}); // as a browser does: it waits for a gesture that never comes
  };
  window.AudioContext = function (options) {
    const context = new Real(options);
    context.suspend();
    return context;
  };
  window.AudioContext.prototype = Real.prototype;
  window.webkitAudioContext = window.AudioContext;
}

function audioState(page) {
  return page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
}

async function closeTutorial(p) {
  if ((await p.dump('button CloseTut')) === 'true') {
    await p.page.keyboard.press('Enter'); // the tutorial's one button
    await p.until('the tutorial closing', async () => (await p.dump('button CloseTut')) === 'false');
  }
}

try {
  {
    const p = await openPhone(phone, soundNeedsAGesture);
    await p.open();
    await p.frames(20);
    if ((await audioState(p.page)) !== 'suspended') fail(`before any tap the sound is ${await audioState(p.page)}, not suspended: the rule is not emulated`);
    const title = await p.at(540, 600);
    await p.page.touchscreen.tap(title.x, title.y);
    await p.until('the sound starting after one tap', async () => (await audioState(p.page)) === 'running', 5);
    const refused = await p.page.evaluate(() => window.zelkRefusedResumes);
    await p.shot('phone-start-screen');
    console.log(`ok   one tap started the sound (${refused} attempts outside a gesture were refused)`);

    // The phone's layout: the canvas fills the width, the tools are at least 44 px and above the
    // canvas, no rotate hint.
    await closeTutorial(p);
    await p.page.waitForFunction(() => !document.getElementById('page-tools').hidden, {timeout: 10000});
    const layout = await p.page.evaluate(() => ({
      canvas: document.getElementById('canvas').getBoundingClientRect().toJSON(),
      tools: [...document.querySelectorAll('#page-tools button')].map((b) => b.getBoundingClientRect().toJSON()),
      hint: getComputedStyle(document.getElementById('rotate-hint')).display,
    }));
    if (Math.abs(layout.canvas.width - phone.width) > 1) fail(`the canvas is ${layout.canvas.width} px wide on a ${phone.width} px phone`);
    if (layout.hint !== 'none') fail('an upright phone shows the rotate hint');
    if (!layout.tools.length) fail('no fullscreen or vibration button on the start screen');
    for (const b of layout.tools) {
      if (b.width < 44 || b.height < 44) fail(`a page button is ${b.width}x${b.height} px, under 44`);
      if (b.left < layout.canvas.left || b.right > layout.canvas.right) fail('a page button is off the canvas');
    }
    // The vibration switch: off, and still off after a reload the moment after the click, before
    // IndexedDB has the choice, as a player may; the page's record of what it had not copied
    // goes once IndexedDB holds it.
    await p.page.click('#vibration');
    await p.page.reload({waitUntil: 'load'});
    await p.page.waitForFunction(() => window.Module && Module.zelkFrames > 30, {timeout: 60000});
    await p.page.waitForFunction(() => !document.getElementById('page-tools').hidden, {timeout: 10000});
    const switched = await p.page.evaluate(() => [Module._zelk_page_haptics(-1),
      document.getElementById('vibration').getAttribute('aria-pressed')]);
    if (switched[0] !== 0 || switched[1] !== 'false') fail(`the vibration switch did not stay off (${switched})`);
    const left = await p.page.evaluate(async () => {
      await Module.zelkSaves.whenSaved();
      return localStorage.getItem('zelk-drift-saves-left');
    });
    if (left !== null) fail('the record of what the last visit had not copied stays after IndexedDB holds it');
    await p.shot('phone-start-screen-tools');
    console.log(`ok   upright phone: canvas ${layout.canvas.width}x${layout.canvas.height}, ${layout.tools.length} page buttons of ${layout.tools[0].width} px; vibration switched off stays off`);
    await p.close();
  }

  {
    // Keyboard alone: Enter closes the tutorial and presses PLAY; then the tab is hidden.
    const p = await openPhone({width: 540, height: 960});
    await p.open();
    await closeTutorial(p);
    await p.page.keyboard.press('Enter');
    await p.until('the run starting from Enter', async () => (await p.player()).ContinueMovement);
    await p.frames(20);
    const hidden = await p.page.evaluate(() => {
      const read = () => JSON.parse(Module.ccall('zelk_page_dump', 'string', ['string'], ['player']));
      Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
      Object.defineProperty(document, 'hidden', {value: true, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
      // Before any further frame: the pause is already there.
      return {paused: JSON.parse(Module.ccall('zelk_page_dump', 'string', ['string'], ['texts'])).includes('PAUSED'),
              player: read()};
    });
    if (!hidden.paused || !hidden.player.alive) fail('hiding the tab did not pause the run at once');
    await p.frames(60); // headless Chromium keeps drawing a tab marked hidden: it must stay paused
    const later = await p.player();
    const moved = Math.hypot(later.position[0] - hidden.player.position[0], later.position[2] - hidden.player.position[2]);
    if (moved > 0.01) fail(`the hidden tab's cube moved ${moved.toFixed(3)}`);
    const silent = await audioState(p.page);
    if (silent !== 'suspended') fail(`the hidden tab's sound is ${silent}`);
    await p.page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', {value: 'visible', configurable: true});
      Object.defineProperty(document, 'hidden', {value: false, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await p.until('the sound coming back with the tab', async () => (await audioState(p.page)) === 'running', 5);
    if (!(await p.player()).alive) fail('the run ended while the tab was hidden');
    await p.shot('hidden-and-back');
    console.log(`ok   Enter started a run; hiding the tab paused it at once (moved ${moved.toFixed(4)} in 60 frames), silent, sound back with the tab`);

    // 30 FPS: about half the frames of 60.
    async function rate() {
      const [f0, t0] = await p.page.evaluate(() => [Module.zelkFrames, performance.now()]);
      await new Promise((r) => setTimeout(r, 2000));
      const [f1, t1] = await p.page.evaluate(() => [Module.zelkFrames, performance.now()]);
      return ((f1 - f0) * 1000) / (t1 - t0);
    }
    await p.open(); // the start screen again
    const at60 = await rate();
    const fps = await p.at(575, 1675);
    await p.page.mouse.click(fps.x, fps.y);
    await p.until('the 30 FPS setting', async () => JSON.parse(await p.dump('texts')).includes('30FPS'));
    const at30 = await rate();
    // Above 36 it is not pacing at 30; below 24 it skips more than every other refresh (judged
    // only when the machine drew the full 60 before: a busy one draws fewer of either).
    if (at30 > 36 || (at60 >= 50 && at30 < 24)) fail(`at 30 FPS the page drew ${at30.toFixed(1)} frames a second (at 60: ${at60.toFixed(1)})`);
    console.log(`ok   the 30 FPS setting draws ${at30.toFixed(1)} frames a second (60 FPS: ${at60.toFixed(1)})`);

    // Share: no share sheet in headless Chromium, so the clipboard, and the note says so.
    await p.context.overridePermissions(origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const share = await p.at(775, 1675);
    await p.page.mouse.click(share.x, share.y);
    await p.until('the share note', async () => JSON.parse(await p.dump('texts')).some((t) => t.startsWith('Copied to the clipboard')));
    const copied = await p.page.evaluate(() => navigator.clipboard.readText());
    if (!/zelk/i.test(copied)) fail(`Share said it copied, but the clipboard holds "${copied}"`);
    console.log(`ok   Share copied "${copied.split('\n')[0]}" and said so`);

    // Rate: the store's page, opened by the browser.
    await p.page.evaluate(() => {
      window.open = (url) => { window.zelkOpened = url; return null; };
    });
    const rateButton = await p.at(975, 1675);
    await p.page.mouse.click(rateButton.x, rateButton.y);
    await p.until('the store link opening', () => p.page.evaluate(() => !!window.zelkOpened));
    const opened = await p.page.evaluate(() => window.zelkOpened);
    if (!/^https:\/\/.+/.test(opened)) fail(`Rate opened "${opened}", not the store's web page`);
    console.log(`ok   Rate opened ${opened}`);
    await p.close();
  }

  {
    // Offline after one visit; the run's death buzzes the phone.
    const p = await openPhone(phone, () => {
      window.zelkBuzzes = [];
      navigator.vibrate = (pattern) => { window.zelkBuzzes.push(pattern); return true; };
    });
    await p.open();
    await p.page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.ready;
      return registration.active && registration.active.state === 'activated';
    }, {timeout: 30000});
    await p.page.setOfflineMode(true);
    await p.open();
    const controlled = await p.page.evaluate(() => !!navigator.serviceWorker.controller);
    await closeTutorial(p);
    const play = await p.at(540, 1305);
    await p.page.touchscreen.tap(play.x, play.y);
    await p.until('an offline run starting', async () => (await p.player()).ContinueMovement);
    await p.shot('offline-run');
    await p.until('the offline run ending', async () => !(await p.player()).alive, 90);
    const buzzes = await p.page.evaluate(() => window.zelkBuzzes);
    if (!buzzes.includes(120)) fail(`the death did not buzz the phone (buzzes: ${buzzes})`);
    console.log(`ok   offline after one visit the game started (served by the service worker: ${controlled}), a run began, its death buzzed (${buzzes.join(', ')} ms)`);

    // A new build on the same address: the next visits get it whole, and the old cache goes.
    await p.page.setOfflineMode(false);
    const [kept] = await p.page.evaluate(() => caches.keys());
    const next = newBuild();
    await switchTo(next);
    await p.open(); // the browser finds the new service worker and installs it
    await p.page.waitForFunction(async (old) => {
      const names = await caches.keys();
      return names.length === 1 && names[0] !== old;
    }, {timeout: 30000}, kept);
    await p.open();
    const updated = await p.page.evaluate(async () => ({
      marked: document.documentElement.outerHTML.includes('a later build'),
      caches: (await caches.keys()).length,
    }));
    if (!updated.marked || updated.caches !== 1) fail(`after a new build the page is ${updated.marked ? 'new' : 'still the old one'} with ${updated.caches} caches`);
    await switchTo(folder);
    rmSync(next, {recursive: true, force: true});
    console.log('ok   a new build served at the same address replaced the kept one whole');
    await p.close();
  }

  {
    // No WebGL 2.
    const requested = [];
    const p = await openPhone(phone, () => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
      };
    });
    p.page.on('request', (r) => requested.push(r.url()));
    await p.page.goto(`${origin}/`, {waitUntil: 'load'});
    const text = await p.page.$eval('#status', (s) => (s.hidden ? '' : s.textContent));
    if (!/cannot run Zelk Drift/.test(text) || !/Try/.test(text)) fail(`without WebGL 2 the page says "${text}"`);
    if (requested.some((u) => u.includes('index.wasm'))) fail('without WebGL 2 the page still downloads the game');
    await p.shot('no-webgl2');
    console.log(`ok   without WebGL 2: "${text.slice(0, 60)}…", nothing downloaded`);
    await p.close();
  }

  {
    // A phone turned sideways during a run: the rotate hint, and the run paused.
    const p = await openPhone(phone);
    await p.open();
    await closeTutorial(p);
    await p.page.keyboard.press('Enter');
    await p.until('the run starting', async () => (await p.player()).ContinueMovement);
    await p.page.setViewport({...phone, width: 844, height: 390, isLandscape: true});
    await p.until('the run pausing when turned', async () => JSON.parse(await p.dump('texts')).includes('PAUSED'), 5);
    if (!(await p.player()).alive) fail('the run ended when the phone was turned');
    const hint = await p.page.evaluate(() => {
      const h = document.getElementById('rotate-hint');
      return {display: getComputedStyle(h).display, box: h.getBoundingClientRect().toJSON(), text: h.textContent};
    });
    if (hint.display === 'none' || hint.box.width < 844 || hint.box.height < 390 || !/upright/.test(hint.text)) {
      fail(`a landscape phone gets no rotate hint (${JSON.stringify(hint)})`);
    }
    await p.shot('phone-landscape');
    console.log(`ok   a phone turned sideways pauses its run and is asked to turn upright: "${hint.text}"`);
    await p.close();
  }
  console.log(`phone test passed (screenshots in ${shots})`);
} catch (error) {
  fail(error.stack || error.message);
} finally {
  await browser?.close();
  server.close();
}
