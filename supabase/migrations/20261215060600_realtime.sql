-- Every table the application follows is in the realtime publication. Full
-- replica identity makes updates and deletes carry the whole old row, so
-- filters on columns other than the key also match those events.
do $$
declare
  table_name text;
begin
  if not exists (select 1 from pg_publication where pubname = 'supabase_realtime') then
    create publication supabase_realtime;
  end if;
  foreach table_name in array array[
    'profiles', 'online_games', 'open_challenges', 'lobby_messages', 'game_messages',
    'tournaments', 'tournament_participants', 'tournament_pairings',
    'rengo_rooms', 'rengo_join_requests', 'simul_sessions']
  loop
    execute format('alter table public.%I replica identity full', table_name);
    if not exists (select 1 from pg_publication_tables
                   where pubname = 'supabase_realtime' and schemaname = 'public' and tablename = table_name) then
      execute format('alter publication supabase_realtime add table public.%I', table_name);
    end if;
  end loop;
end
$$;
