// Runs the conformance tests (arguments ending in .test.js pick files, others
// go to node --test) against the cluster that ensureCluster provides.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { ensureCluster } from './cluster.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const stopCluster = ensureCluster();

const chosen = process.argv.slice(2).filter((arg) => arg.endsWith('.test.js'));
const flags = process.argv.slice(2).filter((arg) => !arg.endsWith('.test.js'));
const files = chosen.length > 0 ? chosen
  : fs.readdirSync(here).filter((name) => name.endsWith('.test.js')).map((name) => path.join(here, name));
const child = spawn(process.execPath, ['--test', '--test-concurrency=1', ...flags, ...files], { stdio: 'inherit' });
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => child.kill(signal));
child.on('exit', (code, signal) => {
  stopCluster();
  process.exit(code ?? (signal ? 1 : 0));
});
