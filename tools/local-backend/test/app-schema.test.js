// The emulator over the project's own migrations: the account, game,
// challenge and chat calls the application makes, end to end.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { signedInClient, startTestBackend, subscribed, uniqueEmail } from './harness.js';

let env;
let alice;
let bob;
let carol;

before(async () => {
  env = await startTestBackend({ database: 'local_backend_app', schema: 'migrations' });
  alice = await signedInClient(env, { username: 'Alice' });
  bob = await signedInClient(env, { username: 'bob' });
  carol = await signedInClient(env, { username: 'carol' });
});

after(() => env?.stop());

// Resolves with the first payload a channel listener receives.
function firstEvent(client, name, binding) {
  let resolve;
  const received = new Promise((r) => { resolve = r; });
  const channel = client.channel(name).on('postgres_changes', binding, resolve);
  return subscribed(channel).then(() => ({ channel, received }));
}

test('sign-up creates the profile from the metadata; a taken name fails the sign-up', async () => {
  const { data: profile, error } = await alice.client.from('profiles')
    .select('id,username,rating,rated_games_played').eq('id', alice.user.id).single();
  assert.equal(error, null);
  assert.deepEqual(profile, { id: alice.user.id, username: 'Alice', rating: 1500, rated_games_played: 0 });

  const email = uniqueEmail('alice2');
  const taken = await env.client().auth.signUp({ email, password: 'secret-password', options: { data: { username: 'ALICE' } } });
  assert.equal(taken.error.status, 500);
  assert.equal((await env.sql('SELECT 1 FROM auth.users WHERE email = $1', [email])).rowCount, 0);

  const anonymous = await env.client().from('profiles').select('id');
  assert.equal(anonymous.error.code, '42501');
  assert.equal(anonymous.status, 401);
});

test('email_for_username works without a session', async () => {
  const anon = env.client();
  assert.equal((await anon.rpc('email_for_username', { p_username: ' alice ' })).data, alice.email.toLowerCase());
  assert.equal((await anon.rpc('email_for_username', { p_username: 'nobody' })).data, null);
});

test('an invitation is answered and followed over realtime; a private game stays hidden', async () => {
  const { data: game, error } = await alice.client.from('online_games').insert({
    board_size: 9, komi: 6.5, handicap_stones: [],
    black_user_id: alice.user.id, white_user_id: bob.user.id,
    black_username: 'Alice', white_username: 'bob',
    inviter_id: alice.user.id, status: 'invited', sgf: '(;GM[1]SZ[9])', current_turn: 'black', is_private: true,
  }).select().single();
  assert.equal(error, null);
  assert.deepEqual(game.handicap_stones, []);

  const watch = await firstEvent(alice.client, `online_game_${game.id}`,
    { event: 'UPDATE', schema: 'public', table: 'online_games', filter: `id=eq.${game.id}` });
  let carolSaw = null;
  await subscribed(carol.client.channel('online_games_public')
    .on('postgres_changes', { event: '*', schema: 'public', table: 'online_games' }, (p) => { carolSaw = p; }));

  const answer = await bob.client.from('online_games').update({ status: 'active', updated_at: new Date().toISOString() }).eq('id', game.id);
  assert.equal(answer.error, null);
  const event = await watch.received;
  assert.equal(event.new.status, 'active');
  assert.equal(event.new.id, game.id);

  // The inviter cannot answer their own invitation (the trigger refuses it).
  const { data: second } = await alice.client.from('online_games').insert({
    board_size: 9, black_user_id: alice.user.id, white_user_id: bob.user.id, black_username: 'Alice',
    white_username: 'bob', inviter_id: alice.user.id, sgf: '(;GM[1]SZ[9])',
  }).select('id').single();
  const refused = await alice.client.from('online_games').update({ status: 'active' }).eq('id', second.id);
  assert.equal(refused.error.code, '42501');
  assert.equal(refused.status, 403);

  await alice.client.from('online_games').update({ sgf: '(;GM[1]SZ[9];B[ee])', current_turn: 'white' }).eq('id', game.id);
  const mine = await alice.client.from('online_games').select('id,sgf')
    .or(`black_user_id.eq.${alice.user.id},white_user_id.eq.${alice.user.id},black2_user_id.eq.${alice.user.id},white2_user_id.eq.${alice.user.id}`)
    .order('updated_at', { ascending: false });
  assert.equal(mine.data[0].sgf, '(;GM[1]SZ[9];B[ee])');
  assert.equal(carolSaw, null);
});

test('joining an open challenge returns the new game once', async () => {
  const { data: challenge } = await alice.client.from('open_challenges').insert({
    host_id: alice.user.id, host_username: 'Alice', board_size: 19, komi: 6.5,
    is_ranked: true, is_memory_mode: false, is_varkande: false, status: 'open',
  }).select().single();
  const { data: game, error } = await bob.client.rpc('join_open_challenge', { p_challenge_id: challenge.id });
  assert.equal(error, null);
  assert.equal(game.status, 'active');
  assert.deepEqual([game.black_user_id, game.white_user_id].sort(), [alice.user.id, bob.user.id].sort());
  const again = await carol.client.rpc('join_open_challenge', { p_challenge_id: challenge.id });
  assert.equal(again.error.code, 'P0001');
  assert.equal(again.error.message, 'Bu açık oyun artık müsait değil.');
  const open = await carol.client.from('open_challenges').select('id').eq('status', 'open');
  assert.deepEqual(open.data, []);
});

test('a lobby message reaches another member as an insert', async () => {
  const watch = await firstEvent(bob.client, 'public:lobby_messages', { event: 'INSERT', schema: 'public', table: 'lobby_messages' });
  const sent = await alice.client.from('lobby_messages').insert({ user_id: alice.user.id, username: 'Alice', content: 'merhaba' });
  assert.equal(sent.error, null);
  const event = await watch.received;
  assert.equal(event.new.content, 'merhaba');
  assert.equal(event.new.user_id, alice.user.id);
  const forged = await bob.client.from('lobby_messages').insert({ user_id: alice.user.id, username: 'Alice', content: 'not me' });
  assert.equal(forged.error.code, '42501');
});
