// The filter of a postgres_changes subscription, "<column>=<op>.<value>", and
// its test against a captured record.

const OPERATORS = new Set(['eq', 'neq', 'lt', 'lte', 'gt', 'gte', 'in']);
const MAX_IN_VALUES = 100;

// In-list elements are quoted like PostgREST's: "a,b" with backslash escapes.
function parseList(text) {
  if (!text.startsWith('(') || !text.endsWith(')')) throw new Error(`expected a list in parentheses: ${text}`);
  const values = [];
  let pos = 1;
  const end = text.length - 1;
  while (pos < end) {
    let value = '';
    if (text[pos] === '"') {
      pos += 1;
      while (pos < end && text[pos] !== '"') {
        if (text[pos] === '\\') pos += 1;
        value += text[pos];
        pos += 1;
      }
      if (text[pos] !== '"') throw new Error(`unterminated quoted value: ${text}`);
      pos += 1;
    } else {
      while (pos < end && text[pos] !== ',') value += text[pos++];
    }
    values.push(value);
    if (pos < end) {
      if (text[pos] !== ',') throw new Error(`expected "," in ${text}`);
      pos += 1;
    }
  }
  if (values.length > MAX_IN_VALUES) throw new Error(`too many values in ${text}`);
  return values;
}

// Returns {column, op, value} or throws with the complaint realtime reports.
export function parseRealtimeFilter(text) {
  const match = /^([^=]+)=([a-z]+)\.(.*)$/s.exec(text);
  if (!match || !OPERATORS.has(match[2])) throw new Error(`Error parsing \`filter\` params: ${JSON.stringify(text.split(/[=.]/))}`);
  const [, column, op, rawValue] = match;
  return { column, op, value: op === 'in' ? parseList(rawValue) : rawValue };
}

function asText(value) {
  if (value === null || value === undefined) return null;
  return typeof value === 'object' ? JSON.stringify(value) : String(value);
}

function compare(recordValue, filterValue) {
  const a = Number(recordValue);
  const b = Number(filterValue);
  if (recordValue !== '' && filterValue !== '' && Number.isFinite(a) && Number.isFinite(b)) return a - b;
  return recordValue < filterValue ? -1 : recordValue > filterValue ? 1 : 0;
}

// Values are compared as the text PostgreSQL would print, numerically when
// both sides are numbers. A missing or NULL column never matches.
export function recordMatches(filter, record) {
  if (!record || !(filter.column in record)) return false;
  const value = asText(record[filter.column]);
  if (value === null) return false;
  switch (filter.op) {
    case 'eq': return compare(value, filter.value) === 0;
    case 'neq': return compare(value, filter.value) !== 0;
    case 'lt': return compare(value, filter.value) < 0;
    case 'lte': return compare(value, filter.value) <= 0;
    case 'gt': return compare(value, filter.value) > 0;
    case 'gte': return compare(value, filter.value) >= 0;
    case 'in': return filter.value.some((candidate) => compare(value, candidate) === 0);
    default: return false;
  }
}
