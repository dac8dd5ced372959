// Settings of one emulator instance. Nothing secret has a built-in value: the
// JWT secret and the keys come from the caller (tests make random ones, the
// command line keeps them in a private state file).
import crypto from 'node:crypto';
import { signJwt } from './jwt.js';

const KEY_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-';

function randomToken(length) {
  const bytes = crypto.randomBytes(length);
  return Array.from(bytes, (b) => KEY_ALPHABET[b % KEY_ALPHABET.length]).join('');
}

// Fresh secrets for a new state file or a test run. A publishable key has the
// hosted format: "sb_publishable_" and 31 more characters, 46 in all.
export function generateSecrets() {
  return {
    jwtSecret: crypto.randomBytes(48).toString('base64url'),
    publishableKey: `sb_publishable_${randomToken(31)}`,
    controlKey: crypto.randomBytes(32).toString('base64url'),
  };
}

// The legacy anon key: a long-lived JWT with role anon, as hosted projects
// issued before publishable keys.
export function makeAnonKey(jwtSecret, ref = 'local') {
  const iat = Math.floor(Date.now() / 1000);
  return signJwt({ iss: 'supabase', ref, role: 'anon', iat, exp: iat + 10 * 365 * 24 * 3600 }, jwtSecret);
}

export function resolveConfig(options) {
  const required = ['databaseUrl', 'jwtSecret', 'publishableKey'];
  for (const name of required) {
    if (!options[name]) throw new Error(`local-backend: missing setting ${name}`);
  }
  if (options.jwtSecret.length < 32) throw new Error('local-backend: the JWT secret must have at least 32 characters');
  return {
    host: options.host ?? '127.0.0.1',
    // Name used in the URL the emulator reports (the TLS certificate's name).
    publicHost: options.publicHost ?? options.host ?? '127.0.0.1',
    // {cert, key} in PEM for https/wss, or null for plain http/ws.
    tls: options.tls ?? null,
    port: options.port ?? 54321,
    databaseUrl: options.databaseUrl,
    // Role the REST and realtime visibility connections log in as; requests
    // switch from it to anon/authenticated like PostgREST's authenticator.
    restLoginRole: options.restLoginRole ?? 'authenticator',
    jwtSecret: options.jwtSecret,
    publishableKey: options.publishableKey,
    anonKey: options.anonKey ?? makeAnonKey(options.jwtSecret),
    // Enables /_emulator/v1 (confirm users, read recorded mails, ...) for
    // callers presenting this key; null disables the controls.
    controlKey: options.controlKey ?? null,
    confirmEmail: options.confirmEmail ?? false,
    accessTokenLifetimeSeconds: options.accessTokenLifetimeSeconds ?? 3600,
    mailIntervalSeconds: options.mailIntervalSeconds ?? 60,
    // Project-wide mails per rolling hour (hosted: the e-mail rate limit of
    // Auth); null means no limit.
    emailRateLimitPerHour: options.emailRateLimitPerHour ?? null,
    // Sign-ups, password sign-ins and reset requests per client address in
    // a rolling 5 minutes (hosted: the per-IP request limit); null, none.
    requestRateLimitPer5Minutes: options.requestRateLimitPer5Minutes ?? null,
    schema: 'public',
    log: options.log ?? (() => {}),
  };
}
