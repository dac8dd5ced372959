-- Who may read and write each table: every row of the matrix runs one
-- statement as one caller against the same fixture (rolled back after each
-- row) and names the outcome: rows seen or changed, or the SQLSTATE of the
-- refusal (42501 is PostgREST's 401/403).
begin;
\ir lib/helpers.psql

-- Fixture, written as the table owner.
select tests.create_user('alice'), tests.create_user('bob'), tests.create_user('carol');
-- erin signed up without a user name, so she has no profile yet.
insert into auth.users (id, email) values (tests.id('erin'), 'erin@example.org');

insert into online_games (id, board_size, black_user_id, white_user_id, black_username, white_username,
                          inviter_id, status, sgf, is_private)
values (tests.id('public game'), 19, tests.id('alice'), tests.id('bob'), 'alice', 'bob', tests.id('alice'), 'active', '(;SZ[19])', false),
       (tests.id('private game'), 19, tests.id('alice'), tests.id('bob'), 'alice', 'bob', tests.id('alice'), 'active', '(;SZ[19])', true),
       (tests.id('invitation'), 9, tests.id('bob'), tests.id('alice'), 'bob', 'alice', tests.id('alice'), 'invited', '(;SZ[9])', false);
insert into open_challenges (id, host_id, host_username, board_size)
values (tests.id('challenge'), tests.id('alice'), 'alice', 19);
insert into lobby_messages (user_id, username, content) values (tests.id('alice'), 'alice', 'selam');
insert into game_messages (game_id, user_id, username, content)
values (tests.id('public game'), tests.id('alice'), 'alice', 'iyi oyunlar'),
       (tests.id('private game'), tests.id('alice'), 'alice', 'gizli');
insert into tournaments (id, organizer_id, organizer_username, board_size)
values (tests.id('joining tournament'), tests.id('alice'), 'alice', 13);
insert into tournaments (id, organizer_id, organizer_username, board_size, status, round_count, current_round)
values (tests.id('active tournament'), tests.id('bob'), 'bob', 9, 'active', 1, 1);
insert into tournament_participants (id, tournament_id, user_id, username, is_ai, ai_level, seed_rating)
values (tests.id('alice entry'), tests.id('joining tournament'), tests.id('alice'), 'alice', false, null, 1500),
       (tests.id('computer entry'), tests.id('joining tournament'), null, 'Yapay Zeka', true, 3, 900),
       (tests.id('bob entry'), tests.id('active tournament'), tests.id('bob'), 'bob', false, null, 1500),
       (tests.id('carol entry'), tests.id('active tournament'), tests.id('carol'), 'carol', false, null, 1500);
insert into tournament_pairings (id, tournament_id, round_no, board_no, participant1_id, participant2_id)
values (tests.id('pairing'), tests.id('active tournament'), 1, 1, tests.id('bob entry'), tests.id('carol entry'));
insert into rengo_rooms (id, host_id, host_username, board_size, black1_user_id, black1_username)
values (tests.id('room'), tests.id('alice'), 'alice', 19, tests.id('alice'), 'alice');
insert into rengo_join_requests (id, room_id, user_id, username)
values (tests.id('bob request'), tests.id('room'), tests.id('bob'), 'bob');
insert into simul_sessions (id, host_id, host_username, board_size, host_color)
values (tests.id('simul'), tests.id('alice'), 'alice', 13, 'black');

create temporary table matrix (tbl text, actor text, action text, statement text, expected text);
insert into matrix values
  -- profiles: readable when signed in; a user creates only their own; nobody
  -- but the backend writes rating or rated_games_played.
  ('profiles', 'anon',    'reads',                      $$select * from profiles$$, 'error 42501'),
  ('profiles', 'carol',   'reads',                      $$select * from profiles$$, 'rows=3'),
  ('profiles', 'service', 'reads',                      $$select * from profiles$$, 'rows=3'),
  ('profiles', 'erin',    'creates her own',            $$insert into profiles (id, username) values (tests.id('erin'), 'erin')$$, 'rows=1'),
  ('profiles', 'alice',   'creates one for erin',       $$insert into profiles (id, username) values (tests.id('erin'), 'erin')$$, 'error 42501'),
  ('profiles', 'anon',    'creates one',                $$insert into profiles (id, username) values (tests.id('erin'), 'erin')$$, 'error 42501'),
  ('profiles', 'erin',    'creates hers with a rating', $$insert into profiles (id, username, rating) values (tests.id('erin'), 'erin', 3000)$$, 'error 42501'),
  ('profiles', 'alice',   'raises her rating',          $$update profiles set rating = 3000 where id = tests.id('alice')$$, 'error 42501'),
  ('profiles', 'alice',   'counts a rated game',        $$update profiles set rated_games_played = 9 where id = tests.id('alice')$$, 'error 42501'),
  ('profiles', 'alice',   'renames herself',            $$update profiles set username = 'alicia' where id = tests.id('alice')$$, 'error 42501'),
  ('profiles', 'alice',   'deletes her profile',        $$delete from profiles where id = tests.id('alice')$$, 'error 42501'),
  ('profiles', 'service', 'sets a rating',              $$update profiles set rating = 1600 where id = tests.id('alice')$$, 'rows=1'),

  -- online_games: players see their games, others only public running or
  -- finished ones; only players change a game; nobody deletes one.
  ('online_games', 'anon',    'reads',                              $$select * from online_games$$, 'error 42501'),
  ('online_games', 'alice',   'reads',                              $$select * from online_games$$, 'rows=3'),
  ('online_games', 'carol',   'reads',                              $$select * from online_games$$, 'rows=1'),
  ('online_games', 'service', 'reads',                              $$select * from online_games$$, 'rows=3'),
  ('online_games', 'carol',   'invites alice',                      $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username, inviter_id, status, sgf) values (19, tests.id('carol'), tests.id('alice'), 'carol', 'alice', tests.id('carol'), 'invited', 's')$$, 'rows=1'),
  ('online_games', 'carol',   'invites in alice''s name',           $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username, inviter_id, status, sgf) values (19, tests.id('carol'), tests.id('alice'), 'carol', 'alice', tests.id('alice'), 'invited', 's')$$, 'error 42501'),
  ('online_games', 'carol',   'pairs two others',                   $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username, inviter_id, status, sgf) values (19, tests.id('bob'), tests.id('alice'), 'bob', 'alice', tests.id('carol'), 'invited', 's')$$, 'error 42501'),
  ('online_games', 'carol',   'creates a running game',             $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username, inviter_id, status, sgf) values (19, tests.id('carol'), tests.id('alice'), 'carol', 'alice', tests.id('carol'), 'active', 's')$$, 'error 42501'),
  ('online_games', 'carol',   'creates a finished game',            $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username, inviter_id, status, sgf, is_ranked, result_text) values (19, tests.id('carol'), tests.id('alice'), 'carol', 'alice', tests.id('carol'), 'finished', 's', true, 'Siyah +Terk')$$, 'error 42501'),
  ('online_games', 'carol',   'invites herself',                    $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username, inviter_id, status, sgf) values (19, tests.id('carol'), tests.id('carol'), 'carol', 'carol', tests.id('carol'), 'invited', 's')$$, 'error 23514'),
  ('online_games', 'carol',   'tags a board of alice''s simul',     $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username, inviter_id, status, sgf, simul_session_id, simul_board_no) values (13, tests.id('carol'), tests.id('bob'), 'carol', 'bob', tests.id('carol'), 'invited', 's', tests.id('simul'), 1)$$, 'error 42501'),
  ('online_games', 'alice',   'adds a board to her simul',          $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username, inviter_id, status, sgf, simul_session_id, simul_board_no) values (13, tests.id('alice'), tests.id('bob'), 'alice', 'bob', tests.id('alice'), 'invited', 's', tests.id('simul'), 1)$$, 'rows=1'),
  ('online_games', 'anon',    'invites',                            $$insert into online_games (board_size, black_user_id, white_user_id, black_username, white_username, inviter_id, status, sgf) values (19, tests.id('carol'), tests.id('alice'), 'carol', 'alice', tests.id('carol'), 'invited', 's')$$, 'error 42501'),
  ('online_games', 'alice',   'plays a move',                       $$update online_games set sgf = '(;SZ[19];B[aa])', current_turn = 'white' where id = tests.id('public game')$$, 'rows=1'),
  ('online_games', 'carol',   'plays a move in a game she watches', $$update online_games set sgf = '(;SZ[19];B[aa])' where id = tests.id('public game')$$, 'rows=0'),
  ('online_games', 'anon',    'plays a move',                       $$update online_games set sgf = '(;SZ[19];B[aa])' where id = tests.id('public game')$$, 'error 42501'),
  ('online_games', 'bob',     'makes a game ranked',                $$update online_games set is_ranked = true where id = tests.id('public game')$$, 'error 42501'),
  ('online_games', 'bob',     'swaps the players',                  $$update online_games set black_user_id = tests.id('bob') where id = tests.id('public game')$$, 'error 42501'),
  ('online_games', 'alice',   'deletes a game',                     $$delete from online_games where id = tests.id('public game')$$, 'error 42501'),

  -- open_challenges: the host offers and withdraws; the backend takes them.
  ('open_challenges', 'anon',  'reads',                      $$select * from open_challenges$$, 'error 42501'),
  ('open_challenges', 'bob',   'reads',                      $$select * from open_challenges$$, 'rows=1'),
  ('open_challenges', 'bob',   'offers a game',              $$insert into open_challenges (host_id, host_username, board_size, status) values (tests.id('bob'), 'bob', 9, 'open')$$, 'rows=1'),
  ('open_challenges', 'bob',   'offers in alice''s name',    $$insert into open_challenges (host_id, host_username, board_size, status) values (tests.id('alice'), 'alice', 9, 'open')$$, 'error 42501'),
  ('open_challenges', 'bob',   'offers a taken one',         $$insert into open_challenges (host_id, host_username, board_size, status) values (tests.id('bob'), 'bob', 9, 'taken')$$, 'error 42501'),
  ('open_challenges', 'bob',   'offers a ranked 9x9 game',   $$insert into open_challenges (host_id, host_username, board_size, is_ranked) values (tests.id('bob'), 'bob', 9, true)$$, 'error 23514'),
  ('open_challenges', 'alice', 'withdraws hers',             $$update open_challenges set status = 'cancelled' where id = tests.id('challenge')$$, 'rows=1'),
  ('open_challenges', 'bob',   'withdraws alice''s',         $$update open_challenges set status = 'cancelled' where id = tests.id('challenge')$$, 'rows=0'),
  ('open_challenges', 'alice', 'marks hers taken',           $$update open_challenges set status = 'taken' where id = tests.id('challenge')$$, 'error 42501'),
  ('open_challenges', 'alice', 'links a game',               $$update open_challenges set created_online_game_id = tests.id('public game') where id = tests.id('challenge')$$, 'error 42501'),
  ('open_challenges', 'alice', 'deletes hers',               $$delete from open_challenges where id = tests.id('challenge')$$, 'error 42501'),

  -- lobby_messages: signed-in users read and post as themselves; messages stay.
  ('lobby_messages', 'anon',  'reads',                $$select * from lobby_messages$$, 'error 42501'),
  ('lobby_messages', 'carol', 'reads',                $$select * from lobby_messages$$, 'rows=1'),
  ('lobby_messages', 'carol', 'posts',                $$insert into lobby_messages (user_id, username, content) values (tests.id('carol'), 'carol', 'merhaba')$$, 'rows=1'),
  ('lobby_messages', 'carol', 'posts as alice',       $$insert into lobby_messages (user_id, username, content) values (tests.id('alice'), 'alice', 'merhaba')$$, 'error 42501'),
  ('lobby_messages', 'carol', 'posts a blank text',   $$insert into lobby_messages (user_id, username, content) values (tests.id('carol'), 'carol', '   ')$$, 'error 23514'),
  ('lobby_messages', 'anon',  'posts',                $$insert into lobby_messages (user_id, username, content) values (tests.id('carol'), 'carol', 'merhaba')$$, 'error 42501'),
  ('lobby_messages', 'alice', 'edits hers',           $$update lobby_messages set content = 'x'$$, 'error 42501'),
  ('lobby_messages', 'alice', 'deletes hers',         $$delete from lobby_messages$$, 'error 42501'),

  -- game_messages: whoever may see the game reads and posts, as themselves.
  ('game_messages', 'anon',  'reads',                            $$select * from game_messages$$, 'error 42501'),
  ('game_messages', 'alice', 'reads',                            $$select * from game_messages$$, 'rows=2'),
  ('game_messages', 'carol', 'reads',                            $$select * from game_messages$$, 'rows=1'),
  ('game_messages', 'carol', 'posts to a public game',           $$insert into game_messages (game_id, user_id, username, content) values (tests.id('public game'), tests.id('carol'), 'carol', 'güzel hamle')$$, 'rows=1'),
  ('game_messages', 'carol', 'posts to a private game',          $$insert into game_messages (game_id, user_id, username, content) values (tests.id('private game'), tests.id('carol'), 'carol', 'merhaba')$$, 'error 42501'),
  ('game_messages', 'bob',   'posts to his private game',        $$insert into game_messages (game_id, user_id, username, content) values (tests.id('private game'), tests.id('bob'), 'bob', 'merhaba')$$, 'rows=1'),
  ('game_messages', 'carol', 'posts as bob',                     $$insert into game_messages (game_id, user_id, username, content) values (tests.id('public game'), tests.id('bob'), 'bob', 'pes')$$, 'error 42501'),
  ('game_messages', 'alice', 'edits hers',                       $$update game_messages set content = 'x'$$, 'error 42501'),

  -- tournaments: users organize as themselves; states change only through
  -- the procedures.
  ('tournaments', 'anon',  'reads',                  $$select * from tournaments$$, 'error 42501'),
  ('tournaments', 'carol', 'reads',                  $$select * from tournaments$$, 'rows=2'),
  ('tournaments', 'carol', 'organizes one',          $$insert into tournaments (organizer_id, organizer_username, board_size, komi) values (tests.id('carol'), 'carol', 9, 6.5)$$, 'rows=1'),
  ('tournaments', 'carol', 'organizes for alice',    $$insert into tournaments (organizer_id, organizer_username, board_size, komi) values (tests.id('alice'), 'alice', 9, 6.5)$$, 'error 42501'),
  ('tournaments', 'carol', 'creates a started one',  $$insert into tournaments (organizer_id, organizer_username, board_size, status) values (tests.id('carol'), 'carol', 9, 'active')$$, 'error 42501'),
  ('tournaments', 'alice', 'starts hers directly',   $$update tournaments set status = 'active' where id = tests.id('joining tournament')$$, 'error 42501'),
  ('tournaments', 'alice', 'deletes hers',           $$delete from tournaments where id = tests.id('joining tournament')$$, 'error 42501'),

  -- tournament_participants: people join as themselves, the organizer adds
  -- and removes computers, a participant leaves only on their own, and only
  -- while the tournament takes entries.
  ('tournament_participants', 'anon',  'reads',                          $$select * from tournament_participants$$, 'error 42501'),
  ('tournament_participants', 'carol', 'reads',                          $$select * from tournament_participants$$, 'rows=4'),
  ('tournament_participants', 'carol', 'joins',                          $$insert into tournament_participants (tournament_id, user_id, username, is_ai, seed_rating) values (tests.id('joining tournament'), tests.id('carol'), 'carol', false, 1500)$$, 'rows=1'),
  ('tournament_participants', 'carol', 'signs bob up',                   $$insert into tournament_participants (tournament_id, user_id, username, is_ai, seed_rating) values (tests.id('joining tournament'), tests.id('bob'), 'bob', false, 1500)$$, 'error 42501'),
  ('tournament_participants', 'alice', 'joins her tournament twice',     $$insert into tournament_participants (tournament_id, user_id, username, is_ai, seed_rating) values (tests.id('joining tournament'), tests.id('alice'), 'alice', false, 1500)$$, 'error 23505'),
  ('tournament_participants', 'carol', 'adds a computer',                $$insert into tournament_participants (tournament_id, user_id, username, is_ai, ai_level, seed_rating) values (tests.id('joining tournament'), null, 'Yapay Zeka', true, 5, 1200)$$, 'error 42501'),
  ('tournament_participants', 'alice', 'adds a computer',                $$insert into tournament_participants (tournament_id, user_id, username, is_ai, ai_level, seed_rating) values (tests.id('joining tournament'), null, 'Yapay Zeka', true, 5, 1200)$$, 'rows=1'),
  ('tournament_participants', 'alice', 'adds a computer without level',  $$insert into tournament_participants (tournament_id, user_id, username, is_ai, seed_rating) values (tests.id('joining tournament'), null, 'Yapay Zeka', true, 1200)$$, 'error 23514'),
  ('tournament_participants', 'alice', 'joins a started tournament',     $$insert into tournament_participants (tournament_id, user_id, username, is_ai, seed_rating) values (tests.id('active tournament'), tests.id('alice'), 'alice', false, 1500)$$, 'error 42501'),
  ('tournament_participants', 'alice', 'removes the computer',           $$delete from tournament_participants where id = tests.id('computer entry')$$, 'rows=1'),
  ('tournament_participants', 'carol', 'removes the computer',           $$delete from tournament_participants where id = tests.id('computer entry')$$, 'rows=0'),
  ('tournament_participants', 'bob',   'removes alice',                  $$delete from tournament_participants where id = tests.id('alice entry')$$, 'rows=0'),
  ('tournament_participants', 'carol', 'leaves a started tournament',    $$delete from tournament_participants where id = tests.id('carol entry')$$, 'rows=0'),
  ('tournament_participants', 'alice', 'changes a seed rating',          $$update tournament_participants set seed_rating = 3000$$, 'error 42501'),

  -- tournament_pairings and standings: read-only for clients.
  ('tournament_pairings', 'anon',  'reads',                 $$select * from tournament_pairings$$, 'error 42501'),
  ('tournament_pairings', 'alice', 'reads',                 $$select * from tournament_pairings$$, 'rows=1'),
  ('tournament_pairings', 'bob',   'writes a pairing',      $$insert into tournament_pairings (tournament_id, round_no, board_no, participant1_id) values (tests.id('active tournament'), 2, 1, tests.id('bob entry'))$$, 'error 42501'),
  ('tournament_pairings', 'bob',   'declares himself winner', $$update tournament_pairings set status = 'finished', winner_participant_id = tests.id('bob entry')$$, 'error 42501'),
  ('tournament_pairings', 'bob',   'deletes a pairing',     $$delete from tournament_pairings$$, 'error 42501'),
  ('tournament_standings', 'anon', 'reads',                 $$select * from tournament_standings$$, 'error 42501'),
  ('tournament_standings', 'carol', 'reads',                $$select * from tournament_standings$$, 'rows=4'),

  -- rengo_rooms: users open rooms seated as themselves; only the host seats
  -- players (who asked to join), starts or cancels.
  ('rengo_rooms', 'anon',  'reads',                        $$select * from rengo_rooms$$, 'error 42501'),
  ('rengo_rooms', 'carol', 'reads',                        $$select * from rengo_rooms$$, 'rows=1'),
  ('rengo_rooms', 'carol', 'opens a room as White',        $$insert into rengo_rooms (host_id, host_username, board_size, komi, white1_user_id, white1_username) values (tests.id('carol'), 'carol', 19, 6.5, tests.id('carol'), 'carol')$$, 'rows=1'),
  ('rengo_rooms', 'carol', 'opens a room without a seat',  $$insert into rengo_rooms (host_id, host_username, board_size) values (tests.id('carol'), 'carol', 19)$$, 'error 42501'),
  ('rengo_rooms', 'carol', 'opens a room seating bob',     $$insert into rengo_rooms (host_id, host_username, board_size, black1_user_id, black1_username, white1_user_id, white1_username) values (tests.id('carol'), 'carol', 19, tests.id('carol'), 'carol', tests.id('bob'), 'bob')$$, 'error 42501'),
  ('rengo_rooms', 'carol', 'opens a room for alice',       $$insert into rengo_rooms (host_id, host_username, board_size, black1_user_id, black1_username) values (tests.id('alice'), 'alice', 19, tests.id('alice'), 'alice')$$, 'error 42501'),
  ('rengo_rooms', 'alice', 'seats bob, who asked',         $$update rengo_rooms set white1_user_id = tests.id('bob'), white1_username = 'bob' where id = tests.id('room')$$, 'rows=1'),
  ('rengo_rooms', 'alice', 'seats carol, who did not ask', $$update rengo_rooms set white1_user_id = tests.id('carol'), white1_username = 'carol' where id = tests.id('room')$$, 'error 42501'),
  ('rengo_rooms', 'bob',   'seats himself',                $$update rengo_rooms set white1_user_id = tests.id('bob'), white1_username = 'bob' where id = tests.id('room')$$, 'rows=0'),
  ('rengo_rooms', 'alice', 'cancels her room',             $$update rengo_rooms set status = 'cancelled' where id = tests.id('room')$$, 'rows=1'),
  ('rengo_rooms', 'bob',   'cancels alice''s room',        $$update rengo_rooms set status = 'cancelled' where id = tests.id('room')$$, 'rows=0'),
  ('rengo_rooms', 'alice', 'starts a room with empty seats', $$update rengo_rooms set status = 'active' where id = tests.id('room')$$, 'error 42501'),
  ('rengo_rooms', 'alice', 'deletes her room',             $$delete from rengo_rooms where id = tests.id('room')$$, 'error 42501'),

  -- rengo_join_requests: users ask as themselves; requester and host read;
  -- only the host answers.
  ('rengo_join_requests', 'anon',  'reads',                   $$select * from rengo_join_requests$$, 'error 42501'),
  ('rengo_join_requests', 'bob',   'reads',                   $$select * from rengo_join_requests$$, 'rows=1'),
  ('rengo_join_requests', 'alice', 'reads',                   $$select * from rengo_join_requests$$, 'rows=1'),
  ('rengo_join_requests', 'carol', 'reads',                   $$select * from rengo_join_requests$$, 'rows=0'),
  ('rengo_join_requests', 'carol', 'asks to join',            $$insert into rengo_join_requests (room_id, user_id, username) values (tests.id('room'), tests.id('carol'), 'carol')$$, 'rows=1'),
  ('rengo_join_requests', 'carol', 'asks in bob''s name',     $$insert into rengo_join_requests (room_id, user_id, username) values (tests.id('room'), tests.id('bob'), 'bob')$$, 'error 42501'),
  ('rengo_join_requests', 'bob',   'asks twice',              $$insert into rengo_join_requests (room_id, user_id, username) values (tests.id('room'), tests.id('bob'), 'bob')$$, 'error 23505'),
  ('rengo_join_requests', 'alice', 'asks to join her room',   $$insert into rengo_join_requests (room_id, user_id, username) values (tests.id('room'), tests.id('alice'), 'alice')$$, 'error 42501'),
  ('rengo_join_requests', 'carol', 'asks accepted',           $$insert into rengo_join_requests (room_id, user_id, username, status) values (tests.id('room'), tests.id('carol'), 'carol', 'accepted')$$, 'error 42501'),
  ('rengo_join_requests', 'alice', 'accepts bob',             $$update rengo_join_requests set status = 'accepted' where id = tests.id('bob request')$$, 'rows=1'),
  ('rengo_join_requests', 'bob',   'accepts himself',         $$update rengo_join_requests set status = 'accepted' where id = tests.id('bob request')$$, 'error 42501'),
  ('rengo_join_requests', 'bob',   'moves his request',       $$update rengo_join_requests set room_id = tests.id('room') where id = tests.id('bob request')$$, 'error 42501'),
  ('rengo_join_requests', 'bob',   'withdraws by deleting',   $$delete from rengo_join_requests where id = tests.id('bob request')$$, 'error 42501'),

  -- simul_sessions: the host alone reads and changes them.
  ('simul_sessions', 'anon',  'reads',                   $$select * from simul_sessions$$, 'error 42501'),
  ('simul_sessions', 'alice', 'reads',                   $$select * from simul_sessions$$, 'rows=1'),
  ('simul_sessions', 'bob',   'reads',                   $$select * from simul_sessions$$, 'rows=0'),
  ('simul_sessions', 'bob',   'starts one',              $$insert into simul_sessions (host_id, host_username, board_size, komi, status, host_color) values (tests.id('bob'), 'bob', 9, 6.5, 'active', 'white')$$, 'rows=1'),
  ('simul_sessions', 'bob',   'starts one for alice',    $$insert into simul_sessions (host_id, host_username, board_size, komi, status, host_color) values (tests.id('alice'), 'alice', 9, 6.5, 'active', 'white')$$, 'error 42501'),
  ('simul_sessions', 'alice', 'marks hers finished',     $$update simul_sessions set status = 'finished', updated_at = now() where id = tests.id('simul')$$, 'rows=1'),
  ('simul_sessions', 'bob',   'marks alice''s finished', $$update simul_sessions set status = 'finished' where id = tests.id('simul')$$, 'rows=0'),
  ('simul_sessions', 'alice', 'hands hers to bob',       $$update simul_sessions set host_id = tests.id('bob') where id = tests.id('simul')$$, 'error 42501'),
  ('simul_sessions', 'alice', 'deletes hers',            $$delete from simul_sessions where id = tests.id('simul')$$, 'error 42501');

select plan((select count(*)::integer from matrix));

select is(tests.outcome(actor, statement), expected, format('%s: %s %s', tbl, actor, action))
from matrix;

select * from finish();
rollback;
