// The game's page driven as a phone player does, through its test queries (zelk_page_dump):
// taps in the game's reference frame (1080 x 1920), waits counted in frames, screenshots.
// `fail(message)` throws; every wait names what it waited for and the page's state.
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';

export const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const referenceWidth = 1080, referenceHeight = 1920;

export function gamePage(page, shots, fail) {
  const dump = (what) => page.evaluate((w) => Module.ccall('zelk_page_dump', 'string', ['string'], [w]), what);
  const json = async (what) => JSON.parse((await dump(what)) || 'null');
  const waitFrames = async (n) => {
    const target = (await page.evaluate(() => Module.zelkFrames)) + n;
    await page.waitForFunction((t) => Module.zelkFrames >= t, {timeout: 60000}, target);
  };
  async function waitFor(what, test, seconds) {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      const value = await test();
      if (value) return value;
      if (Date.now() > until) {
        fail(`${what} did not happen within ${seconds} s (online: ${await dump('online')}; ` +
             `board ghost: ${await dump('boardghost')}; texts: ${await dump('texts')})`);
      }
      await waitFrames(2);
    }
  }
  async function tap(x, y) {
    const box = await page.$eval('#canvas', (c) => {
      const r = c.getBoundingClientRect();
      return {left: r.left, top: r.top, width: r.width, height: r.height};
    });
    await page.touchscreen.tap(box.left + (box.width * x) / referenceWidth, box.top + (box.height * y) / referenceHeight);
  }
  async function screenshot(name) {
    writeFileSync(join(shots, `${name}.png`), Buffer.from(await page.screenshot({type: 'png'})));
  }
  // Opens `url`, waits for frames, and closes the tutorial when it shows.
  async function open(url, problems) {
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(() => Module.zelkFrames > 30, {timeout: 60000}).catch(() =>
      fail(`the page drew no frames: ${problems.join('; ') || 'no error reported'}`));
    if ((await dump('button CloseTut')) === 'true') {
      await tap(540, 1675); // GOT IT
      await waitFor('the tutorial closing', async () => (await dump('button CloseTut')) === 'false', 10);
    }
  }
  return {dump, json, waitFrames, waitFor, tap, screenshot, open};
}
