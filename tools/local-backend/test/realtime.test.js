// Realtime conformance: postgres_changes and presence through the official
// client (both wire framings), the raw vsn 1.0.0 frames the C++ client
// speaks, token refresh and a dropped connection.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import WebSocket from 'ws';
import { deferred, signedInClient, sleep, startTestBackend, subscribed } from './harness.js';

let env;

before(async () => {
  env = await startTestBackend({ database: 'local_backend_realtime' });
});

after(() => env?.stop());

// Collects the payloads a channel receives, and waits for the n-th one.
function recorder() {
  const events = [];
  const waiters = [];
  return {
    events,
    push(payload) {
      events.push(payload);
      for (const waiter of waiters.filter((w) => events.length >= w.count)) waiter.done.resolve(events.slice());
    },
    async next(count = events.length + 1, description = `event ${count}`, ms = 5000) {
      const done = deferred(description, ms);
      waiters.push({ count, done });
      if (events.length >= count) done.resolve(events.slice());
      return done.promise;
    },
    // The first event from index `from` on that satisfies `predicate`.
    async until(predicate, from = 0, description = 'a matching event', ms = 5000) {
      for (let count = from + 1; ; count += 1) {
        const all = await this.next(count, description, ms);
        if (predicate(all[count - 1])) return all[count - 1];
      }
    },
  };
}

// Runs before any other test of this file leaves channels behind, so the counts are exact.
describe('counters', () => {
  test('stats count answered REST requests, access checks and delivered changes', async () => {
    const alice = await signedInClient(env);
    const bob = await signedInClient(env);
    const aliceSees = recorder();
    await subscribed(alice.client.channel('counted_for_alice')
      .on('postgres_changes', { event: '*', schema: 'public', table: 'notes' }, (p) => aliceSees.push(p)));
    await subscribed(bob.client.channel('counted_for_bob')
      .on('postgres_changes', { event: '*', schema: 'public', table: 'notes' }, () => {}));
    assert.equal((await env.control('POST', 'stats/reset')).status, 204);
    assert.deepEqual((await env.control('GET', 'stats')).body,
      { rest_requests: 0, realtime_access_checks: 0, realtime_change_events: 0 });

    // One insert of a private note: one request, one check per subscriber, one delivery (bob may not see it).
    await alice.client.from('notes').insert({ title: 'counted' });
    await aliceSees.next(1);
    await sleep(200);
    assert.deepEqual((await env.control('GET', 'stats')).body,
      { rest_requests: 1, realtime_access_checks: 2, realtime_change_events: 1 });
  });
});

for (const vsn of ['1.0.0', '2.0.0']) {
  describe(`postgres_changes over vsn ${vsn}`, () => {
    test('insert, update and delete reach an unfiltered listener', async () => {
      const alice = await signedInClient(env, { vsn });
      const seen = recorder();
      await subscribed(alice.client.channel(`notes_all_${vsn}`)
        .on('postgres_changes', { event: '*', schema: 'public', table: 'notes' }, (p) => seen.push(p)));

      // Each step waits for its event: a row's visibility is checked when its
      // change is delivered, so a row already deleted would hide its update.
      const { data: note } = await alice.client.from('notes').insert({ title: 'watched', tags: ['t'] }).select().single();
      await seen.next(1);
      await alice.client.from('notes').update({ rank: 5 }).eq('id', note.id);
      await seen.next(2);
      await alice.client.from('notes').delete().eq('id', note.id);
      const events = await seen.next(3);

      assert.deepEqual(events.map((e) => e.eventType), ['INSERT', 'UPDATE', 'DELETE']);
      assert.deepEqual(events[0].new, note);
      assert.deepEqual(events[0].old, {});
      assert.equal(events[1].new.rank, 5);
      assert.deepEqual(events[1].old, { id: note.id });
      assert.deepEqual(events[2].old, { id: note.id });
      assert.deepEqual(events[2].new, {});
      assert.equal(events[0].table, 'notes');
      assert.match(events[0].commit_timestamp, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    });

    test('filters and event types narrow what arrives', async () => {
      const alice = await signedInClient(env, { vsn });
      const { data: [first, second] } = await alice.client.from('notes')
        .insert([{ title: 'first' }, { title: 'second' }]).select();
      const firstOnly = recorder();
      const inserts = recorder();
      await subscribed(alice.client.channel(`note_${first.id}`)
        .on('postgres_changes', { event: 'UPDATE', schema: 'public', table: 'notes', filter: `id=eq.${first.id}` }, (p) => firstOnly.push(p))
        .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'notes', filter: 'rank=in.(3,4)' }, (p) => inserts.push(p)));

      await alice.client.from('notes').update({ rank: 1 }).eq('id', second.id);
      await alice.client.from('notes').update({ rank: 2 }).eq('id', first.id);
      await alice.client.from('notes').insert([{ title: 'third', rank: 4 }, { title: 'fourth', rank: 5 }]);
      const [update] = await firstOnly.next(1);
      const [insert] = await inserts.next(1);
      await sleep(200);
      assert.equal(update.new.id, first.id);
      assert.equal(update.new.rank, 2);
      assert.equal(firstOnly.events.length, 1);
      assert.equal(insert.new.title, 'third');
      assert.equal(inserts.events.length, 1);
    });

    test('row-level security hides rows the subscriber may not read', async () => {
      const alice = await signedInClient(env, { vsn });
      const bob = await signedInClient(env, { vsn });
      const bobSees = recorder();
      await subscribed(bob.client.channel('all_notes_for_bob')
        .on('postgres_changes', { event: '*', schema: 'public', table: 'notes' }, (p) => bobSees.push(p)));

      const { data: secret } = await alice.client.from('notes').insert({ title: 'secret' }).select().single();
      await alice.client.from('notes').update({ body: 'still secret' }).eq('id', secret.id);
      await alice.client.from('notes').insert({ title: 'shared', is_public: true });
      const [first] = await bobSees.next(1);
      await sleep(200);
      assert.equal(first.new.title, 'shared');
      assert.equal(bobSees.events.length, 1);
    });

    test('a subscriber without SELECT on the table gets a 401 error and no row', async () => {
      const bob = await signedInClient(env, { vsn });
      const bobSees = recorder();
      await subscribed(bob.client.channel(`ledger_for_bob_${vsn}`)
        .on('postgres_changes', { event: '*', schema: 'public', table: 'ledger' }, (p) => bobSees.push(p)));
      await env.sql("INSERT INTO ledger (entry) VALUES ('private entry')");
      const [event] = await bobSees.next(1);
      assert.equal(event.eventType, 'INSERT');
      assert.deepEqual(event.errors, ['Error 401: Unauthorized']);
      assert.deepEqual(event.new, {});
      assert.deepEqual(event.old, {});
    });
  });
}

describe('presence', () => {
  test('sync, join and leave between two clients', async () => {
    const alice = await signedInClient(env, {});
    const bob = await signedInClient(env, {});
    const names = (channel) => Object.values(channel.presenceState()).flat().map((m) => m.username).sort();

    const aliceSync = recorder();
    const aliceLeaves = recorder();
    const aliceChannel = alice.client.channel('lobby-presence')
      .on('presence', { event: 'sync' }, () => aliceSync.push(names(aliceChannel)))
      .on('presence', { event: 'leave' }, ({ leftPresences }) => aliceLeaves.push(leftPresences));
    await subscribed(aliceChannel);
    await aliceChannel.track({ user_id: alice.user.id, username: 'alice', rating: 1500, online_at: '2026-01-02T03:04:05' });

    const bobChannel = bob.client.channel('lobby-presence').on('presence', { event: 'sync' }, () => {});
    await subscribed(bobChannel);
    assert.equal((await bobChannel.track({ user_id: bob.user.id, username: 'bob', rating: 1612 })), 'ok');

    await aliceSync.until((state) => state.join() === 'alice,bob');
    const bobMeta = Object.values(aliceChannel.presenceState()).flat().find((m) => m.username === 'bob');
    assert.equal(bobMeta.rating, 1612);
    assert.ok(bobMeta.presence_ref);
    assert.deepEqual(names(bobChannel), ['alice', 'bob']);

    await bob.client.removeChannel(bobChannel);
    const [left] = await aliceLeaves.next(1);
    assert.deepEqual(left.map((m) => m.username), ['bob']);
    assert.deepEqual(names(aliceChannel), ['alice']);

    const seenBefore = aliceSync.events.length;
    await aliceChannel.untrack();
    await aliceSync.until((state) => state.length === 0, seenBefore, 'an empty presence list');
  });
});

describe('tokens and connections', () => {
  // Signs a user up with access tokens of the given lifetime; later tokens
  // get the usual hour.
  async function shortLivedUser(seconds) {
    await env.control('PATCH', 'settings', { access_token_lifetime_seconds: seconds });
    try {
      return await signedInClient(env, {});
    } finally {
      await env.control('PATCH', 'settings', { access_token_lifetime_seconds: 3600 });
    }
  }

  test('a channel whose token expires is closed with a system message', async () => {
    const user = await shortLivedUser(3);
    const notices = recorder();
    const channel = user.client.channel('expiring')
      .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'notes' }, () => {});
    await subscribed(channel);
    channel.on('system', {}, (p) => notices.push(p));
    const notice = await notices.until((p) => p.status === 'error', 0, 'the expiry notice', 15_000);
    assert.match(notice.message, /^Token has expired \d+ seconds ago$/);
  });

  test('a refreshed token keeps the channel past the first token\'s expiry', async () => {
    const user = await shortLivedUser(3);
    const seen = recorder();
    await subscribed(user.client.channel('kept')
      .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'notes' }, (p) => seen.push(p)));
    assert.equal((await user.client.auth.refreshSession()).error, null);
    await sleep(Math.max(0, user.session.expires_at * 1000 + 2000 - Date.now()));
    await user.client.from('notes').insert({ title: 'after the first expiry' });
    const [event] = await seen.next(1);
    assert.equal(event.new.title, 'after the first expiry');
  });

  // A connection the server drops, and one it keeps open but stops answering on, as networks
  // lose them; the official client must notice both (the second by unanswered heartbeats).
  for (const [control, loss] of [['realtime/disconnect', 'a dropped connection'],
    ['realtime/silence', 'a silent connection']]) {
    test(`after ${loss} the client rejoins and later changes arrive`, async () => {
      const alice = await signedInClient(env, { heartbeatIntervalMs: 500 });
      const seen = recorder();
      const statuses = recorder();
      const channel = alice.client.channel(`survivor-${control.replace('/', '-')}`)
        .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'notes' }, (p) => seen.push(p));
      channel.subscribe((status) => statuses.push(status));
      await statuses.next(1);

      assert.equal((await env.control('POST', control)).status, 204);
      await statuses.until((status) => status === 'SUBSCRIBED', 1, 'a second SUBSCRIBED');
      await alice.client.from('notes').insert({ title: `after ${loss}` });
      const [event] = await seen.next(1);
      assert.equal(event.new.title, `after ${loss}`);
    });
  }
});

describe('raw vsn 1.0.0 frames', () => {
  // A bare Phoenix client, as the application's own client speaks it.
  async function connect(query) {
    const socket = new WebSocket(`${env.url.replace('http', 'ws')}/realtime/v1/websocket?${query}`);
    const frames = recorder();
    socket.on('message', (data) => frames.push(JSON.parse(data.toString())));
    await new Promise((resolve, reject) => {
      socket.once('open', resolve);
      socket.once('error', reject);
    });
    return {
      frames,
      send: (frame) => socket.send(JSON.stringify(frame)),
      close: () => socket.close(),
      until: (predicate) => frames.until(predicate),
    };
  }

  test('join reply, system message, heartbeat, event and leave', async () => {
    const alice = await signedInClient(env, {});
    const socket = await connect(`apikey=${env.keys.publishableKey}&vsn=1.0.0`);
    const entry = { event: 'UPDATE', schema: 'public', table: 'notes', filter: 'title=eq.raw, "quoted"' };
    socket.send({
      topic: 'realtime:raw', event: 'phx_join', ref: '1', join_ref: '1',
      payload: { config: { broadcast: { ack: false, self: false }, presence: { key: '', enabled: false }, postgres_changes: [entry], private: false }, access_token: alice.session.access_token },
    });
    const reply = await socket.until((f) => f.event === 'phx_reply' && f.ref === '1');
    assert.equal(reply.payload.status, 'ok');
    const [echoed] = reply.payload.response.postgres_changes;
    assert.deepEqual({ ...echoed, id: undefined }, { ...entry, id: undefined });
    assert.ok(Number.isInteger(echoed.id));
    assert.equal('join_ref' in reply, false);
    const system = await socket.until((f) => f.event === 'system');
    assert.deepEqual(system.payload, { extension: 'postgres_changes', status: 'ok', message: 'Subscribed to PostgreSQL', channel: 'raw' });

    socket.send({ topic: 'phoenix', event: 'heartbeat', payload: {}, ref: '2' });
    const beat = await socket.until((f) => f.ref === '2');
    assert.deepEqual(beat, { topic: 'phoenix', event: 'phx_reply', payload: { status: 'ok', response: {} }, ref: '2' });

    const { data: note } = await alice.client.from('notes').insert({ title: 'raw, "quoted"' }).select().single();
    await alice.client.from('notes').update({ rank: 3 }).eq('id', note.id);
    const change = await socket.until((f) => f.event === 'postgres_changes');
    assert.equal(change.ref, null);
    assert.deepEqual(change.payload.ids, [echoed.id]);
    assert.equal(change.payload.data.type, 'UPDATE');
    assert.equal(change.payload.data.record.rank, 3);
    assert.deepEqual(change.payload.data.old_record, { id: note.id });
    assert.deepEqual(change.payload.data.columns.slice(0, 2), [{ name: 'id', type: 'int8' }, { name: 'owner_id', type: 'uuid' }]);
    assert.equal(change.payload.data.errors, null);

    socket.send({ topic: 'realtime:raw', event: 'phx_leave', payload: {}, ref: '3', join_ref: '1' });
    const left = await socket.until((f) => f.event === 'phx_close');
    assert.equal(left.ref, '1');
    socket.close();
  });

  test('refusals: bad key, bad topic, bad token, bad filter', async () => {
    const refusedStatus = await new Promise((resolve, reject) => {
      const attempt = new WebSocket(`${env.url.replace('http', 'ws')}/realtime/v1/websocket?apikey=wrong&vsn=1.0.0`);
      attempt.on('unexpected-response', (_req, res) => resolve(res.statusCode));
      attempt.on('open', () => reject(new Error('connected with a wrong key')));
      attempt.on('error', () => {});
    });
    assert.equal(refusedStatus, 401);

    const socket = await connect(`apikey=${env.keys.publishableKey}&vsn=1.0.0`);
    const join = (ref, topic, payload) => socket.send({ topic, event: 'phx_join', ref, join_ref: ref, payload });
    join('1', 'lobby', {});
    join('2', 'realtime:x', { access_token: 'not.a.jwt' });
    join('3', 'realtime:y', { config: { postgres_changes: [{ event: '*', schema: 'public', table: 'notes', filter: 'id=eqq.1' }] } });
    const reply = (ref) => socket.until((f) => f.event === 'phx_reply' && f.ref === ref);
    assert.deepEqual((await reply('1')).payload, { status: 'error', response: { reason: 'unmatched topic' } });
    assert.equal((await reply('2')).payload.status, 'error');
    assert.match((await reply('2')).payload.response.reason, /^InvalidJWTToken/);
    assert.equal((await reply('3')).payload.status, 'ok');
    const system = await socket.until((f) => f.event === 'system' && f.topic === 'realtime:y');
    assert.equal(system.payload.status, 'error');
    socket.close();
  });
});
