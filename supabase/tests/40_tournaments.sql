-- Tournament procedures: starting, storing rounds (once), reporting results
-- (harmlessly repeated), standings and finishing.
begin;
\ir lib/helpers.psql
select plan(58);

select tests.create_user('alice'), tests.create_user('bob'), tests.create_user('carol'),
       tests.create_user('dave'), tests.create_user('erin');

create function tests.tournament(name text, organizer text) returns uuid language sql as $$
  insert into tournaments (id, organizer_id, organizer_username, board_size)
  values (tests.id(name), tests.id(organizer), organizer, 13) returning id
$$;
-- A person when ai_level is null, else a computer participant of that level.
create function tests.participant(tournament text, name text, ai_level integer default null) returns uuid
language sql as $$
  insert into tournament_participants (id, tournament_id, user_id, username, is_ai, ai_level, seed_rating)
  values (tests.id(tournament || '/' || name), tests.id(tournament),
          case when ai_level is null then tests.id(name) end, name, ai_level is not null, ai_level,
          coalesce(ai_level * 200, 1500))
  returning id
$$;
create function tests.entry(name text) returns uuid language sql as $$
  select tests.id('cup/' || name)
$$;
create function tests.pairing(round_no integer, first text) returns tournament_pairings language sql as $$
  select * from tournament_pairings
  where tournament_id = tests.id('cup') and round_no = $1 and participant1_id = tests.entry(first)
$$;

-- Round count: ceil(log2 n), at least 1.
create temporary table round_counts (participants integer, rounds integer);
insert into round_counts values (2, 1), (3, 2), (4, 2), (5, 3), (8, 3), (9, 4), (16, 4), (17, 5);
select tests.tournament('size ' || participants, 'alice') from round_counts;
select tests.participant('size ' || participants, 'computer ' || n, 1)
  from round_counts, generate_series(1, participants) n;
select is(
  tests.value_as('alice', format('select round_count from start_tournament(%L)', tests.id('size ' || participants))),
  rounds::text, format('%s participants play %s rounds', participants, rounds))
from round_counts order by participants;

select tests.tournament('lonely', 'alice');
select tests.participant('lonely', 'alice');
select is(tests.attempt('alice', format('select start_tournament(%L)', tests.id('lonely'))),
  'P0001: Turnuvayı başlatmak için en az 2 katılımcı gerekir.', 'one participant cannot start');

-- The tournament under test: four people and three computers, so every round has a bye.
select tests.tournament('cup', 'alice');
select tests.participant('cup', name) from unnest(array['alice', 'bob', 'carol', 'dave']) name;
select tests.participant('cup', 'level 3', 3), tests.participant('cup', 'level 5', 5),
       tests.participant('cup', 'level 7', 7);

select matches(tests.attempt('bob', format('select start_tournament(%L)', tests.id('cup'))),
  '^42501: Bunu yalnızca turnuvanın organizatörü yapabilir', 'only the organizer starts');
select matches(tests.attempt('anon', format('select start_tournament(%L)', tests.id('cup'))),
  '^42501', 'starting needs a session');
select is(tests.attempt('alice', format('select start_tournament(%L)', tests.id('cup'))), null,
  'the organizer starts');
select results_eq($$select status, round_count, current_round from tournaments where id = tests.id('cup')$$,
  $$values ('active'::text, 3, 0)$$, 'the tournament is active with its round count, before round 1');
select is(tests.attempt('alice', format('select start_tournament(%L)', tests.id('cup'))),
  'P0001: Turnuva zaten başladı.', 'a started tournament cannot start again');

-- Round 1: a bye, two people, a person against a computer, two computers.
create function tests.round_json(variadic pairs text[]) returns jsonb language sql as $$
  select jsonb_agg(case when pair like '%-%'
                        then jsonb_build_object('participant1_id', tests.entry(split_part(pair, '-', 1)),
                                                'participant2_id', tests.entry(split_part(pair, '-', 2)))
                        else jsonb_build_object('participant1_id', tests.entry(pair)) end
                   order by ordinality)
  from unnest(pairs) with ordinality pair
$$;
create function tests.submit(actor text, round_no integer, pairings jsonb) returns text language sql as $$
  select tests.attempt(actor, format('select create_round_pairings(p_tournament_id => %L, p_round_no => %s, p_pairings => %L)',
                                     tests.id('cup'), round_no, pairings))
$$;

select matches(tests.submit('bob', 1, tests.round_json('dave', 'alice-bob', 'carol-level 3', 'level 5-level 7')),
  '^42501', 'only the organizer submits a round');
select is(tests.submit('alice', 1, tests.round_json('dave', 'alice-bob', 'carol-level 3', 'level 5-level 7')),
  null, 'the organizer submits round 1');

select results_eq(
  $$select board_no, status, winner_participant_id, online_game_id is not null
      from tournament_pairings where tournament_id = tests.id('cup') and round_no = 1 order by board_no$$,
  $$values (1, 'finished'::text, tests.entry('dave'), false),
           (2, 'pending', null, true),
           (3, 'pending', null, false),
           (4, 'finished', tests.entry('level 7'), false)$$,
  'a bye is a won pairing, people get a game, a computer pairing is settled for the stronger level');
select is((select current_round from tournaments where id = tests.id('cup')), 1, 'round 1 is current');
select results_eq(
  $$select g.black_username, g.white_username, g.status, g.board_size, g.komi, g.sgf, g.inviter_id, g.is_private
      from online_games g where g.id = (tests.pairing(1, 'alice')).online_game_id$$,
  $$values ('alice'::text, 'bob'::text, 'active'::text, 13, 6.5::numeric,
            '(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[13]KM[6.5])'::text, tests.id('alice'), false)$$,
  'the first participant plays Black in an odd round, on the tournament''s board');
select is(tests.value_as('bob', format('select count(*) from online_games where id = %L',
                                       (tests.pairing(1, 'alice')).online_game_id)),
  '1', 'the players see their tournament game');

-- A second submission of the same round adds nothing, whatever it holds.
create temporary table before_repeat as
  select (select count(*) from tournament_pairings) as pairings, (select count(*) from online_games) as games;
select is(tests.submit('alice', 1, tests.round_json('alice', 'bob-dave', 'carol-level 5', 'level 3-level 7')),
  null, 'a repeated round 1 is accepted without error');
select results_eq(
  $$select (select count(*) from tournament_pairings), (select count(*) from online_games)$$,
  $$select pairings, games from before_repeat$$,
  'and stores no pairing and no game');
select is(tests.value_as('alice',
    format('select string_agg(board_no::text, '','' order by board_no) from create_round_pairings(%L, 1, %L)',
           tests.id('cup'), tests.round_json('alice', 'bob-dave', 'carol-level 5', 'level 3-level 7'))),
  '1,2,3,4', 'it returns the round as first stored');
select is((tests.pairing(1, 'dave')).status, 'finished', 'the original round 1 stands');

select is(tests.submit('alice', 2, tests.round_json('level 5', 'bob-dave', 'alice-carol', 'level 3-level 7')),
  'P0001: Önceki tur bitmeden yeni tur eşleştirilemez.', 'the next round waits for every result');
select is(tests.submit('alice', 3, tests.round_json('level 5', 'bob-dave', 'alice-carol', 'level 3-level 7')),
  'P0001: Sıradaki tur 2 olmalı.', 'rounds cannot be skipped');

-- Reporting results.
create function tests.report(actor text, first text, winner text) returns text language sql as $$
  select tests.attempt(actor, format('select report_pairing_result(p_pairing_id => %L, p_winner_participant_id => %L)',
                                     (tests.pairing(1, first)).id, tests.entry(winner)))
$$;
select matches(tests.report('carol', 'alice', 'bob'), '^42501: Sonucu yalnızca',
  'a participant of another pairing cannot report');
select matches(tests.report('erin', 'alice', 'bob'), '^42501', 'an outsider cannot report');
select is(tests.report('carol', 'carol', 'bob'), 'P0001: Kazanan bu eşleşmenin oyuncularından biri olmalı.',
  'the winner must play in the pairing');
select is(tests.report('bob', 'alice', 'bob'), 'P0001: Eşleşmenin oyunu bitmeden sonuç bildirilemez.',
  'a pairing with a game waits for the game to finish');
select is(tests.attempt('alice', format($$update online_games set status = 'finished', result_text = 'Beyaz +Terk' where id = %L$$,
                                        (tests.pairing(1, 'alice')).online_game_id)),
  null, 'alice, Black in round 1, resigns');
select is(tests.report('bob', 'alice', 'bob'), null, 'a player reports the result');
select results_eq($$select status, winner_participant_id from tests.pairing(1, 'alice')$$,
  $$values ('finished'::text, tests.entry('bob'))$$, 'the pairing is finished with that winner');
select is(tests.report('alice', 'alice', 'alice'), null, 'the other player reports too, differently');
select results_eq($$select status, winner_participant_id from tests.pairing(1, 'alice')$$,
  $$values ('finished'::text, tests.entry('bob'))$$, 'a repeated report changes nothing');
select is(tests.report('alice', 'carol', 'level 3'), null, 'the organizer reports a pairing she does not play');

select results_eq(
  $$select username, wins, byes from tournament_standings where tournament_id = tests.id('cup') order by username$$,
  $$values ('alice'::text, 0, 0), ('bob', 1, 0), ('carol', 0, 0), ('dave', 1, 1),
           ('level 3', 1, 0), ('level 5', 0, 0), ('level 7', 1, 0)$$,
  'standings count wins, the bye included, and byes');

-- Malformed rounds change nothing.
create temporary table bad_rounds (description text, pairings jsonb, expected text);
insert into bad_rounds values
  ('not a list',            '{"participant1_id": null}', 'Eşleşmeler boş olmayan bir liste olmalı.'),
  ('an empty list',         '[]', 'Eşleşmeler boş olmayan bir liste olmalı.'),
  ('a pairing that is not an object', '[1]', 'Eşleşme 1 geçersiz.'),
  ('a missing first participant', '[{"participant2_id": "x"}]', 'Eşleşme 1 geçersiz.'),
  ('an unknown participant',
     tests.round_json('level 5', 'bob-dave', 'alice-carol') || jsonb_build_array(jsonb_build_object(
       'participant1_id', tests.entry('level 3'), 'participant2_id', tests.id('nobody'))),
     'Eşleşme 4: katılımcı bu turnuvada değil.'),
  ('a participant of another tournament',
     tests.round_json('level 5', 'bob-dave', 'alice-carol') || jsonb_build_array(jsonb_build_object(
       'participant1_id', tests.id('size 2/computer 1'), 'participant2_id', tests.entry('level 3'))),
     'Eşleşme 4: katılımcı bu turnuvada değil.'),
  ('a participant twice',   tests.round_json('level 5', 'bob-dave', 'alice-carol', 'level 3-bob'),
     'Eşleşme 4: bir katılımcı turda yalnızca bir kez yer alabilir.'),
  ('a participant against itself', tests.round_json('level 5', 'bob-dave', 'alice-carol', 'level 3-level 3', 'level 7'),
     'Eşleşme 4: bir katılımcı turda yalnızca bir kez yer alabilir.'),
  ('a participant left out', tests.round_json('level 5', 'bob-dave', 'alice-carol'),
     'Her katılımcı turda tam olarak bir kez yer almalı.'),
  ('two byes',              tests.round_json('level 5', 'level 3', 'bob-dave', 'alice-carol', 'level 7'),
     'Bir turda en fazla bir katılımcı bay geçebilir.');
select is(tests.submit('alice', 2, pairings), 'P0001: ' || expected, 'a round with ' || description || ' is refused')
from bad_rounds;
select is(tests.submit('alice', 2, '[{"participant1_id": "not-a-uuid"}]'),
  '22P02: invalid input syntax for type uuid: "not-a-uuid"', 'a malformed id is refused');
select results_eq(
  $$select (select count(*) from tournament_pairings where tournament_id = tests.id('cup')),
           (select current_round from tournaments where id = tests.id('cup'))::bigint$$,
  $$values (4::bigint, 1::bigint)$$, 'refused rounds leave nothing behind');

-- Round 2: colours swap.
select is(tests.submit('alice', 2, tests.round_json('level 5', 'bob-dave', 'alice-carol', 'level 3-level 7')),
  null, 'round 2 is stored once round 1 is complete');
select results_eq(
  $$select black_username, white_username from online_games where id = (tests.pairing(2, 'bob')).online_game_id$$,
  $$values ('dave'::text, 'bob'::text)$$,
  'the first participant plays White in an even round');
select is((tests.pairing(2, 'level 3')).winner_participant_id, tests.entry('level 7'),
  'the stronger computer wins although it is listed second');

-- Finishing.
select is(tests.attempt('alice', format('select finish_tournament(%L)', tests.id('cup'))),
  'P0001: Tüm eşleşmeler bitmeden turnuva bitirilemez.', 'a tournament with open pairings cannot finish');
-- Both games of round 2 end with Black winning: dave and carol.
update online_games set status = 'finished', result_text = 'Siyah +Terk'
  where id in ((tests.pairing(2, 'bob')).online_game_id, (tests.pairing(2, 'alice')).online_game_id);
select tests.attempt('bob', format('select report_pairing_result(%L, %L)', (tests.pairing(2, 'bob')).id, tests.entry('dave')));
select tests.attempt('carol', format('select report_pairing_result(%L, %L)', (tests.pairing(2, 'alice')).id, tests.entry('carol')));
select matches(tests.attempt('bob', format('select finish_tournament(%L)', tests.id('cup'))),
  '^42501', 'only the organizer finishes');
select is(tests.attempt('alice', format('select finish_tournament(%L)', tests.id('cup'))), null,
  'the organizer finishes once every pairing is finished');
select is((select status from tournaments where id = tests.id('cup')), 'finished', 'the tournament is finished');
select is(tests.attempt('alice', format('select finish_tournament(%L)', tests.id('cup'))), null,
  'finishing again is harmless');
select is(tests.submit('alice', 3, tests.round_json('level 7', 'bob-dave', 'alice-carol', 'level 3-level 5')),
  'P0001: Eşleştirme yalnızca süren bir turnuvada yapılabilir.', 'a finished tournament takes no more rounds');

select * from finish();
rollback;
