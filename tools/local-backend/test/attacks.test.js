// Attacks by a signed-in (or anonymous) user through the official client,
// against the emulator over the project's migrations: each is refused with
// the error a hosted project gives, and the honest call next to it works.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { signedInClient, startTestBackend, uniqueEmail } from './harness.js';

let env;
let alice;
let bob;
let mallory;
let mule;
let victor;

before(async () => {
  env = await startTestBackend({ database: 'local_backend_attacks', schema: 'migrations' });
  [alice, bob, mallory, mule, victor] = await Promise.all(
    ['alice', 'bob', 'mallory', 'mule', 'victor'].map((username) => signedInClient(env, { username })));
});

after(() => env?.stop());

const EMPTY_19 = '(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[19]KM[6.5])';

function invitation(inviter, invitee, extra = {}) {
  return {
    board_size: 19, komi: 6.5, handicap_stones: [],
    black_user_id: inviter.user.id, white_user_id: invitee.user.id,
    black_username: 'mallory', white_username: 'victor',
    inviter_id: inviter.user.id, status: 'invited', sgf: EMPTY_19, current_turn: 'black', ...extra,
  };
}

// A running game of black and white, accepted by white.
async function runningGame(black, white, extra = {}) {
  const { data: game, error } = await black.client.from('online_games').insert(invitation(black, white, extra)).select().single();
  assert.equal(error, null);
  const accepted = await white.client.from('online_games').update({ status: 'active' }).eq('id', game.id);
  assert.equal(accepted.error, null);
  return game;
}

function assertRefused(answer, status, code, fragment) {
  assert.equal(answer.status, status, JSON.stringify(answer.error));
  assert.equal(answer.error.code, code);
  if (fragment) assert.match(answer.error.message, fragment);
}

describe('games and ratings', () => {
  test('a stranger\'s rating cannot be taken with a second account', async () => {
    const withSecondSeat = await mallory.client.from('online_games')
      .insert(invitation(mallory, victor, { is_ranked: true, black2_user_id: mule.user.id, black2_username: 'mule' }));
    assertRefused(withSecondSeat, 400, '23514', /online_games_second_seats_only_rengo/);

    const { data: game } = await mallory.client.from('online_games')
      .insert(invitation(mallory, victor, { is_ranked: true })).select().single();
    assertRefused(await mallory.client.from('online_games').update({ status: 'active' }).eq('id', game.id), 403, '42501');
    const byMule = await mule.client.from('online_games').update({ status: 'active' }).eq('id', game.id).select();
    assert.deepEqual(byMule.data, []);
    assertRefused(await mallory.client.from('online_games').update({ status: 'finished', result_text: 'Siyah +Terk' })
      .eq('id', game.id), 403, '42501');
    const { data: profile } = await victor.client.from('profiles').select('rating,rated_games_played').eq('id', victor.user.id).single();
    assert.deepEqual(profile, { rating: 1500, rated_games_played: 0 });
  });

  test('only the player to move writes, one move at a time; results cannot be forged', async () => {
    const game = await runningGame(alice, bob);
    const update = (player, values) => player.client.from('online_games').update(values).eq('id', game.id);
    assertRefused(await update(bob, { status: 'finished', result_text: 'Beyaz +Terk' }), 403, '42501', /Sıra sende değil/);
    assertRefused(await update(alice, { status: 'finished', result_text: 'Siyah +Terk' }), 403, '42501');
    assertRefused(await update(alice, { sgf: '(;SZ[19];B[pd];W[dp];B[pp])', current_turn: 'white' }), 403, '42501');
    assert.equal((await update(alice, { sgf: '(;SZ[19];B[pd])', current_turn: 'white' })).error, null);
    assertRefused(await update(alice, { sgf: '(;SZ[19];B[pd];B[dd])', current_turn: 'white' }), 403, '42501');
    assert.equal((await update(bob, { sgf: '(;SZ[19];B[pd];W[dp])', current_turn: 'black' })).error, null);
    assert.equal((await update(alice, { status: 'finished', result_text: 'Beyaz +Terk' })).error, null);
  });

  test('a stale card-variant write is refused with 409 and changes nothing', async () => {
    const game = await runningGame(alice, bob, { is_varkande: true, varkande_state: { moves: 0 } });
    const { data: read } = await alice.client.from('online_games').select('varkande_state_version').eq('id', game.id).single();
    const first = await alice.client.from('online_games')
      .update({ varkande_state: { moves: 1 }, current_turn: 'white', varkande_state_version: read.varkande_state_version })
      .eq('id', game.id).select('varkande_state_version').single();
    assert.equal(first.error, null);
    assert.equal(first.data.varkande_state_version, read.varkande_state_version + 1);
    const stale = await bob.client.from('online_games')
      .update({ varkande_state: { moves: 9 }, varkande_state_version: read.varkande_state_version }).eq('id', game.id);
    assertRefused(stale, 409, 'PT409', /stale varkande_state/);
    const { data: stored } = await bob.client.from('online_games').select('varkande_state').eq('id', game.id).single();
    assert.deepEqual(stored.varkande_state, { moves: 1 });
  });

  test('oversized documents are refused before they are stored', async () => {
    const huge = `(;SZ[19]C[${'x'.repeat(300 * 1024)}])`;
    assertRefused(await mallory.client.from('online_games').insert(invitation(mallory, victor, { sgf: huge })),
      400, '22001', /256 KiB/);
  });

  test('a rengo room gets one game', async () => {
    const { data: room } = await mallory.client.from('rengo_rooms').insert({
      host_id: mallory.user.id, host_username: 'mallory', board_size: 9, black1_user_id: mallory.user.id, black1_username: 'mallory',
    }).select().single();
    for (const player of [alice, bob, mule]) {
      const asked = await player.client.from('rengo_join_requests').insert({ room_id: room.id, user_id: player.user.id, username: 'x' });
      assert.equal(asked.error, null);
    }
    const seated = await mallory.client.from('rengo_rooms').update({
      white1_user_id: alice.user.id, white1_username: 'x', black2_user_id: bob.user.id, black2_username: 'x',
      white2_user_id: mule.user.id, white2_username: 'x',
    }).eq('id', room.id).select('white1_username,black2_username,white2_username').single();
    assert.deepEqual(seated.data, { white1_username: 'alice', black2_username: 'bob', white2_username: 'mule' });
    const rengoGame = {
      board_size: 9, black_user_id: mallory.user.id, white_user_id: alice.user.id, black2_user_id: bob.user.id,
      white2_user_id: mule.user.id, black_username: 'm', white_username: 'a', black2_username: 'b', white2_username: 'w',
      is_rengo: true, inviter_id: mallory.user.id, status: 'active', sgf: '(;SZ[9])',
    };
    assert.equal((await mallory.client.from('online_games').insert(rengoGame)).error, null);
    assertRefused(await mallory.client.from('online_games').insert(rengoGame), 403, '42501', /zaten başlatıldı/);
  });
});

describe('names, limits and results', () => {
  test('names and seed ratings come from the profiles', async () => {
    const line = await mallory.client.from('lobby_messages')
      .insert({ user_id: mallory.user.id, username: 'alice', content: 'selam' }).select('username').single();
    assert.equal(line.data.username, 'mallory');
    const { data: cup } = await alice.client.from('tournaments')
      .insert({ organizer_id: alice.user.id, organizer_username: 'Yönetici', board_size: 9 }).select().single();
    assert.equal(cup.organizer_username, 'alice');
    const entry = await mallory.client.from('tournament_participants')
      .insert({ tournament_id: cup.id, user_id: mallory.user.id, username: 'alice', is_ai: false, seed_rating: 9999 })
      .select('username,seed_rating').single();
    assert.deepEqual(entry.data, { username: 'mallory', seed_rating: 1500 });
  });

  test('look-alike and overlong user names fail the sign-up with their own error, creating no account', async () => {
    const cases = [['\u0430lice', 'username_invalid_characters'], ['mallory\u200b', 'username_invalid_characters'],
      ['x'.repeat(25), 'username_invalid_length']];
    for (const [username, fragment] of cases) {
      const email = uniqueEmail('lookalike');
      const { error } = await env.client().auth.signUp({ email, password: 'secret-password', options: { data: { username } } });
      assert.equal(error.status, 500);
      assert.equal((await env.sql('SELECT 1 FROM auth.users WHERE email = $1', [email])).rowCount, 0);
      // Clients without the API version header see the trigger's own error,
      // which is not the unique violation of a taken name.
      const legacy = await fetch(`${env.url}/auth/v1/signup`, {
        method: 'POST',
        headers: { apikey: env.keys.publishableKey, 'Content-Type': 'application/json' },
        body: JSON.stringify({ email, password: 'secret-password', data: { username } }),
      });
      const body = await legacy.json();
      assert.equal(legacy.status, 500);
      assert.equal(body.code, 'P0001');
      assert.ok(body.message.startsWith(fragment), body.message);
    }
  });

  test('open challenges and chat lines are bounded per user', async () => {
    const challenge = { host_id: mule.user.id, host_username: 'mule', board_size: 9, status: 'open' };
    assert.equal((await mule.client.from('open_challenges').insert(Array.from({ length: 20 }, () => challenge))).error, null);
    assertRefused(await mule.client.from('open_challenges').insert(challenge), 400, 'P0001', /en fazla 20/);

    const lines = Array.from({ length: 30 }, (_, i) => ({ user_id: mule.user.id, username: 'mule', content: `satır ${i}` }));
    for (const lineRow of lines) assert.equal((await mule.client.from('lobby_messages').insert(lineRow)).error, null);
    assertRefused(await mule.client.from('lobby_messages').insert({ user_id: mule.user.id, username: 'mule', content: 'fazla' }),
      429, 'PT429', /30 mesaj/);
  });

  test('a tournament win cannot be claimed before the game ends', async () => {
    const { data: cup } = await victor.client.from('tournaments')
      .insert({ organizer_id: victor.user.id, organizer_username: 'victor', board_size: 9 }).select().single();
    const entries = {};
    for (const player of [mallory, bob]) {
      const { data } = await player.client.from('tournament_participants')
        .insert({ tournament_id: cup.id, user_id: player.user.id, username: 'x', is_ai: false, seed_rating: 1500 }).select().single();
      entries[data.user_id] = data.id;
    }
    assert.equal((await victor.client.rpc('start_tournament', { p_tournament_id: cup.id })).error, null);
    const { data: [pairing] } = await victor.client.rpc('create_round_pairings', {
      p_tournament_id: cup.id, p_round_no: 1,
      p_pairings: [{ participant1_id: entries[mallory.user.id], participant2_id: entries[bob.user.id] }],
    });
    const claim = await mallory.client.rpc('report_pairing_result',
      { p_pairing_id: pairing.id, p_winner_participant_id: entries[mallory.user.id] });
    assertRefused(claim, 400, 'P0001', /oyunu bitmeden/);

    // Mallory plays Black in round 1 and resigns; her report cannot change the winner.
    assert.equal((await mallory.client.from('online_games').update({ status: 'finished', result_text: 'Beyaz +Terk' })
      .eq('id', pairing.online_game_id)).error, null);
    const reported = await mallory.client.rpc('report_pairing_result',
      { p_pairing_id: pairing.id, p_winner_participant_id: entries[mallory.user.id] });
    assert.equal(reported.data.winner_participant_id, entries[bob.user.id]);
  });
});

describe('e-mail look-ups', () => {
  test('an anonymous harvest is cut off after ten look-ups a minute, forged forwarding or not', async () => {
    const anon = env.client();
    const answers = [];
    for (let i = 0; i < 10; i += 1) answers.push(await anon.rpc('email_for_username', { p_username: i === 0 ? 'victor' : `name${i}` }));
    assert.equal(answers[0].data, victor.email.toLowerCase());
    assert.ok(answers.every((answer) => answer.error === null));
    assertRefused(await anon.rpc('email_for_username', { p_username: 'alice' }), 429, 'PT429', /rate limit/);

    const forging = env.client({ headers: { 'X-Forwarded-For': '198.51.100.77', 'CF-Connecting-IP': '198.51.100.77' } });
    assertRefused(await forging.rpc('email_for_username', { p_username: 'alice' }), 429, 'PT429', /rate limit/);
  });
});
