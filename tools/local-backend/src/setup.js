// Objects the emulator keeps in the database besides the project's own:
// schema local_backend (sessions, refresh tokens, recorded mails, captured
// changes) and the role the auth service writes auth.users as. None of this
// belongs in the migrations: on a hosted project Supabase provides it.
import { quoteIdent } from './catalog.js';

const SETUP_SQL = `
DO $$
BEGIN
  -- GoTrue writes auth.users as this role, which has no rights on public:
  -- sign-up triggers that touch public tables must be SECURITY DEFINER, as on
  -- a hosted project.
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'supabase_auth_admin') THEN
    -- Roles are shared by the cluster's databases, which the lock below
    -- does not cover: another database's emulator may create it first.
    BEGIN
      CREATE ROLE supabase_auth_admin NOLOGIN NOINHERIT;
    EXCEPTION WHEN duplicate_object OR unique_violation THEN
      NULL;
    END;
  END IF;
END
$$;
GRANT USAGE ON SCHEMA auth TO supabase_auth_admin;
GRANT SELECT, INSERT, UPDATE, DELETE ON auth.users TO supabase_auth_admin;

CREATE SCHEMA IF NOT EXISTS local_backend;
REVOKE ALL ON SCHEMA local_backend FROM PUBLIC;

CREATE TABLE IF NOT EXISTS local_backend.sessions (
  id uuid PRIMARY KEY,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now()
);

-- Only a hash of each refresh token is kept.
CREATE TABLE IF NOT EXISTS local_backend.refresh_tokens (
  token_hash text PRIMARY KEY,
  session_id uuid NOT NULL REFERENCES local_backend.sessions (id) ON DELETE CASCADE,
  spent boolean NOT NULL DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT now()
);

-- Mails the auth service would have sent, for tests and local play to read.
CREATE TABLE IF NOT EXISTS local_backend.mails (
  id bigserial PRIMARY KEY,
  kind text NOT NULL,
  email text NOT NULL,
  token text NOT NULL,
  sent_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS local_backend.changes (
  id bigserial PRIMARY KEY,
  schema_name text NOT NULL,
  table_name text NOT NULL,
  change_type text NOT NULL,
  record jsonb,
  old_record jsonb,
  captured_at timestamptz NOT NULL DEFAULT clock_timestamp()
);

-- Row trigger on every published table: the change is queued and its id
-- announced; listeners see it only once the writing transaction commits.
CREATE OR REPLACE FUNCTION local_backend.capture_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $fn$
DECLARE
  change_id bigint;
BEGIN
  INSERT INTO local_backend.changes (schema_name, table_name, change_type, record, old_record)
  VALUES (TG_TABLE_SCHEMA, TG_TABLE_NAME, TG_OP,
          CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END,
          CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END)
  RETURNING id INTO change_id;
  PERFORM pg_notify('local_backend_changes', change_id::text);
  RETURN NULL;
END
$fn$;
REVOKE ALL ON FUNCTION local_backend.capture_change() FROM PUBLIC;
`;

// The schema holding pgcrypto (extensions on Supabase), quoted for SQL.
export async function cryptoSchema(pool) {
  const lookup = "SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace WHERE e.extname = 'pgcrypto'";
  let { rows } = await pool.query(lookup);
  if (rows.length === 0) {
    await pool.query('CREATE EXTENSION IF NOT EXISTS pgcrypto');
    ({ rows } = await pool.query(lookup));
  }
  return quoteIdent(rows[0].nspname);
}

export const CAPTURE_TRIGGER = 'local_backend_capture';

export async function installSupportObjects(pool) {
  const client = await pool.connect();
  try {
    // Two emulators starting on one database must not race on its DDL.
    await client.query('BEGIN');
    await client.query("SELECT pg_advisory_xact_lock(hashtext('local_backend.setup'))");
    await client.query(SETUP_SQL);
    await client.query('COMMIT');
  } catch (error) {
    await client.query('ROLLBACK').catch(() => {});
    throw error;
  } finally {
    client.release();
  }
}

// Puts the capture trigger on every table of the supabase_realtime
// publication and takes it off tables that left it.
export async function syncCaptureTriggers(pool) {
  const { rows } = await pool.query(`
    SELECT n.nspname AS schema, c.relname AS name,
           EXISTS (SELECT 1 FROM pg_publication_tables p
                   WHERE p.pubname = 'supabase_realtime' AND p.schemaname = n.nspname AND p.tablename = c.relname) AS published,
           EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = c.oid AND t.tgname = $1) AS captured
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE c.relkind IN ('r', 'p')`, [CAPTURE_TRIGGER]);
  for (const row of rows) {
    const published = row.published === true || row.published === 't';
    const captured = row.captured === true || row.captured === 't';
    if (published === captured) continue;
    const table = `${quoteIdent(row.schema)}.${quoteIdent(row.name)}`;
    await pool.query(published
      ? `CREATE TRIGGER ${CAPTURE_TRIGGER} AFTER INSERT OR UPDATE OR DELETE ON ${table}
           FOR EACH ROW EXECUTE FUNCTION local_backend.capture_change()`
      : `DROP TRIGGER IF EXISTS ${CAPTURE_TRIGGER} ON ${table}`);
  }
}
