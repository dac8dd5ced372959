// The GoTrue service under /auth/v1: password accounts, sessions with
// rotating refresh tokens, recorded (not sent) mails.
import crypto from 'node:crypto';
import { bearerToken, readBody, sendJson, send } from '../http.js';
import { signJwt, verifyJwt } from '../jwt.js';
import { AuthError, authErrors } from './errors.js';

const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const APP_METADATA = { provider: 'email', providers: ['email'] };
const ISO = (column) => `to_char(${column} AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"')`;
const USER_COLUMNS = `id::text AS id, aud, role, email, raw_user_meta_data::text AS user_metadata,
  ${ISO('email_confirmed_at')} AS email_confirmed_at, ${ISO('confirmation_sent_at')} AS confirmation_sent_at,
  ${ISO('recovery_sent_at')} AS recovery_sent_at, ${ISO('last_sign_in_at')} AS last_sign_in_at,
  ${ISO('created_at')} AS created_at, ${ISO('updated_at')} AS updated_at`;

function hashToken(token) {
  return crypto.createHash('sha256').update(token).digest('hex');
}

function newRefreshToken() {
  return crypto.randomBytes(24).toString('base64url');
}

function userJson(row) {
  const user = {
    id: row.id,
    aud: row.aud,
    role: row.role,
    email: row.email,
    phone: '',
    app_metadata: APP_METADATA,
    user_metadata: JSON.parse(row.user_metadata),
    identities: [{
      identity_id: row.id,
      id: row.id,
      user_id: row.id,
      identity_data: { sub: row.id, email: row.email, email_verified: Boolean(row.email_confirmed_at), phone_verified: false },
      provider: 'email',
      email: row.email,
      created_at: row.created_at,
      updated_at: row.updated_at,
      last_sign_in_at: row.last_sign_in_at ?? undefined,
    }],
    created_at: row.created_at,
    updated_at: row.updated_at,
    is_anonymous: false,
  };
  for (const key of ['email_confirmed_at', 'confirmation_sent_at', 'recovery_sent_at', 'last_sign_in_at']) {
    if (row[key]) user[key] = row[key];
  }
  if (row.email_confirmed_at) user.confirmed_at = row.email_confirmed_at;
  return user;
}

// A fake, never-stored user: what GoTrue answers for a sign-up with a taken
// address while confirmation is on, so that the answer reveals nothing.
function obfuscatedUser(email, data) {
  const now = new Date().toISOString();
  return {
    id: crypto.randomUUID(), aud: 'authenticated', role: 'authenticated', email, phone: '',
    confirmation_sent_at: now, app_metadata: APP_METADATA, user_metadata: data,
    identities: [], created_at: now, updated_at: now, is_anonymous: false,
  };
}

function validatePassword(password) {
  if (typeof password !== 'string' || password === '') throw authErrors.passwordMissing();
  if ([...password].length < 6) throw authErrors.weakPassword();
  if (Buffer.byteLength(password) > 72) throw authErrors.passwordTooLong();
}

function normalizedEmail(value) {
  return typeof value === 'string' ? value.trim().toLowerCase() : '';
}

async function inTransaction(pool, fn) {
  const client = await pool.connect();
  try {
    await client.query('BEGIN');
    const result = await fn(client);
    await client.query('COMMIT');
    return result;
  } catch (error) {
    await client.query('ROLLBACK').catch(() => {});
    throw error;
  } finally {
    client.release();
  }
}

export class AuthService {
  constructor(config, database) {
    this.config = config;
    this.pool = database.admin;
    this.pgcrypto = null;
    // Client address -> times (ms) of its recent limited requests.
    this.limitedRequests = new Map();
  }

  // GoTrue's per-address limit on sign-ups, sign-ins and reset requests.
  countLimitedRequest(req) {
    const limit = this.config.requestRateLimitPer5Minutes;
    if (limit === null) return;
    const address = String(req.socket.remoteAddress ?? '');
    const now = Date.now();
    const recent = (this.limitedRequests.get(address) ?? []).filter((time) => now - time < 5 * 60 * 1000);
    if (recent.length >= limit) {
      this.limitedRequests.set(address, recent);
      throw authErrors.requestRateLimitReached();
    }
    recent.push(now);
    this.limitedRequests.set(address, recent);
  }

  // Where pgcrypto lives; passwords are bcrypt hashes made by its crypt().
  setCryptoSchema(schema) {
    this.pgcrypto = schema;
  }

  async handle(req, res, path, url) {
    const route = `${req.method} ${path}`;
    if (route === 'POST signup' || route === 'POST recover'
        || (route === 'POST token' && url.searchParams.get('grant_type') === 'password')) {
      this.countLimitedRequest(req);
    }
    switch (route) {
      case 'POST signup':
        return sendJson(res, 200, await this.signUp(await this.body(req)));
      case 'POST token':
        return sendJson(res, 200, await this.token(url.searchParams.get('grant_type'), await this.body(req)));
      case 'POST recover':
        await this.recover(await this.body(req));
        return sendJson(res, 200, {});
      case 'POST logout':
        await this.logout(req, url.searchParams.get('scope') ?? 'global');
        return send(res, 204, null);
      case 'GET user':
        return sendJson(res, 200, userJson((await this.authenticate(req)).user));
      case 'PUT user':
        return sendJson(res, 200, await this.updateUser(await this.authenticate(req), await this.body(req)));
      default:
        throw authErrors.notFound();
    }
  }

  async body(req) {
    const text = await readBody(req);
    try {
      const value = text.trim() === '' ? {} : JSON.parse(text);
      if (value === null || typeof value !== 'object' || Array.isArray(value)) throw new Error();
      return value;
    } catch {
      throw new AuthError(400, 'bad_json', 'Could not parse request body as JSON');
    }
  }

  async userByEmail(client, email) {
    const { rows } = await client.query(
      `SELECT ${USER_COLUMNS}, encrypted_password FROM auth.users WHERE lower(email) = $1`, [email]);
    return rows[0] ?? null;
  }

  async userById(client, id) {
    const { rows } = await client.query(`SELECT ${USER_COLUMNS} FROM auth.users WHERE id = $1`, [id]);
    return rows[0] ?? null;
  }

  async signUp(body) {
    const { password } = body;
    const data = body.data && typeof body.data === 'object' && !Array.isArray(body.data) ? body.data : {};
    validatePassword(password);
    if (body.email === undefined || body.email === null || body.email === '') throw authErrors.anonymousDisabled();
    const email = normalizedEmail(body.email);
    if (!EMAIL_PATTERN.test(email)) throw authErrors.invalidEmail();
    const confirm = this.config.confirmEmail;

    return inTransaction(this.pool, async (client) => {
      const existing = await this.userByEmail(client, email);
      if (existing) {
        if (!confirm) throw authErrors.userAlreadyExists();
        if (existing.email_confirmed_at) return obfuscatedUser(email, data);
        await this.recordMail(client, 'confirmation', email);
        await client.query('UPDATE auth.users SET confirmation_sent_at = now() WHERE id = $1', [existing.id]);
        return userJson(await this.userById(client, existing.id));
      }
      const metadata = confirm ? data : { ...data, email_verified: true };
      const { rows: [{ hash }] } = await client.query(`SELECT ${this.pgcrypto}.crypt($1, ${this.pgcrypto}.gen_salt('bf', 10)) AS hash`, [password]);
      let id;
      try {
        await client.query('SET LOCAL ROLE supabase_auth_admin');
        ({ rows: [{ id }] } = await client.query(
          `INSERT INTO auth.users (email, encrypted_password, raw_user_meta_data, raw_app_meta_data,
                                   email_confirmed_at, confirmation_sent_at)
           VALUES ($1, $2, $3::jsonb, $4::jsonb, CASE WHEN $5 THEN NULL ELSE now() END, CASE WHEN $5 THEN now() END)
           RETURNING id::text`,
          [email, hash, JSON.stringify(metadata), JSON.stringify(APP_METADATA), confirm]));
        await client.query('RESET ROLE');
      } catch (error) {
        throw authErrors.databaseSavingUser(error);
      }
      if (confirm) {
        await this.recordMail(client, 'confirmation', email);
        return userJson(await this.userById(client, id));
      }
      return this.openSession(client, id);
    });
  }

  // Records a mail unless one of the same kind went to the address within
  // the mail interval (GoTrue's per-address limit), or the project sent its
  // hourly number of mails (the project-wide limit). The caller's
  // transaction then rolls back, so a refused sign-up creates no user.
  async recordMail(client, kind, email) {
    const interval = this.config.mailIntervalSeconds;
    const { rows } = await client.query(
      `SELECT ceil(extract(epoch FROM (max(sent_at) + make_interval(secs => $3) - now())))::int AS wait
       FROM local_backend.mails WHERE kind = $1 AND email = $2`, [kind, email, interval]);
    const wait = rows[0].wait === null ? 0 : Number(rows[0].wait);
    if (wait > 0) throw authErrors.mailTooSoon(wait);
    const hourlyLimit = this.config.emailRateLimitPerHour;
    if (hourlyLimit !== null) {
      const { rows: [{ sent }] } = await client.query(
        "SELECT count(*)::int AS sent FROM local_backend.mails WHERE sent_at > now() - interval '1 hour'");
      if (Number(sent) >= hourlyLimit) throw authErrors.emailRateLimitExceeded();
    }
    await client.query('INSERT INTO local_backend.mails (kind, email, token) VALUES ($1, $2, $3)',
      [kind, email, crypto.randomBytes(16).toString('hex')]);
  }

  async token(grantType, body) {
    if (grantType === 'password') return this.passwordGrant(body);
    if (grantType === 'refresh_token') return this.refreshGrant(body);
    throw authErrors.unsupportedGrant();
  }

  async passwordGrant(body) {
    const email = normalizedEmail(body.email);
    const password = typeof body.password === 'string' ? body.password : '';
    return inTransaction(this.pool, async (client) => {
      const user = email ? await this.userByEmail(client, email) : null;
      if (!user || !user.encrypted_password || password === '') throw authErrors.invalidCredentials();
      const { rows: [{ matches }] } = await client.query(
        `SELECT ${this.pgcrypto}.crypt($1, $2) = $2 AS matches`, [password, user.encrypted_password]);
      if (!(matches === true || matches === 't')) throw authErrors.invalidCredentials();
      if (!user.email_confirmed_at) throw authErrors.emailNotConfirmed();
      return this.openSession(client, user.id);
    });
  }

  async refreshGrant(body) {
    const token = body.refresh_token;
    if (typeof token !== 'string' || token === '') throw authErrors.refreshTokenMissing();
    // A failed refresh may revoke the session, so the revocation commits
    // and the error is raised afterwards.
    let failure = null;
    const session = await inTransaction(this.pool, async (client) => {
      const { rows } = await client.query(
        `SELECT r.session_id::text AS session_id, r.spent, s.user_id::text AS user_id
         FROM local_backend.refresh_tokens r JOIN local_backend.sessions s ON s.id = r.session_id
         WHERE r.token_hash = $1 FOR UPDATE OF r`, [hashToken(token)]);
      if (rows.length === 0) {
        failure = authErrors.refreshTokenNotFound();
        return null;
      }
      const { session_id: sessionId, user_id: userId } = rows[0];
      if (rows[0].spent === true || rows[0].spent === 't') {
        // A spent token presented again may have been stolen: end the session.
        await client.query('DELETE FROM local_backend.sessions WHERE id = $1', [sessionId]);
        failure = authErrors.refreshTokenReused();
        return null;
      }
      await client.query('UPDATE local_backend.refresh_tokens SET spent = true WHERE token_hash = $1', [hashToken(token)]);
      return this.issueTokens(client, userId, sessionId);
    });
    if (failure) throw failure;
    return session;
  }

  async openSession(client, userId) {
    const sessionId = crypto.randomUUID();
    await client.query('INSERT INTO local_backend.sessions (id, user_id) VALUES ($1, $2)', [sessionId, userId]);
    await client.query('UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1', [userId]);
    return this.issueTokens(client, userId, sessionId);
  }

  async issueTokens(client, userId, sessionId) {
    const user = userJson(await this.userById(client, userId));
    const refreshToken = newRefreshToken();
    await client.query('INSERT INTO local_backend.refresh_tokens (token_hash, session_id) VALUES ($1, $2)',
      [hashToken(refreshToken), sessionId]);
    const iat = Math.floor(Date.now() / 1000);
    const lifetime = this.config.accessTokenLifetimeSeconds;
    const accessToken = signJwt({
      iss: `${this.config.publicUrl}/auth/v1`,
      sub: userId,
      aud: 'authenticated',
      exp: iat + lifetime,
      iat,
      email: user.email,
      phone: '',
      app_metadata: user.app_metadata,
      user_metadata: user.user_metadata,
      role: 'authenticated',
      aal: 'aal1',
      amr: [{ method: 'password', timestamp: iat }],
      session_id: sessionId,
      is_anonymous: false,
    }, this.config.jwtSecret);
    return {
      access_token: accessToken,
      token_type: 'bearer',
      expires_in: lifetime,
      expires_at: iat + lifetime,
      refresh_token: refreshToken,
      user,
    };
  }

  async recover(body) {
    const email = normalizedEmail(body.email);
    if (!EMAIL_PATTERN.test(email)) throw authErrors.invalidEmail();
    await inTransaction(this.pool, async (client) => {
      const user = await this.userByEmail(client, email);
      // Unknown addresses get the same answer and no mail.
      if (!user) return;
      await this.recordMail(client, 'recovery', email);
      await client.query('UPDATE auth.users SET recovery_sent_at = now() WHERE id = $1', [user.id]);
    });
  }

  // The caller's claims, session and user, or the error GoTrue gives.
  async authenticate(req) {
    const token = bearerToken(req);
    if (!token) throw authErrors.noAuthorization();
    let claims;
    try {
      claims = verifyJwt(token, this.config.jwtSecret);
    } catch (error) {
      throw authErrors.badJwt(error.expired ? 'token has invalid claims: token is expired' : 'signature is invalid');
    }
    if (typeof claims.sub !== 'string' || typeof claims.session_id !== 'string') {
      throw authErrors.badJwt('token has invalid claims: missing sub or session_id');
    }
    const { rows } = await this.pool.query(
      'SELECT 1 FROM local_backend.sessions WHERE id = $1 AND user_id = $2', [claims.session_id, claims.sub]);
    if (rows.length === 0) throw authErrors.sessionNotFound();
    const user = await this.userById(this.pool, claims.sub);
    if (!user) throw authErrors.userNotFound();
    return { claims, user };
  }

  async logout(req, scope) {
    const { claims } = await this.authenticate(req);
    const conditions = {
      global: 'user_id = $1',
      local: 'user_id = $1 AND id = $2',
      others: 'user_id = $1 AND id <> $2',
    };
    const condition = conditions[scope] ?? conditions.global;
    const params = condition.includes('$2') ? [claims.sub, claims.session_id] : [claims.sub];
    await this.pool.query(`DELETE FROM local_backend.sessions WHERE ${condition}`, params);
  }

  // Changes the password and merges `data` into the metadata (a null value
  // removes its key), as GoTrue's user update does.
  async updateUser({ user }, body) {
    if (body.email !== undefined && normalizedEmail(body.email) !== user.email) throw authErrors.emailChangeUnsupported();
    if (body.password !== undefined) validatePassword(body.password);
    const data = body.data && typeof body.data === 'object' && !Array.isArray(body.data) ? body.data : null;
    return inTransaction(this.pool, async (client) => {
      if (body.password !== undefined) {
        await client.query(
          `UPDATE auth.users SET encrypted_password = ${this.pgcrypto}.crypt($2, ${this.pgcrypto}.gen_salt('bf', 10)),
                  updated_at = now() WHERE id = $1`,
          [user.id, body.password]);
      }
      if (data) {
        const removed = Object.keys(data).filter((key) => data[key] === null);
        await client.query(
          `UPDATE auth.users SET raw_user_meta_data = (raw_user_meta_data || $2::jsonb) - $3::text[], updated_at = now()
           WHERE id = $1`, [user.id, JSON.stringify(data), removed]);
      }
      return userJson(await this.userById(client, user.id));
    });
  }

  // Test and local-play control: marks an address confirmed.
  async confirmUser(email) {
    const { rowCount } = await this.pool.query(
      `UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()),
              raw_user_meta_data = raw_user_meta_data || '{"email_verified": true}'
       WHERE lower(email) = $1`, [normalizedEmail(email)]);
    return rowCount > 0;
  }

  async mails(email) {
    const { rows } = await this.pool.query(
      `SELECT kind, email, token, ${ISO('sent_at')} AS sent_at FROM local_backend.mails
       WHERE $1::text IS NULL OR email = $1 ORDER BY id`, [email ? normalizedEmail(email) : null]);
    return rows;
  }
}
