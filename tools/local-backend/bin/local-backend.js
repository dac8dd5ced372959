#!/usr/bin/env node
// Command line of the local backend emulator.
//
//   local-backend.js run   --database-url URL --state-dir DIR [--port N] [--host H] [--confirm-email]
//                          [--tls-cert PEM --tls-key PEM [--public-host NAME]]
//   local-backend.js start (same options)   runs it in the background, returns once it answers
//   local-backend.js stop  --state-dir DIR  stops the one started there
//
// DIR keeps secrets.json (JWT secret, publishable key, control key; created on
// first use, readable only by its owner, so the keys stay valid across
// restarts) and, while running, backend.json with the URL, the keys and the pid.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { generateSecrets, makeAnonKey } from '../src/config.js';
import { startLocalBackend } from '../src/server.js';

const USAGE = fs.readFileSync(fileURLToPath(import.meta.url), 'utf8').split('\n').slice(3, 8)
  .map((line) => line.replace(/^\/\/ ?/, '')).join('\n');

function parseArguments(argv) {
  const [command, ...rest] = argv;
  const options = { command, port: 54321, host: '127.0.0.1', confirmEmail: false };
  for (let i = 0; i < rest.length; i += 1) {
    const flag = rest[i];
    const value = () => {
      if (i + 1 >= rest.length) throw new Error(`${flag} needs a value`);
      return rest[++i];
    };
    if (flag === '--database-url') options.databaseUrl = value();
    else if (flag === '--state-dir') options.stateDir = path.resolve(value());
    else if (flag === '--port') options.port = Number(value());
    else if (flag === '--host') options.host = value();
    else if (flag === '--confirm-email') options.confirmEmail = true;
    else if (flag === '--tls-cert') options.tlsCert = path.resolve(value());
    else if (flag === '--tls-key') options.tlsKey = path.resolve(value());
    else if (flag === '--public-host') options.publicHost = value();
    else throw new Error(`unknown option ${flag}`);
  }
  if (!['run', 'start', 'stop'].includes(command) || !options.stateDir) throw new Error(USAGE);
  if (command !== 'stop' && !options.databaseUrl) throw new Error('--database-url is required');
  if (Boolean(options.tlsCert) !== Boolean(options.tlsKey)) throw new Error('--tls-cert and --tls-key go together');
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) throw new Error('--port must be a port number');
  return options;
}

function loadSecrets(stateDir) {
  fs.mkdirSync(stateDir, { recursive: true, mode: 0o700 });
  const file = path.join(stateDir, 'secrets.json');
  if (!fs.existsSync(file)) {
    const secrets = generateSecrets();
    secrets.anonKey = makeAnonKey(secrets.jwtSecret);
    fs.writeFileSync(file, `${JSON.stringify(secrets, null, 2)}\n`, { mode: 0o600, flag: 'wx' });
  }
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

const stateFile = (stateDir) => path.join(stateDir, 'backend.json');

async function run(options) {
  const secrets = loadSecrets(options.stateDir);
  const backend = await startLocalBackend({
    ...secrets,
    databaseUrl: options.databaseUrl,
    port: options.port,
    host: options.host,
    confirmEmail: options.confirmEmail,
    publicHost: options.publicHost,
    tls: options.tlsCert ? { cert: fs.readFileSync(options.tlsCert), key: fs.readFileSync(options.tlsKey) } : null,
    log: (line) => console.error(`local-backend: ${line}`),
  });
  const state = {
    url: backend.url,
    publishableKey: backend.config.publishableKey,
    anonKey: backend.config.anonKey,
    controlKey: backend.config.controlKey,
    pid: process.pid,
  };
  fs.writeFileSync(stateFile(options.stateDir), `${JSON.stringify(state, null, 2)}\n`, { mode: 0o600 });
  console.log(`local-backend: listening on ${backend.url}`);
  let stopping = false;
  const stop = async () => {
    if (stopping) return;
    stopping = true;
    fs.rmSync(stateFile(options.stateDir), { force: true });
    await backend.stop();
    process.exit(0);
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

function isRunning(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function startDetached(options, argv) {
  fs.mkdirSync(options.stateDir, { recursive: true, mode: 0o700 });
  // One emulator per state folder: a leftover from an interrupted run goes first.
  await stopDetached(options);
  const log = fs.openSync(path.join(options.stateDir, 'backend.log'), 'a');
  const child = spawn(process.execPath, [fileURLToPath(import.meta.url), 'run', ...argv.slice(1)], {
    detached: true,
    stdio: ['ignore', log, log],
  });
  child.unref();
  for (let waited = 0; waited < 30_000; waited += 100) {
    if (fs.existsSync(stateFile(options.stateDir))) {
      console.log(fs.readFileSync(stateFile(options.stateDir), 'utf8').trim());
      return;
    }
    if (!isRunning(child.pid)) break;
    await sleep(100);
  }
  if (isRunning(child.pid)) process.kill(child.pid, 'SIGTERM');
  throw new Error(`the emulator did not start; see ${path.join(options.stateDir, 'backend.log')}`);
}

async function stopDetached(options) {
  const file = stateFile(options.stateDir);
  if (!fs.existsSync(file)) return;
  const { pid } = JSON.parse(fs.readFileSync(file, 'utf8'));
  if (isRunning(pid)) process.kill(pid, 'SIGTERM');
  for (let waited = 0; waited < 10_000 && isRunning(pid); waited += 100) await sleep(100);
  if (isRunning(pid)) process.kill(pid, 'SIGKILL');
  fs.rmSync(file, { force: true });
}

try {
  const argv = process.argv.slice(2);
  const options = parseArguments(argv);
  if (options.command === 'run') await run(options);
  else if (options.command === 'start') await startDetached(options, argv);
  else await stopDetached(options);
} catch (error) {
  console.error(`local-backend: ${error.message}`);
  process.exit(1);
}
