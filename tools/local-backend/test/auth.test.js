// Auth (GoTrue) conformance: the official client's account calls against the
// emulator, with Supabase's error texts, codes and statuses.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { signedInClient, startTestBackend, uniqueEmail } from './harness.js';

let env;

before(async () => {
  env = await startTestBackend({ database: 'local_backend_auth', mailIntervalSeconds: 60 });
});

after(() => env?.stop());

async function withSettings(settings, fn) {
  const previous = (await env.control('GET', 'settings')).body;
  await env.control('PATCH', 'settings', settings);
  try {
    return await fn();
  } finally {
    await env.control('PATCH', 'settings', previous);
  }
}

describe('sign-up', () => {
  test('without confirmation it signs in at once and keeps the metadata', async () => {
    const email = uniqueEmail('Mixed.Case');
    const client = env.client();
    const { data, error } = await client.auth.signUp({ email, password: 'secret1', options: { data: { username: 'carol' } } });
    assert.equal(error, null);
    assert.equal(data.user.email, email.toLowerCase());
    assert.equal(data.user.user_metadata.username, 'carol');
    assert.ok(data.session.access_token && data.session.refresh_token);
    const handle = await env.sql('SELECT handle FROM handles WHERE id = $1', [data.user.id]);
    assert.equal(handle.rows[0].handle, 'carol');
    const hash = await env.sql('SELECT encrypted_password FROM auth.users WHERE id = $1', [data.user.id]);
    assert.match(hash.rows[0].encrypted_password, /^\$2a\$10\$/);
  });

  test('validation errors come in GoTrue order with its texts', async () => {
    const taken = await signedInClient(env, { username: 'taken' });
    const cases = [
      ['empty password', { email: 'bad', password: '' }, 400, 'validation_failed', 'Signup requires a valid password'],
      ['short password before a bad address', { email: 'bad', password: '12345' }, 422, 'weak_password', 'Password should be at least 6 characters.'],
      ['password over 72 bytes', { email: uniqueEmail(), password: 'ş'.repeat(37) }, 400, 'validation_failed', 'Password cannot be longer than 72 characters'],
      ['malformed address', { email: 'no-at-sign', password: 'secret1' }, 400, 'validation_failed', 'Unable to validate email address: invalid format'],
      ['address taken', { email: taken.email.toUpperCase(), password: 'secret1' }, 422, 'user_already_exists', 'User already registered'],
    ];
    for (const [name, credentials, status, code, message] of cases) {
      const { data, error } = await env.client().auth.signUp(credentials);
      assert.deepEqual([error?.status, error?.code, error?.message], [status, code, message], name);
      assert.equal(data.session, null, name);
    }
  });

  test('a failing sign-up trigger fails the whole sign-up', async () => {
    const first = await signedInClient(env, { username: 'Dave' });
    const email = uniqueEmail('dave2');
    const { error } = await env.client().auth.signUp({ email, password: 'secret1', options: { data: { username: 'dave' } } });
    // auth-js reads no body for a 500; the status is what the client gets.
    assert.equal(error.status, 500);
    const stored = await env.sql('SELECT 1 FROM auth.users WHERE email = $1', [email]);
    assert.equal(stored.rowCount, 0);
    assert.ok(first.session);

    const answer = async (headers) => {
      const response = await fetch(`${env.url}/auth/v1/signup`, {
        method: 'POST',
        headers: { apikey: env.keys.publishableKey, 'Content-Type': 'application/json', ...headers },
        body: JSON.stringify({ email: uniqueEmail('dave3'), password: 'secret1', data: { username: 'DAVE' } }),
      });
      return [response.status, await response.json()];
    };
    const [currentStatus, current] = await answer({ 'X-Supabase-Api-Version': '2024-01-01' });
    assert.equal(currentStatus, 500);
    assert.deepEqual(current, { code: 'unexpected_failure', message: 'Database error saving new user' });
    const [legacyStatus, legacy] = await answer({});
    assert.equal(legacyStatus, 500);
    assert.equal(legacy.code, '23505');
    assert.match(legacy.message, /handles_handle_lower_key/);
  });

  test('legacy clients get the older error body', async () => {
    const response = await fetch(`${env.url}/auth/v1/token?grant_type=password`, {
      method: 'POST',
      headers: { apikey: env.keys.publishableKey, 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: uniqueEmail(), password: 'whatever' }),
    });
    assert.equal(response.status, 400);
    assert.equal(response.headers.get('x-sb-error-code'), 'invalid_credentials');
    assert.deepEqual(await response.json(), { code: 400, error_code: 'invalid_credentials', msg: 'Invalid login credentials' });
  });
});

describe('e-mail confirmation', () => {
  test('sign-up needs confirmation before sign-in', () => withSettings({ confirm_email: true }, async () => {
    const email = uniqueEmail('confirm');
    const client = env.client();
    const signUp = await client.auth.signUp({ email, password: 'secret1', options: { data: { username: 'erin' } } });
    assert.equal(signUp.error, null);
    assert.equal(signUp.data.session, null);
    assert.ok(signUp.data.user.confirmation_sent_at);
    const mails = (await env.control('GET', `mails?email=${encodeURIComponent(email)}`)).body;
    assert.deepEqual(mails.map((m) => m.kind), ['confirmation']);

    const early = await client.auth.signInWithPassword({ email, password: 'secret1' });
    assert.deepEqual([early.error.status, early.error.code, early.error.message], [400, 'email_not_confirmed', 'Email not confirmed']);
    const wrong = await client.auth.signInWithPassword({ email, password: 'wrong-password' });
    assert.equal(wrong.error.code, 'invalid_credentials');

    assert.equal((await env.control('POST', 'users/confirm', { email })).status, 200);
    const signIn = await client.auth.signInWithPassword({ email, password: 'secret1' });
    assert.equal(signIn.error, null);
    assert.equal(signIn.data.user.user_metadata.email_verified, true);

    // A taken, confirmed address gets a look-alike answer and nothing changes.
    const again = await env.client().auth.signUp({ email, password: 'other-password' });
    assert.equal(again.error, null);
    assert.notEqual(again.data.user.id, signIn.data.user.id);
    assert.deepEqual(again.data.user.identities, []);
    assert.equal((await client.auth.signInWithPassword({ email, password: 'secret1' })).error, null);
  }));
});

describe('sessions', () => {
  test('password sign-in refuses wrong passwords and unknown users alike', async () => {
    const { email } = await signedInClient(env, {});
    for (const credentials of [{ email, password: 'wrong-password' }, { email: uniqueEmail('ghost'), password: 'secret-password' }]) {
      const { error } = await env.client().auth.signInWithPassword(credentials);
      assert.deepEqual([error.status, error.code, error.message], [400, 'invalid_credentials', 'Invalid login credentials']);
    }
    const { data, error } = await env.client().auth.signInWithPassword({ email: email.toUpperCase(), password: 'secret-password' });
    assert.equal(error, null);
    assert.equal(data.session.token_type, 'bearer');
    assert.equal(data.session.expires_in, 3600);
    assert.ok(Math.abs(data.session.expires_at - (Date.now() / 1000 + 3600)) < 5);
  });

  test('refresh rotates the refresh token and refuses the spent one', async () => {
    const { client, session } = await signedInClient(env, { username: 'frank' });
    const refreshed = await client.auth.refreshSession();
    assert.equal(refreshed.error, null);
    assert.notEqual(refreshed.data.session.refresh_token, session.refresh_token);
    assert.equal(refreshed.data.user.user_metadata.username, 'frank');

    const reuse = await env.client().auth.refreshSession({ refresh_token: session.refresh_token });
    assert.deepEqual([reuse.error.status, reuse.error.code], [400, 'refresh_token_already_used']);
    // Reuse ends the session: the newer token is refused too.
    const after = await env.client().auth.refreshSession({ refresh_token: refreshed.data.session.refresh_token });
    assert.equal(after.error.status, 400);

    const unknown = await env.client().auth.refreshSession({ refresh_token: 'not-a-token' });
    assert.deepEqual([unknown.error.code, unknown.error.message], ['refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found']);
  });

  test('getUser returns the user with metadata; updateUser merges metadata', async () => {
    const { client, user } = await signedInClient(env, { username: 'gina' });
    const { data, error } = await client.auth.getUser();
    assert.equal(error, null);
    assert.equal(data.user.id, user.id);
    assert.equal(data.user.user_metadata.username, 'gina');
    const updated = await client.auth.updateUser({ data: { theme: 'dark' } });
    assert.deepEqual(
      { username: updated.data.user.user_metadata.username, theme: updated.data.user.user_metadata.theme },
      { username: 'gina', theme: 'dark' },
    );
  });

  test('signOut ends the session for user and refresh', async () => {
    const { client, session } = await signedInClient(env, {});
    const { error } = await client.auth.signOut();
    assert.equal(error, null);
    const user = await fetch(`${env.url}/auth/v1/user`, {
      headers: { apikey: env.keys.publishableKey, Authorization: `Bearer ${session.access_token}`, 'X-Supabase-Api-Version': '2024-01-01' },
    });
    assert.equal(user.status, 403);
    assert.equal((await user.json()).code, 'session_not_found');
    const refresh = await env.client().auth.refreshSession({ refresh_token: session.refresh_token });
    assert.equal(refresh.error.status, 400);
  });

  test('user without or with a bad bearer token', async () => {
    const cases = [
      [{}, 401, 'no_authorization'],
      [{ Authorization: 'Bearer not.a.jwt' }, 403, 'bad_jwt'],
    ];
    for (const [headers, status, code] of cases) {
      const response = await fetch(`${env.url}/auth/v1/user`, {
        headers: { apikey: env.keys.publishableKey, 'X-Supabase-Api-Version': '2024-01-01', ...headers },
      });
      assert.equal(response.status, status);
      assert.equal((await response.json()).code, code);
    }
  });

  test('an expired access token is refused by the REST service and refreshed by the client', () =>
    withSettings({ access_token_lifetime_seconds: 1 }, async () => {
      const { client, session } = await signedInClient(env, {});
      await new Promise((resolve) => setTimeout(resolve, 2100));
      const stale = await fetch(`${env.url}/rest/v1/notes?select=id`, {
        headers: { apikey: env.keys.publishableKey, Authorization: `Bearer ${session.access_token}` },
      });
      assert.equal(stale.status, 401);
      const refreshed = await client.auth.refreshSession();
      assert.equal(refreshed.error, null);
      assert.equal(refreshed.data.session.expires_in, 1);
    }));
});

describe('password reset', () => {
  test('a known address gets a recorded mail, an unknown one nothing, a quick repeat 429', async () => {
    const { email } = await signedInClient(env, {});
    const client = env.client();
    assert.deepEqual(await client.auth.resetPasswordForEmail(email), { data: {}, error: null });
    const ghost = uniqueEmail('ghost');
    assert.deepEqual(await client.auth.resetPasswordForEmail(ghost), { data: {}, error: null });

    const mails = (await env.control('GET', `mails?email=${encodeURIComponent(email)}`)).body;
    assert.deepEqual(mails.map((m) => m.kind), ['recovery']);
    assert.match(mails[0].token, /^[0-9a-f]{32}$/);
    assert.deepEqual((await env.control('GET', `mails?email=${encodeURIComponent(ghost)}`)).body, []);

    const again = await client.auth.resetPasswordForEmail(email);
    assert.equal(again.error.status, 429);
    assert.equal(again.error.code, 'over_email_send_rate_limit');
    assert.match(again.error.message, /^For security purposes, you can only request this after \d+ seconds\.$/);
  });
});

describe('project-wide e-mail rate limit', () => {
  test('over the hourly limit sign-up and reset mails fail as hosted Auth words it', () =>
    withSettings({ confirm_email: true, email_rate_limit_per_hour: 0 }, async () => {
      assert.equal((await env.control('GET', 'settings')).body.email_rate_limit_per_hour, 0);
      const client = env.client();
      const email = uniqueEmail('limited');
      const refused = await client.auth.signUp({ email, password: 'secret-password' });
      assert.equal(refused.error.status, 429);
      assert.equal(refused.error.code, 'over_email_send_rate_limit');
      assert.equal(refused.error.message, 'email rate limit exceeded');
      // The refused sign-up created nobody: it succeeds once mails may go.
      await env.control('PATCH', 'settings', { email_rate_limit_per_hour: null });
      assert.equal((await client.auth.signUp({ email, password: 'secret-password' })).error, null);

      await env.control('PATCH', 'settings', { email_rate_limit_per_hour: 0 });
      await env.control('POST', 'users/confirm', { email });
      const reset = await client.auth.resetPasswordForEmail(email);
      assert.equal(reset.error.status, 429);
      assert.equal(reset.error.message, 'email rate limit exceeded');
    }));
});

test('the per-address request limit answers as hosted Auth does', () =>
  withSettings({ request_rate_limit_per_5_minutes: 1 }, async () => {
    const client = env.client();
    const first = await client.auth.signInWithPassword({ email: uniqueEmail('nobody'), password: 'secret-password' });
    assert.equal(first.error.code, 'invalid_credentials');
    const second = await client.auth.signUp({ email: uniqueEmail('limited'), password: 'secret-password' });
    assert.equal(second.error.status, 429);
    assert.equal(second.error.code, 'over_request_rate_limit');
    assert.equal(second.error.message, 'Request rate limit reached');
  }));

test('the controls need the control key', async () => {
  const response = await fetch(`${env.url}/_emulator/v1/mails`, { headers: { Authorization: 'Bearer guess' } });
  assert.equal(response.status, 401);
});
