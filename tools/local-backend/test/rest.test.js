// PostgREST conformance: the official client's reads, writes, procedures and
// errors against the emulator, under row-level security.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { signJwt } from '../src/jwt.js';
import { signedInClient, startTestBackend } from './harness.js';

let env;
let anon;
let alice;
let bob;

const WORDS = [
  [1, 'a,b(c)', 1.5, 'x'],
  [2, 'say "hi"', 2, null],
  [3, 'back\\slash', 10, 'x'],
  [4, ' padded ', null, 'y'],
  [5, 'plain', 7, null],
];

before(async () => {
  env = await startTestBackend({ database: 'local_backend_rest' });
  for (const row of WORDS) await env.sql('INSERT INTO words (id, word, score, note) VALUES ($1, $2, $3, $4)', row);
  anon = env.client();
  alice = await signedInClient(env, { username: 'alice' });
  bob = await signedInClient(env, { username: 'bob' });
  const inserts = await Promise.all([
    alice.client.from('notes').insert([
      { title: 'alice private', rank: 2, is_public: false },
      { title: 'alice public', rank: null, is_public: true },
    ]),
    bob.client.from('notes').insert({ title: 'bob private', rank: 1 }),
  ]);
  for (const { error } of inserts) assert.equal(error, null);
});

after(() => env?.stop());

const ids = (rows) => rows.map((row) => row.id);

describe('filters', () => {
  const cases = [
    ['eq with , ( ) in the value', (q) => q.eq('word', 'a,b(c)'), [1]],
    ['eq with a double quote', (q) => q.eq('word', 'say "hi"'), [2]],
    ['neq', (q) => q.neq('note', 'x'), [4]],
    ['gt on numeric', (q) => q.gt('score', 2), [3, 5]],
    ['gte', (q) => q.gte('score', 2), [2, 3, 5]],
    ['lt', (q) => q.lt('score', 2), [1]],
    ['lte', (q) => q.lte('score', 2), [1, 2]],
    ['like with *', (q) => q.like('word', 'pl*'), [5]],
    ['ilike with *', (q) => q.ilike('word', '*SAY*'), [2]],
    ['in with quoted values', (q) => q.in('word', ['a,b(c)', 'plain']), [1, 5]],
    ['in with an empty list', (q) => q.in('id', []), []],
    ['is null', (q) => q.is('score', null), [4]],
    ['not is null', (q) => q.not('score', 'is', null), [1, 2, 3, 5]],
    ['not in', (q) => q.not('id', 'in', '(1,2,3)'), [4, 5]],
    ['or of two columns', (q) => q.or('id.eq.1,note.eq.y'), [1, 4]],
    ['or with quoted values holding , ) " \\', (q) => q.or('word.eq."a,b(c)",word.eq."say \\"hi\\"",word.eq."back\\\\slash"'), [1, 2, 3]],
    ['or keeps edge spaces of quoted values', (q) => q.or('word.eq." padded ",id.eq.5'), [4, 5]],
    ['or with a nested and', (q) => q.or('id.eq.1,and(note.eq.x,score.gt.5)'), [1, 3]],
    ['or with an in list', (q) => q.or('id.in.(2,3),word.eq.plain'), [2, 3, 5]],
    ['or ANDed with other filters', (q) => q.or('note.eq.x,note.is.null').gt('id', 1), [2, 3, 5]],
    ['repeated filters are ANDed', (q) => q.gt('id', 1).lt('id', 4), [2, 3]],
  ];
  for (const [name, apply, expected] of cases) {
    test(name, async () => {
      const { data, error } = await apply(anon.from('words').select('id')).order('id');
      assert.equal(error, null);
      assert.deepEqual(ids(data), expected);
    });
  }

  test('a filter that does not parse gives PGRST100', async () => {
    const cases = [(q) => q.filter('id', 'eqq', '1'), (q) => q.or('id.eq.1,(')];
    for (const apply of cases) {
      const { error, status } = await apply(anon.from('words').select('id'));
      assert.equal(status, 400);
      assert.equal(error.code, 'PGRST100');
      assert.match(error.message, /^"failed to parse (filter|logic tree)/);
    }
  });

  test('a malformed value for the column type gives 22P02', async () => {
    const { error, status } = await alice.client.from('notes').select('id').eq('owner_id', 'not-a-uuid');
    assert.equal(status, 400);
    assert.equal(error.code, '22P02');
  });
});

describe('select, order and paging', () => {
  test('column list with alias', async () => {
    const { data } = await anon.from('words').select('id,label:word').eq('id', 5);
    assert.deepEqual(data, [{ id: 5, label: 'plain' }]);
  });

  test('ordering follows PostgreSQL null placement', async () => {
    const order = async (options) => ids((await anon.from('words').select('id').order('score', options).order('id')).data);
    assert.deepEqual(await order({ ascending: true }), [1, 2, 5, 3, 4]);
    assert.deepEqual(await order({ ascending: false }), [4, 3, 5, 2, 1]);
    assert.deepEqual(await order({ ascending: false, nullsFirst: false }), [3, 5, 2, 1, 4]);
  });

  test('limit and offset', async () => {
    assert.deepEqual(ids((await anon.from('words').select('id').order('id').range(1, 2)).data), [2, 3]);
    assert.deepEqual((await anon.from('words').select('id').limit(0)).data, []);
  });

  test('values come back typed as PostgreSQL prints them', async () => {
    const { data } = await alice.client.from('notes')
      .insert({ title: 'typed', tags: ['a', 'b'], details: { n: 1, list: [true, null] } }).select().single();
    assert.deepEqual(data.tags, ['a', 'b']);
    assert.deepEqual(data.details, { n: 1, list: [true, null] });
    assert.equal(typeof data.id, 'number');
    assert.match(data.created_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d+\+00:00$/);
    assert.equal(data.is_public, false);
  });

  test('an unknown column gives 42703', async () => {
    const { error, status } = await anon.from('words').select('id,nope');
    assert.equal(status, 400);
    assert.equal(error.code, '42703');
  });

  test('an unknown table gives PGRST205', async () => {
    const { error, status } = await anon.from('no_such_table').select();
    assert.equal(status, 404);
    assert.equal(error.code, 'PGRST205');
  });
});

describe('single and maybeSingle', () => {
  const cases = [
    ['no row', (q) => q.eq('id', 99), { single: [406, null], maybe: [200, null] }],
    ['one row', (q) => q.eq('id', 5), { single: [200, { id: 5 }], maybe: [200, { id: 5 }] }],
    ['two rows', (q) => q.in('id', [1, 2]), { single: [406, null], maybe: [406, null] }],
  ];
  for (const [name, apply, expected] of cases) {
    test(name, async () => {
      const single = await apply(anon.from('words').select('id')).single();
      assert.deepEqual([single.status, single.data], expected.single);
      const maybe = await apply(anon.from('words').select('id')).maybeSingle();
      assert.deepEqual([maybe.status, maybe.data], expected.maybe);
      for (const answer of [single, maybe]) {
        if (answer.status === 406) assert.equal(answer.error.code, 'PGRST116');
      }
    });
  }

  test('the 406 for no rows says "0 rows"', async () => {
    const { error } = await anon.from('words').select('id').eq('id', 99).single();
    assert.equal(error.message, 'Cannot coerce the result to a single JSON object');
    assert.equal(error.details, 'The result contains 0 rows');
  });

  test('a write that is not exactly one row under single() is rolled back', async () => {
    const { status, error } = await alice.client.from('notes').update({ body: 'changed' }).like('title', 'alice*').select().single();
    assert.equal(status, 406);
    assert.equal(error.code, 'PGRST116');
    const { data } = await alice.client.from('notes').select('body').like('title', 'alice*');
    assert.ok(data.length >= 2 && data.every((row) => row.body === null));
  });
});

describe('writes', () => {
  test('insert returning one row gives defaults and the caller as owner', async () => {
    const { data, status } = await alice.client.from('notes').insert({ title: 'fresh' }).select().single();
    assert.equal(status, 201);
    assert.equal(data.owner_id, alice.user.id);
    assert.deepEqual(data.tags, []);
  });

  test('insert without representation answers 201 with no body', async () => {
    const { data, status, error } = await alice.client.from('notes').insert({ title: 'quiet' });
    assert.equal(error, null);
    assert.equal(status, 201);
    assert.equal(data, null);
  });

  test('array insert with differing keys leaves the missing ones NULL', async () => {
    const { data } = await alice.client.from('notes').insert([{ title: 'one', rank: 1 }, { title: 'two', body: 'b' }]).select('title,rank,body');
    assert.deepEqual(data, [{ title: 'one', rank: 1, body: null }, { title: 'two', rank: null, body: 'b' }]);
  });

  test('a body key that is not a column gives PGRST204', async () => {
    const { error, status } = await alice.client.from('notes').insert({ title: 'x', colour: 'red' });
    assert.equal(status, 400);
    assert.equal(error.code, 'PGRST204');
  });

  test('update returns the changed rows and RLS hides the others', async () => {
    const { data, status } = await alice.client.from('notes').update({ rank: 9 }).eq('title', 'alice private').select('title,rank');
    assert.equal(status, 200);
    assert.deepEqual(data, [{ title: 'alice private', rank: 9 }]);
    const hidden = await alice.client.from('notes').update({ rank: 9 }).eq('title', 'bob private').select();
    assert.deepEqual([hidden.status, hidden.data], [200, []]);
    const quiet = await alice.client.from('notes').update({ rank: 9 }).eq('title', 'bob private');
    assert.equal(quiet.status, 204);
    const { data: bobs } = await bob.client.from('notes').select('rank').eq('title', 'bob private').single();
    assert.equal(bobs.rank, 1);
  });

  test('delete with and without representation', async () => {
    await alice.client.from('notes').insert([{ title: 'doomed 1' }, { title: 'doomed 2' }]);
    const first = await alice.client.from('notes').delete().eq('title', 'doomed 1');
    assert.equal(first.status, 204);
    const second = await alice.client.from('notes').delete().eq('title', 'doomed 2').select('title');
    assert.deepEqual([second.status, second.data], [200, [{ title: 'doomed 2' }]]);
    const none = await alice.client.from('notes').delete().eq('title', 'doomed 2').select();
    assert.deepEqual(none.data, []);
  });

  test('update and delete without any filter are refused with 21000', async () => {
    for (const request of [alice.client.from('notes').update({ rank: 0 }), alice.client.from('notes').delete()]) {
      const { error, status } = await request;
      assert.equal(status, 400);
      assert.equal(error.code, '21000');
      assert.match(error.message, /requires a WHERE clause$/);
    }
  });
});

describe('errors', () => {
  test('a body over the size limit is answered 413, and the next request is served', async () => {
    const huge = 'x'.repeat(9 * 1024 * 1024);
    const { error, status } = await alice.client.from('notes').insert({ title: 'huge', body: huge });
    assert.equal(status, 413);
    assert.equal(error.message, 'Payload Too Large');
    const { data: found } = await alice.client.from('notes').select('id').eq('title', 'huge');
    assert.deepEqual(found, []);

    // The same without a length announced up front (chunked upload).
    const chunked = await fetch(`${env.url}/rest/v1/notes`, {
      method: 'POST',
      headers: { apikey: env.keys.publishableKey, Authorization: `Bearer ${alice.session.access_token}`, 'Content-Type': 'application/json' },
      body: new Blob([JSON.stringify({ title: 'huge', body: huge })]).stream(),
      duplex: 'half',
    });
    assert.equal(chunked.status, 413);
  });

  test('RLS refusal is 401 for anon and 403 for a user', async () => {
    const asAnon = await anon.from('notes').insert({ title: 'nope' });
    assert.deepEqual([asAnon.status, asAnon.error.code], [401, '42501']);
    const asBob = await bob.client.from('notes').insert({ title: 'forged', owner_id: alice.user.id });
    assert.deepEqual([asBob.status, asBob.error.code], [403, '42501']);
    assert.match(asBob.error.message, /row-level security policy for table "notes"/);
  });

  test('a unique violation from a sign-up trigger keeps its index name', async () => {
    const { error } = await env.sql("INSERT INTO auth.users (email) VALUES ('x@example.org')").then(() => ({}), (e) => ({ error: e }));
    assert.equal(error, undefined);
    const direct = await env.sql("INSERT INTO handles (id, handle) SELECT id, 'ALICE' FROM auth.users WHERE email = 'x@example.org'")
      .then(() => null, (e) => e);
    assert.match(direct.message, /handles_handle_lower_key/);
  });

  test('an expired or forged token gives 401', async () => {
    const now = Math.floor(Date.now() / 1000);
    const expired = signJwt({ role: 'authenticated', sub: alice.user.id, exp: now - 10 }, env.keys.jwtSecret);
    const forged = signJwt({ role: 'authenticated', sub: alice.user.id, exp: now + 100 }, 'another secret of enough length to sign');
    const cases = [[expired, 'PGRST303'], [forged, 'PGRST301']];
    for (const [token, code] of cases) {
      const response = await fetch(`${env.url}/rest/v1/notes?select=id`, {
        headers: { apikey: env.keys.publishableKey, Authorization: `Bearer ${token}` },
      });
      assert.equal(response.status, 401);
      assert.equal((await response.json()).code, code);
    }
  });

  test('the gateway wants a known API key', async () => {
    const missing = await fetch(`${env.url}/rest/v1/words?select=id`);
    assert.equal(missing.status, 401);
    assert.equal((await missing.json()).message, 'No API key found in request');
    const wrong = await fetch(`${env.url}/rest/v1/words?select=id`, { headers: { apikey: 'sb_publishable_wrong' } });
    assert.equal(wrong.status, 401);
    assert.equal((await wrong.json()).message, 'Invalid API key');
  });

  test('the legacy anon JWT is accepted as key and bearer', async () => {
    const response = await fetch(`${env.url}/rest/v1/words?select=id&id=eq.1`, {
      headers: { apikey: env.backend.config.anonKey, Authorization: `Bearer ${env.backend.config.anonKey}` },
    });
    assert.deepEqual(await response.json(), [{ id: 1 }]);
  });
});

describe('remote procedures', () => {
  const shapes = [
    ['scalar', 'greeting', { p_name: 'bob' }, 200, 'hello bob'],
    ['scalar NULL', 'nothing_found', {}, 200, null],
    ['jsonb with a defaulted parameter left out', 'as_document', { p_count: 3 }, 200, { n: 3, list: [1, 'two', null] }],
    ['composite', 'word_by_id', { p_id: 5 }, 200, { id: 5, word: 'plain', score: 7, note: null }],
    ['composite NULL is an object of NULLs', 'word_by_id', { p_id: 99 }, 200, { id: null, word: null, score: null, note: null }],
    ['setof', 'words_from', { p_min: 5 }, 200, [{ id: 5, word: 'plain', score: 7, note: null }]],
    ['setof empty', 'words_from', { p_min: 99 }, 200, []],
    ['void', 'set_note', { p_id: 5, p_note: 'z' }, 204, null],
  ];
  for (const [name, fn, args, status, expected] of shapes) {
    test(name, async () => {
      const answer = await anon.rpc(fn, args);
      assert.equal(answer.error, null);
      assert.equal(answer.status, status);
      assert.deepEqual(answer.data, expected);
    });
  }

  test('auth.uid() inside a procedure is the caller', async () => {
    assert.equal((await alice.client.rpc('who_am_i')).data, alice.user.id);
    assert.equal((await anon.rpc('who_am_i')).data, null);
  });

  test('raise exception reaches the client with detail and hint', async () => {
    const { error, status } = await alice.client.rpc('claim_note', { p_note_id: 123456 });
    assert.equal(status, 400);
    assert.deepEqual(
      { code: error.code, message: error.message, details: error.details, hint: error.hint },
      { code: 'P0001', message: 'Note is no longer available', details: 'note 123456', hint: 'reload the list' },
    );
  });

  test('SQLSTATE PTxyz answers HTTP xyz with the message', async () => {
    for (const [code, status] of [['PT429', 429], ['PT409', 409], ['PT404', 404]]) {
      const { error, status: answered } = await alice.client.rpc('fail_with', { p_code: code });
      assert.equal(answered, status);
      assert.equal(error.code, code);
      assert.equal(error.message, `failed with ${code}`);
    }
  });

  test('request headers reach SQL with the client address as the hosted edge sets it', async () => {
    const { data } = await anon.rpc('request_headers');
    assert.equal(data['cf-connecting-ip'], '127.0.0.1');
    assert.equal(data['x-real-ip'], '127.0.0.1');
    assert.equal(data['x-forwarded-for'], '127.0.0.1');
    assert.match(data['x-client-info'], /^supabase-js/);
    assert.equal(data.apikey, env.keys.publishableKey);

    // A client may write forwarding headers; the edge overwrites the address
    // headers and appends the peer to x-forwarded-for.
    const response = await fetch(`${env.url}/rest/v1/rpc/request_headers`, {
      method: 'POST',
      headers: {
        apikey: env.keys.publishableKey, 'Content-Type': 'application/json',
        'X-Forwarded-For': '203.0.113.9', 'CF-Connecting-IP': '203.0.113.9', 'X-Real-IP': '203.0.113.9',
      },
      body: '{}',
    });
    const forged = await response.json();
    assert.equal(forged['cf-connecting-ip'], '127.0.0.1');
    assert.equal(forged['x-real-ip'], '127.0.0.1');
    assert.equal(forged['x-forwarded-for'], '203.0.113.9, 127.0.0.1');
  });

  test('unknown function or parameter names give PGRST202', async () => {
    for (const [fn, args] of [['no_such_function', {}], ['greeting', { p_nome: 'x' }], ['greeting', {}]]) {
      const { error, status } = await anon.rpc(fn, args);
      assert.equal(status, 404);
      assert.equal(error.code, 'PGRST202');
    }
  });
});
