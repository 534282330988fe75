// Completes the page in build/web after the link: its own files from web/ (script, style,
// manifest), the icons, the sizes of the downloads written into index.html (for the loading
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

for (const file of ['page.js', 'page.css', 'manifest.webmanifest']) {
  copyFileSync(join(source, file), join(out, file));
}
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
const placeholder = 'var zelkPageFiles = {};';
const html = readFileSync(join(out, 'index.html'), 'utf8');
if (!html.includes(placeholder)) {
  console.error(`finish-page: index.html has no "${placeholder}" to fill`);
  process.exit(1);
}
writeFileSync(join(out, 'index.html'), html.replace(placeholder, `var zelkPageFiles = ${JSON.stringify(downloads)};`));

const pageFiles = ['index.html', 'index.js', 'index.wasm', 'index.data', 'page.js', 'page.css',
                   'manifest.webmanifest', ...icons];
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
