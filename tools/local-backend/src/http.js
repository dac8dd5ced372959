// Small helpers shared by the HTTP services.

const MAX_BODY_BYTES = 8 * 1024 * 1024;

export class HttpError extends Error {
  constructor(status, body, headers = {}) {
    super(typeof body === 'object' && body !== null ? body.message ?? body.msg ?? 'error' : String(body));
    this.status = status;
    this.body = body;
    this.headers = headers;
  }
}

export function send(res, status, bodyText, headers = {}) {
  const allHeaders = { ...headers };
  if (bodyText !== null && bodyText !== undefined && !allHeaders['Content-Type']) {
    allHeaders['Content-Type'] = 'application/json; charset=utf-8';
  }
  res.writeHead(status, allHeaders);
  res.end(bodyText ?? undefined);
}

export function sendJson(res, status, value, headers = {}) {
  send(res, status, JSON.stringify(value), headers);
}

// Reads the whole body as text. A body over the limit is answered with 413:
// the rest of it is read and dropped (not left unread), so that the client,
// still sending, gets the answer instead of a reset connection.
export function readBody(req) {
  return new Promise((resolve, reject) => {
    const tooLarge = () => new HttpError(413, { message: 'Payload Too Large' });
    if (Number(req.headers['content-length']) > MAX_BODY_BYTES) {
      req.resume();
      reject(tooLarge());
      return;
    }
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        chunks.length = 0;
        reject(tooLarge());
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

export function bearerToken(req) {
  const header = req.headers.authorization;
  if (!header) return null;
  const match = /^Bearer\s+(.+)$/i.exec(header.trim());
  return match ? match[1].trim() : null;
}
