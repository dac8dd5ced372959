// The PostgREST service under /rest/v1: table reads and writes and remote
// procedures, each request one transaction under the caller's role and claims.
import { quoteIdent } from '../catalog.js';
import { forwardedHeaders } from '../gateway.js';
import { readBody, send } from '../http.js';
import { fromDatabaseError, restError } from './errors.js';
import { Params, orderSql, pagingSql, parseQuery, selectListSql, whereSql } from './query.js';

const OBJECT_MEDIA_TYPE = 'application/vnd.pgrst.object+json';

function preferences(req) {
  const set = new Set();
  for (const part of String(req.headers.prefer ?? '').split(',')) {
    if (part.trim()) set.add(part.trim());
  }
  return set;
}

function wantsObject(req) {
  return String(req.headers.accept ?? '').includes(OBJECT_MEDIA_TYPE);
}

function checkProfile(req, schema) {
  const profile = req.headers['accept-profile'] ?? req.headers['content-profile'];
  if (profile && profile !== schema) {
    throw restError(406, 'PGRST106', `Invalid schema: ${profile}`, null, `Only the following schemas are exposed: ${schema}`);
  }
}

function singleRowError(count) {
  return restError(406, 'PGRST116', 'Cannot coerce the result to a single JSON object', `The result contains ${count} rows`);
}

async function readJsonBody(req) {
  const text = await readBody(req);
  if (text.trim() === '') return null;
  try {
    return JSON.parse(text);
  } catch {
    throw restError(400, 'PGRST102', 'Empty or invalid json');
  }
}

// A view of a relation under another name, for selecting from a CTE.
function aliased(relation, alias) {
  return { ...relation, qualifiedName: quoteIdent(alias) };
}

function requireBodyColumns(relation, columns) {
  for (const column of columns) {
    if (!relation.columnTypes.has(column)) {
      throw restError(400, 'PGRST204', `Could not find the '${column}' column of '${relation.name}' in the schema cache`);
    }
  }
}

// Wraps a data-changing statement with RETURNING * so the representation is
// built by PostgreSQL like a read.
function representationSql(statementSql, relation, query) {
  return `WITH _mutated AS (${statementSql} RETURNING ${relation.qualifiedName}.*)
    SELECT coalesce(json_agg(_r), '[]')::text AS body, json_agg(_r) ->> 0 AS first, count(*) AS n
    FROM (SELECT ${selectListSql(aliased(relation, '_mutated'), query.select)} FROM _mutated) _r`;
}

function insertSql(relation, body, query, params) {
  const rows = Array.isArray(body) ? body : [body];
  if (rows.length === 0 || rows.some((row) => row === null || typeof row !== 'object' || Array.isArray(row))) {
    throw restError(400, 'PGRST102', 'Empty or invalid json');
  }
  // A single object inserts the keys it has (the rest take their defaults);
  // several objects insert the union of their keys, or the given columns.
  const columns = query.columns ?? [...new Set(rows.flatMap((row) => Object.keys(row)))];
  requireBodyColumns(relation, columns);
  if (columns.length === 0) {
    if (rows.length !== 1) throw restError(400, 'PGRST102', 'Empty or invalid json');
    return `INSERT INTO ${relation.qualifiedName} DEFAULT VALUES`;
  }
  const list = columns.map(quoteIdent).join(', ');
  return `INSERT INTO ${relation.qualifiedName} (${list})
    SELECT ${list} FROM json_populate_recordset(NULL::${relation.qualifiedName}, ${params.add(JSON.stringify(rows))}::json)`;
}

function updateSql(relation, body, query, params) {
  if (body === null || typeof body !== 'object' || Array.isArray(body)) {
    throw restError(400, 'PGRST102', 'Empty or invalid json');
  }
  const columns = Object.keys(body);
  requireBodyColumns(relation, columns);
  if (columns.length === 0) return null;
  const assignments = columns.map((c) => `${quoteIdent(c)} = _body.${quoteIdent(c)}`).join(', ');
  return `UPDATE ${relation.qualifiedName} SET ${assignments}
    FROM (SELECT * FROM json_populate_record(NULL::${relation.qualifiedName}, ${params.add(JSON.stringify(body))}::json)) _body
    ${whereSql(relation, query.filters, params)}`;
}

// pg-safeupdate, which Supabase loads for API sessions, refuses updates and
// deletes without any filter.
function requireFilter(query, verb) {
  if (query.filters.length === 0) {
    throw restError(400, '21000', `${verb} requires a WHERE clause`);
  }
}

export class RestService {
  constructor(config, database, catalog) {
    this.config = config;
    this.database = database;
    this.catalog = catalog;
  }

  async handle(req, res, path, url, claims) {
    const role = claims.role;
    checkProfile(req, this.config.schema);
    try {
      if (path.startsWith('rpc/')) {
        if (req.method !== 'POST') throw restError(405, 'PGRST101', 'Only POST is supported for remote procedures here');
        await this.callProcedure(req, res, decodeURIComponent(path.slice(4)), claims);
        return;
      }
      const name = decodeURIComponent(path);
      const relation = await this.catalog.relation(name);
      if (!relation) {
        throw restError(404, 'PGRST205', `Could not find the table '${this.config.schema}.${name}' in the schema cache`);
      }
      const query = parseQuery(url.searchParams);
      const context = { role, claims, method: req.method, path: `/${name}`, headers: forwardedHeaders(req) };
      switch (req.method) {
        case 'GET':
        case 'HEAD':
          await this.read(req, res, relation, query, context);
          break;
        case 'POST':
          await this.write(req, res, relation, query, context, insertSql, 201);
          break;
        case 'PATCH':
          requireFilter(query, 'UPDATE');
          await this.write(req, res, relation, query, context, updateSql, null);
          break;
        case 'DELETE':
          requireFilter(query, 'DELETE');
          await this.write(req, res, relation, query, context, (rel, _body, q, params) =>
            `DELETE FROM ${rel.qualifiedName}${whereSql(rel, q.filters, params)}`, null);
          break;
        default:
          throw restError(405, 'PGRST117', `Unsupported HTTP method: ${req.method}`);
      }
    } catch (error) {
      throw fromDatabaseError(error, role);
    }
  }

  async read(req, res, relation, query, context) {
    const params = new Params();
    const sql = `SELECT coalesce(json_agg(_r), '[]')::text AS body, json_agg(_r) ->> 0 AS first, count(*) AS n
      FROM (SELECT ${selectListSql(relation, query.select)} FROM ${relation.qualifiedName}
            ${whereSql(relation, query.filters, params)}${orderSql(relation, query.order)}${pagingSql(query, params)}) _r`;
    const result = await this.database.withRequest({ ...context, readOnly: true }, (client) => client.query(sql, params.values));
    const { body, first, n } = result.rows[0];
    const count = Number(n);
    const range = { 'Content-Range': count > 0 ? `0-${count - 1}/*` : '*/*' };
    if (wantsObject(req)) {
      if (count !== 1) throw singleRowError(count);
      send(res, 200, req.method === 'HEAD' ? null : first, { ...range, 'Content-Type': `${OBJECT_MEDIA_TYPE}; charset=utf-8` });
      return;
    }
    send(res, 200, req.method === 'HEAD' ? null : body, range);
  }

  // Insert, update and delete share one shape: the statement, then either
  // the representation (array or single object) or just the status.
  async write(req, res, relation, query, context, buildStatement, successStatus) {
    const body = req.method === 'DELETE' ? null : await readJsonBody(req);
    const representation = preferences(req).has('return=representation');
    const single = wantsObject(req);
    const params = new Params();
    const statement = buildStatement(relation, body, query, params);
    const answer = await this.database.withRequest(context, async (client) => {
      if (statement === null) return { body: '[]', first: null, count: 0 };
      if (!representation && !single) {
        const result = await client.query(statement, params.values);
        return { count: result.rowCount };
      }
      const result = await client.query(representationSql(statement, relation, query), params.values);
      const { body: text, first, n } = result.rows[0];
      const count = Number(n);
      // Throwing inside the transaction rolls the statement back.
      if (single && count !== 1) throw singleRowError(count);
      return { body: text, first, count };
    });
    if (!representation) {
      send(res, successStatus ?? 204, null);
      return;
    }
    const status = successStatus ?? 200;
    if (single) send(res, status, answer.first, { 'Content-Type': `${OBJECT_MEDIA_TYPE}; charset=utf-8` });
    else send(res, status, answer.body);
  }

  async callProcedure(req, res, name, claims) {
    const args = (await readJsonBody(req)) ?? {};
    if (typeof args !== 'object' || Array.isArray(args)) throw restError(400, 'PGRST102', 'Empty or invalid json');
    const overloads = (await this.catalog.functionOverloads(name)) ?? [];
    const given = Object.keys(args);
    const target = overloads.find((fn) => {
      const names = new Set(fn.args.map((a) => a.name));
      const required = fn.args.slice(0, fn.args.length - fn.defaults);
      return given.every((key) => names.has(key)) && required.every((a) => given.includes(a.name));
    });
    if (!target) {
      const signature = `${this.config.schema}.${name}(${given.join(', ')})`;
      throw restError(404, 'PGRST202', `Could not find the function ${signature} in the schema cache`,
        `Searched for the function ${this.config.schema}.${name} with parameters ${given.join(', ') || 'none'} or with a single unnamed json/jsonb parameter, but no matches were found in the schema cache.`);
    }
    // Arguments travel as one JSON parameter that json_to_record turns into
    // typed values, as PostgREST does.
    const params = new Params();
    const used = target.args.filter((a) => given.includes(a.name));
    const argumentRecord = used.length === 0 ? ''
      : `json_to_record(${params.add(JSON.stringify(args))}::json) AS _args(${used.map((a) => `${quoteIdent(a.name)} ${a.type}`).join(', ')}), `;
    const call = `${target.qualifiedName}(${used.map((a) => `${quoteIdent(a.name)} := _args.${quoteIdent(a.name)}`).join(', ')})`;
    let value = 'to_json(_r)::text';
    if (target.returnsVoid) value = 'NULL';
    else if (target.returnsSet) value = `coalesce(json_agg(_r), '[]')::text`;
    const sql = `SELECT ${value} AS body FROM ${argumentRecord}${call} _r`;
    const context = { role: claims.role, claims, method: 'POST', path: `/rpc/${name}`, headers: forwardedHeaders(req) };
    const result = await this.database.withRequest(context, (client) => client.query(sql, params.values));
    if (target.returnsVoid) {
      send(res, 204, null);
      return;
    }
    send(res, 200, result.rows[0]?.body ?? 'null');
  }
}
