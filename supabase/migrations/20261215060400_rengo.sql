-- Rengo: rooms of four seats (two per colour) filled by the host from join
-- requests; a full room starts one online game with four players.

create table public.rengo_rooms (
  id              uuid primary key default gen_random_uuid(),
  host_id         uuid not null references auth.users (id) on delete cascade,
  host_username   text not null,
  board_size      integer not null check (board_size in (9, 13, 19)),
  komi            numeric not null default 6.5,
  status          text not null default 'forming' check (status in ('forming', 'active', 'cancelled')),
  black1_user_id  uuid references auth.users (id) on delete set null,
  black1_username text,
  white1_user_id  uuid references auth.users (id) on delete set null,
  white1_username text,
  black2_user_id  uuid references auth.users (id) on delete set null,
  black2_username text,
  white2_user_id  uuid references auth.users (id) on delete set null,
  white2_username text,
  game_id         uuid references public.online_games (id) on delete set null,
  created_at      timestamptz not null default now(),
  updated_at      timestamptz not null default now(),
  constraint rengo_rooms_seat_names check (
    (black1_user_id is null) = (black1_username is null)
    and (white1_user_id is null) = (white1_username is null)
    and (black2_user_id is null) = (black2_username is null)
    and (white2_user_id is null) = (white2_username is null)),
  constraint rengo_rooms_one_seat_per_user check (
    (black1_user_id <> white1_user_id) is not false and (black1_user_id <> black2_user_id) is not false
    and (black1_user_id <> white2_user_id) is not false and (white1_user_id <> black2_user_id) is not false
    and (white1_user_id <> white2_user_id) is not false and (black2_user_id <> white2_user_id) is not false)
);

create index rengo_rooms_listed_idx on public.rengo_rooms (created_at desc) where status <> 'cancelled';

create table public.rengo_join_requests (
  id         uuid primary key default gen_random_uuid(),
  room_id    uuid not null references public.rengo_rooms (id) on delete cascade,
  user_id    uuid not null references auth.users (id) on delete cascade,
  username   text not null,
  status     text not null default 'pending' check (status in ('pending', 'accepted', 'declined')),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- A declined user may ask again, but never has two open requests for a room.
create unique index rengo_join_requests_one_pending
  on public.rengo_join_requests (room_id, user_id) where status = 'pending';

-- Room changes that depend on the old row. The row policy already limits
-- updates to the host. Seats change only while the room forms, and only to
-- the host or users who asked to join; a room starts only when full and
-- linked to the rengo game of exactly its four seats.
create or replace function public.guard_rengo_room_update()
returns trigger
language plpgsql
set search_path = public
as $$
declare
  old_seats constant uuid[] := array[old.black1_user_id, old.white1_user_id, old.black2_user_id, old.white2_user_id];
  new_seats constant uuid[] := array[new.black1_user_id, new.white1_user_id, new.black2_user_id, new.white2_user_id];
  seats_changed constant boolean := old_seats is distinct from new_seats;
  game_changed constant boolean := new.game_id is distinct from old.game_id;
  seat uuid;
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  if old.status = 'cancelled' then
    raise exception 'Bu oda iptal edildi, artık değiştirilemez.' using errcode = '42501';
  end if;

  if old.status = 'active' then
    if new.status not in ('active', 'cancelled') or seats_changed or game_changed then
      raise exception 'Başlamış bir oda yalnızca iptal edilebilir.' using errcode = '42501';
    end if;
    return new;
  end if;

  -- The room is forming.
  if new.status = 'cancelled' then
    if seats_changed or game_changed then
      raise exception 'Oda iptal edilirken koltukları değiştirilemez.' using errcode = '42501';
    end if;
    return new;
  end if;

  if new.status = 'active' then
    if seats_changed then
      raise exception 'Oda başlatılırken koltukları değiştirilemez.' using errcode = '42501';
    end if;
    if array_position(new_seats, null) is not null then
      raise exception 'Oyunu başlatmak için 4 koltuğun da dolu olması gerekiyor.' using errcode = '42501';
    end if;
    if not exists (select 1 from public.online_games g
                   where g.id = new.game_id and g.is_rengo and g.inviter_id = old.host_id
                     and g.black_user_id = new.black1_user_id and g.white_user_id = new.white1_user_id
                     and g.black2_user_id = new.black2_user_id and g.white2_user_id = new.white2_user_id) then
      raise exception 'Oda yalnızca kendi koltuklarının rengo oyunuyla başlatılabilir.' using errcode = '42501';
    end if;
    return new;
  end if;

  -- Still forming: only the seats change.
  if game_changed then
    raise exception 'Oyun bağlantısı yalnızca oda başlarken verilir.' using errcode = '42501';
  end if;
  if old.host_id <> all (array_remove(new_seats, null)) then
    raise exception 'Oda sahibi kendi koltuğunu bırakamaz.' using errcode = '42501';
  end if;
  foreach seat in array array_remove(new_seats, null) loop
    if seat <> all (array_remove(old_seats, null))
       and not exists (select 1 from public.rengo_join_requests r
                       where r.room_id = old.id and r.user_id = seat
                         and r.status in ('pending', 'accepted')) then
      raise exception 'Koltuğa yalnızca katılma isteği gönderen biri oturtulabilir.' using errcode = '42501';
    end if;
  end loop;
  return new;
end;
$$;

create or replace function public.guard_rengo_request_update()
returns trigger
language plpgsql
set search_path = public
as $$
begin
  if current_user in ('anon', 'authenticated')
     and (old.status <> 'pending' or new.status not in ('accepted', 'declined')) then
    raise exception 'Yalnızca bekleyen bir istek kabul edilebilir ya da reddedilebilir.' using errcode = '42501';
  end if;
  return new;
end;
$$;

revoke all on function public.guard_rengo_room_update() from public, anon, authenticated;
revoke all on function public.guard_rengo_request_update() from public, anon, authenticated;

-- Host and seat names from the profiles, also when the host changes seats.
create trigger rengo_rooms_0_stamp_server_fields
  before insert or update on public.rengo_rooms
  for each row execute function public.stamp_server_fields();

create trigger rengo_join_requests_0_stamp_server_fields
  before insert on public.rengo_join_requests
  for each row execute function public.stamp_server_fields();

create trigger rengo_rooms_a_guard_update
  before update on public.rengo_rooms
  for each row execute function public.guard_rengo_room_update();

create trigger rengo_rooms_b_set_updated_at
  before update on public.rengo_rooms
  for each row execute function public.set_updated_at();

create trigger rengo_join_requests_a_guard_update
  before update on public.rengo_join_requests
  for each row execute function public.guard_rengo_request_update();

create trigger rengo_join_requests_b_set_updated_at
  before update on public.rengo_join_requests
  for each row execute function public.set_updated_at();

alter table public.rengo_rooms enable row level security;

create policy "signed-in users read rengo rooms"
  on public.rengo_rooms for select to authenticated
  using (true);

create policy "users open rooms seated as themselves"
  on public.rengo_rooms for insert to authenticated
  with check (
    host_id = (select auth.uid())
    and status = 'forming'
    and num_nonnulls(black1_user_id, white1_user_id, black2_user_id, white2_user_id) = 1
    and host_id in (black1_user_id, white1_user_id, black2_user_id, white2_user_id)
  );

create policy "only the host changes a room"
  on public.rengo_rooms for update to authenticated
  using (host_id = (select auth.uid()))
  with check (host_id = (select auth.uid()));

alter table public.rengo_join_requests enable row level security;

create policy "requesters and the room's host read requests"
  on public.rengo_join_requests for select to authenticated
  using (
    user_id = (select auth.uid())
    or exists (select 1 from public.rengo_rooms r
               where r.id = rengo_join_requests.room_id and r.host_id = (select auth.uid()))
  );

create policy "users ask to join forming rooms as themselves"
  on public.rengo_join_requests for insert to authenticated
  with check (
    user_id = (select auth.uid())
    and status = 'pending'
    and exists (select 1 from public.rengo_rooms r
                where r.id = rengo_join_requests.room_id and r.status = 'forming'
                  and r.host_id <> (select auth.uid())
                  and (select auth.uid()) <> all (array_remove(
                        array[r.black1_user_id, r.white1_user_id, r.black2_user_id, r.white2_user_id], null)))
  );

create policy "only the room's host answers requests"
  on public.rengo_join_requests for update to authenticated
  using (exists (select 1 from public.rengo_rooms r
                 where r.id = rengo_join_requests.room_id and r.host_id = (select auth.uid())))
  with check (exists (select 1 from public.rengo_rooms r
                      where r.id = rengo_join_requests.room_id and r.host_id = (select auth.uid())));

-- The rengo game itself: created by the host of a forming room, with exactly
-- the room's four seats.
create policy "hosts start the rengo game of their room"
  on public.online_games for insert to authenticated
  with check (
    inviter_id = (select auth.uid())
    and is_rengo
    and status = 'active'
    and simul_session_id is null
    and exists (select 1 from public.rengo_rooms r
                where r.host_id = (select auth.uid()) and r.status = 'forming'
                  and r.black1_user_id = online_games.black_user_id
                  and r.white1_user_id = online_games.white_user_id
                  and r.black2_user_id = online_games.black2_user_id
                  and r.white2_user_id = online_games.white2_user_id)
  );

revoke all on table public.rengo_rooms from anon, authenticated;
grant select on table public.rengo_rooms to authenticated;
grant insert (host_id, host_username, board_size, komi,
              black1_user_id, black1_username, white1_user_id, white1_username,
              black2_user_id, black2_username, white2_user_id, white2_username)
  on table public.rengo_rooms to authenticated;
grant update (status, game_id, updated_at,
              black1_user_id, black1_username, white1_user_id, white1_username,
              black2_user_id, black2_username, white2_user_id, white2_username)
  on table public.rengo_rooms to authenticated;
grant all on table public.rengo_rooms to service_role;

revoke all on table public.rengo_join_requests from anon, authenticated;
grant select on table public.rengo_join_requests to authenticated;
grant insert (room_id, user_id, username) on table public.rengo_join_requests to authenticated;
grant update (status, updated_at) on table public.rengo_join_requests to authenticated;
grant all on table public.rengo_join_requests to service_role;
