// GoTrue's error answers. Clients that send X-Supabase-Api-Version get the
// current form {code, message}; others the legacy {code: status, error_code, msg}.
import { HttpError } from '../http.js';

export class AuthError extends HttpError {
  constructor(status, code, message, extra = {}) {
    super(status, { code, message, ...extra });
    this.errorCode = code;
    this.extra = extra;
  }
}

export const authErrors = {
  invalidCredentials: () => new AuthError(400, 'invalid_credentials', 'Invalid login credentials'),
  emailNotConfirmed: () => new AuthError(400, 'email_not_confirmed', 'Email not confirmed'),
  userAlreadyExists: () => new AuthError(422, 'user_already_exists', 'User already registered'),
  weakPassword: () => new AuthError(422, 'weak_password', 'Password should be at least 6 characters.', {
    weak_password: { reasons: ['length'] },
  }),
  passwordTooLong: () => new AuthError(400, 'validation_failed', 'Password cannot be longer than 72 characters'),
  passwordMissing: () => new AuthError(400, 'validation_failed', 'Signup requires a valid password'),
  invalidEmail: () => new AuthError(400, 'validation_failed', 'Unable to validate email address: invalid format'),
  anonymousDisabled: () => new AuthError(422, 'anonymous_provider_disabled', 'Anonymous sign-ins are disabled'),
  requestRateLimitReached: () => new AuthError(429, 'over_request_rate_limit', 'Request rate limit reached'),
  emailRateLimitExceeded: () => new AuthError(429, 'over_email_send_rate_limit', 'email rate limit exceeded'),
  mailTooSoon: (seconds) => new AuthError(429, 'over_email_send_rate_limit',
    `For security purposes, you can only request this after ${seconds} seconds.`),
  databaseSavingUser: (cause) => Object.assign(
    new AuthError(500, 'unexpected_failure', 'Database error saving new user'), { databaseCause: cause }),
  refreshTokenMissing: () => new AuthError(400, 'validation_failed', 'refresh_token required'),
  refreshTokenNotFound: () => new AuthError(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found'),
  refreshTokenReused: () => new AuthError(400, 'refresh_token_already_used', 'Invalid Refresh Token: Already Used'),
  refreshSessionGone: () => new AuthError(400, 'session_not_found', 'Invalid Refresh Token: No Valid Session Found'),
  unsupportedGrant: () => new AuthError(400, 'unsupported_grant_type', 'unsupported_grant_type'),
  noAuthorization: () => new AuthError(401, 'no_authorization', 'This endpoint requires a valid Bearer token'),
  badJwt: (reason) => new AuthError(403, 'bad_jwt', `invalid JWT: unable to parse or verify signature, ${reason}`),
  sessionNotFound: () => new AuthError(403, 'session_not_found', 'Session from session_id claim in JWT does not exist'),
  userNotFound: () => new AuthError(403, 'user_not_found', 'User from sub claim in JWT does not exist'),
  emailChangeUnsupported: () => new AuthError(422, 'validation_failed',
    'Changing the e-mail address is not supported by the local backend'),
  notFound: () => new AuthError(404, 'not_found', 'Not Found'),
};

// Database errors that legacy clients see as themselves (form B′).
function isLegacyDatabaseError(cause) {
  return cause && typeof cause.code === 'string' && /^(P0001|PT\d{3}|23\d{3})$/.test(cause.code);
}

// Status, body and headers of an auth error for this request.
export function renderAuthError(error, req) {
  const version = req.headers['x-supabase-api-version'];
  const headers = { 'x-sb-error-code': error.errorCode };
  if (version) {
    headers['X-Supabase-Api-Version'] = version;
    return { status: error.status, body: { code: error.errorCode, message: error.body.message, ...error.extra }, headers };
  }
  if (isLegacyDatabaseError(error.databaseCause)) {
    const cause = error.databaseCause;
    return { status: 500, body: { code: cause.code, message: cause.message, detail: cause.detail ?? null }, headers: {} };
  }
  return {
    status: error.status,
    body: { code: error.status, error_code: error.errorCode, msg: error.body.message, ...error.extra },
    headers,
  };
}
