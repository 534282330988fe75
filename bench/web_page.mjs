// The browser build's page figures: the weight of what a first visit downloads (as the files
// are, and as the precompressed .br and .gz copies a server sends), and the time from
// navigation to the first drawn frame (the start screen) in headless Chromium, the page served
// on 127.0.0.1 by the tests' server (which sends the .br copies), on the local link and on
// Chromium's 4G profile (DevTools' "Fast 4G": 9 Mbit/s down, 1.5 up, 165 ms round trip, set
// through CDP's Network.emulateNetworkConditions). Each load is a first visit: a fresh browser
// context, so no HTTP cache, no service worker and no IndexedDB. Prints one JSON line.
// usage: node bench/web_page.mjs [BUILD_WEB_FOLDER] [LOADS]   (after make web and the web tests'
// npm ci, which installs puppeteer-core)
import {existsSync, readFileSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {launchChromium} from '../tests/web/browser.mjs';
import {serveFolder} from '../tests/web/serve.mjs';

const folder = resolve(process.argv[2] ?? 'build/web');
const loads = Number(process.argv[3] ?? 10);
// What the page fetches before its first frame (the service worker comes after); the
// deployment's settings have no compressed copies (a host edits them).
const pageFiles = ['index.html', 'index.js', 'index.wasm', 'index.data', 'zelk-drift.toml'];
const fourG = {download: ((9 * 1000 * 1000) / 8) * 0.9, upload: ((1.5 * 1000 * 1000) / 8) * 0.9,
               latency: 60 * 2.75};

const weight = {};
const total = {bytes: 0, gzip: 0, brotli: 0};
for (const file of pageFiles) {
  const bytes = readFileSync(join(folder, file)).length;
  const copy = (suffix) => existsSync(join(folder, file + suffix)) ? readFileSync(join(folder, file + suffix)).length : bytes;
  const gzip = copy('.gz');
  const brotli = copy('.br');
  weight[file] = {bytes, gzip, brotli};
  total.bytes += bytes;
  total.gzip += gzip;
  total.brotli += brotli;
}

function summary(times) {
  times.sort((a, b) => a - b);
  return {median: Math.round(times[Math.floor(times.length / 2)]), best: Math.round(times[0]),
          worst: Math.round(times.at(-1)), loads: times.length};
}

const server = await serveFolder(folder);
const browser = await launchChromium();
const firstFrames = {local: [], fourG: []};
try {
  for (const [link, conditions] of [['local', null], ['fourG', fourG]]) {
    for (let i = 0; i < loads; i++) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({width: 540, height: 960});
      // A first visit's service worker fills its cache after the first frame; closing the
      // context during that fill can break headless Chromium's connection.
      await page.setBypassServiceWorker(true);
      if (conditions) await page.emulateNetworkConditions(conditions); // the CDP command named above
      await page.goto(`http://127.0.0.1:${server.address().port}/?seed=1`);
      // performance.now() counts from the start of the navigation.
      await page.waitForFunction(() => window.Module && Module.zelkFirstFrame !== null, {timeout: 60000});
      firstFrames[link].push(await page.evaluate(() => Module.zelkFirstFrame));
      await context.close();
    }
  }
} finally {
  await browser.close();
  server.close();
}
console.log(JSON.stringify({
  pageFiles: weight, page: total,
  firstFrameMs: {local: summary(firstFrames.local), fourG: summary(firstFrames.fourG)},
}));
