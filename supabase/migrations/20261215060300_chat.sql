-- Lobby chat and per-game chat. Messages are written once and never changed.

create table public.lobby_messages (
  id         uuid primary key default gen_random_uuid(),
  user_id    uuid not null references auth.users (id) on delete cascade,
  username   text not null,
  -- As long as the chat inputs allow.
  content    text not null constraint lobby_messages_content_length
             check (btrim(content) <> '' and char_length(content) <= 500),
  created_at timestamptz not null default now()
);

create index lobby_messages_created_idx on public.lobby_messages (created_at desc);
create index lobby_messages_user_idx on public.lobby_messages (user_id, created_at);

-- The sender's name from the profiles; at most 30 lines a minute per user.
create trigger lobby_messages_0_stamp_server_fields
  before insert on public.lobby_messages
  for each row execute function public.stamp_server_fields();

alter table public.lobby_messages enable row level security;

create policy "signed-in users read the lobby chat"
  on public.lobby_messages for select to authenticated
  using (true);

create policy "users post lobby messages as themselves"
  on public.lobby_messages for insert to authenticated
  with check (user_id = (select auth.uid()));

revoke all on table public.lobby_messages from anon, authenticated;
grant select on table public.lobby_messages to authenticated;
grant insert (user_id, username, content) on table public.lobby_messages to authenticated;
grant all on table public.lobby_messages to service_role;

create table public.game_messages (
  id         uuid primary key default gen_random_uuid(),
  game_id    uuid not null references public.online_games (id) on delete cascade,
  user_id    uuid not null references auth.users (id) on delete cascade,
  username   text not null,
  content    text not null constraint game_messages_content_length
             check (btrim(content) <> '' and char_length(content) <= 500),
  created_at timestamptz not null default now()
);

create index game_messages_game_idx on public.game_messages (game_id, created_at desc);
create index game_messages_user_idx on public.game_messages (user_id, created_at);

create trigger game_messages_0_stamp_server_fields
  before insert on public.game_messages
  for each row execute function public.stamp_server_fields();

alter table public.game_messages enable row level security;

-- A game's chat is open to whoever may see the game: its players, and
-- spectators of public games (the game table's own policy decides).
create policy "readers of a game read its chat"
  on public.game_messages for select to authenticated
  using (exists (select 1 from public.online_games g where g.id = game_messages.game_id));

create policy "users post game messages as themselves"
  on public.game_messages for insert to authenticated
  with check (
    user_id = (select auth.uid())
    and exists (select 1 from public.online_games g where g.id = game_messages.game_id)
  );

revoke all on table public.game_messages from anon, authenticated;
grant select on table public.game_messages to authenticated;
grant insert (game_id, user_id, username, content) on table public.game_messages to authenticated;
grant all on table public.game_messages to service_role;
