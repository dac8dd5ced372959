-- Attacks on games and ratings by a signed-in player, each of which the
-- schema before these rules accepted: a stranger's rating taken with a second
-- account, results and moves forged by the player not to move, stale
-- card-variant writes, a second game for one rengo room.
begin;
\ir lib/helpers.psql
select plan(43);

select tests.create_user(name)
from unnest(array['alice', 'bob', 'carol', 'dave', 'mallory', 'mule', 'victor']) name;

-- A running game as the backend stores it: created empty, then given its
-- moves (as the owner, which no rule stops).
create function tests.running_game(name text, black text, white text, sgf text default '(;SZ[19])',
                                   is_ranked boolean default false, handicap jsonb default '[]')
returns uuid language plpgsql as $$
begin
  insert into online_games (id, board_size, black_user_id, white_user_id, black_username, white_username,
                            inviter_id, status, sgf, is_ranked, handicap_stones)
  values (tests.id(name), 19, tests.id(black), tests.id(white), black, white, tests.id(black), 'active',
          '(;SZ[19])', is_ranked, handicap);
  update online_games set sgf = running_game.sgf where id = tests.id(name);
  return tests.id(name);
end
$$;
create function tests.write(actor text, game text, assignments text) returns text language sql as $$
  select tests.outcome(actor, format('update online_games set %s where id = %L', assignments, tests.id(game)))
$$;

-- 1. A stranger's rating: a ranked game naming the victim, with the
-- attacker's second account in a second seat that accepts for the victim.
select is(tests.attempt('mallory', format(
  $$insert into online_games (board_size, black_user_id, white_user_id, black2_user_id,
                              black_username, white_username, black2_username, inviter_id, status, sgf, is_ranked)
    values (19, %L, %L, %L, 'mallory', 'victor', 'mule', %L, 'invited', '(;SZ[19])', true)$$,
  tests.id('mallory'), tests.id('victor'), tests.id('mule'), tests.id('mallory'))),
  '23514: new row for relation "online_games" violates check constraint "online_games_second_seats_only_rengo"',
  'a two-player game has no second seats');
select tests.attempt('mallory', format(
  $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username,
                              inviter_id, status, sgf, is_ranked)
    values (19, %L, %L, 'mallory', 'victor', %L, 'invited', '(;SZ[19])', true)$$,
  tests.id('mallory'), tests.id('victor'), tests.id('mallory')));
update online_games set id = tests.id('ranked invitation') where inviter_id = tests.id('mallory') and black2_user_id is null;
select is(tests.write('mallory', 'ranked invitation', $$status = 'active'$$), 'error 42501',
  'the inviter cannot accept for the victim');
select is(tests.write('mule', 'ranked invitation', $$status = 'active'$$), 'rows=0',
  'nor can anybody outside the game');
select is(tests.write('mallory', 'ranked invitation', $$status = 'finished', result_text = 'Siyah +Terk'$$), 'error 42501',
  'an unanswered invitation cannot be finished');
select is((select rating || '/' || rated_games_played from profiles where id = tests.id('victor')), '1500/0',
  'the victim''s rating is untouched');

-- 2. Forged moves and results. Alice (Black) and Bob (White); two moves
-- played, Black to move.
select tests.running_game('ranked game', 'alice', 'bob', '(;GM[1]SZ[19]KM[6.5];B[pd];W[dp])', is_ranked => true);
create temporary table forgeries (actor text, description text, assignments text, expected text);
insert into forgeries values
  ('bob',   'finishes in his favour while Black is to move', $$status = 'finished', result_text = 'Beyaz +Terk'$$, 'error 42501'),
  ('bob',   'plays out of turn',                  $$sgf = '(;SZ[19];B[pd];W[dp];W[dd])', current_turn = 'black'$$, 'error 42501'),
  ('bob',   'takes the turn',                     $$current_turn = 'white'$$, 'error 42501'),
  ('alice', 'resigns in her own favour',          $$status = 'finished', result_text = 'Siyah +Terk'$$, 'error 42501'),
  ('alice', 'claims a scored win without passes', $$sgf = '(;SZ[19];B[pd];W[dp];B[qq])', status = 'finished', result_text = 'Siyah +80,5 puan'$$, 'error 42501'),
  ('alice', 'adds two moves',                     $$sgf = '(;SZ[19];B[pd];W[dp];B[dd];W[qq])', current_turn = 'black'$$, 'error 42501'),
  ('alice', 'rewrites an earlier move',           $$sgf = '(;SZ[19];B[pd];W[aa];B[dd])', current_turn = 'white'$$, 'error 42501'),
  ('alice', 'removes a move',                     $$sgf = '(;SZ[19];B[pd])', current_turn = 'white'$$, 'error 42501'),
  ('alice', 'plays a White stone',                $$sgf = '(;SZ[19];B[pd];W[dp];W[dd])', current_turn = 'black'$$, 'error 42501'),
  ('alice', 'plays off the board',                $$sgf = '(;SZ[19];B[pd];W[dp];B[zz])', current_turn = 'white'$$, 'error 42501'),
  ('alice', 'keeps the turn after her move',      $$sgf = '(;SZ[19];B[pd];W[dp];B[dd])', current_turn = 'black'$$, 'error 42501'),
  ('alice', 'writes unreadable SGF',              $$sgf = '(;SZ[19];B[pd];W[dp];B[dd'$$, 'error 42501'),
  ('alice', 'writes a card state into a plain game', $$varkande_state = '{}'$$, 'error 42501'),
  ('carol', 'plays in a game she watches',        $$sgf = '(;SZ[19];B[pd];W[dp];B[dd])', current_turn = 'white'$$, 'rows=0'),
  ('alice', 'plays a move, formatted her own way', $$sgf = E'(;GM[1]FF[4]CA[UTF-8]AP[Other:2]SZ[19]KM[6.5]C[a ;B[aa\\] comment]\n ;B[pd]\n;W[dp]C[hi]\n;B[dd])', current_turn = 'white'$$, 'rows=1'),
  ('bob',   'passes',                             $$sgf = '(;SZ[19];B[pd];W[dp];W[])', current_turn = 'black'$$, 'error 42501'),
  ('alice', 'passes',                             $$sgf = '(;SZ[19];B[pd];W[dp];B[])', current_turn = 'white'$$, 'rows=1'),
  ('alice', 'resigns',                            $$status = 'finished', result_text = 'Beyaz +Terk'$$, 'rows=1');
select is(tests.write(actor, 'ranked game', assignments), expected, format('%s %s', actor, description))
from forgeries;

-- Two passes: Black passed; White passing ends the game only with a scored result.
select tests.running_game('passed game', 'alice', 'bob', '(;SZ[19];B[pd];W[dp];B[])', is_ranked => true);
select is(tests.write('bob', 'passed game', $$sgf = '(;SZ[19];B[pd];W[dp];B[];W[])', current_turn = 'black'$$),
  'error 42501', 'the second pass cannot leave the game running');
select is(tests.write('bob', 'passed game', $$sgf = '(;SZ[19];B[pd];W[dp];B[];W[])', status = 'finished', result_text = 'Beyaz +Terk'$$),
  'error 42501', 'nor end it as a resignation');
select is(tests.write('bob', 'passed game', $$sgf = '(;SZ[19];B[pd];W[dp];B[];W[])', status = 'finished', result_text = 'Beyaz +3,5 puan'$$),
  'rows=1', 'the second passer writes the scored result');

-- Handicap stones: White moves first.
select tests.running_game('handicap game', 'alice', 'bob', '(;SZ[19]HA[2]AB[dd][pp])', handicap => '[[3,3],[15,15]]');
select is(tests.write('alice', 'handicap game', $$sgf = '(;SZ[19]HA[2]AB[dd][pp];B[pd])', current_turn = 'white'$$),
  'error 42501', 'Black does not move first after handicap stones');
select is(tests.write('bob', 'handicap game', $$sgf = '(;SZ[19]HA[2]AB[dd][pp];W[pd])', current_turn = 'black'$$),
  'rows=1', 'White does');

-- A new game starts from the empty board.
select is(tests.attempt('mallory', format(
  $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username,
                              inviter_id, status, sgf, is_ranked)
    values (19, %L, %L, 'mallory', 'victor', %L, 'invited', '(;SZ[19];B[pd];B[dd];B[pp])', true)$$,
  tests.id('mallory'), tests.id('victor'), tests.id('mallory'))),
  '42501: Yeni bir oyun hamlesiz, boş tahtayla başlar.', 'an invitation cannot bring moves along');

-- Rengo: the four seats take turns, black, white, second black, second
-- white; a pass counts as a move.
insert into online_games (id, board_size, black_user_id, white_user_id, black2_user_id, white2_user_id,
                          black_username, white_username, inviter_id, status, sgf, is_rengo)
values (tests.id('rengo game'), 19, tests.id('alice'), tests.id('bob'), tests.id('carol'), tests.id('dave'),
        'alice', 'bob', tests.id('alice'), 'active', '(;SZ[19])', true);
update online_games set sgf = '(;SZ[19];B[pd];W[dp])' where id = tests.id('rengo game');
create temporary table rengo_turns (step integer, actor text, description text, assignments text, expected text);
insert into rengo_turns values
  (1, 'alice', 'first Black moves again',           $$sgf = '(;SZ[19];B[pd];W[dp];B[dd])', current_turn = 'white'$$, 'error 42501'),
  (2, 'carol', 'second Black moves third',          $$sgf = '(;SZ[19];B[pd];W[dp];B[dd])', current_turn = 'white'$$, 'rows=1'),
  (3, 'bob',   'first White moves before second White', $$sgf = '(;SZ[19];B[pd];W[dp];B[dd];W[])', current_turn = 'black'$$, 'error 42501'),
  (4, 'dave',  'second White passes',               $$sgf = '(;SZ[19];B[pd];W[dp];B[dd];W[])', current_turn = 'black'$$, 'rows=1'),
  (5, 'carol', 'second Black plays in first Black''s turn', $$sgf = '(;SZ[19];B[pd];W[dp];B[dd];W[];B[qq])', current_turn = 'white'$$, 'error 42501'),
  (6, 'alice', 'first Black resigns for her team',  $$status = 'finished', result_text = 'Beyaz +Terk'$$, 'rows=1');
create function tests.rengo_step(actor text, assignments text) returns text language plpgsql as $$
begin
  return tests.attempt(actor, format('update online_games set %s where id = %L', assignments, tests.id('rengo game')));
end
$$;
select is(coalesce(substr(tests.rengo_step(actor, assignments), 1, 5), 'ok'),
          case when expected = 'rows=1' then 'ok' else '42501' end, format('rengo: %s', description))
from rengo_turns order by step;
select is((select status from online_games where id = tests.id('rengo game')), 'finished', 'the rengo game ended by resignation');

-- Card-variant games: each write names the state version it read.
insert into online_games (id, board_size, black_user_id, white_user_id, black_username, white_username,
                          inviter_id, status, sgf, is_varkande, varkande_state)
values (tests.id('card game'), 19, tests.id('alice'), tests.id('bob'), 'alice', 'bob', tests.id('alice'),
        'active', '(;SZ[19])', true, '{"turn": 0}');
select is(tests.attempt('alice', $$update online_games set varkande_state = '{"turn": 1}', current_turn = 'white',
                                   varkande_state_version = 0 where id = tests.id('card game')$$),
  null, 'a write naming the current version is stored');
select is((select varkande_state_version from online_games where id = tests.id('card game')), 1,
  'and the server counts the version on');
select is(tests.attempt('bob', $$update online_games set varkande_state = '{"turn": 99}',
                                 varkande_state_version = 0 where id = tests.id('card game')$$),
  'PT409: stale varkande_state: the game changed since version 0 was read', 'a stale write is refused');
select is((select varkande_state ->> 'turn' from online_games where id = tests.id('card game')), '1',
  'and changes nothing');
select is(tests.outcome('carol', $$update online_games set varkande_state = '{}', varkande_state_version = 1
                                   where id = tests.id('card game')$$),
  'rows=0', 'only its players write a card game');

-- 7. One game per rengo room.
insert into rengo_rooms (id, host_id, host_username, board_size, black1_user_id, black1_username,
                         white1_user_id, white1_username, black2_user_id, black2_username, white2_user_id, white2_username)
values (tests.id('room'), tests.id('mallory'), 'mallory', 19, tests.id('mallory'), 'mallory',
        tests.id('bob'), 'bob', tests.id('carol'), 'carol', tests.id('dave'), 'dave');
create function tests.room_game() returns text language sql as $$
  select tests.attempt('mallory', format(
    $q$insert into online_games (board_size, black_user_id, white_user_id, black2_user_id, white2_user_id,
                                 black_username, white_username, is_rengo, inviter_id, status, sgf)
       values (19, %L, %L, %L, %L, 'm', 'b', true, %L, 'active', '(;SZ[19])')$q$,
    tests.id('mallory'), tests.id('bob'), tests.id('carol'), tests.id('dave'), tests.id('mallory')))
$$;
select is(tests.room_game(), null, 'the host starts the room''s game');
select is(tests.room_game(), '42501: Bu odanın oyunu zaten başlatıldı.', 'a second game for the room is refused');

select * from finish();
rollback;
