// PostgREST's error bodies and its rule for turning a SQLSTATE into an HTTP
// status.
import { HttpError } from '../http.js';

export function restError(status, code, message, details = null, hint = null) {
  return new HttpError(status, { code, details, hint, message });
}

export function statusForSqlState(code, message, role) {
  if (code === '23503' || code === '23505') return 409;
  if (code === '42501') return role === 'anon' ? 401 : 403;
  if (code === '42P01' || code === '42883') return 404;
  if (code === 'P0001') return 400;
  if (/^PT\d{3}$/.test(code)) return Number(code.slice(2));
  if (code === '53400') return 500;
  if (code.startsWith('08') || code.startsWith('53') || code === '57P01') return 503;
  if (code.startsWith('0L') || code.startsWith('0P') || code.startsWith('28')) return 403;
  if (code === '25006') return 405;
  if (code === '21000') return /requires a WHERE clause$/.test(message) ? 400 : 500;
  if (code === '42P17') return 500;
  if (/^(09|25|2D|38|39|3B|40|5[4-8]|P0|XX)/.test(code)) return 500;
  return 400;
}

// Converts an error thrown by node-postgres into PostgREST's answer; other
// errors pass through unchanged.
export function fromDatabaseError(error, role) {
  if (!error || typeof error.code !== 'string' || !error.severity) return error;
  return restError(
    statusForSqlState(error.code, error.message, role),
    error.code,
    error.message,
    error.detail ?? null,
    error.hint ?? null,
  );
}
