-- Simul sessions: one host plays several boards at once with one colour. The
-- online boards are rows of online_games tagged with the session.

create table public.simul_sessions (
  id            uuid primary key default gen_random_uuid(),
  host_id       uuid not null references auth.users (id) on delete cascade,
  host_username text not null,
  board_size    integer not null check (board_size in (9, 13, 19)),
  komi          numeric not null default 6.5,
  status        text not null default 'active' check (status in ('active', 'finished')),
  host_color    text check (host_color in ('black', 'white')),
  created_at    timestamptz not null default now(),
  updated_at    timestamptz not null default now()
);

create index simul_sessions_host_idx on public.simul_sessions (host_id, created_at desc);

create trigger simul_sessions_set_updated_at
  before update on public.simul_sessions
  for each row execute function public.set_updated_at();

create trigger simul_sessions_0_stamp_server_fields
  before insert on public.simul_sessions
  for each row execute function public.stamp_server_fields();

-- A finished session stays finished; marking it finished again is harmless
-- (the host's screen repeats it on later board updates).
create or replace function public.guard_simul_session_update()
returns trigger
language plpgsql
set search_path = public
as $$
begin
  if current_user in ('anon', 'authenticated')
     and old.status = 'finished' and new.status <> 'finished' then
    raise exception 'Bitmiş bir UBŞ oturumu yeniden açılamaz.' using errcode = '42501';
  end if;
  return new;
end;
$$;

revoke all on function public.guard_simul_session_update() from public, anon, authenticated;

create trigger simul_sessions_guard_update
  before update on public.simul_sessions
  for each row execute function public.guard_simul_session_update();

alter table public.simul_sessions enable row level security;

create policy "hosts read their simul sessions"
  on public.simul_sessions for select to authenticated
  using (host_id = (select auth.uid()));

create policy "users open simul sessions as themselves"
  on public.simul_sessions for insert to authenticated
  with check (host_id = (select auth.uid()) and status = 'active');

create policy "only the host changes a simul session"
  on public.simul_sessions for update to authenticated
  using (host_id = (select auth.uid()))
  with check (host_id = (select auth.uid()));

revoke all on table public.simul_sessions from anon, authenticated;
grant select on table public.simul_sessions to authenticated;
grant insert (host_id, host_username, board_size, komi, status, host_color)
  on table public.simul_sessions to authenticated;
grant update (status, updated_at) on table public.simul_sessions to authenticated;
grant all on table public.simul_sessions to service_role;
