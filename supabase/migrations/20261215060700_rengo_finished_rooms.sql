-- A rengo room whose game has ended is finished. The open rooms list shows
-- forming and active rooms; without this an ended game's room would stay in it
-- for good, still reading "being played".

alter table public.rengo_rooms drop constraint rengo_rooms_status_check;
alter table public.rengo_rooms add constraint rengo_rooms_status_check
  check (status in ('forming', 'active', 'finished', 'cancelled'));

create or replace function public.finish_rengo_room()
returns trigger
language plpgsql
security definer
set search_path = public
as $$
begin
  update public.rengo_rooms set status = 'finished'
  where game_id = new.id and status = 'active';
  return null;
end;
$$;

revoke all on function public.finish_rengo_room() from public, anon, authenticated;

create trigger online_games_d_finish_rengo_room
  after update on public.online_games
  for each row
  when (new.is_rengo and new.status = 'finished' and old.status <> 'finished')
  execute function public.finish_rengo_room();

-- Only the server finishes a room, and a finished room is final.
create or replace function public.keep_finished_rengo_room()
returns trigger
language plpgsql
set search_path = public
as $$
begin
  if current_user in ('anon', 'authenticated')
     and (old.status = 'finished' or new.status = 'finished') then
    raise exception 'Oyunu bitmiş bir oda artık değiştirilemez.' using errcode = '42501';
  end if;
  return new;
end;
$$;

revoke all on function public.keep_finished_rengo_room() from public, anon, authenticated;

create trigger rengo_rooms_0_keep_finished
  before update on public.rengo_rooms
  for each row execute function public.keep_finished_rengo_room();
