-- Claiming a tournament win before playing: a pairing with a game takes its
-- winner from the finished game; a pairing without one takes the first
-- report, which the organizer may correct until the next round is paired.
begin;
\ir lib/helpers.psql
select plan(14);

select tests.create_user(name) from unnest(array['olga', 'mallory', 'victor', 'bob']) name;
insert into tournaments (id, organizer_id, organizer_username, board_size) values (tests.id('cup'), tests.id('olga'), 'olga', 9);
insert into tournament_participants (id, tournament_id, user_id, username)
  select tests.id('cup/' || name), tests.id('cup'), tests.id(name), name from unnest(array['mallory', 'victor', 'bob']) name;
insert into tournament_participants (id, tournament_id, username, is_ai, ai_level, seed_rating)
  values (tests.id('cup/level 3'), tests.id('cup'), 'Yapay Zeka (3)', true, 3, 900);
select tests.attempt('olga', $$select start_tournament(tests.id('cup'))$$);

create function tests.round(round_no integer, pairs text[]) returns text language sql as $$
  select tests.attempt('olga', format('select create_round_pairings(%L, %s, %L)', tests.id('cup'), round_no,
    (select jsonb_agg(jsonb_build_object('participant1_id', tests.id('cup/' || split_part(pair, '-', 1)),
                                         'participant2_id', tests.id('cup/' || split_part(pair, '-', 2))))
     from unnest(pairs) pair)))
$$;
create function tests.pairing(round_no integer, first text) returns tournament_pairings language sql as $$
  select * from tournament_pairings where round_no = $1 and participant1_id = tests.id('cup/' || first)
$$;
create function tests.report(actor text, round_no integer, first text, winner text) returns text language sql as $$
  select tests.attempt(actor, format('select report_pairing_result(%L, %L)', (tests.pairing(round_no, first)).id,
                                     tests.id('cup/' || winner)))
$$;
create function tests.winner(round_no integer, first text) returns text language sql as $$
  select coalesce((select username from tournament_participants
                   where id = (tests.pairing(round_no, first)).winner_participant_id), 'none')
$$;

select is(tests.round(1, array['mallory-victor', 'bob-level 3']), null, 'round 1 is paired');

-- The game between mallory (Black) and victor is still running.
select is(tests.report('mallory', 1, 'mallory', 'mallory'), 'P0001: Eşleşmenin oyunu bitmeden sonuç bildirilemez.',
  'mallory cannot claim the win while the game runs');
select is(tests.report('olga', 1, 'mallory', 'mallory'), 'P0001: Eşleşmenin oyunu bitmeden sonuç bildirilemez.',
  'nor can the organizer decide it');
select is(tests.winner(1, 'mallory'), 'none', 'the pairing is still open');
select tests.attempt('mallory', format($$update online_games set status = 'finished', result_text = 'Beyaz +Terk' where id = %L$$,
                                       (tests.pairing(1, 'mallory')).online_game_id));
select is(tests.report('mallory', 1, 'mallory', 'mallory'), null, 'after the game a report is accepted');
select is(tests.winner(1, 'mallory'), 'victor', 'but the winner is the game''s');

-- Against a computer participant: the first report stands, the organizer corrects.
select is(tests.report('bob', 1, 'bob', 'bob'), null, 'bob reports his win against the computer');
select is(tests.report('bob', 1, 'bob', 'level 3'), null, 'a second report is harmless');
select is(tests.winner(1, 'bob'), 'bob', 'and changes nothing');
select is(tests.report('olga', 1, 'bob', 'level 3'), null, 'the organizer corrects the result');
select is(tests.winner(1, 'bob'), 'Yapay Zeka (3)', 'the correction is stored');

select is(tests.round(2, array['victor-bob', 'mallory-level 3']), null, 'round 2 is paired');
select tests.report('olga', 1, 'bob', 'bob');
select is(tests.winner(1, 'bob'), 'Yapay Zeka (3)', 'once the next round is paired, round 1 stays as it is');

-- A drawn game has no winner to take: the organizer decides.
update online_games set status = 'finished', result_text = 'Berabere' where id = (tests.pairing(2, 'victor')).online_game_id;
select is(tests.report('victor', 2, 'victor', 'victor'), 'P0001: Oyunun kazananı yok; sonucu organizatör belirler.',
  'a player cannot decide a drawn game');

select * from finish();
rollback;
