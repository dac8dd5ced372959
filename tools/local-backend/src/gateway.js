// What Supabase's API gateway does before any service sees a request: demand a
// known API key, and turn the bearer token into the caller's JWT claims.
import { HttpError, bearerToken } from './http.js';
import { JwtError, verifyJwt } from './jwt.js';

export function apiKeyOf(req, url) {
  return req.headers.apikey ?? url.searchParams.get('apikey');
}

// Throws the gateway's 401 unless the request carries one of the project keys.
export function requireApiKey(config, req, url) {
  const key = apiKeyOf(req, url);
  if (!key) {
    throw new HttpError(401, {
      message: 'No API key found in request',
      hint: 'No `apikey` request header or url param was found.',
    });
  }
  if (key !== config.publishableKey && key !== config.anonKey) {
    throw new HttpError(401, {
      message: 'Invalid API key',
      hint: 'Double check your Supabase `anon` or `service_role` API key.',
    });
  }
  return key;
}

export const ANON_CLAIMS = Object.freeze({ role: 'anon' });

// Claims for a token given to the REST or realtime service. A missing token,
// or one equal to a project key, means anon; anything else must be a valid JWT
// (throws JwtError).
export function claimsForToken(config, token) {
  if (!token || token === config.publishableKey) return ANON_CLAIMS;
  const claims = verifyJwt(token, config.jwtSecret);
  if (typeof claims.role !== 'string' || claims.role === '') {
    throw new JwtError('JWT claims must contain a role');
  }
  return claims;
}

// The request headers as hosted PostgREST hands them to SQL
// ("request.headers"): lower-case names, plus what the hosted edge adds. The
// edge overwrites "cf-connecting-ip" and "x-real-ip" with the peer's
// address and appends it to "x-forwarded-for", whose earlier entries the
// client may have written itself.
export function forwardedHeaders(req) {
  const peer = String(req.socket.remoteAddress ?? '').replace(/^::ffff:/, '');
  const forwarded = req.headers['x-forwarded-for'];
  return {
    ...req.headers,
    'cf-connecting-ip': peer,
    'x-real-ip': peer,
    'x-forwarded-for': forwarded ? `${forwarded}, ${peer}` : peer,
  };
}

export function requestClaims(config, req) {
  return claimsForToken(config, bearerToken(req));
}
