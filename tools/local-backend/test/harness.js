// Shared set-up of the conformance tests: a fresh database per test file, an
// emulator over it with random secrets, and official supabase-js clients.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import pg from 'pg';
import WebSocket from 'ws';
import { createClient } from '@supabase/supabase-js';
import { generateSecrets } from '../src/config.js';
import { startLocalBackend } from '../src/server.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, '../../..');
const pgPort = process.env.MORVELO_PG_PORT;
const pgDir = process.env.MORVELO_PG_DIR;

export const adminUrl = (database) => `postgres://postgres@127.0.0.1:${pgPort}/${database}`;

async function withAdmin(database, fn) {
  const client = new pg.Client({ connectionString: adminUrl(database) });
  await client.connect();
  try {
    return await fn(client);
  } finally {
    await client.end();
  }
}

// A database with the auth shim and the tests' own tables.
async function createFixtureDatabase(name) {
  await withAdmin('postgres', async (client) => {
    await client.query(`DROP DATABASE IF EXISTS ${name} WITH (FORCE)`);
    await client.query(`CREATE DATABASE ${name}`);
  });
  await withAdmin(name, async (client) => {
    await client.query(`CREATE SCHEMA extensions; CREATE EXTENSION pgcrypto SCHEMA extensions;
                        ALTER DATABASE ${name} SET search_path = public, extensions`);
    await client.query(fs.readFileSync(path.join(repoRoot, 'tests/tools/supabase_auth_shim.sql'), 'utf8'));
    await client.query(fs.readFileSync(path.join(here, 'fixture.sql'), 'utf8'));
  });
}

// A database with the project's migrations, made by the same script that
// prepares the pgTAP database.
function createMigratedDatabase(name) {
  const result = spawnSync(path.join(repoRoot, 'scripts/postgres'), ['apply', pgDir, pgPort, name], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`scripts/postgres apply failed: ${result.stderr}`);
}

export async function startTestBackend({ database, schema = 'fixture', ...options }) {
  if (!pgPort) throw new Error('MORVELO_PG_PORT is not set; run the tests with `npm test`');
  if (schema === 'fixture') await createFixtureDatabase(database);
  else createMigratedDatabase(database);
  const secrets = generateSecrets();
  const backend = await startLocalBackend({
    ...secrets,
    databaseUrl: adminUrl(database),
    port: 0,
    log: (line) => process.stderr.write(`local-backend: ${line}\n`),
    ...options,
  });
  const admin = new pg.Pool({ connectionString: adminUrl(database), max: 2 });
  const clients = [];
  return {
    backend,
    url: backend.url,
    keys: secrets,
    // A supabase-js client as the application's peers would build it.
    client({ vsn, heartbeatIntervalMs, headers } = {}) {
      const client = createClient(backend.url, secrets.publishableKey, {
        auth: { persistSession: false, autoRefreshToken: false },
        ...(headers ? { global: { headers } } : {}),
        realtime: { transport: WebSocket, ...(vsn ? { vsn } : {}), ...(heartbeatIntervalMs ? { heartbeatIntervalMs } : {}) },
      });
      clients.push(client);
      return client;
    },
    sql(text, params) {
      return admin.query(text, params);
    },
    // The test-only controls under /_emulator/v1.
    async control(method, route, body) {
      const response = await fetch(`${backend.url}/_emulator/v1/${route}`, {
        method,
        headers: { Authorization: `Bearer ${secrets.controlKey}`, 'Content-Type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const text = await response.text();
      return { status: response.status, body: text ? JSON.parse(text) : null };
    },
    async stop() {
      for (const client of clients) await client.removeAllChannels();
      await backend.stop();
      await admin.end();
    },
  };
}

let counter = 0;
export function uniqueEmail(label = 'user') {
  counter += 1;
  return `${label}${Date.now()}${counter}@example.org`;
}

// Signs a new user up on a fresh client and returns it signed in.
export async function signedInClient(env, { username, email = uniqueEmail(username ?? 'user'), password = 'secret-password', vsn, heartbeatIntervalMs } = {}) {
  const client = env.client({ vsn, heartbeatIntervalMs });
  const { data, error } = await client.auth.signUp({ email, password, options: { data: username ? { username } : {} } });
  if (error) throw error;
  // supabase-js hands the new token to realtime asynchronously; a channel
  // joined before that would join as anon.
  await client.realtime.setAuth(data.session.access_token);
  return { client, user: data.user, session: data.session, email, password };
}

// A promise settled from outside: resolve(value) settles it, and it fails
// with the description after `ms`.
export function deferred(description, ms = 5000) {
  let settle;
  let reject;
  const promise = new Promise((resolve, fail) => {
    settle = resolve;
    reject = fail;
  });
  const timer = setTimeout(() => reject(new Error(`timed out waiting for ${description}`)), ms);
  return {
    promise,
    resolve(value) {
      clearTimeout(timer);
      settle(value);
    },
  };
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Subscribes a channel and resolves once the server confirmed the database
// subscription (realtime-js reports SUBSCRIBED after "Subscribed to PostgreSQL").
export function subscribed(channel) {
  return new Promise((resolve, reject) => {
    channel.subscribe((status, error) => {
      if (status === 'SUBSCRIBED') resolve(channel);
      else if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT') reject(error ?? new Error(status));
    });
  });
}
