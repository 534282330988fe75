// A real leaderboard server for the page's tests: a PostgreSQL of its own in a fresh folder
// (on a socket there, no TCP port; as user 65534 under root, which PostgreSQL refuses), and
// the native build's server binary on a free port of 127.0.0.1, taking the pages of
// `pageOrigins`, with `moreSettings` (lines of its [server] table) besides. stop() ends both and
// removes the folder.
import {spawn, spawnSync} from 'node:child_process';
import {chmodSync, chownSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

function pgBinaries() {
  const found = spawnSync('pg_config', ['--bindir'], {encoding: 'utf8'});
  if (found.status !== 0) throw new Error('pg_config (libpq-dev) is needed to find PostgreSQL');
  return found.stdout.trim();
}

export async function startLeaderboard(serverBinary, pageOrigins, moreSettings = '') {
  if (!existsSync(serverBinary)) throw new Error(`${serverBinary} is missing: build the dev preset`);
  const bin = pgBinaries();
  const root = mkdtempSync(join(tmpdir(), 'zelk-leaderboard-'));
  const pg = join(root, 'pg');
  mkdirSync(pg);
  const asRoot = process.getuid && process.getuid() === 0;
  if (asRoot) {
    chmodSync(root, 0o711);
    chownSync(pg, 65534, 65534);
  }
  const asDatabaseUser = (args) => {
    const argv = asRoot ? ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups', ...args] : args;
    const done = spawnSync(argv[0], argv.slice(1), {encoding: 'utf8'});
    if (done.status !== 0) throw new Error(`${args[0]} failed: ${done.stdout}${done.stderr}`);
  };
  const data = join(pg, 'data');
  asDatabaseUser([join(bin, 'initdb'), '-D', data, '-U', 'zelk', '--auth=trust', '--no-sync', '-E', 'UTF8', '--no-locale']);
  asDatabaseUser([join(bin, 'pg_ctl'), '-D', data, '-w', '-t', '60', '-l', join(pg, 'server.log'),
                  '-o', `-k ${pg} -c listen_addresses=''`, 'start']);
  const stopDatabase = () => {
    try {
      asDatabaseUser([join(bin, 'pg_ctl'), '-D', data, '-w', '-m', 'fast', 'stop']);
    } catch (error) {
      console.error(`leaderboard: ${error.message}`);
    }
  };

  const config = join(root, 'server.toml');
  writeFileSync(config, '[server]\nlisten = "127.0.0.1:0"\nworkers = 2\n' +
                        `page_origins = ${JSON.stringify(pageOrigins)}\n${moreSettings}`);
  const server = spawn(serverBinary, ['--config', config, '--database', `host=${pg} user=zelk dbname=postgres`],
                       {stdio: ['ignore', 'pipe', 'pipe']});
  let output = '';
  const port = await new Promise((resolve, reject) => {
    const read = (chunk) => {
      output += chunk;
      const found = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(output);
      if (found) resolve(Number(found[1]));
    };
    server.stdout.on('data', read);
    server.stderr.on('data', read);
    server.once('exit', (code) => reject(new Error(`the server exited (${code}): ${output}`)));
    setTimeout(() => reject(new Error(`the server did not start within 30 s: ${output}`)), 30000);
  }).catch((error) => {
    server.kill('SIGTERM');
    stopDatabase();
    rmSync(root, {recursive: true, force: true});
    throw error;
  });
  const url = `http://127.0.0.1:${port}`;
  return {
    url,
    log: () => output,
    async get(path) {
      const response = await fetch(url + path);
      return {status: response.status, body: await response.json()};
    },
    async stop() {
      const exited = new Promise((resolve) => server.once('exit', resolve));
      server.kill('SIGTERM');
      await exited;
      stopDatabase();
      rmSync(root, {recursive: true, force: true});
    },
  };
}

// A copy of the page's folder whose settings (zelk-drift.toml, beside the page) name `server`,
// as a host that runs one would set them.
export function pageWithServer(folder, server, copyTo) {
  spawnSync('cp', ['-r', `${folder}/.`, copyTo]);
  const settings = readFileSync(join(folder, 'zelk-drift.toml'), 'utf8');
  writeFileSync(join(copyTo, 'zelk-drift.toml'), `${settings}\n[online]\nserver = "${server}"\n`);
  return copyTo;
}
