// Runs the conformance tests. They need a PostgreSQL 15 cluster: the one named
// by MORVELO_PG_DIR and MORVELO_PG_PORT (as the ctest fixture provides), or
// else a throwaway cluster started here with scripts/postgres and stopped
// afterwards, also when a test fails.
import { spawnSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, '../../..');
const postgresScript = path.join(repoRoot, 'scripts/postgres');

function freePort() {
  return 20000 + Math.floor(Math.random() * 20000);
}

let ownCluster = null;
if (!process.env.MORVELO_PG_PORT || !process.env.MORVELO_PG_DIR) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'local-backend-pg-'));
  fs.chmodSync(dir, 0o755);
  const port = String(freePort());
  const started = spawnSync(postgresScript, ['start', dir, port], { stdio: 'inherit' });
  if (started.status !== 0) process.exit(started.status ?? 1);
  ownCluster = dir;
  process.env.MORVELO_PG_DIR = dir;
  process.env.MORVELO_PG_PORT = port;
}

function stopOwnCluster() {
  if (!ownCluster) return;
  spawnSync(postgresScript, ['stop', ownCluster], { stdio: 'inherit' });
  fs.rmSync(ownCluster, { recursive: true, force: true });
  ownCluster = null;
}

// Arguments ending in .test.js pick test files; others go to node --test.
const chosen = process.argv.slice(2).filter((arg) => arg.endsWith('.test.js'));
const flags = process.argv.slice(2).filter((arg) => !arg.endsWith('.test.js'));
const files = chosen.length > 0 ? chosen
  : fs.readdirSync(here).filter((name) => name.endsWith('.test.js')).map((name) => path.join(here, name));
const child = spawn(process.execPath, ['--test', '--test-concurrency=1', ...flags, ...files], { stdio: 'inherit' });
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => child.kill(signal));
child.on('exit', (code, signal) => {
  stopOwnCluster();
  process.exit(code ?? (signal ? 1 : 0));
});
