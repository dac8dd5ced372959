// The PostgreSQL cluster the tests and benchmarks run against: the one named by
// MORVELO_PG_DIR and MORVELO_PG_PORT (as the ctest fixture provides), or else a
// throwaway cluster started with scripts/postgres, stopped by the returned
// function.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const postgresScript = path.join(repoRoot, 'scripts/postgres');

export function ensureCluster() {
  if (process.env.MORVELO_PG_PORT && process.env.MORVELO_PG_DIR) return () => {};
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'local-backend-pg-'));
  fs.chmodSync(dir, 0o755);
  const port = String(20000 + Math.floor(Math.random() * 20000));
  const started = spawnSync(postgresScript, ['start', dir, port], { stdio: 'inherit' });
  if (started.status !== 0) throw new Error('could not start PostgreSQL');
  process.env.MORVELO_PG_DIR = dir;
  process.env.MORVELO_PG_PORT = port;
  let stopped = false;
  return () => {
    if (stopped) return;
    stopped = true;
    spawnSync(postgresScript, ['stop', dir], { stdio: 'inherit' });
    fs.rmSync(dir, { recursive: true, force: true });
  };
}
