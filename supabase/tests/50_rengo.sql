-- A rengo room from forming to its game: requests, seats, start, cancel.
begin;
\ir lib/helpers.psql
select plan(26);

select tests.create_user(name) from unnest(array['alice', 'bob', 'carol', 'dave', 'erin']) name;

insert into rengo_rooms (id, host_id, host_username, board_size, black1_user_id, black1_username)
values (tests.id('room'), tests.id('alice'), 'alice', 19, tests.id('alice'), 'alice');

create function tests.request(name text) returns text language sql as $$
  select tests.attempt(name, format('insert into rengo_join_requests (room_id, user_id, username) values (%L, %L, %L)',
                                    tests.id('room'), tests.id(name), name))
$$;
create function tests.seat(seat text, name text) returns text language sql as $$
  select tests.attempt('alice', format('update rengo_rooms set %I = %L, %I = %L where id = %L',
                                       seat || '_user_id', tests.id(name), seat || '_username', name, tests.id('room')))
$$;
create function tests.answer(name text, status text) returns text language sql as $$
  select tests.attempt('alice', format('update rengo_join_requests set status = %L where room_id = %L and user_id = %L and status = ''pending''',
                                       status, tests.id('room'), tests.id(name)))
$$;
create function tests.rengo_game(actor text, black2 text default 'carol') returns text language sql as $$
  select tests.attempt(actor, format(
    'insert into online_games (board_size, komi, black_user_id, white_user_id, black2_user_id, white2_user_id,
                               black_username, white_username, black2_username, white2_username,
                               is_rengo, inviter_id, status, sgf, current_turn)
     values (19, 6.5, %L, %L, %L, %L, ''alice'', ''bob'', %L, ''dave'', true, %L, ''active'', ''s'', ''black'')',
    tests.id('alice'), tests.id('bob'), tests.id(black2),
    tests.id('dave'), black2, tests.id(actor)))
$$;

select is(tests.request('bob'), null, 'bob asks to join');
select is(tests.request('carol'), null, 'carol asks to join');
select is(tests.request('dave'), null, 'dave asks to join');

select is(tests.seat('white1', 'bob'), null, 'the host seats bob');
select is(tests.answer('bob', 'accepted'), null, 'and accepts his request');
select is(tests.answer('bob', 'declined'), null, 'a request answered before is not pending any more');
select is((select status from rengo_join_requests where user_id = tests.id('bob')), 'accepted',
  'so a second answer changes nothing');
select matches(tests.attempt('alice', format('update rengo_join_requests set status = ''declined'' where user_id = %L', tests.id('bob'))),
  '^42501', 'an accepted request cannot be declined afterwards');
select matches(tests.request('bob'), '^42501', 'a seated user cannot ask again');

select is(tests.seat('black2', 'erin'), '42501: Koltuğa yalnızca katılma isteği gönderen biri oturtulabilir.',
  'nobody is seated without asking');
select is(tests.seat('black2', 'bob'), '23514: new row for relation "rengo_rooms" violates check constraint "rengo_rooms_one_seat_per_user"',
  'one user takes one seat');
select is(tests.answer('carol', 'declined'), null, 'the host declines carol');
select is(tests.request('carol'), null, 'a declined user may ask again');
select is(tests.seat('black2', 'carol'), null, 'and be seated');
select is(tests.seat('black1', 'dave'), '42501: Oda sahibi kendi koltuğunu bırakamaz.', 'the host keeps a seat');

select matches(tests.rengo_game('alice'), '^42501', 'no game while a seat is empty');
select is(tests.seat('white2', 'dave'), null, 'the fourth seat is filled');
select is(tests.attempt('alice', format('update rengo_rooms set status = ''active'' where id = %L', tests.id('room'))),
  '42501: Oda yalnızca kendi koltuklarının rengo oyunuyla başlatılabilir.', 'a room starts only with its game');

select matches(tests.rengo_game('bob'), '^42501', 'a seated player other than the host cannot create the game');
select matches(tests.rengo_game('alice', black2 => 'erin'), '^42501', 'the game must seat the room''s players');
select is(tests.rengo_game('alice'), null, 'the host creates the game of the full room');
select is(tests.attempt('alice', format('update rengo_rooms set status = ''active'', game_id = %L where id = %L',
                                        (select id from online_games where is_rengo), tests.id('room'))),
  null, 'and starts the room with it');
select results_eq(
  $$select black_username, white_username, black2_username, white2_username, status from online_games
    where id = (select game_id from rengo_rooms where id = tests.id('room'))$$,
  $$values ('alice'::text, 'bob'::text, 'carol'::text, 'dave'::text, 'active'::text)$$,
  'the game seats Black, White, second Black, second White as the room did');

select matches(tests.seat('white2', 'erin'), '^42501', 'seats are fixed once the room started');
select is(tests.attempt('alice', format('update rengo_rooms set status = ''cancelled'' where id = %L', tests.id('room'))),
  null, 'the host may still close the room');
select matches(tests.attempt('alice', format('update rengo_rooms set status = ''forming'' where id = %L', tests.id('room'))),
  '^42501', 'a cancelled room stays cancelled');

select * from finish();
rollback;
