// The Realtime service: Phoenix channels over a websocket at
// /realtime/v1/websocket, with postgres_changes subscriptions and presence.
import crypto from 'node:crypto';
import { WebSocketServer } from 'ws';
import { quoteIdent } from '../catalog.js';
import { claimsForToken } from '../gateway.js';
import { parseRealtimeFilter, recordMatches } from './filter.js';

const IDLE_LIMIT_MS = 60_000;
const MAX_TIMER_MS = 2 ** 31 - 1;
const EVENTS = new Set(['INSERT', 'UPDATE', 'DELETE']);

// Same entry, same id: a stable number from the entry's fields, in the range
// of the ids hosted Realtime hands out.
function bindingId({ event, schema, table, filter }) {
  const digest = crypto.createHash('sha1').update(JSON.stringify([event, schema, table ?? null, filter ?? null])).digest();
  return digest.readUInt32BE(0) % 2 ** 27;
}

function presenceRef() {
  return crypto.randomBytes(9).toString('base64');
}

function sameJson(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

function refuseUpgrade(socket, status, message) {
  const body = JSON.stringify({ error: message });
  socket.end(`HTTP/1.1 ${status} ${status === 401 ? 'Unauthorized' : 'Bad Request'}\r\n`
    + `Content-Type: application/json\r\nContent-Length: ${Buffer.byteLength(body)}\r\nConnection: close\r\n\r\n${body}`);
}

class Channel {
  constructor(connection, topic, joinRef, claims) {
    this.connection = connection;
    this.topic = topic;
    this.name = topic.slice('realtime:'.length);
    this.joinRef = joinRef;
    this.claims = claims;
    this.token = null;
    this.bindings = [];
    this.subscribed = false;
    this.presenceEnabled = false;
    this.presenceKey = '';
    this.meta = null;
    this.expiryTimer = null;
    this.joinedAt = 0;
  }

  push(event, payload, { ref = null, fanOut = false } = {}) {
    this.connection.send(this.topic, event, payload, ref, fanOut ? null : this.joinRef);
  }
}

class Connection {
  constructor(service, socket, vsn, claims) {
    this.service = service;
    this.socket = socket;
    this.vsn = vsn;
    this.claims = claims;
    this.channels = new Map();
    this.lastSeen = Date.now();
    this.silenced = false;
  }

  send(topic, event, payload, ref, joinRef) {
    if (this.silenced || this.socket.readyState !== this.socket.OPEN) return;
    const frame = this.vsn === '2.0.0' ? [joinRef, ref, topic, event, payload] : { topic, event, payload, ref };
    this.socket.send(JSON.stringify(frame));
  }

  reply(message, status, response) {
    this.send(message.topic, 'phx_reply', { status, response }, message.ref, message.joinRef);
  }

  parse(data) {
    const frame = JSON.parse(data);
    if (Array.isArray(frame)) {
      const [joinRef, ref, topic, event, payload] = frame;
      return { joinRef, ref, topic, event, payload: payload ?? {} };
    }
    return { joinRef: frame.join_ref ?? null, ref: frame.ref ?? null, topic: frame.topic, event: frame.event, payload: frame.payload ?? {} };
  }

  async receive(data, isBinary) {
    if (this.silenced) return;
    this.lastSeen = Date.now();
    if (isBinary) return; // binary frames carry broadcasts, which are not served
    let message;
    try {
      message = this.parse(data.toString());
    } catch {
      return;
    }
    if (typeof message.topic !== 'string' || typeof message.event !== 'string') return;
    if (message.topic === 'phoenix') {
      if (message.event === 'heartbeat') this.reply(message, 'ok', {});
      return;
    }
    if (message.event === 'phx_join') {
      await this.service.join(this, message);
      return;
    }
    const channel = this.channels.get(message.topic);
    if (!channel) {
      this.reply(message, 'error', { reason: 'unmatched topic' });
      return;
    }
    switch (message.event) {
      case 'phx_leave':
        this.reply(message, 'ok', {});
        this.service.removeChannel(channel);
        channel.push('phx_close', {}, { ref: channel.joinRef });
        break;
      case 'presence':
        this.service.presence(channel, message);
        break;
      case 'access_token':
        this.service.updateToken(channel, message.payload.access_token);
        break;
      default:
        break;
    }
  }

  close() {
    for (const channel of [...this.channels.values()]) this.service.removeChannel(channel);
  }
}

export class RealtimeService {
  constructor(config, database, catalog, stats = { realtime_access_checks: 0, realtime_change_events: 0 }) {
    this.config = config;
    this.database = database;
    this.catalog = catalog;
    this.stats = stats;
    this.server = new WebSocketServer({ noServer: true });
    this.connections = new Set();
    this.topics = new Map();
    this.idleTimer = setInterval(() => this.dropIdle(), 10_000);
    this.idleTimer.unref();
  }

  handleUpgrade(req, socket, head, url) {
    const key = url.searchParams.get('apikey') ?? req.headers.apikey;
    if (!key) {
      refuseUpgrade(socket, 401, 'API key is missing');
      return;
    }
    if (key !== this.config.publishableKey && key !== this.config.anonKey) {
      refuseUpgrade(socket, 401, 'The token provided is not a valid JWT');
      return;
    }
    const vsn = url.searchParams.get('vsn') ?? '1.0.0';
    if (vsn !== '1.0.0' && vsn !== '2.0.0') {
      refuseUpgrade(socket, 400, `Unsupported serializer version ${vsn}`);
      return;
    }
    const claims = claimsForToken(this.config, key === this.config.anonKey ? key : null);
    this.server.handleUpgrade(req, socket, head, (ws) => {
      const connection = new Connection(this, ws, vsn, claims);
      this.connections.add(connection);
      // Frames are handled one after another so that replies keep their order.
      let chain = Promise.resolve();
      ws.on('message', (data, isBinary) => {
        chain = chain.then(() => connection.receive(data, isBinary))
          .catch((error) => this.config.log(`realtime: ${error.message}`));
      });
      ws.on('close', () => {
        this.connections.delete(connection);
        connection.close();
      });
      ws.on('error', () => ws.terminate());
    });
  }

  dropIdle() {
    const limit = Date.now() - IDLE_LIMIT_MS;
    for (const connection of this.connections) {
      if (connection.lastSeen < limit) connection.socket.terminate();
    }
  }

  // Ends every connection at once, as a dropped network would.
  disconnectAll() {
    for (const connection of this.connections) connection.socket.terminate();
  }

  // Keeps every current connection open but neither answers nor delivers on it any more, as
  // a network that silently lost its route would; connections opened later are served.
  silenceAll() {
    for (const connection of this.connections) connection.silenced = true;
  }

  claimsForChannelToken(connection, token) {
    if (token === undefined || token === null || String(token).startsWith('sb_')) return connection.claims;
    return claimsForToken(this.config, String(token));
  }

  async join(connection, message) {
    const { topic, payload } = message;
    if (!topic.startsWith('realtime:')) {
      connection.reply(message, 'error', { reason: 'unmatched topic' });
      return;
    }
    if (topic === 'realtime:') {
      connection.reply(message, 'error', { reason: 'You must provide a topic name' });
      return;
    }
    let claims;
    try {
      claims = this.claimsForChannelToken(connection, payload.access_token);
    } catch (error) {
      const reason = error.expired ? `Token has expired ${error.expiredSeconds} seconds ago` : 'The token provided is not a valid JWT';
      connection.reply(message, 'error', { reason: `InvalidJWTToken: ${reason}` });
      return;
    }
    const previous = connection.channels.get(topic);
    if (previous) this.removeChannel(previous);

    const config = payload.config ?? {};
    const channel = new Channel(connection, topic, message.joinRef ?? message.ref, claims);
    channel.token = payload.access_token ?? null;
    channel.joinedAt = Date.now();
    const requested = Array.isArray(config.postgres_changes) ? config.postgres_changes : [];
    const echoed = requested.map((entry) => ({ ...entry, id: bindingId(entry) }));
    const presence = config.presence ?? {};
    channel.presenceEnabled = presence.enabled !== false;
    channel.presenceKey = typeof presence.key === 'string' && presence.key !== '' ? presence.key : crypto.randomUUID();

    // The subscription is live before the reply, so that a client writing
    // right after SUBSCRIBED cannot miss its own change.
    let subscription = null;
    if (echoed.length > 0) {
      try {
        channel.bindings = await Promise.all(echoed.map((entry) => this.binding(entry)));
        channel.subscribed = true;
        subscription = { status: 'ok', message: 'Subscribed to PostgreSQL' };
      } catch (error) {
        subscription = { status: 'error', message: error.message };
      }
    }
    connection.channels.set(topic, channel);
    if (!this.topics.has(topic)) this.topics.set(topic, new Set());
    this.topics.get(topic).add(channel);
    this.watchExpiry(channel);

    connection.reply(message, 'ok', { postgres_changes: echoed });
    if (channel.presenceEnabled) channel.push('presence_state', this.presenceState(topic));
    if (subscription) channel.push('system', { extension: 'postgres_changes', ...subscription, channel: channel.name });
  }

  async binding(entry) {
    const event = String(entry.event ?? '*').toUpperCase();
    if (typeof entry.schema !== 'string' || entry.schema === '') throw new Error('Unable to subscribe to changes: schema is required');
    if (entry.table !== undefined && entry.table !== null) {
      const relation = entry.schema === this.config.schema ? await this.catalog.relation(entry.table) : null;
      if (!relation) throw new Error(`Unable to subscribe to changes with given parameters. Please check Realtime is enabled for the given connect parameters: [event: ${event}, schema: ${entry.schema}, table: ${entry.table}]`);
    }
    const filter = entry.filter ? parseRealtimeFilter(entry.filter) : null;
    return {
      id: entry.id,
      event: EVENTS.has(event) ? event : '*',
      schema: entry.schema,
      table: entry.table ?? null,
      filter,
    };
  }

  watchExpiry(channel) {
    clearTimeout(channel.expiryTimer);
    channel.expiryTimer = null;
    if (typeof channel.claims.exp !== 'number') return;
    const delay = channel.claims.exp * 1000 - Date.now();
    if (delay > MAX_TIMER_MS) return;
    channel.expiryTimer = setTimeout(() => {
      const seconds = Math.max(0, Math.floor(Date.now() / 1000 - channel.claims.exp));
      this.endChannel(channel, `Token has expired ${seconds} seconds ago`);
    }, Math.max(0, delay) + 1000);
    channel.expiryTimer.unref();
  }

  endChannel(channel, reason) {
    channel.push('system', { extension: 'system', status: 'error', message: reason, channel: channel.name });
    this.removeChannel(channel);
    channel.push('phx_close', {}, { ref: channel.joinRef });
  }

  // A new access token on a joined channel: adopt it when valid, end the
  // channel when not; the same token again, null or a project key changes nothing.
  updateToken(channel, token) {
    if (token === undefined || token === null || String(token).startsWith('sb_') || token === channel.token) return;
    try {
      channel.claims = claimsForToken(this.config, String(token));
      channel.token = token;
      this.watchExpiry(channel);
    } catch (error) {
      this.endChannel(channel, error.expired ? `Token has expired ${error.expiredSeconds} seconds ago` : 'The token provided is not a valid JWT');
    }
  }

  removeChannel(channel) {
    const { connection, topic } = channel;
    if (connection.channels.get(topic) !== channel) return;
    connection.channels.delete(topic);
    clearTimeout(channel.expiryTimer);
    const members = this.topics.get(topic);
    members?.delete(channel);
    if (members && members.size === 0) this.topics.delete(topic);
    if (channel.meta) {
      const leaves = { [channel.presenceKey]: { metas: [channel.meta] } };
      channel.meta = null;
      this.broadcastPresenceDiff(topic, {}, leaves);
    }
  }

  presenceState(topic) {
    const state = {};
    for (const member of this.topics.get(topic) ?? []) {
      if (!member.meta) continue;
      (state[member.presenceKey] ??= { metas: [] }).metas.push(member.meta);
    }
    return state;
  }

  broadcastPresenceDiff(topic, joins, leaves) {
    for (const member of this.topics.get(topic) ?? []) {
      if (member.presenceEnabled) member.push('presence_diff', { joins, leaves }, { fanOut: true });
    }
  }

  presence(channel, message) {
    const { payload } = message;
    const connection = channel.connection;
    if (payload.event === 'track') {
      const tracked = payload.payload;
      if (tracked === null || typeof tracked !== 'object' || Array.isArray(tracked)) {
        connection.reply(message, 'error', { reason: 'Presence track payload must be a map' });
        return;
      }
      connection.reply(message, 'ok', {});
      channel.presenceEnabled = true;
      const previous = channel.meta;
      if (previous) {
        const { phx_ref: _ref, phx_ref_prev: _prev, ...previousPayload } = previous;
        if (sameJson(previousPayload, tracked)) return;
      }
      const meta = { ...tracked, phx_ref: presenceRef() };
      if (previous) meta.phx_ref_prev = previous.phx_ref;
      channel.meta = meta;
      const key = channel.presenceKey;
      this.broadcastPresenceDiff(channel.topic, { [key]: { metas: [meta] } }, previous ? { [key]: { metas: [previous] } } : {});
      return;
    }
    if (payload.event === 'untrack') {
      connection.reply(message, 'ok', {});
      if (channel.meta) {
        const leaves = { [channel.presenceKey]: { metas: [channel.meta] } };
        channel.meta = null;
        this.broadcastPresenceDiff(channel.topic, {}, leaves);
      }
      return;
    }
    connection.reply(message, 'error', { reason: `unknown presence event ${payload.event}` });
  }

  // Hands a captured change to every channel with a matching subscription
  // whose user may see the row.
  async dispatch(change) {
    if (change.schema !== this.config.schema) return;
    const relation = await this.catalog.relation(change.table);
    if (!relation) return;
    const record = change.type === 'DELETE' ? change.oldRecord : change.record;
    const matches = (binding) =>
      binding.schema === change.schema
      && (binding.table === null || binding.table === change.table)
      && (binding.event === '*' || binding.event === change.type)
      && (!binding.filter || recordMatches(binding.filter, record));
    const deliveries = [];
    for (const connection of this.connections) {
      for (const channel of connection.channels.values()) {
        // Changes committed before the channel joined are not its business.
        if (!channel.subscribed || channel.joinedAt > change.notifiedAt) continue;
        const ids = channel.bindings.filter(matches).map((b) => b.id);
        if (ids.length > 0) deliveries.push({ channel, ids, identity: JSON.stringify(channel.claims) });
      }
    }
    if (deliveries.length === 0) return;
    // One access check per distinct identity, run side by side.
    const access = new Map();
    for (const { channel, identity } of deliveries) {
      if (!access.has(identity)) access.set(identity, this.access(relation, change, channel.claims));
    }
    const data = this.changePayload(relation, change);
    // A subscriber without SELECT on the table learns that something changed,
    // but nothing of the row.
    const unauthorized = {
      schema: data.schema, table: data.table, type: data.type, commit_timestamp: data.commit_timestamp,
      columns: [], errors: ['Error 401: Unauthorized'],
    };
    for (const { channel, ids, identity } of deliveries) {
      const verdict = await access.get(identity);
      if (verdict === 'hidden') continue;
      this.stats.realtime_change_events += 1;
      channel.push('postgres_changes', { ids, data: verdict === 'visible' ? data : unauthorized }, { fanOut: true });
    }
  }

  changePayload(relation, change) {
    const data = {
      schema: change.schema,
      table: change.table,
      type: change.type,
      commit_timestamp: change.commitTimestamp,
      columns: relation.columns.map(({ name, type }) => ({ name, type })),
      errors: null,
    };
    if (change.record) data.record = change.record;
    if (change.oldRecord) {
      // The old row carries the replica identity: the whole row only with
      // REPLICA IDENTITY FULL, and never for deletes on tables with RLS.
      const full = relation.replicaIdentityFull && !(change.type === 'DELETE' && relation.rowSecurity);
      data.old_record = full ? change.oldRecord
        : Object.fromEntries(relation.primaryKey.map((column) => [column, change.oldRecord[column]]));
    }
    return data;
  }

  // What may the subscriber see of this change: 'unauthorized' without
  // SELECT on any column of the table; otherwise new and changed rows are
  // selected again under the subscriber's role and claims, so row-level
  // security decides between 'visible' and 'hidden', and deletes are
  // 'visible'.
  async access(relation, change, claims) {
    this.stats.realtime_access_checks += 1;
    try {
      return await this.database.withRequest({ role: claims.role, claims, method: 'GET', path: '/realtime', readOnly: true }, async (client) => {
        const { rows: [privilege] } = await client.query(
          "SELECT has_any_column_privilege($1::oid, 'SELECT') AS allowed", [relation.oid]);
        if (!(privilege.allowed === true || privilege.allowed === 't')) return 'unauthorized';
        if (change.type === 'DELETE') return 'visible';
        if (relation.primaryKey.length === 0) return relation.rowSecurity ? 'hidden' : 'visible';
        const conditions = relation.primaryKey.map((column, i) => `${quoteIdent(column)} = $${i + 1}`).join(' AND ');
        const values = relation.primaryKey.map((column) => {
          const value = change.record[column];
          return value !== null && typeof value === 'object' ? JSON.stringify(value) : value;
        });
        const { rows } = await client.query(`SELECT 1 FROM ${relation.qualifiedName} WHERE ${conditions}`, values);
        return rows.length > 0 ? 'visible' : 'hidden';
      });
    } catch {
      return 'hidden';
    }
  }

  close() {
    clearInterval(this.idleTimer);
    for (const connection of this.connections) connection.socket.terminate();
    this.server.close();
  }
}
