-- A rengo room ends with its game: the server finishes it, nobody else can,
-- and a finished room stays as it is.
begin;
\ir lib/helpers.psql
select plan(9);

select tests.create_user(name) from unnest(array['alice', 'bob', 'carol', 'dave']) name;

-- Two full rooms, each started with its own game; seats in the order black1, white1,
-- black2, white2, the first of them hosting.
create function tests.started_room(room text, seats text[]) returns void language sql as $$
  insert into rengo_rooms (id, host_id, host_username, board_size,
                           black1_user_id, black1_username, white1_user_id, white1_username,
                           black2_user_id, black2_username, white2_user_id, white2_username)
  values (tests.id(room), tests.id(seats[1]), seats[1], 9, tests.id(seats[1]), seats[1], tests.id(seats[2]), seats[2],
          tests.id(seats[3]), seats[3], tests.id(seats[4]), seats[4]);
  insert into online_games (id, board_size, komi, black_user_id, white_user_id, black2_user_id, white2_user_id,
                            black_username, white_username, black2_username, white2_username,
                            is_rengo, inviter_id, status, sgf, current_turn)
  values (tests.id(room || ' game'), 9, 6.5, tests.id(seats[1]), tests.id(seats[2]), tests.id(seats[3]),
          tests.id(seats[4]), seats[1], seats[2], seats[3], seats[4], true, tests.id(seats[1]), 'active',
          '(;GM[1]FF[4]SZ[9])', 'black');
  update rengo_rooms set status = 'active', game_id = tests.id(room || ' game') where id = tests.id(room);
$$;
select tests.started_room('room', array['alice', 'bob', 'carol', 'dave']);
select tests.started_room('closed room', array['bob', 'alice', 'dave', 'carol']);
update rengo_rooms set status = 'cancelled' where id = tests.id('closed room');
insert into rengo_rooms (id, host_id, host_username, board_size, black1_user_id, black1_username)
values (tests.id('forming room'), tests.id('alice'), 'alice', 9, tests.id('alice'), 'alice');

-- The first Black, to move, resigns.
create function tests.resign(room text) returns text language sql as $body$
  select tests.attempt((select black_username from online_games where id = tests.id(room || ' game')), format($$update online_games set status = 'finished', result_text = 'Beyaz +Terk' where id = %L$$,
                                       tests.id(room || ' game')))
$body$;
create function tests.room_status(room text) returns text language sql as $$
  select status from rengo_rooms where id = tests.id(room)
$$;

-- Attacks first: a client cannot finish a room itself.
select is(tests.outcome('alice', format($$update rengo_rooms set status = 'finished' where id = %L$$, tests.id('room'))),
  'error 42501', 'the host cannot finish a running room');
select is(tests.outcome('alice', format($$update rengo_rooms set status = 'finished' where id = %L$$, tests.id('forming room'))),
  'error 42501', 'nor a forming one');

select is(tests.resign('room'), null, 'Black, to move, resigns the rengo game');
select is(tests.room_status('room'), 'finished', 'the room of the ended game is finished');
select is(tests.value_as('carol', format($$select count(*) from rengo_rooms where status in ('forming', 'active') and id = %L$$,
                                         tests.id('room'))),
  '0', 'and has left the open rooms');
select is(tests.outcome('alice', format($$update rengo_rooms set status = 'cancelled' where id = %L$$, tests.id('room'))),
  'error 42501', 'a finished room cannot be cancelled');
select is(tests.outcome('alice', format($$update rengo_rooms set status = 'active' where id = %L$$, tests.id('room'))),
  'error 42501', 'nor started again');

select is(tests.resign('closed room'), null, 'the game of a room closed while it ran ends too');
select is(tests.room_status('closed room'), 'cancelled', 'and its room stays cancelled');

select * from finish();
rollback;
