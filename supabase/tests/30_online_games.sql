-- Online games: who moves a game through its states, joining open
-- challenges, and the rating of ranked games.
begin;
\ir lib/helpers.psql
select plan(44);

select tests.create_user('alice'), tests.create_user('bob'), tests.create_user('carol');

create function tests.game(name text, black text, white text, status text,
                           is_ranked boolean default false, result_text text default null)
returns uuid language sql as $$
  insert into online_games (id, board_size, black_user_id, white_user_id, black_username, white_username,
                            inviter_id, status, sgf, is_ranked, result_text)
  values (tests.id(name), 19, tests.id(black), tests.id(white), black, white, tests.id(black), status,
          '(;SZ[19])', is_ranked, result_text)
  returning id
$$;

select tests.game('invitation', 'alice', 'bob', 'invited'),
       tests.game('running', 'alice', 'bob', 'active'),
       tests.game('finished', 'alice', 'bob', 'finished', result_text => 'Siyah +Terk');

-- Status changes: the invitee answers, the inviter withdraws, players move
-- running games, and an ended game stays as it ended.
create temporary table transitions (actor text, action text, statement text, expected text);
insert into transitions values
  ('bob',   'accepts the invitation',        $$update online_games set status = 'active' where id = tests.id('invitation')$$, 'rows=1'),
  ('bob',   'declines the invitation',       $$update online_games set status = 'declined' where id = tests.id('invitation')$$, 'rows=1'),
  ('alice', 'accepts her own invitation',    $$update online_games set status = 'active' where id = tests.id('invitation')$$, 'error 42501'),
  ('alice', 'declines her own invitation',   $$update online_games set status = 'declined' where id = tests.id('invitation')$$, 'error 42501'),
  ('alice', 'withdraws her invitation',      $$update online_games set status = 'cancelled' where id = tests.id('invitation')$$, 'rows=1'),
  ('bob',   'withdraws alice''s invitation', $$update online_games set status = 'cancelled' where id = tests.id('invitation')$$, 'error 42501'),
  ('carol', 'accepts an invitation to bob',  $$update online_games set status = 'active' where id = tests.id('invitation')$$, 'rows=0'),
  ('bob',   'moves before accepting',        $$update online_games set sgf = '(;SZ[19];B[aa])' where id = tests.id('invitation')$$, 'error 42501'),
  ('bob',   'finishes an invitation',        $$update online_games set status = 'finished' where id = tests.id('invitation')$$, 'error 42501'),
  ('alice', 'plays a move',                  $$update online_games set sgf = '(;SZ[19];B[pd])', current_turn = 'white', result_text = null, updated_at = now() where id = tests.id('running')$$, 'rows=1'),
  ('alice', 'resigns',                       $$update online_games set status = 'finished', result_text = 'Beyaz +Terk' where id = tests.id('running')$$, 'rows=1'),
  ('alice', 'cancels a running game',        $$update online_games set status = 'cancelled' where id = tests.id('running')$$, 'error 42501'),
  ('alice', 'turns a game back to invited',  $$update online_games set status = 'invited' where id = tests.id('running')$$, 'error 42501'),
  ('service', 'writes an unknown turn',      $$update online_games set current_turn = 'red' where id = tests.id('running')$$, 'error 23514'),
  ('bob',   'rewrites a finished game',      $$update online_games set sgf = '(;SZ[19];W[aa])' where id = tests.id('finished')$$, 'error 42501'),
  ('bob',   'changes a finished result',     $$update online_games set result_text = 'Beyaz +Terk' where id = tests.id('finished')$$, 'error 42501'),
  ('bob',   'reopens a finished game',       $$update online_games set status = 'active' where id = tests.id('finished')$$, 'error 42501'),
  ('service', 'corrects a finished game',    $$update online_games set result_text = 'Beyaz +Terk' where id = tests.id('finished')$$, 'rows=1');

select is(tests.outcome(actor, statement), expected, format('%s %s', actor, action))
from transitions;

select is(
  tests.attempt('alice', $$update online_games set sgf = '(;SZ[19];B[pd])', current_turn = 'white', updated_at = '2001-01-01T10:00:00' where id = tests.id('running')$$),
  null, 'a move is written');
select cmp_ok((select updated_at from online_games where id = tests.id('running')), '>', '2020-01-01'::timestamptz,
  'updated_at is the backend''s time, not the writer''s');

-- join_open_challenge
insert into open_challenges (id, host_id, host_username, board_size, komi, is_ranked, is_memory_mode)
values (tests.id('ranked challenge'), tests.id('alice'), 'alice', 19, 6.5, true, true),
       (tests.id('own challenge'), tests.id('carol'), 'carol', 9, 6.5, false, false),
       (tests.id('variant challenge'), tests.id('carol'), 'carol', 13, 6.5, false, false);
update open_challenges set is_varkande = true where id = tests.id('variant challenge');
insert into open_challenges (id, host_id, host_username, board_size, status)
values (tests.id('withdrawn challenge'), tests.id('alice'), 'alice', 9, 'cancelled');

create temporary table joined as
  select * from online_games where false;
insert into joined
  select (j).* from (select tests.value_as('bob',
    $$select row_to_json(j)::text from join_open_challenge(p_challenge_id => tests.id('ranked challenge')) j$$)::json as r) s,
  lateral json_populate_record(null::online_games, s.r) as j;

select results_eq(
  $$select status, board_size, komi, is_ranked, is_memory_mode, is_private, is_varkande, inviter_id, sgf, current_turn
      from joined$$,
  $$values ('active'::text, 19, 6.5::numeric, true, true, false, false, tests.id('alice'),
            '(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[19]KM[6.5])'::text, 'black'::text)$$,
  'joining returns the new running game with the challenge''s settings');
select set_eq(
  $$select unnest(array[black_user_id::text || black_username, white_user_id::text || white_username]) from joined$$,
  array[tests.id('alice')::text || 'alice', tests.id('bob')::text || 'bob'],
  'the host and the caller are the two players, each under their name');
select is((select count(*)::integer from online_games g join joined j using (id)), 1,
  'the returned game is stored');
select results_eq(
  $$select status, created_online_game_id from open_challenges where id = tests.id('ranked challenge')$$,
  $$select 'taken'::text, id from joined$$,
  'the challenge is closed and names the game made from it');

select is(tests.attempt('bob', $$select join_open_challenge(tests.id('ranked challenge'))$$),
  'P0001: Bu açık oyun artık müsait değil.', 'a taken challenge cannot be joined again');
select is(tests.attempt('carol', $$select join_open_challenge(tests.id('ranked challenge'))$$),
  'P0001: Bu açık oyun artık müsait değil.', 'nor by anybody else');
select is(tests.attempt('bob', $$select join_open_challenge(tests.id('withdrawn challenge'))$$),
  'P0001: Bu açık oyun artık müsait değil.', 'a withdrawn challenge cannot be joined');
select is(tests.attempt('carol', $$select join_open_challenge(tests.id('own challenge'))$$),
  'P0001: Kendi açtığın oyuna katılamazsın.', 'the host cannot join their own challenge');
select is((select status from open_challenges where id = tests.id('own challenge')), 'open',
  'and the challenge stays open');
select is(tests.attempt('bob', $$select join_open_challenge(tests.id('no such challenge'))$$),
  'P0001: Açık oyun bulunamadı.', 'an unknown challenge is reported');
select matches(tests.attempt('anon', $$select join_open_challenge(tests.id('own challenge'))$$),
  '^42501', 'joining needs a session');

select is(tests.attempt('bob', $$select join_open_challenge(tests.id('own challenge'), '{"deck":[]}')$$),
  'P0001: Kart varyantı durumu yalnızca kart varyantı oyununda bir JSON nesnesi olarak verilebilir.',
  'a variant state is refused for a plain game');
select is(tests.value_as('bob',
    $$select varkande_state::text from join_open_challenge(tests.id('variant challenge'), '{"deck":[3,1,2]}')$$),
  '{"deck": [3, 1, 2]}', 'a variant game stores the state document the joining client built');

select is(public.empty_game_sgf(9, 7), '(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[9]KM[7.0])',
  'a whole-number komi is written with one decimal');
select is(public.empty_game_sgf(13, -0.5), '(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[13]KM[-0.5])',
  'a negative komi keeps its sign');

-- Ratings: Elo with K = 32, once per finished ranked game.
create function tests.ratings() returns text language sql as $$
  select string_agg(username || ' ' || rating || '/' || rated_games_played, ', ' order by username)
  from profiles where username in ('alice', 'bob')
$$;

-- A game that two passes end: the first pass is stored, the second player
-- passes and writes the scored result.
create function tests.after_one_pass(game uuid) returns void language sql as $$
  update online_games set sgf = '(;SZ[19];B[])', current_turn = 'white' where id = game
$$;

select tests.game('ranked', 'bob', 'alice', 'active', is_ranked => true);
select is(tests.attempt('bob',
  $$update online_games set status = 'finished', result_text = 'Beyaz +Terk' where id = tests.id('ranked')$$),
  null, 'bob resigns a ranked game');
select is(tests.ratings(), 'alice 1516/1, bob 1484/1', 'equal ratings move by 16 points');
select isnt((select rated_at from online_games where id = tests.id('ranked')), null, 'the game is marked rated');

update online_games set status = 'active' where id = tests.id('ranked');
update online_games set status = 'finished' where id = tests.id('ranked');
select is(tests.ratings(), 'alice 1516/1, bob 1484/1', 'finishing the same game again rates nothing');

update profiles set rating = 1600 where username = 'alice';
update profiles set rating = 1400 where username = 'bob';
select tests.game('upset', 'alice', 'bob', 'active', is_ranked => true);
select tests.after_one_pass(tests.id('upset'));
select tests.attempt('bob', $$update online_games set sgf = '(;SZ[19];B[];W[])', status = 'finished', result_text = 'Beyaz +6,5 puan' where id = tests.id('upset')$$);
select is(tests.ratings(), 'alice 1576/2, bob 1424/2', 'the weaker player winning gains 24 of 32 points');

select tests.game('draw', 'bob', 'alice', 'active', is_ranked => true);
select tests.after_one_pass(tests.id('draw'));
select tests.attempt('alice', $$update online_games set sgf = '(;SZ[19];B[];W[])', status = 'finished', result_text = 'Berabere' where id = tests.id('draw')$$);
select is(tests.ratings(), 'alice 1569/3, bob 1431/3', 'a draw moves the ratings towards each other');

select tests.game('friendly', 'alice', 'bob', 'active');
select tests.attempt('alice', $$update online_games set status = 'finished', result_text = 'Beyaz +Terk' where id = tests.id('friendly')$$);
select is(tests.ratings(), 'alice 1569/3, bob 1431/3', 'an unranked game rates nothing');

select tests.game('no result', 'alice', 'bob', 'active', is_ranked => true);
select tests.attempt('service', $$update online_games set status = 'finished' where id = tests.id('no result')$$);
select is(tests.ratings(), 'alice 1569/3, bob 1431/3', 'a ranked game finished without a result rates nothing');

select throws_ok(
  $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username,
                              inviter_id, status, sgf, is_ranked)
    values (13, tests.id('alice'), tests.id('bob'), 'alice', 'bob', tests.id('alice'), 'invited', 's', true)$$,
  '23514', null, 'only 19x19 games are ranked');

select * from finish();
rollback;
