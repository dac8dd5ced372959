-- Profiles: one row per account, created from the sign-up metadata "username".
-- Relies on what every Supabase project provides: auth.users, auth.uid() and
-- the roles anon, authenticated and service_role.

-- Shared trigger function: the backend owns "updated_at" (clients write local
-- times without a zone, which would misorder lists across time zones).
create or replace function public.set_updated_at()
returns trigger
language plpgsql
set search_path = public
as $$
begin
  new.updated_at := now();
  return new;
end;
$$;

create table public.profiles (
  id                 uuid primary key references auth.users (id) on delete cascade,
  username           text not null check (char_length(username) between 1 and 64),
  rating             integer not null default 1500,
  rated_games_played integer not null default 0 check (rated_games_played >= 0),
  created_at         timestamptz not null default now(),
  updated_at         timestamptz not null default now()
);

-- Sign-up refuses a user name that differs from a taken one only in case; the
-- application recognises this failure by the index name.
create unique index profiles_username_lower_key on public.profiles (lower(username));

create or replace function public.trim_profile_username()
returns trigger
language plpgsql
set search_path = public
as $$
begin
  new.username := btrim(new.username);
  return new;
end;
$$;

create trigger profiles_trim_username
  before insert on public.profiles
  for each row execute function public.trim_profile_username();

create trigger profiles_set_updated_at
  before update on public.profiles
  for each row execute function public.set_updated_at();

alter table public.profiles enable row level security;

create policy "profiles are readable by signed-in users"
  on public.profiles for select to authenticated
  using (true);

create policy "users create their own profile"
  on public.profiles for insert to authenticated
  with check (id = (select auth.uid()));

-- Only the id and the name may be written by clients; rating and
-- rated_games_played belong to the backend (no UPDATE grant at all).
revoke all on table public.profiles from anon, authenticated;
grant select on table public.profiles to authenticated;
grant insert (id, username) on table public.profiles to authenticated;
grant all on table public.profiles to service_role;

-- A new account gets its profile at once, named by the sign-up metadata.
-- A taken name raises the unique violation of profiles_username_lower_key,
-- which makes the sign-up fail as a whole.
create or replace function public.handle_new_user()
returns trigger
language plpgsql
security definer
set search_path = public
as $$
declare
  requested_name text := btrim(coalesce(new.raw_user_meta_data ->> 'username', ''));
begin
  if requested_name <> '' then
    insert into public.profiles (id, username) values (new.id, requested_name);
  end if;
  return new;
end;
$$;

revoke all on function public.handle_new_user() from public, anon, authenticated;

drop trigger if exists on_auth_user_created on auth.users;
create trigger on_auth_user_created
  after insert on auth.users
  for each row execute function public.handle_new_user();

-- Sign-in by user name: the e-mail of that user name (ignoring case and
-- surrounding white space), or null. Callable without a session.
create or replace function public.email_for_username(p_username text)
returns text
language sql
stable
security definer
set search_path = public
as $$
  select u.email::text
  from public.profiles p
  join auth.users u on u.id = p.id
  where lower(p.username) = lower(btrim(p_username))
$$;

revoke all on function public.email_for_username(text) from public;
grant execute on function public.email_for_username(text) to anon, authenticated, service_role;

-- The name written for a user in rows the backend creates.
create or replace function public.display_name_of(p_user_id uuid)
returns text
language sql
stable
security definer
set search_path = public
as $$
  select coalesce(
    (select p.username from public.profiles p where p.id = p_user_id),
    (select nullif(btrim(u.raw_user_meta_data ->> 'username'), '') from auth.users u where u.id = p_user_id),
    (select nullif(split_part(u.email, '@', 1), '') from auth.users u where u.id = p_user_id),
    'Oyuncu'
  )
$$;

revoke all on function public.display_name_of(uuid) from public, anon, authenticated;
revoke all on function public.set_updated_at() from public, anon, authenticated;
revoke all on function public.trim_profile_username() from public, anon, authenticated;
