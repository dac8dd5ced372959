-- A tournament whose organizer has gone: once a round has been complete for
-- the stand-in delay, any person taking part may pair the next round or
-- finish the tournament; before that, and for anyone else, only the organizer.
begin;
\ir lib/helpers.psql
select plan(16);

select tests.create_user(name) from unnest(array['olga', 'bob', 'carol', 'eve']) name;
insert into tournaments (id, organizer_id, organizer_username, board_size) values (tests.id('cup'), tests.id('olga'), 'olga', 9);
insert into tournament_participants (id, tournament_id, user_id, username)
  select tests.id('cup/' || name), tests.id('cup'), tests.id(name), name from unnest(array['olga', 'bob', 'carol']) name;
insert into tournament_participants (id, tournament_id, username, is_ai, ai_level, seed_rating)
  values (tests.id('cup/level 3'), tests.id('cup'), 'Yapay Zeka (3)', true, 3, 900);
select tests.attempt('olga', $$select start_tournament(tests.id('cup'))$$);

-- The triggers stamp updated_at with the time of the change; these tests move
-- it into the past to stand for the organizer's absence.
alter table tournaments disable trigger tournaments_set_updated_at;
alter table tournament_pairings disable trigger tournament_pairings_set_updated_at;
create function tests.age_by(minutes integer) returns void language sql as $$
  update tournaments set updated_at = now() - make_interval(mins => minutes) where id = tests.id('cup');
  update tournament_pairings set updated_at = now() - make_interval(mins => minutes) where tournament_id = tests.id('cup');
$$;
create function tests.round(actor text, round_no integer, pairs text[]) returns text language sql as $$
  select tests.attempt(actor, format('select create_round_pairings(%L, %s, %L)', tests.id('cup'), round_no,
    (select jsonb_agg(jsonb_build_object('participant1_id', tests.id('cup/' || split_part(pair, '-', 1)),
                                         'participant2_id', tests.id('cup/' || split_part(pair, '-', 2))))
     from unnest(pairs) pair)))
$$;
create function tests.settle_round(round_no integer) returns void language sql as $$
  update tournament_pairings set status = 'finished', winner_participant_id = participant1_id, updated_at = now()
  where tournament_id = tests.id('cup') and round_no = $1 and status <> 'finished'
$$;
create function tests.current_round() returns integer language sql as $$
  select current_round from tournaments where id = tests.id('cup')
$$;

-- Started, but round 1 was never stored (the organizer's client went away).
select matches(tests.round('bob', 1, array['olga-bob', 'carol-level 3']),
  '^42501: Bunu yalnızca turnuvanın organizatörü yapabilir; tamamlanmış bir tur 2 dakika',
  'a participant cannot pair round 1 right after the start');
select tests.age_by(1);
select matches(tests.round('bob', 1, array['olga-bob', 'carol-level 3']), '^42501',
  'nor one minute later');
select tests.age_by(3);
select matches(tests.round('eve', 1, array['olga-bob', 'carol-level 3']),
  '^42501: Bunu yalnızca turnuvanın organizatörü yapabilir\.$', 'someone who does not take part never may');
select is(tests.round('bob', 1, array['olga-bob', 'carol-level 3']), null,
  'a participant pairs round 1 once the start is two minutes old');
select is(tests.current_round(), 1, 'round 1 is the current round');

-- Round 1 still has open pairings, however old.
select tests.age_by(10);
select matches(tests.round('carol', 2, array['olga-carol', 'bob-level 3']), '^42501',
  'a round with open pairings is never advanced by a participant');

-- Complete, but just now: the organizer still has time to advance it.
select tests.settle_round(1);
select matches(tests.round('carol', 2, array['olga-carol', 'bob-level 3']), '^42501',
  'a round completed just now waits for the organizer');
select matches(tests.attempt('carol', format('select finish_tournament(%L)', tests.id('cup'))), '^42501',
  'and so does finishing');

-- Two minutes after the last result, participants stand in.
select tests.age_by(3);
select is(tests.round('carol', 2, array['olga-carol', 'bob-level 3']), null,
  'a participant pairs round 2 once round 1 has been complete for two minutes');
select matches(tests.round('bob', 2, array['olga-bob', 'carol-level 3']), '^42501',
  'a second participant racing for the same round is refused: the new round is open');
select results_eq(
  $$select p.username from tournament_pairings t join tournament_participants p on p.id = t.participant1_id
    where t.tournament_id = tests.id('cup') and t.round_no = 2 order by t.board_no$$,
  $$values ('olga'::text), ('bob'::text)$$, 'but round 2 stays as it was first stored');
select is(tests.current_round(), 2, 'round 2 is the current round');

select tests.settle_round(2);
select tests.age_by(3);
select matches(tests.attempt('eve', format('select finish_tournament(%L)', tests.id('cup'))), '^42501',
  'an outsider cannot finish the tournament');
select is(tests.attempt('bob', format('select finish_tournament(%L)', tests.id('cup'))), null,
  'a participant finishes the tournament whose last round has long been complete');
select is((select status from tournaments where id = tests.id('cup')), 'finished', 'it is finished');

-- Starting stays the organizer's alone, however long the tournament waits.
insert into tournaments (id, organizer_id, organizer_username, board_size) values (tests.id('later'), tests.id('olga'), 'olga', 9);
insert into tournament_participants (id, tournament_id, user_id, username)
  select tests.id('later/' || name), tests.id('later'), tests.id(name), name from unnest(array['olga', 'bob', 'carol']) name;
update tournaments set updated_at = now() - interval '1 hour' where id = tests.id('later');
select matches(tests.attempt('bob', format('select start_tournament(%L)', tests.id('later'))),
  '^42501: Bunu yalnızca turnuvanın organizatörü yapabilir\.$', 'a participant never starts a tournament');

select * from finish();
rollback;
