// One emulator instance: an HTTP server routing /rest/v1, /auth/v1,
// /realtime/v1 and the test controls under /_emulator/v1.
import http from 'node:http';
import https from 'node:https';
import crypto from 'node:crypto';
import { AuthService } from './auth/auth.js';
import { renderAuthError, AuthError } from './auth/errors.js';
import { Catalog } from './catalog.js';
import { resolveConfig } from './config.js';
import { Database } from './db.js';
import { requestClaims, requireApiKey } from './gateway.js';
import { HttpError, bearerToken, readBody, sendJson, send } from './http.js';
import { ChangeListener } from './realtime/capture.js';
import { RealtimeService } from './realtime/realtime.js';
import { restError } from './rest/errors.js';
import { RestService } from './rest/rest.js';
import { cryptoSchema, installSupportObjects, syncCaptureTriggers } from './setup.js';

function sameSecret(given, expected) {
  const a = Buffer.from(String(given));
  const b = Buffer.from(String(expected));
  return a.length === b.length && crypto.timingSafeEqual(a, b);
}

export class LocalBackend {
  constructor(options) {
    this.config = resolveConfig(options);
    this.database = new Database(this.config);
    this.catalog = new Catalog(this.database.admin, this.config.schema);
    this.rest = new RestService(this.config, this.database, this.catalog);
    this.auth = new AuthService(this.config, this.database);
    // What the server has answered since the last reset: for measuring what a client pattern costs.
    this.stats = { rest_requests: 0, realtime_access_checks: 0, realtime_change_events: 0 };
    this.realtime = new RealtimeService(this.config, this.database, this.catalog, this.stats);
    this.changes = new ChangeListener(this.config, this.database.admin, (change) => this.realtime.dispatch(change));
    const handler = (req, res) => {
      this.route(req, res).catch((error) => this.fail(req, res, error));
    };
    // With a certificate the services are https and wss, as hosted ones are.
    this.server = this.config.tls ? https.createServer(this.config.tls, handler) : http.createServer(handler);
    this.server.on('upgrade', (req, socket, head) => this.upgrade(req, socket, head));
  }

  get url() {
    return this.config.publicUrl;
  }

  async start() {
    await installSupportObjects(this.database.admin);
    this.auth.setCryptoSchema(await cryptoSchema(this.database.admin));
    await this.syncSchema();
    await this.changes.start();
    await new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(this.config.port, this.config.host, resolve);
    });
    const { port } = this.server.address();
    this.config.port = port;
    this.config.publicUrl = `${this.config.tls ? 'https' : 'http'}://${this.config.publicHost}:${port}`;
    return this;
  }

  // Re-reads the schema and puts change capture on newly published tables.
  async syncSchema() {
    await syncCaptureTriggers(this.database.admin);
    await this.catalog.load();
  }

  async stop() {
    this.realtime.close();
    await new Promise((resolve) => {
      this.server.close(resolve);
      this.server.closeAllConnections();
    });
    await this.changes.stop();
    await this.database.end();
  }

  async route(req, res) {
    const url = new URL(req.url, 'http://localhost');
    const path = url.pathname;
    if (path.startsWith('/rest/v1/')) {
      this.stats.rest_requests += 1;
      requireApiKey(this.config, req, url);
      let claims;
      try {
        claims = requestClaims(this.config, req);
      } catch (error) {
        throw error.expired ? restError(401, 'PGRST303', 'JWT expired') : restError(401, 'PGRST301', error.message);
      }
      await this.rest.handle(req, res, path.slice('/rest/v1/'.length), url, claims);
      return;
    }
    if (path.startsWith('/auth/v1/')) {
      requireApiKey(this.config, req, url);
      await this.auth.handle(req, res, path.slice('/auth/v1/'.length), url);
      return;
    }
    if (path.startsWith('/_emulator/v1/')) {
      await this.control(req, res, path.slice('/_emulator/v1/'.length), url);
      return;
    }
    sendJson(res, 404, { message: 'no Route matched with those values' });
  }

  // Test and local-play controls, never used by the application. They need
  // the control key as bearer token and are off when none is configured.
  async control(req, res, path, url) {
    const key = this.config.controlKey;
    if (!key || !sameSecret(bearerToken(req) ?? '', key)) {
      sendJson(res, 401, { message: 'control key required' });
      return;
    }
    const route = `${req.method} ${path}`;
    const body = req.method === 'GET' ? {} : JSON.parse((await readBody(req)) || '{}');
    switch (route) {
      case 'GET mails':
        sendJson(res, 200, await this.auth.mails(url.searchParams.get('email')));
        return;
      case 'POST users/confirm':
        sendJson(res, (await this.auth.confirmUser(body.email)) ? 200 : 404, {});
        return;
      case 'PATCH settings':
        this.applySettings(body);
        sendJson(res, 200, this.settings());
        return;
      case 'GET settings':
        sendJson(res, 200, this.settings());
        return;
      case 'POST realtime/disconnect':
        this.realtime.disconnectAll();
        send(res, 204, null);
        return;
      case 'POST realtime/silence':
        this.realtime.silenceAll();
        send(res, 204, null);
        return;
      case 'GET stats':
        sendJson(res, 200, this.stats);
        return;
      case 'POST stats/reset':
        for (const key of Object.keys(this.stats)) this.stats[key] = 0;
        send(res, 204, null);
        return;
      case 'POST schema/reload':
        await this.syncSchema();
        send(res, 204, null);
        return;
      default:
        sendJson(res, 404, { message: 'unknown control' });
    }
  }

  settings() {
    return {
      confirm_email: this.config.confirmEmail,
      access_token_lifetime_seconds: this.config.accessTokenLifetimeSeconds,
      mail_interval_seconds: this.config.mailIntervalSeconds,
      email_rate_limit_per_hour: this.config.emailRateLimitPerHour,
      request_rate_limit_per_5_minutes: this.config.requestRateLimitPer5Minutes,
    };
  }

  applySettings(body) {
    if (typeof body.confirm_email === 'boolean') this.config.confirmEmail = body.confirm_email;
    if (Number.isInteger(body.access_token_lifetime_seconds) && body.access_token_lifetime_seconds > 0) {
      this.config.accessTokenLifetimeSeconds = body.access_token_lifetime_seconds;
    }
    if (Number.isInteger(body.mail_interval_seconds) && body.mail_interval_seconds >= 0) {
      this.config.mailIntervalSeconds = body.mail_interval_seconds;
    }
    for (const [key, setting] of [['email_rate_limit_per_hour', 'emailRateLimitPerHour'],
      ['request_rate_limit_per_5_minutes', 'requestRateLimitPer5Minutes']]) {
      const limit = body[key];
      if (limit === null || (Number.isInteger(limit) && limit >= 0)) this.config[setting] = limit;
    }
  }

  upgrade(req, socket, head) {
    const url = new URL(req.url, 'http://localhost');
    if (url.pathname !== '/realtime/v1/websocket') {
      socket.end('HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n');
      return;
    }
    this.realtime.handleUpgrade(req, socket, head, url);
  }

  fail(req, res, error) {
    if (res.headersSent) {
      res.destroy();
      return;
    }
    if (error instanceof AuthError) {
      const { status, body, headers } = renderAuthError(error, req);
      sendJson(res, status, body, headers);
      return;
    }
    if (error instanceof HttpError) {
      sendJson(res, error.status, error.body, error.headers);
      return;
    }
    if (error instanceof SyntaxError || error instanceof URIError) {
      sendJson(res, 400, { message: error instanceof URIError ? 'invalid percent-encoding in the URL' : 'invalid JSON' });
      return;
    }
    this.config.log(`internal error on ${req.method} ${req.url}: ${error.stack ?? error}`);
    const internal = req.url.startsWith('/auth/v1/')
      ? renderAuthError(new AuthError(500, 'unexpected_failure', 'Unexpected failure, please check server logs for more information'), req)
      : { status: 500, body: { code: 'XX000', details: null, hint: null, message: 'internal error' }, headers: {} };
    sendJson(res, internal.status, internal.body, internal.headers);
  }
}

export async function startLocalBackend(options) {
  return new LocalBackend(options).start();
}
