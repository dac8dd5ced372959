-- Leaving a rengo room before it starts: a requester takes a pending request
-- back, a seated player gives up the seat, and a room whose host has gone
-- silent is closed by the people it keeps waiting. The attacks come first.
begin;
\ir lib/helpers.psql
select plan(28);

select tests.create_user(name) from unnest(array['alice', 'bob', 'carol', 'dave', 'erin']) name;
insert into rengo_rooms (id, host_id, host_username, board_size, black1_user_id, black1_username)
values (tests.id('room'), tests.id('alice'), 'alice', 19, tests.id('alice'), 'alice');

create function tests.request(name text) returns text language sql as $$
  select tests.attempt(name, format('insert into rengo_join_requests (room_id, user_id, username) values (%L, %L, %L)',
                                    tests.id('room'), tests.id(name), name))
$$;
create function tests.set_request(actor text, name text, status text) returns text language sql as $$
  select tests.outcome(actor, format('update rengo_join_requests set status = %L where room_id = %L and user_id = %L and status = ''pending''',
                                     status, tests.id('room'), tests.id(name)))
$$;
create function tests.room_update(actor text, changes text) returns text language sql as $$
  select tests.outcome(actor, format('update rengo_rooms set %s where id = %L', changes, tests.id('room')))
$$;
create function tests.seat_of(seat text, name text) returns text language sql as $$
  select format('%I = %L, %I = %L', seat || '_user_id', tests.id(name), seat || '_username', name)
$$;
create function tests.empty_seat(seat text) returns text language sql as $$
  select format('%I = null, %I = null', seat || '_user_id', seat || '_username')
$$;
-- Moves the room's last sign of its host into the past.
create function tests.host_silent_for(minutes integer) returns void language sql as $$
  update rengo_rooms set updated_at = now() - make_interval(mins => minutes) where id = tests.id('room');
$$;
alter table rengo_rooms disable trigger rengo_rooms_b_set_updated_at;

select tests.request(name) from unnest(array['bob', 'carol', 'dave']) name;
select tests.attempt('alice', format('update rengo_rooms set %s where id = %L', tests.seat_of('white1', 'carol'), tests.id('room')));
select tests.attempt('alice', format('update rengo_join_requests set status = ''accepted'' where user_id = %L', tests.id('carol')));

-- Requests: only the requester takes one back, and only to "withdrawn".
select is(tests.set_request('erin', 'bob', 'withdrawn'), 'rows=0', 'nobody else sees a request to take it back');
select is(tests.set_request('alice', 'bob', 'withdrawn'), 'error 42501', 'the host cannot withdraw a request in the requester''s name');
select is(tests.set_request('bob', 'bob', 'accepted'), 'error 42501', 'a requester cannot accept himself');
select is(tests.set_request('bob', 'bob', 'declined'), 'error 42501', 'nor answer his request otherwise');
select is(tests.outcome('bob', format('update rengo_join_requests set status = ''withdrawn'' where user_id = %L', tests.id('carol'))),
  'rows=0', 'a requester cannot withdraw another user''s request');

-- Rooms: a seated player only empties the own seat.
select is(tests.room_update('carol', tests.empty_seat('black1')), 'error 42501', 'a player cannot unseat the host');
select is(tests.room_update('carol', tests.seat_of('black2', 'bob')), 'error 42501', 'a player cannot seat anyone');
select is(tests.room_update('carol', tests.empty_seat('white1') || ', ' || tests.seat_of('white2', 'carol')), 'error 42501',
  'a player cannot move to another seat');
select is(tests.room_update('carol', tests.empty_seat('white1') || ', status = ''cancelled'''), 'error 42501',
  'nor leave and close the room at once');
select is(tests.room_update('carol', 'status = ''active'''), 'error 42501', 'a player cannot start the room');
select is(tests.room_update('carol', 'status = ''cancelled'''),
  'error 42501', 'a player cannot close the room while its host is there');
select is(tests.room_update('bob', 'status = ''cancelled'''), 'rows=0', 'nor can a requester');
select is(tests.room_update('erin', tests.empty_seat('white1')), 'rows=0', 'an outsider changes nothing');

-- Honest leaving.
select is(tests.set_request('bob', 'bob', 'withdrawn'), 'rows=1', 'a requester takes a pending request back');
select tests.attempt('bob', format('update rengo_join_requests set status = ''withdrawn'' where user_id = %L', tests.id('bob')));
select is(tests.outcome('alice', format('update rengo_join_requests set status = ''accepted'' where user_id = %L', tests.id('bob'))),
  'error 42501', 'a withdrawn request cannot be accepted');
select is(tests.room_update('alice', tests.seat_of('black2', 'bob')),
  'error 42501', 'and does not let the host seat its sender');
select is(tests.request('bob'), null, 'who may ask again');

select is(tests.room_update('alice', tests.seat_of('black2', 'dave')), 'rows=1', 'the host may seat dave, who asked');
select tests.attempt('alice', format('update rengo_rooms set %s where id = %L', tests.seat_of('black2', 'dave'), tests.id('room')));
select is(tests.set_request('dave', 'dave', 'withdrawn'), 'error 42501', 'a seated player cannot withdraw the request that seated him');

select is(tests.attempt('carol', format('update rengo_rooms set %s where id = %L', tests.empty_seat('white1'), tests.id('room'))),
  null, 'a seated player leaves a forming room');
select is((select white1_user_id from rengo_rooms where id = tests.id('room')), null, 'the seat is empty again');
select is(tests.room_update('alice', tests.seat_of('white1', 'carol')), 'error 42501',
  'a player who left is not seated again without asking');

-- The host's client shows it is there by touching the room.
select is(tests.room_update('alice', 'updated_at = now()'), 'rows=1', 'the host touches the room');

-- A host who has gone silent.
select tests.host_silent_for(2);
select is(tests.room_update('dave', 'status = ''cancelled'''), 'error 42501', 'two silent minutes are not enough');
select tests.host_silent_for(4);
select is(tests.room_update('erin', 'status = ''cancelled'''), 'rows=0', 'someone the room does not keep waiting cannot close it');
select is(tests.room_update('bob', 'status = ''cancelled'''), 'rows=1', 'a requester closes a room whose host has been silent for 3 minutes');
select is(tests.attempt('dave', format('update rengo_rooms set status = ''cancelled'' where id = %L', tests.id('room'))),
  null, 'and so does a seated player');
select is(tests.room_update('alice', 'status = ''forming'''), 'error 42501', 'the closed room stays closed, also for its host');

select * from finish();
rollback;
