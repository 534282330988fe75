// A static server for build/web on 127.0.0.1, as a static host would serve the folder: the
// right content types, and a file's precompressed .br or .gz copy (made by make web) when the
// browser accepts that encoding. Used by the browser test and the bench, and to play:
//   node tests/web/serve.mjs build/web [PORT]     (any free port when none is given)
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {pathToFileURL} from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.toml': 'text/plain; charset=utf-8',
};

// The encodings the request accepts, best first, of those the folder has copies for.
function encodingsFor(request) {
  const accepted = String(request.headers['accept-encoding'] ?? '').split(',')
    .map((part) => part.trim().split(';'))
    .filter(([, q]) => !q || !/^q=0(\.0*)?$/.test(q.trim()))
    .map(([name]) => name.toLowerCase());
  return [['br', '.br'], ['gzip', '.gz']].filter(([name]) => accepted.includes(name));
}

async function firstReadable(candidates) {
  for (const [file, encoding] of candidates) {
    try {
      return {body: await readFile(file), encoding};
    } catch {
      // the next one
    }
  }
  return null;
}

export function serveFolder(folder, port = 0) {
  const root = normalize(resolve(folder)) + sep;
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    const candidates = [...encodingsFor(request).map(([name, suffix]) => [file + suffix, name]),
                        [file, null]];
    const found = await firstReadable(candidates);
    if (!found) {
      response.writeHead(404).end();
      return;
    }
    const headers = {'Content-Type': types[extname(file)] ?? 'application/octet-stream',
                     'Vary': 'Accept-Encoding'};
    if (found.encoding) headers['Content-Encoding'] = found.encoding;
    response.writeHead(200, headers);
    response.end(found.body);
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolvePromise(server));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const folder = process.argv[2] ?? 'build/web';
  const server = await serveFolder(folder, Number(process.argv[3] ?? 0));
  console.log(`serving ${folder} on http://127.0.0.1:${server.address().port}/`);
}
