// Completes the page in build/web after the link: its own script and style from web/ put
// inside index.html, the manifest, the icons, the sizes of the downloads written into index.html (for the loading
// progress), the service worker with the SHA-256 of every page file, and beside each file a
// precompressed .br and .gz copy for servers that send those as they are.
// usage: node finish-page.mjs OUT_FOLDER WEB_SOURCE_FOLDER ICON_FOLDER
import {createHash} from 'node:crypto';
import {copyFileSync, mkdirSync, readFileSync, statSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';

const [out, source, iconFolder] = process.argv.slice(2);
if (!out || !source || !iconFolder) {
  console.error('usage: node finish-page.mjs OUT_FOLDER WEB_SOURCE_FOLDER ICON_FOLDER');
  process.exit(2);
}

copyFileSync(join(source, 'manifest.webmanifest'), join(out, 'manifest.webmanifest'));
mkdirSync(join(out, 'icons'), {recursive: true});
const icons = [32, 180, 192, 512].map((size) => {
  copyFileSync(join(iconFolder, `${size}x${size}`, 'apps', 'com.zelkdrift.game.png'),
               join(out, 'icons', `icon-${size}.png`));
  return `icons/icon-${size}.png`;
});

// The shell holds an empty list where the sizes go.
const downloads = {};
for (const file of ['index.js', 'index.wasm', 'index.data']) {
  downloads[file] = {bytes: statSync(join(out, file)).size};
}
// The page's script and style go inside index.html: each would cost a round trip before the
// downloads start (on a phone's link, a sixth of a second or more).
let html = readFileSync(join(out, 'index.html'), 'utf8');
function fill(what, by) {
  if (!html.includes(what)) {
    console.error(`finish-page: index.html has no "${what}" to fill`);
    process.exit(1);
  }
  html = html.replace(what, () => by);
}
fill('var zelkPageFiles = {};', `var zelkPageFiles = ${JSON.stringify(downloads)};`);
fill('<link rel="stylesheet" href="page.css">', `<style>\n${readFileSync(join(source, 'page.css'), 'utf8')}</style>`);
fill('<script src="page.js"></script>', `<script>\n${readFileSync(join(source, 'page.js'), 'utf8')}</script>`);
writeFileSync(join(out, 'index.html'), html);

const pageFiles = ['index.html', 'index.js', 'index.wasm', 'index.data', 'manifest.webmanifest',
                   ...icons];
const hashes = {};
for (const file of pageFiles) {
  hashes[file] = createHash('sha256').update(readFileSync(join(out, file))).digest('hex');
}
const worker = readFileSync(join(source, 'sw.js'), 'utf8');
const list = 'var pageFiles = {};';
if (!worker.includes(list)) {
  console.error(`finish-page: sw.js has no "${list}" to fill`);
  process.exit(1);
}
writeFileSync(join(out, 'sw.js'), worker.replace(list, `var pageFiles = ${JSON.stringify(hashes, null, 1)};`));

// PNGs are compressed already.
let brotliTotal = 0, gzipTotal = 0;
for (const file of [...pageFiles.filter((f) => !f.endsWith('.png')), 'sw.js']) {
  const body = readFileSync(join(out, file));
  const br = brotliCompressSync(body, {params: {[constants.BROTLI_PARAM_QUALITY]: 11,
                                                [constants.BROTLI_PARAM_SIZE_HINT]: body.length}});
  const gz = gzipSync(body, {level: 9});
  writeFileSync(join(out, `${file}.br`), br);
  writeFileSync(join(out, `${file}.gz`), gz);
  brotliTotal += br.length;
  gzipTotal += gz.length;
}
console.log(`build/web: the page's files ${(brotliTotal / 1e6).toFixed(2)} MB brotli, ` +
            `${(gzipTotal / 1e6).toFixed(2)} MB gzip (icons besides)`);
