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
  -- "withdrawn": the requester took a pending request back.
  status     text not null default 'pending' check (status in ('pending', 'accepted', 'declined', 'withdrawn')),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- A declined user may ask again, but never has two open requests for a room.
create unique index rengo_join_requests_one_pending
  on public.rengo_join_requests (room_id, user_id) where status = 'pending';

-- How long a forming room's host may stay silent before the room counts as
-- abandoned. The host's client touches the room (updated_at) every minute
-- while it shows the room or the rooms list; a host who closed the window
-- stops doing so, and after this delay the players seated in the room, and
-- those waiting for an answer, may close it. In `private`: the row policies
-- call it, the API does not expose it.
create or replace function private.rengo_host_absence_delay()
returns interval
language sql
immutable
as $$ select interval '3 minutes' $$;

grant execute on function private.rengo_host_absence_delay() to authenticated;

-- Room changes that depend on the old row. The row policies let the host
-- change the room, a seated player leave it, and — once the host has been
-- silent for rengo_host_absence_delay() — its players and requesters close
-- it. Seats change only while the room forms, and only to the host or users
-- with a pending request; a room starts only when full and linked to the
-- rengo game of exactly its four seats.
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
  me constant uuid := auth.uid();
  seat uuid;
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  -- Seating and withdrawing a request are decided one after the other.
  perform pg_advisory_xact_lock(hashtext('rengo room ' || old.id));
  if old.status = 'cancelled' then
    raise exception 'Bu oda iptal edildi, artık değiştirilemez.' using errcode = '42501';
  end if;

  if me is distinct from old.host_id then
    if old.status <> 'forming' or game_changed then
      raise exception 'Odayı yalnızca host değiştirebilir.' using errcode = '42501';
    end if;
    if new.status = 'cancelled' and not seats_changed then
      if old.updated_at > now() - private.rengo_host_absence_delay() then
        raise exception 'Odayı yalnızca host kapatabilir; host 3 dakika ortada olmazsa oyuncular da kapatabilir.'
          using errcode = '42501';
      end if;
      return new;
    end if;
    -- Leaving: my own seat emptied, nothing else.
    if new.status <> 'forming' or me <> all (array_remove(old_seats, null))
       or new_seats is distinct from array_replace(old_seats, me, null) then
      raise exception 'Odadan yalnızca kendi koltuğunu bırakarak ayrılabilirsin.' using errcode = '42501';
    end if;
    return new;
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

  -- Still forming: only the seats change (or nothing: the host's client
  -- touching the room to show it is still there).
  if game_changed then
    raise exception 'Oyun bağlantısı yalnızca oda başlarken verilir.' using errcode = '42501';
  end if;
  if old.host_id <> all (array_remove(new_seats, null)) then
    raise exception 'Oda sahibi kendi koltuğunu bırakamaz.' using errcode = '42501';
  end if;
  -- A new occupant must be waiting for an answer now: someone who left the
  -- room, or took their request back, is not seated again without asking.
  foreach seat in array array_remove(new_seats, null) loop
    if seat <> all (array_remove(old_seats, null))
       and not exists (select 1 from public.rengo_join_requests r
                       where r.room_id = old.id and r.user_id = seat and r.status = 'pending') then
      raise exception 'Koltuğa yalnızca katılma isteği gönderen biri oturtulabilir.' using errcode = '42501';
    end if;
  end loop;
  return new;
end;
$$;

-- The host answers a pending request; the requester may take it back while
-- not seated yet.
create or replace function public.guard_rengo_request_update()
returns trigger
language plpgsql
set search_path = public
as $$
declare
  me constant uuid := auth.uid();
  room public.rengo_rooms;
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  perform pg_advisory_xact_lock(hashtext('rengo room ' || old.room_id));
  if old.status <> 'pending' then
    raise exception 'Yalnızca bekleyen bir istek kabul edilebilir ya da reddedilebilir.' using errcode = '42501';
  end if;
  select * into room from public.rengo_rooms where id = old.room_id;
  if me = room.host_id then
    if new.status not in ('accepted', 'declined') then
      raise exception 'Yalnızca bekleyen bir istek kabul edilebilir ya da reddedilebilir.' using errcode = '42501';
    end if;
    return new;
  end if;
  if me is distinct from old.user_id or new.status <> 'withdrawn' then
    raise exception 'Katılma isteğini yalnızca oda sahibi cevaplayabilir.' using errcode = '42501';
  end if;
  if me = any (array[room.black1_user_id, room.white1_user_id, room.black2_user_id, room.white2_user_id]) then
    raise exception 'Koltuğa oturtuldun; isteğini geri alamazsın, odadan ayrılabilirsin.' using errcode = '42501';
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

-- What else may change is the guard's to decide: a seated player leaves; a
-- room whose host has gone silent is closed by those it keeps waiting.
create policy "players leave forming rooms and close abandoned ones"
  on public.rengo_rooms for update to authenticated
  using (
    status = 'forming'
    and ((select auth.uid()) = any (array[black1_user_id, white1_user_id, black2_user_id, white2_user_id])
         or (updated_at <= now() - private.rengo_host_absence_delay()
             and exists (select 1 from public.rengo_join_requests q
                         where q.room_id = rengo_rooms.id and q.user_id = (select auth.uid())
                           and q.status = 'pending'))))
  with check (status in ('forming', 'cancelled'));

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

create policy "requesters take back their pending requests"
  on public.rengo_join_requests for update to authenticated
  using (user_id = (select auth.uid()) and status = 'pending')
  with check (user_id = (select auth.uid()) and status = 'withdrawn');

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
