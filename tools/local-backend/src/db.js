// Connections to PostgreSQL. The admin pool (the configured superuser URL) runs
// the auth service and change capture; the API pool logs in as the
// authenticator role and runs every REST request and realtime visibility check
// under the caller's role, exactly like PostgREST.
import pg from 'pg';

// Keep every value as PostgreSQL's text: JSON bodies are produced by the
// database itself, and a few scalar reads are converted where they are used.
const textOnly = { getTypeParser: () => (value) => value };

export function connectionUrlForRole(databaseUrl, role) {
  const url = new URL(databaseUrl);
  url.username = role;
  url.password = '';
  return url.toString();
}

export class Database {
  constructor(config) {
    this.admin = new pg.Pool({ connectionString: config.databaseUrl, max: 4, types: textOnly });
    this.api = new pg.Pool({
      connectionString: connectionUrlForRole(config.databaseUrl, config.restLoginRole),
      max: 8,
      types: textOnly,
    });
    for (const pool of [this.admin, this.api]) pool.on('error', (error) => config.log(`postgres: ${error.message}`));
  }

  // Runs fn(client) in one transaction whose role, claims and request
  // settings are transaction-local, as PostgREST sets them. Commits when fn
  // returns, rolls back when it throws.
  async withRequest({ role, claims, method = 'POST', path = '/', headers = {}, readOnly = false }, fn) {
    const client = await this.api.connect();
    let released = false;
    try {
      await client.query(readOnly ? 'BEGIN READ ONLY' : 'BEGIN');
      await client.query(
        `SELECT set_config('search_path', 'public, extensions', true),
                set_config('role', $1, true),
                set_config('request.jwt.claims', $2, true),
                set_config('request.method', $3, true),
                set_config('request.path', $4, true),
                set_config('request.headers', $5, true)`,
        [role, JSON.stringify({ ...claims, role }), method, path, JSON.stringify(headers)],
      );
      const result = await fn(client);
      await client.query('COMMIT');
      return result;
    } catch (error) {
      try {
        await client.query('ROLLBACK');
      } catch {
        client.release(true);
        released = true;
      }
      throw error;
    } finally {
      if (!released) client.release();
    }
  }

  async end() {
    await Promise.all([this.admin.end(), this.api.end()]);
  }
}
