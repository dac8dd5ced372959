// PostgREST's query-string grammar (select, filters, logic trees, order,
// limit, offset) parsed into plain objects, and turned into SQL whose values
// are all bound parameters and whose identifiers were checked against the
// schema cache.
import { quoteIdent } from '../catalog.js';
import { restError } from './errors.js';

const OPERATORS = new Set(['eq', 'neq', 'gt', 'gte', 'lt', 'lte', 'like', 'ilike', 'in', 'is']);
const COMPARISONS = { eq: '=', neq: '<>', gt: '>', gte: '>=', lt: '<', lte: '<=', like: 'LIKE', ilike: 'ILIKE' };
const IS_VALUES = { null: 'NULL', not_null: 'NOT NULL', true: 'TRUE', false: 'FALSE', unknown: 'UNKNOWN' };
const LOGIC_KEYS = new Map([
  ['or', { kind: 'or', negate: false }],
  ['and', { kind: 'and', negate: false }],
  ['not.or', { kind: 'or', negate: true }],
  ['not.and', { kind: 'and', negate: true }],
]);
const RESERVED_KEYS = new Set(['select', 'order', 'limit', 'offset', 'columns', 'on_conflict']);

class ParseError extends Error {}

function parseFailure(what, text, complaint) {
  return restError(400, 'PGRST100', `"failed to parse ${what} (${text})" (line 1, column 1)`, complaint);
}

// A cursor over the text of one logic tree or in-list.
class Cursor {
  constructor(text, position = 0) {
    this.text = text;
    this.pos = position;
  }

  atEnd() {
    return this.pos >= this.text.length;
  }

  startsWith(prefix) {
    return this.text.startsWith(prefix, this.pos);
  }

  expect(char) {
    if (this.text[this.pos] !== char) {
      throw new ParseError(`expecting "${char}" at position ${this.pos + 1}`);
    }
    this.pos += 1;
  }

  readUntil(stopChars) {
    const start = this.pos;
    while (!this.atEnd() && !stopChars.includes(this.text[this.pos])) this.pos += 1;
    return this.text.slice(start, this.pos);
  }

  // A double-quoted string in which a backslash makes the next character literal.
  readQuoted() {
    this.expect('"');
    let value = '';
    for (;;) {
      if (this.atEnd()) throw new ParseError('unterminated quoted value');
      const char = this.text[this.pos++];
      if (char === '"') return value;
      if (char === '\\') {
        if (this.atEnd()) throw new ParseError('unterminated quoted value');
        value += this.text[this.pos++];
      } else {
        value += char;
      }
    }
  }

  readValue() {
    return this.startsWith('"') ? this.readQuoted() : this.readUntil(',)');
  }

  // "(v1,v2,...)" with the element quoting of in-lists.
  readList() {
    this.expect('(');
    const values = [];
    if (this.startsWith(')')) {
      this.pos += 1;
      return values;
    }
    for (;;) {
      values.push(this.readValue());
      if (this.startsWith(',')) {
        this.pos += 1;
        continue;
      }
      this.expect(')');
      return values;
    }
  }
}

// "[not.]op.value" of a plain filter: the value is everything after the
// operator, literally, except for in-lists.
function parseOperatorExpression(column, expression) {
  let rest = expression;
  let negate = false;
  if (rest.startsWith('not.')) {
    negate = true;
    rest = rest.slice(4);
  }
  const dot = rest.indexOf('.');
  const op = dot < 0 ? rest : rest.slice(0, dot);
  if (!OPERATORS.has(op) || dot < 0) throw new ParseError(`unknown operator in "${expression}"`);
  const text = rest.slice(dot + 1);
  if (op === 'in') {
    const cursor = new Cursor(text);
    const values = cursor.readList();
    if (!cursor.atEnd()) throw new ParseError('unexpected text after the list');
    return { type: 'condition', column, op, negate, value: values };
  }
  return { type: 'condition', column, op, negate, value: text };
}

function parseTreeItem(cursor) {
  let negate = false;
  if (cursor.startsWith('not.and(') || cursor.startsWith('not.or(')) {
    negate = true;
    cursor.pos += 4;
  }
  for (const kind of ['and', 'or']) {
    if (cursor.startsWith(`${kind}(`)) {
      cursor.pos += kind.length;
      return { type: 'logic', kind, negate, children: parseTreeList(cursor) };
    }
  }
  if (negate) throw new ParseError('"not." must be followed by and(...) or or(...)');
  const column = cursor.readUntil('.,()');
  if (column === '') throw new ParseError(`expecting a column name at position ${cursor.pos + 1}`);
  cursor.expect('.');
  let negateOp = false;
  if (cursor.startsWith('not.')) {
    negateOp = true;
    cursor.pos += 4;
  }
  const op = cursor.readUntil('.,()');
  if (!OPERATORS.has(op)) throw new ParseError(`unknown operator "${op}"`);
  cursor.expect('.');
  const value = op === 'in' ? cursor.readList() : cursor.readValue();
  return { type: 'condition', column, op, negate: negateOp, value };
}

function parseTreeList(cursor) {
  cursor.expect('(');
  const children = [parseTreeItem(cursor)];
  while (cursor.startsWith(',')) {
    cursor.pos += 1;
    children.push(parseTreeItem(cursor));
  }
  cursor.expect(')');
  return children;
}

function parseLogicTree(kind, negate, text) {
  const cursor = new Cursor(text);
  const children = parseTreeList(cursor);
  if (!cursor.atEnd()) throw new ParseError(`unexpected text at position ${cursor.pos + 1}`);
  return { type: 'logic', kind, negate, children };
}

function parseSelect(text) {
  const items = [];
  for (const raw of text.split(',')) {
    const item = raw.trim();
    if (item === '*') {
      items.push({ star: true });
      continue;
    }
    const match = /^(?:([^:()"]+):)?([^:()"]+)$/.exec(item);
    if (!match) throw parseFailure('select', text, `unsupported select item "${item}"`);
    items.push({ alias: match[1] ?? null, column: match[2] });
  }
  return items;
}

function parseOrder(text) {
  return text.split(',').map((term) => {
    const [column, ...modifiers] = term.split('.');
    const order = { column, descending: false, nulls: null };
    for (const modifier of modifiers) {
      if (modifier === 'asc' || modifier === 'desc') order.descending = modifier === 'desc';
      else if (modifier === 'nullsfirst' || modifier === 'nullslast') order.nulls = modifier === 'nullsfirst' ? 'FIRST' : 'LAST';
      else throw parseFailure('order', text, `unexpected "${modifier}"`);
    }
    if (!column) throw parseFailure('order', text, 'missing column');
    return order;
  });
}

function parseCount(name, text) {
  if (!/^\d+$/.test(text)) throw parseFailure(name, text, 'expecting a non-negative integer');
  return Number(text);
}

// Splits the query string into the request's parts. Filters are ANDed.
export function parseQuery(searchParams) {
  const query = { select: null, order: [], limit: null, offset: null, columns: null, filters: [] };
  for (const [key, value] of searchParams) {
    if (key === 'select') query.select = parseSelect(value);
    else if (key === 'order') query.order = parseOrder(value);
    else if (key === 'limit') query.limit = parseCount('limit', value);
    else if (key === 'offset') query.offset = parseCount('offset', value);
    else if (key === 'columns') query.columns = parseColumnList(value);
    else if (RESERVED_KEYS.has(key)) continue;
    else if (LOGIC_KEYS.has(key)) {
      const { kind, negate } = LOGIC_KEYS.get(key);
      try {
        query.filters.push(parseLogicTree(kind, negate, value));
      } catch (error) {
        if (!(error instanceof ParseError)) throw error;
        throw parseFailure('logic tree', value, error.message);
      }
    } else {
      try {
        query.filters.push(parseOperatorExpression(key, value));
      } catch (error) {
        if (!(error instanceof ParseError)) throw error;
        throw parseFailure('filter', value, error.message);
      }
    }
  }
  return query;
}

// `columns="a","b"` as postgrest-js sends it for array inserts.
function parseColumnList(text) {
  return text.split(',').map((name) => name.trim().replace(/^"(.*)"$/, '$1'));
}

// Collects bound parameters while SQL text is assembled.
export class Params {
  constructor() {
    this.values = [];
  }

  add(value) {
    this.values.push(value);
    return `$${this.values.length}`;
  }
}

export function columnRef(relation, column) {
  if (!relation.columnTypes.has(column)) {
    throw restError(400, '42703', `column ${relation.name}.${column} does not exist`);
  }
  return `${relation.qualifiedName}.${quoteIdent(column)}`;
}

function conditionSql(relation, node, params) {
  const ref = columnRef(relation, node.column);
  let sql;
  if (node.op === 'in') {
    sql = node.value.length === 0 ? 'false' : `${ref} IN (${node.value.map((v) => params.add(v)).join(', ')})`;
  } else if (node.op === 'is') {
    const keyword = IS_VALUES[node.value.toLowerCase()];
    if (!keyword) throw parseFailure('filter', `is.${node.value}`, 'expecting null, not_null, true, false or unknown');
    sql = `${ref} IS ${keyword}`;
  } else {
    const value = node.op === 'like' || node.op === 'ilike' ? node.value.replace(/\*/g, '%') : node.value;
    sql = `${ref} ${COMPARISONS[node.op]} ${params.add(value)}`;
  }
  return node.negate ? `NOT (${sql})` : sql;
}

function filterSql(relation, node, params) {
  if (node.type === 'condition') return conditionSql(relation, node, params);
  const joined = node.children.map((child) => filterSql(relation, child, params)).join(node.kind === 'or' ? ' OR ' : ' AND ');
  return node.negate ? `NOT (${joined})` : `(${joined})`;
}

export function whereSql(relation, filters, params) {
  if (filters.length === 0) return '';
  return ` WHERE ${filters.map((f) => filterSql(relation, f, params)).join(' AND ')}`;
}

export function selectListSql(relation, select) {
  if (!select) return '*';
  return select
    .map((item) => {
      if (item.star) return `${relation.qualifiedName}.*`;
      const ref = columnRef(relation, item.column);
      return item.alias ? `${ref} AS ${quoteIdent(item.alias)}` : ref;
    })
    .join(', ');
}

export function orderSql(relation, order) {
  if (order.length === 0) return '';
  const terms = order.map((term) => {
    const ref = columnRef(relation, term.column);
    return `${ref} ${term.descending ? 'DESC' : 'ASC'}${term.nulls ? ` NULLS ${term.nulls}` : ''}`;
  });
  return ` ORDER BY ${terms.join(', ')}`;
}

export function pagingSql(query, params) {
  let sql = '';
  if (query.limit !== null) sql += ` LIMIT ${params.add(query.limit)}`;
  if (query.offset !== null) sql += ` OFFSET ${params.add(query.offset)}`;
  return sql;
}
