// HS256 JSON Web Tokens: the access tokens the auth service issues and the
// legacy anon key, both signed with the emulator's secret.
import crypto from 'node:crypto';

export class JwtError extends Error {}

function encodeSegment(value) {
  return Buffer.from(JSON.stringify(value)).toString('base64url');
}

function signature(signingInput, secret) {
  return crypto.createHmac('sha256', secret).update(signingInput).digest();
}

export function signJwt(payload, secret) {
  const signingInput = `${encodeSegment({ alg: 'HS256', typ: 'JWT' })}.${encodeSegment(payload)}`;
  return `${signingInput}.${signature(signingInput, secret).toString('base64url')}`;
}

function decodeSegment(segment) {
  try {
    const value = JSON.parse(Buffer.from(segment, 'base64url').toString('utf8'));
    if (value === null || typeof value !== 'object' || Array.isArray(value)) throw new Error();
    return value;
  } catch {
    throw new JwtError('JWT cryptographic operation failed');
  }
}

// Returns the payload of a token whose signature and expiry are valid; throws
// JwtError with a PostgREST-like message otherwise. `expired` tells the two
// kinds of failure apart for the services that word them differently.
export function verifyJwt(token, secret, nowSeconds = Math.floor(Date.now() / 1000)) {
  const parts = String(token).split('.');
  if (parts.length !== 3) throw new JwtError(`Expected 3 parts in JWT; got ${parts.length}`);
  const header = decodeSegment(parts[0]);
  if (header.alg !== 'HS256') throw new JwtError('No suitable key or wrong key type');
  const expected = signature(`${parts[0]}.${parts[1]}`, secret);
  const given = Buffer.from(parts[2], 'base64url');
  if (given.length !== expected.length || !crypto.timingSafeEqual(given, expected)) {
    throw new JwtError('No suitable key or wrong key type');
  }
  const payload = decodeSegment(parts[1]);
  if (typeof payload.exp === 'number' && payload.exp <= nowSeconds) {
    const error = new JwtError('JWT expired');
    error.expired = true;
    error.expiredSeconds = nowSeconds - payload.exp;
    throw error;
  }
  return payload;
}
