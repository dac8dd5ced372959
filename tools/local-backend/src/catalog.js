// The schema cache: tables, views, their columns and the remote procedures of
// the exposed schema. Request identifiers are looked up here and only names
// found here reach SQL, always quoted.

const RELATIONS_SQL = `
SELECT c.oid::text AS oid, c.relname AS name, c.relkind AS kind,
       c.relrowsecurity AS rls, c.relreplident AS replica_identity,
       json_agg(json_build_object('name', a.attname, 'type', t.typname) ORDER BY a.attnum)::text AS columns,
       coalesce((SELECT json_agg(pa.attname ORDER BY pa.attnum)
                 FROM pg_index i JOIN pg_attribute pa ON pa.attrelid = i.indrelid AND pa.attnum = ANY (i.indkey)
                 WHERE i.indrelid = c.oid AND i.indisprimary), '[]')::text AS primary_key
FROM pg_class c
JOIN pg_namespace n ON n.oid = c.relnamespace
JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
JOIN pg_type t ON t.oid = a.atttypid
WHERE n.nspname = $1 AND c.relkind IN ('r', 'v', 'm', 'p', 'f')
GROUP BY c.oid`;

const FUNCTIONS_SQL = `
SELECT p.proname AS name, p.pronargdefaults AS defaults, p.proretset AS returns_set,
       p.prorettype = 'void'::regtype AS returns_void,
       coalesce((SELECT json_agg(json_build_object('name', arg.name, 'type', format_type(arg.type, NULL)) ORDER BY arg.ord)
                 FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), p.proargnames, p.proargmodes)
                      WITH ORDINALITY AS arg(type, name, mode, ord)
                 WHERE arg.mode IS NULL OR arg.mode IN ('i', 'b', 'v')), '[]')::text AS args
FROM pg_proc p
JOIN pg_namespace n ON n.oid = p.pronamespace
WHERE n.nspname = $1 AND p.prokind = 'f'`;

const PUBLICATION_SQL = `
SELECT tablename AS name FROM pg_publication_tables
WHERE pubname = 'supabase_realtime' AND schemaname = $1`;

export function quoteIdent(name) {
  return `"${String(name).replace(/"/g, '""')}"`;
}

export class Catalog {
  constructor(pool, schema) {
    this.pool = pool;
    this.schema = schema;
    this.relations = new Map();
    this.functions = new Map();
    this.published = new Set();
    this.loadedAt = 0;
    this.loading = null;
  }

  async load() {
    if (!this.loading) {
      this.loading = (async () => {
        const [relations, functions, published] = await Promise.all([
          this.pool.query(RELATIONS_SQL, [this.schema]),
          this.pool.query(FUNCTIONS_SQL, [this.schema]),
          this.pool.query(PUBLICATION_SQL, [this.schema]),
        ]);
        this.relations = new Map(
          relations.rows.map((row) => {
            const columns = JSON.parse(row.columns);
            return [row.name, {
              oid: row.oid,
              name: row.name,
              kind: row.kind,
              rowSecurity: row.rls === 't' || row.rls === true,
              replicaIdentityFull: row.replica_identity === 'f',
              columns,
              columnTypes: new Map(columns.map((c) => [c.name, c.type])),
              primaryKey: JSON.parse(row.primary_key),
              qualifiedName: `${quoteIdent(this.schema)}.${quoteIdent(row.name)}`,
            }];
          }),
        );
        this.functions = new Map();
        for (const row of functions.rows) {
          const overloads = this.functions.get(row.name) ?? [];
          overloads.push({
            name: row.name,
            args: JSON.parse(row.args),
            defaults: Number(row.defaults),
            returnsSet: row.returns_set === 't' || row.returns_set === true,
            returnsVoid: row.returns_void === 't' || row.returns_void === true,
            qualifiedName: `${quoteIdent(this.schema)}.${quoteIdent(row.name)}`,
          });
          this.functions.set(row.name, overloads);
        }
        this.published = new Set(published.rows.map((row) => row.name));
        this.loadedAt = Date.now();
      })().finally(() => {
        this.loading = null;
      });
    }
    return this.loading;
  }

  // Looks a name up, reloading once when it is unknown (the schema may have
  // changed since the last load), but not more than once a second.
  async lookup(map, name) {
    if (!this[map].has(name) && Date.now() - this.loadedAt > 1000) await this.load();
    return this[map].get(name) ?? null;
  }

  relation(name) {
    return this.lookup('relations', name);
  }

  functionOverloads(name) {
    return this.lookup('functions', name);
  }
}
