-- The shape clients rely on: tables, columns, defaults, the view, the unique
-- name index, the procedures' named parameters and the realtime publication.
begin;
\ir lib/helpers.psql
select plan(43);

select tables_are('public', array[
  'profiles', 'online_games', 'open_challenges', 'lobby_messages', 'game_messages',
  'tournaments', 'tournament_participants', 'tournament_pairings',
  'rengo_rooms', 'rengo_join_requests', 'simul_sessions'],
  'exactly the application''s tables live in public');
select views_are('public', array['tournament_standings'], 'the standings view exists');

select columns_are('public', 'profiles',
  array['id', 'username', 'rating', 'rated_games_played', 'created_at', 'updated_at']);
select columns_are('public', 'online_games', array[
  'id', 'board_size', 'komi', 'handicap_stones', 'black_user_id', 'white_user_id', 'black_username',
  'white_username', 'inviter_id', 'status', 'sgf', 'current_turn', 'result_text', 'simul_session_id',
  'simul_board_no', 'is_ranked', 'is_private', 'is_rengo', 'is_memory_mode', 'black2_user_id',
  'black2_username', 'white2_user_id', 'white2_username', 'is_varkande', 'varkande_state', 'varkande_state_version',
  'rated_at', 'created_at', 'updated_at']);
select columns_are('public', 'open_challenges', array[
  'id', 'host_id', 'host_username', 'board_size', 'komi', 'is_ranked', 'is_memory_mode', 'is_varkande',
  'status', 'created_online_game_id', 'created_at', 'updated_at']);
select columns_are('public', 'lobby_messages', array['id', 'user_id', 'username', 'content', 'created_at']);
select columns_are('public', 'game_messages', array['id', 'game_id', 'user_id', 'username', 'content', 'created_at']);
select columns_are('public', 'tournaments', array[
  'id', 'organizer_id', 'organizer_username', 'board_size', 'komi', 'status', 'round_count',
  'current_round', 'created_at', 'updated_at']);
select columns_are('public', 'tournament_participants', array[
  'id', 'tournament_id', 'user_id', 'username', 'is_ai', 'ai_level', 'seed_rating', 'created_at']);
select columns_are('public', 'tournament_pairings', array[
  'id', 'tournament_id', 'round_no', 'board_no', 'participant1_id', 'participant2_id', 'online_game_id',
  'status', 'winner_participant_id', 'created_at', 'updated_at']);
select columns_are('public', 'tournament_standings', array[
  'participant_id', 'tournament_id', 'user_id', 'username', 'is_ai', 'ai_level', 'seed_rating', 'wins', 'byes']);
select columns_are('public', 'rengo_rooms', array[
  'id', 'host_id', 'host_username', 'board_size', 'komi', 'status',
  'black1_user_id', 'black1_username', 'white1_user_id', 'white1_username',
  'black2_user_id', 'black2_username', 'white2_user_id', 'white2_username',
  'game_id', 'created_at', 'updated_at']);
select columns_are('public', 'rengo_join_requests', array[
  'id', 'room_id', 'user_id', 'username', 'status', 'created_at', 'updated_at']);
select columns_are('public', 'simul_sessions', array[
  'id', 'host_id', 'host_username', 'board_size', 'komi', 'status', 'host_color', 'created_at', 'updated_at']);

-- Defaults the clients leave to the backend.
select col_default_is('public', 'profiles', 'rating', '1500', 'profiles.rating defaults to 1500');
select col_default_is('public', 'online_games', 'status', 'invited'::text, 'online_games.status defaults to invited');
select col_default_is('public', 'open_challenges', 'status', 'open'::text, 'open_challenges.status defaults to open');
select col_default_is('public', 'tournaments', 'status', 'joining'::text, 'tournaments.status defaults to joining');
select col_default_is('public', 'tournaments', 'current_round', '0', 'tournaments.current_round defaults to 0');
select col_default_is('public', 'rengo_rooms', 'status', 'forming'::text, 'rengo_rooms.status defaults to forming');
select col_default_is('public', 'rengo_join_requests', 'status', 'pending'::text, 'rengo_join_requests.status defaults to pending');
select col_default_is('public', 'simul_sessions', 'status', 'active'::text, 'simul_sessions.status defaults to active');

select is(
  (select count(*)::integer from information_schema.columns
    where table_schema = 'public' and data_type = 'boolean' and column_default is distinct from 'false'
      and table_name in (select tablename from pg_tables where schemaname = 'public')),
  0, 'every boolean column defaults to false');
select is(
  (select count(*)::integer from information_schema.columns
    where table_schema = 'public' and column_name in ('id', 'created_at')
      and column_default is null and table_name <> 'profiles'
      and table_name in (select tablename from pg_tables where schemaname = 'public')),
  0, 'the backend sets id and created_at of every table');

select index_is_unique('public', 'profiles', 'profiles_username_lower_key', 'the user name index is unique');
select is(
  (select pg_get_indexdef('public.profiles_username_lower_key'::regclass) ~ 'lower\(username\)'),
  true, 'the user name index ignores case');

select is(
  (select array_agg(tablename::text order by tablename) from pg_publication_tables
    where pubname = 'supabase_realtime' and schemaname = 'public'),
  array['game_messages', 'lobby_messages', 'online_games', 'open_challenges', 'profiles',
        'rengo_join_requests', 'rengo_rooms', 'simul_sessions', 'tournament_pairings',
        'tournament_participants', 'tournaments'],
  'every table is in the realtime publication');

select is(
  (select array_agg(relname::text order by relname) from pg_class
    where relnamespace = 'public'::regnamespace and relkind = 'r' and not relrowsecurity),
  null, 'row-level security is enabled on every table');

-- Procedures with the parameter names the clients send.
select function_returns('public', 'email_for_username', array['text'], 'text');
select is((select proargnames from pg_proc where oid = 'public.email_for_username(text)'::regprocedure),
  array['p_username'], 'email_for_username takes p_username');
select function_returns('public', 'join_open_challenge', array['uuid', 'jsonb'], 'online_games');
select is((select proargnames from pg_proc where oid = 'public.join_open_challenge(uuid, jsonb)'::regprocedure),
  array['p_challenge_id', 'p_varkande_state'], 'join_open_challenge takes p_challenge_id');
select is((select pronargdefaults from pg_proc where oid = 'public.join_open_challenge(uuid, jsonb)'::regprocedure),
  1::smallint, 'the variant state of join_open_challenge is optional');
select function_returns('public', 'start_tournament', array['uuid'], 'tournaments');
select is((select proargnames from pg_proc where oid = 'public.start_tournament(uuid)'::regprocedure),
  array['p_tournament_id'], 'start_tournament takes p_tournament_id');
select function_returns('public', 'create_round_pairings', array['uuid', 'integer', 'jsonb'], 'setof tournament_pairings');
select is((select proargnames from pg_proc where oid = 'public.create_round_pairings(uuid, integer, jsonb)'::regprocedure),
  array['p_tournament_id', 'p_round_no', 'p_pairings'], 'create_round_pairings takes its three parameters');
select function_returns('public', 'report_pairing_result', array['uuid', 'uuid'], 'tournament_pairings');
select is((select proargnames from pg_proc where oid = 'public.report_pairing_result(uuid, uuid)'::regprocedure),
  array['p_pairing_id', 'p_winner_participant_id'], 'report_pairing_result takes its two parameters');
select function_returns('public', 'finish_tournament', array['uuid'], 'tournaments');
select is((select proargnames from pg_proc where oid = 'public.finish_tournament(uuid)'::regprocedure),
  array['p_tournament_id'], 'finish_tournament takes p_tournament_id');

-- Only the six procedures are callable through the API; helpers and trigger
-- functions are not.
select is(
  (select array_agg(p.proname::text order by p.proname) from pg_proc p
    where p.pronamespace = 'public'::regnamespace and has_function_privilege('authenticated', p.oid, 'execute')),
  array['create_round_pairings', 'email_for_username', 'finish_tournament', 'join_open_challenge',
        'report_pairing_result', 'start_tournament'],
  'signed-in users can call exactly the remote procedures');
select is(
  (select array_agg(p.proname::text order by p.proname) from pg_proc p
    where p.pronamespace = 'public'::regnamespace and has_function_privilege('anon', p.oid, 'execute')),
  array['email_for_username'], 'without a session only email_for_username is callable');

select * from finish();
rollback;
