-- The honest flows keep working under the rules against forgery: an
-- invitation played to two passes and rated once, an open challenge ended by
-- resignation, a rengo room and its game, a tournament with computers and a
-- bye, a simul.
begin;
\ir lib/helpers.psql
select plan(26);

select tests.create_user(name) from unnest(array['alice', 'bob', 'carol', 'dave', 'erin']) name;

-- A player's client writes its move as the whole game: the SGF with the move
-- appended, the side to move after it, and at the end the result.
create function tests.play(actor text, game uuid, move text, finished_with text default null) returns text
language plpgsql as $$
declare
  stored online_games;
begin
  select * into stored from online_games where id = game;
  return tests.attempt(actor, format(
    'update online_games set sgf = %L, current_turn = %L, status = %L, result_text = %L, updated_at = now() where id = %L',
    left(stored.sgf, -1) || ';' || move || ')',
    case when finished_with is not null then stored.current_turn when move like 'B%' then 'white' else 'black' end,
    case when finished_with is null then 'active' else 'finished' end, finished_with, game));
end
$$;
create function tests.plays(game uuid, variadic turns text[]) returns text language sql as $$
  select coalesce(string_agg(tests.play(split_part(turn, ' ', 1), game, split_part(turn, ' ', 2)), '; ' order by n), 'all played')
  from unnest(turns) with ordinality as t (turn, n)
$$;
create function tests.ratings(variadic names text[]) returns text language sql as $$
  select string_agg(username || ' ' || rating || '/' || rated_games_played, ', ' order by username)
  from profiles where username = any (names)
$$;

-- Invitation: alice invites bob to a ranked game as Black; bob accepts; they
-- play; two passes end it with the scored result; both ratings move once.
select is(tests.attempt('alice', format(
  $$insert into online_games (board_size, komi, handicap_stones, black_user_id, white_user_id, black_username, white_username,
                              inviter_id, status, sgf, current_turn, is_ranked)
    values (19, 6.5, '[]', %L, %L, 'alice', 'bob', %L, 'invited', '(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[19]KM[6.5])', 'black', true)$$,
  tests.id('alice'), tests.id('bob'), tests.id('alice'))), null, 'alice invites bob to a ranked game');
create temporary table invited as select id from online_games where inviter_id = tests.id('alice');
select is(tests.attempt('bob', format($$update online_games set status = 'active' where id = %L$$, (select id from invited))),
  null, 'bob accepts');
select is(tests.plays((select id from invited), 'alice B[pd]', 'bob W[dp]', 'alice B[pq]', 'bob W[dd]', 'alice B[]'),
  'all played', 'they alternate moves and alice passes');
select is(tests.play('bob', (select id from invited), 'W[]', finished_with => 'Siyah +6,5 puan'), null,
  'bob passes second and writes the scored result');
select is(tests.ratings('alice', 'bob'), 'alice 1516/1, bob 1484/1', 'the ranked game is rated');
select is(tests.attempt('bob', format($$update online_games set result_text = 'Beyaz +6,5 puan' where id = %L$$, (select id from invited))),
  '42501: Bu oyun sona erdi, artık değiştirilemez.', 'the finished game stays as it ended');
select is(tests.ratings('alice', 'bob'), 'alice 1516/1, bob 1484/1', 'and is rated once');

-- Open challenge: carol offers, dave joins; the player to move resigns.
select tests.attempt('carol', $$insert into open_challenges (host_id, host_username, board_size, is_ranked)
                                values (tests.id('carol'), 'carol', 19, true)$$);
select tests.value_as('dave', $$select id::text from join_open_challenge((select id from open_challenges where host_id = tests.id('carol')))$$)
  as challenge_game \gset
select is(tests.plays(:'challenge_game', (select case when black_user_id = tests.id('carol') then 'carol' else 'dave' end
                                          from online_games where id = :'challenge_game') || ' B[qq]'),
  'all played', 'Black opens the challenge game');
select is(tests.attempt((select case when white_user_id = tests.id('carol') then 'carol' else 'dave' end
                         from online_games where id = :'challenge_game'),
                        format($$update online_games set status = 'finished', result_text = 'Siyah +Terk' where id = %L$$, :'challenge_game')),
  null, 'White, to move, resigns');
select is(tests.ratings('carol', 'dave'),
          (select case when black_user_id = tests.id('carol') then 'carol 1516/1, dave 1484/1' else 'carol 1484/1, dave 1516/1' end
           from online_games where id = :'challenge_game'),
  'the challenge game is rated for Black');

-- Rengo: a full room starts one game, played in seat order.
select is(tests.attempt('alice', $$insert into rengo_rooms (host_id, host_username, board_size, black1_user_id, black1_username)
                                   values (tests.id('alice'), 'alice', 9, tests.id('alice'), 'alice')$$), null, 'alice opens a room');
create temporary table room as select id from rengo_rooms where host_id = tests.id('alice');
select is(string_agg(coalesce(tests.attempt(name, format($$insert into rengo_join_requests (room_id, user_id, username)
                                                           values (%L, %L, %L)$$, (select id from room), tests.id(name), name)),
                              'asked'), ','),
  'asked,asked,asked', 'three players ask to join')
from unnest(array['bob', 'carol', 'dave']) name;
select is(tests.attempt('alice', format($$update rengo_rooms set white1_user_id = %L, white1_username = 'bob',
                                            black2_user_id = %L, black2_username = 'carol',
                                            white2_user_id = %L, white2_username = 'dave' where id = %L$$,
                                        tests.id('bob'), tests.id('carol'), tests.id('dave'), (select id from room))),
  null, 'the host seats them');
select is(tests.attempt('alice', format($$insert into online_games (board_size, komi, handicap_stones, black_user_id, white_user_id,
                                            black2_user_id, white2_user_id, black_username, white_username, black2_username,
                                            white2_username, is_rengo, inviter_id, status, sgf, current_turn)
                                          values (9, 6.5, '[]', %L, %L, %L, %L, 'alice', 'bob', 'carol', 'dave', true, %L, 'active',
                                                  '(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[9]KM[6.5])', 'black')$$,
                                        tests.id('alice'), tests.id('bob'), tests.id('carol'), tests.id('dave'), tests.id('alice'))),
  null, 'the host creates the game');
create temporary table rengo as select id from online_games where is_rengo;
select is(tests.attempt('alice', format($$update rengo_rooms set status = 'active', game_id = %L where id = %L$$,
                                        (select id from rengo), (select id from room))), null, 'and starts the room');
select is(tests.plays((select id from rengo), 'alice B[ee]', 'bob W[cc]', 'carol B[gg]', 'dave W[]', 'alice B[cg]', 'bob W[]'),
  'all played', 'the four seats move in turn, passes included');
select is(tests.play('carol', (select id from rengo), 'B[]', finished_with => 'Siyah +20,5 puan'), null,
  'the second pass in a row ends the rengo game');

-- Tournament: two people, two computers and a bye.
insert into tournaments (id, organizer_id, organizer_username, board_size) values (tests.id('cup'), tests.id('erin'), 'erin', 9);
select tests.attempt(name, format($$insert into tournament_participants (tournament_id, user_id, username, seed_rating)
                                    values (%L, %L, %L, 1500)$$, tests.id('cup'), tests.id(name), name))
from unnest(array['alice', 'bob']) name;
select tests.attempt('erin', format($$insert into tournament_participants (tournament_id, username, is_ai, ai_level, seed_rating)
                                      values (%L, %L, true, %s, %s)$$, tests.id('cup'), 'Yapay Zeka (' || level || ')', level, level * 100))
from unnest(array[2, 4]) level;
insert into tournament_participants (tournament_id, user_id, username) values (tests.id('cup'), tests.id('dave'), 'dave');
select is(tests.attempt('erin', $$select start_tournament(tests.id('cup'))$$), null, 'the organizer starts the tournament');
create function tests.entry(name text) returns uuid language sql as $$
  select id from tournament_participants where tournament_id = tests.id('cup') and username = name
$$;
select is(tests.attempt('erin', format($$select create_round_pairings(%L, 1, %L)$$, tests.id('cup'), jsonb_build_array(
    jsonb_build_object('participant1_id', tests.entry('alice'), 'participant2_id', tests.entry('bob')),
    jsonb_build_object('participant1_id', tests.entry('dave'), 'participant2_id', tests.entry('Yapay Zeka (2)')),
    jsonb_build_object('participant1_id', tests.entry('Yapay Zeka (4)'))))), null, 'round 1: a game, a computer pairing and a bye');
create temporary table cup_game as
  select online_game_id as id, id as pairing_id from tournament_pairings where participant1_id = tests.entry('alice');
select is(tests.plays((select id from cup_game), 'alice B[ee]', 'bob W[cc]'), 'all played', 'the tournament game is played');
select is(tests.attempt('alice', format($$update online_games set status = 'finished', result_text = 'Beyaz +Terk' where id = %L$$,
                                        (select id from cup_game))), null, 'alice resigns');
select is(tests.attempt('bob', format($$select report_pairing_result(%L, %L)$$, (select pairing_id from cup_game), tests.entry('bob'))),
  null, 'bob reports the game');
select is(tests.attempt('dave', format($$select report_pairing_result(%L, %L)$$,
                                       (select id from tournament_pairings where participant1_id = tests.entry('dave')), tests.entry('dave'))),
  null, 'dave reports his win against the computer');
select is(tests.attempt('erin', $$select finish_tournament(tests.id('cup'))$$), null, 'every pairing is finished');
select results_eq($$select username, wins from tournament_standings where tournament_id = tests.id('cup') and wins > 0 order by username$$,
  $$values ('Yapay Zeka (4)'::text, 1), ('bob', 1), ('dave', 1)$$, 'the standings count the games, the computer pairing and the bye');

-- Simul: the host invites a board; the invited player accepts and plays.
select tests.attempt('erin', $$insert into simul_sessions (host_id, host_username, board_size, host_color)
                               values (tests.id('erin'), 'erin', 9, 'black')$$);
select tests.attempt('erin', format($$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username,
                                        inviter_id, status, sgf, simul_session_id, simul_board_no)
                                      values (9, %L, %L, 'erin', 'carol', %L, 'invited', '(;SZ[9])',
                                              (select id from simul_sessions where host_id = %L), 1)$$,
                                    tests.id('erin'), tests.id('carol'), tests.id('erin'), tests.id('erin')));
create temporary table simul_board as select id from online_games where simul_board_no = 1;
select tests.attempt('carol', format($$update online_games set status = 'active' where id = %L$$, (select id from simul_board)));
select is(tests.plays((select id from simul_board), 'erin B[ee]', 'carol W[cc]', 'erin B[gg]'), 'all played',
  'the simul board is played');

select * from finish();
rollback;
