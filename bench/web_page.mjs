// The browser build's two page figures: the weight of the page's files compressed with gzip,
// and the time from navigation to the first drawn frame (the start screen) in headless Chromium,
// the page served on 127.0.0.1. Each load is a first visit: a fresh browser context, so no
// HTTP cache and no IndexedDB. Prints one JSON line.
// usage: node bench/web_page.mjs [BUILD_WEB_FOLDER] [LOADS]   (after make web and the web tests'
// npm ci, which installs puppeteer-core)
import {readFileSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {gzipSync} from 'node:zlib';
import {launchChromium} from '../tests/web/browser.mjs';
import {serveFolder} from '../tests/web/serve.mjs';

const folder = resolve(process.argv[2] ?? 'build/web');
const loads = Number(process.argv[3] ?? 10);
const pageFiles = ['index.html', 'index.js', 'index.wasm', 'index.data'];

const weight = {};
let gzipTotal = 0, rawTotal = 0;
for (const file of pageFiles) {
  const body = readFileSync(join(folder, file));
  const gzipped = gzipSync(body, {level: 9}).length;
  weight[file] = {bytes: body.length, gzip: gzipped};
  gzipTotal += gzipped;
  rawTotal += body.length;
}

const server = await serveFolder(folder);
const browser = await launchChromium();
const firstFrames = [];
try {
  for (let i = 0; i < loads; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 540, height: 960});
    await page.goto(`http://127.0.0.1:${server.address().port}/?seed=1`);
    // performance.now() counts from the start of the navigation.
    await page.waitForFunction(() => Module.zelkFirstFrame !== null, {timeout: 30000});
    firstFrames.push(await page.evaluate(() => Module.zelkFirstFrame));
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
firstFrames.sort((a, b) => a - b);
const median = firstFrames[Math.floor(firstFrames.length / 2)];
console.log(JSON.stringify({
  pageFiles: weight, pageBytes: rawTotal, pageGzipBytes: gzipTotal,
  firstFrameMs: {median: Math.round(median), best: Math.round(firstFrames[0]),
                 worst: Math.round(firstFrames.at(-1)), loads},
}));
