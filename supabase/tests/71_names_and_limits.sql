-- Names, seed ratings, sizes and rates that a client used to choose freely:
-- every name is the acting user's profile name, user names follow the
-- rules, and documents, open offers and chat lines are bounded.
begin;
\ir lib/helpers.psql
select plan(47);

select tests.create_user('mallory'), tests.create_user('alice'), tests.create_user('bob');
update profiles set rating = 1320 where id = tests.id('mallory');

-- 5. Names that are not yours: each row is written with forged names, and
-- stored with the profile names.
insert into simul_sessions (id, host_id, host_username, board_size) values (tests.id('simul'), tests.id('alice'), 'alice', 9);
insert into tournaments (id, organizer_id, organizer_username, board_size) values (tests.id('cup'), tests.id('alice'), 'alice', 9);
create temporary table forged_names (step serial, description text, statement text, stored text);
insert into forged_names (description, statement, stored) values
  ('lobby line',       $$insert into lobby_messages (user_id, username, content) values (tests.id('mallory'), 'Yönetici', 'merhaba')$$,
                       $$select username from lobby_messages where user_id = tests.id('mallory')$$),
  ('game row',         $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username, inviter_id, status, sgf) values (9, tests.id('mallory'), tests.id('alice'), 'alice', 'Yönetici', tests.id('mallory'), 'invited', '(;SZ[9])')$$,
                       $$select black_username || '/' || white_username from online_games where inviter_id = tests.id('mallory')$$),
  ('game chat line',   $$insert into game_messages (game_id, user_id, username, content) values ((select id from online_games where inviter_id = tests.id('mallory')), tests.id('mallory'), 'alice', 'gg')$$,
                       $$select username from game_messages where user_id = tests.id('mallory')$$),
  ('open challenge',   $$insert into open_challenges (host_id, host_username, board_size) values (tests.id('mallory'), 'alice', 9)$$,
                       $$select host_username from open_challenges where host_id = tests.id('mallory')$$),
  ('rengo room',       $$insert into rengo_rooms (host_id, host_username, board_size, black1_user_id, black1_username) values (tests.id('mallory'), 'alice', 9, tests.id('mallory'), 'alice')$$,
                       $$select host_username || '/' || black1_username from rengo_rooms where host_id = tests.id('mallory')$$),
  ('join request',     $$insert into rengo_join_requests (room_id, user_id, username) values ((select id from rengo_rooms where host_id = tests.id('mallory')), tests.id('alice'), 'bob')$$,
                       $$select username from rengo_join_requests where user_id = tests.id('alice')$$),
  ('tournament',       $$insert into tournaments (organizer_id, organizer_username, board_size) values (tests.id('mallory'), 'alice', 9)$$,
                       $$select organizer_username from tournaments where organizer_id = tests.id('mallory')$$),
  ('participant',      $$insert into tournament_participants (tournament_id, user_id, username, seed_rating) values (tests.id('cup'), tests.id('mallory'), 'alice', 9999)$$,
                       $$select username || '/' || seed_rating from tournament_participants where user_id = tests.id('mallory')$$),
  ('simul session',    $$insert into simul_sessions (host_id, host_username, board_size) values (tests.id('mallory'), 'alice', 9)$$,
                       $$select host_username from simul_sessions where host_id = tests.id('mallory')$$);
create function tests.forge(statement text) returns text language sql as $$
  select tests.attempt(case when statement like '%rengo_join_requests%' then 'alice' else 'mallory' end, statement)
$$;
select is(tests.forge(statement), null, description || ' is written') from forged_names order by step;
select is(tests.value_as('mallory', stored),
          case description when 'game row' then 'mallory/alice' when 'rengo room' then 'mallory/mallory'
                           when 'join request' then 'alice' when 'participant' then 'mallory/1320'
                           else 'mallory' end,
          description || ' carries the writer''s own name')
from forged_names order by step;

-- Rengo seats take the seated users' names when the host changes them.
insert into rengo_join_requests (room_id, user_id, username)
  select id, tests.id('bob'), 'bob' from rengo_rooms where host_id = tests.id('mallory');
select is(tests.attempt('mallory', $$update rengo_rooms set white1_user_id = tests.id('bob'), white1_username = 'alice'
                                     where host_id = tests.id('mallory')$$), null, 'the host seats bob under another name');
select is((select white1_username from rengo_rooms where host_id = tests.id('mallory')), 'bob', 'the seat shows bob''s name');

-- Computer participants keep the names their organizer gave them.
select is(tests.attempt('alice', $$insert into tournament_participants (tournament_id, username, is_ai, ai_level, seed_rating)
                                   values (tests.id('cup'), 'Yapay Zeka (5 kyu)', true, 5, 1100)$$), null, 'a computer participant joins');
select is((select username || '/' || seed_rating from tournament_participants where is_ai), 'Yapay Zeka (5 kyu)/1100',
  'under its own name and rating');

-- 7. User names: normalised, 3-24 characters, no invisible characters, one script.
create function tests.sign_up(name text) returns text language plpgsql as $$
begin
  insert into auth.users (email, encrypted_password, raw_user_meta_data)
  values (md5(name) || '@example.org', 'x', jsonb_build_object('username', name));
  return 'ok: ' || (select p.username from profiles p join auth.users u using (id) where u.email = md5(name) || '@example.org');
exception when others then
  return sqlstate || ': ' || split_part(sqlerrm, ':', 1);
end
$$;
create temporary table names (username text, expected text);
insert into names values
  ('  Çağrı Öztürk ',                 'ok: Çağrı Öztürk'),
  (U&'\00A0\3000ayşe\2003',          'ok: ayşe'),
  ('Ελένη',                           'ok: Ελένη'),
  ('Иван_1987',                       'ok: Иван_1987'),
  (U&'Jose\0301 Garci\0301a',         U&'ok: Jos\00E9 Garc\00EDa'),
  ('al',                              'P0001: username_invalid_length'),
  (repeat('x', 25),                   'P0001: username_invalid_length'),
  (U&'mallory\200B',                  'P0001: username_invalid_characters'),
  (U&'b\200Dob',                      'P0001: username_invalid_characters'),
  (U&'ev\00ADe',                      'P0001: username_invalid_characters'),
  (U&'ro\202Eot',                     'P0001: username_invalid_characters'),
  (U&'tab\0009bed',                   'P0001: username_invalid_characters'),
  (U&'non\00A0breaking',              'P0001: username_invalid_characters'),
  (U&'zeynep\FE0F',                  'P0001: username_invalid_characters'),
  (repeat(' ', 300) || 'bob',         'P0001: username_invalid_length'),
  (U&'\0430lice',                     'P0001: username_invalid_characters'),
  (U&'Bo\0440a',                      'P0001: username_invalid_characters'),
  (U&'Jose\0301 garci\0301a',         '23505: duplicate key value violates unique constraint "profiles_username_lower_key"');
select is(tests.sign_up(username), expected, format('sign-up as %s', expected)) from names;

-- 6. Sizes and rates.
select tests.attempt('mallory', format($$insert into online_games (board_size, black_user_id, white_user_id, black_username,
                                         white_username, inviter_id, status, sgf) values (9, %L, %L, 'm', 'a', %L, 'invited', %L)$$,
                                       tests.id('mallory'), tests.id('bob'), tests.id('mallory'), '(;SZ[9]C[' || repeat('x', 300000) || '])'))
  as oversized_insert \gset
select is(:'oversized_insert'::text, '22001: Oyun kaydı (SGF) en fazla 256 KiB olabilir.', 'a 300 KB SGF is refused');
insert into online_games (id, board_size, black_user_id, white_user_id, black_username, white_username, inviter_id,
                          status, sgf, is_varkande)
values (tests.id('card game'), 9, tests.id('mallory'), tests.id('bob'), 'm', 'b', tests.id('mallory'), 'active', '(;SZ[9])', true);
select is(tests.attempt('mallory', format($$update online_games set varkande_state = %L where id = tests.id('card game')$$,
                                          jsonb_build_object('pad', repeat('x', 300000)))),
  '22001: Kart varyantı durumu en fazla 256 KiB olabilir.', 'a 300 KB card state is refused');

select tests.attempt('mallory', $$insert into open_challenges (host_id, host_username, board_size)
                                  select tests.id('mallory'), 'm', 9 from generate_series(1, 19)$$);
select is(tests.attempt('mallory', $$insert into open_challenges (host_id, host_username, board_size) values (tests.id('mallory'), 'm', 9)$$),
  'P0001: Aynı anda en fazla 20 açık oyun ilanın olabilir.', 'the 21st open challenge is refused');

select tests.attempt('mallory', $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username,
                                                            inviter_id, status, sgf)
                                  select 9, tests.id('mallory'), tests.id('alice'), 'm', 'a', tests.id('mallory'), 'invited', '(;SZ[9])'
                                  from generate_series(1, 19)$$);
select is(tests.attempt('mallory', $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username,
                                                               inviter_id, status, sgf)
                                     values (9, tests.id('mallory'), tests.id('bob'), 'm', 'b', tests.id('mallory'), 'invited', '(;SZ[9])')$$),
  'P0001: Yanıt bekleyen en fazla 20 davetin olabilir.', 'the 21st unanswered invitation is refused');

select tests.attempt('mallory', $$insert into lobby_messages (user_id, username, content)
                                  select tests.id('mallory'), 'm', 'satır ' || n from generate_series(1, 28) n$$);
select is(tests.attempt('mallory', $$insert into lobby_messages (user_id, username, content) values (tests.id('mallory'), 'm', 'son')$$),
  'PT429: Dakikada en fazla 30 mesaj gönderebilirsin; biraz bekle.', 'the 31st chat line within a minute is refused');
select is(tests.attempt('alice', format($$insert into lobby_messages (user_id, username, content) values (tests.id('alice'), 'a', %L)$$,
                                        repeat('ş', 501))),
  '23514: new row for relation "lobby_messages" violates check constraint "lobby_messages_content_length"',
  'a chat line over 500 characters is refused');
select is(tests.attempt('alice', format($$insert into lobby_messages (user_id, username, content) values (tests.id('alice'), 'a', %L)$$,
                                        repeat('ş', 500))), null, 'one of 500 characters is stored');

select * from finish();
rollback;
