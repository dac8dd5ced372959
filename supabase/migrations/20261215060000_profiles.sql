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

-- Helpers the API does not expose. Triggers that run as the calling role
-- (the user-name and turn rules) use some of them, hence the usage grant.
create schema if not exists private;
revoke all on schema private from public;
grant usage on schema private to authenticated;

-- User names: trimmed, NFC, 3-24 characters, no control, format, zero-width
-- or unusual space characters, letters of one script only.

-- The script of one character, or null for characters of no script (digits,
-- space, punctuation). Letters outside the listed scripts count as "other".
create or replace function private.script_of(p_char text)
returns text
language sql
immutable
strict
as $$
  select case
    when c < 128 then case when p_char ~ '[A-Za-z]' then 'latin' end
    when c between 192 and 591 and c not in (215, 247) then 'latin'
    when c between 7680 and 7935 then 'latin'
    when c between 880 and 1023 or c between 7936 and 8191 then 'greek'
    when c between 1024 and 1327 or c between 7296 and 7311 then 'cyrillic'
    when c between 1329 and 1423 then 'armenian'
    when c between 1424 and 1535 then 'hebrew'
    when c between 1536 and 1791 or c between 1872 and 1919 then 'arabic'
    when c between 12352 and 12543 or c between 13312 and 19903 or c between 19968 and 40959 then 'cjk'
    when c between 4352 and 4607 or c between 12592 and 12687 or c between 44032 and 55215 then 'hangul'
    when p_char ~ '[[:alpha:]]' then 'other'
  end
  from (select ascii(p_char) as c) code
$$;

-- A name in NFC without surrounding white space of any kind (as the
-- application trims it). Callers bound the length first.
create or replace function private.trimmed_name(p_name text)
returns text
language sql
immutable
as $$
  select regexp_replace(normalize(coalesce(p_name, ''), nfc),
    '^[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+|[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$',
    '', 'g')
$$;

-- The stored form of a user name, or an error whose message starts with
-- "username_invalid_length" or "username_invalid_characters" (the client
-- maps these fragments to its own texts).
create or replace function private.normalized_username(p_name text)
returns text
language plpgsql
immutable
as $$
declare
  name text;
  first_script text;
  script text;
  ch text;
begin
  -- Sign-up metadata may hold any length: no long text reaches the trimming.
  if char_length(p_name) > 256 then
    raise exception 'username_invalid_length: Kullanıcı adı 3 ile 24 karakter arasında olmalı.';
  end if;
  name := private.trimmed_name(p_name);
  if char_length(name) not between 3 and 24 then
    raise exception 'username_invalid_length: Kullanıcı adı 3 ile 24 karakter arasında olmalı.';
  end if;
  -- Controls, format and zero-width characters, variation selectors, fillers
  -- and every space but the plain one.
  if name ~ '[\x01-\x1f\x7f-\xa0\u00ad\u034f\u0600-\u0605\u061c\u06dd\u070f\u115f\u1160\u1680\u180e\u2000-\u200f\u2028-\u202f\u205f-\u206f\u3000\u3164\ufe00-\ufe0f\ufeff\uffa0\ufff9-\ufffb\U000e0000-\U000e007f\U000e0100-\U000e01ef]' then
    raise exception 'username_invalid_characters: Kullanıcı adında görünmeyen ya da kontrol karakterleri olamaz.';
  end if;
  foreach ch in array regexp_split_to_array(name, '') loop
    script := private.script_of(ch);
    if script is not null then
      if first_script is null then
        first_script := script;
      elsif script <> first_script then
        raise exception 'username_invalid_characters: Kullanıcı adı tek bir alfabenin harflerinden oluşmalı.';
      end if;
    end if;
  end loop;
  return name;
end;
$$;

-- The profile insert trigger runs as the inserting role.
grant execute on function private.script_of(text), private.trimmed_name(text), private.normalized_username(text)
  to authenticated;

create table public.profiles (
  id                 uuid primary key references auth.users (id) on delete cascade,
  username           text not null constraint profiles_username_length check (char_length(username) between 3 and 24),
  rating             integer not null default 1500,
  rated_games_played integer not null default 0 check (rated_games_played >= 0),
  created_at         timestamptz not null default now(),
  updated_at         timestamptz not null default now()
);

-- Sign-up refuses a user name that differs from a taken one only in case; the
-- application recognises this failure by the index name.
create unique index profiles_username_lower_key on public.profiles (lower(username));

-- Stores names in their normal form and refuses names that break the rules.
create or replace function public.normalize_profile_username()
returns trigger
language plpgsql
set search_path = public
as $$
begin
  new.username := private.normalized_username(new.username);
  return new;
end;
$$;

create trigger profiles_normalize_username
  before insert on public.profiles
  for each row execute function public.normalize_profile_username();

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
-- which makes the sign-up fail as a whole; a name that breaks the rules
-- fails it with its own error (hosted Auth reports either as "Database error
-- saving new user"), never as that violation.
create or replace function public.handle_new_user()
returns trigger
language plpgsql
security definer
set search_path = public
as $$
declare
  requested_name text := coalesce(new.raw_user_meta_data ->> 'username', '');
begin
  if btrim(requested_name) <> '' then
    insert into public.profiles (id, username) values (new.id, private.normalized_username(requested_name));
  end if;
  return new;
end;
$$;

revoke all on function public.handle_new_user() from public, anon, authenticated;

drop trigger if exists on_auth_user_created on auth.users;
create trigger on_auth_user_created
  after insert on auth.users
  for each row execute function public.handle_new_user();

-- Sign-in by user name: the e-mail of that user name (ignoring case, Unicode
-- normalisation and surrounding white space), or null. Callable without a
-- session, throttled per client address and per user name.
create table private.email_lookup_limits (
  singleton               boolean primary key default true check (singleton),
  per_address_per_minute  integer not null default 10 check (per_address_per_minute >= 0),
  per_username_per_minute integer not null default 5 check (per_username_per_minute >= 0)
);
insert into private.email_lookup_limits default values;

create table private.email_lookups (
  id             bigint generated always as identity primary key,
  client_address text not null,
  username_key   text not null,
  looked_up_at   timestamptz not null default now()
);
create index email_lookups_address_idx on private.email_lookups (client_address, looked_up_at);
create index email_lookups_username_idx on private.email_lookups (username_key, looked_up_at);
create index email_lookups_time_idx on private.email_lookups (looked_up_at);

-- The caller's address as the hosted edge reports it. "cf-connecting-ip" is
-- overwritten by the edge; "x-forwarded-for" starts with whatever the
-- client wrote, so it is not used. Without headers (SQL sessions) all
-- callers share one bucket.
create or replace function private.request_client_address()
returns text
language sql
stable
as $$
  select coalesce(
    nullif(btrim(nullif(current_setting('request.headers', true), '')::json ->> 'cf-connecting-ip'), ''),
    'unknown')
$$;

create or replace function public.email_for_username(p_username text)
returns text
language plpgsql
volatile
security definer
set search_path = public
as $$
declare
  address constant text := private.request_client_address();
  name_key constant text := lower(private.trimmed_name(left(p_username, 64)));
  limits private.email_lookup_limits;
begin
  select * into limits from private.email_lookup_limits;
  -- Parallel look-ups from one address wait for each other, so that they
  -- cannot all pass the count.
  perform pg_advisory_xact_lock(hashtext('email_for_username ' || address));
  delete from private.email_lookups where looked_up_at < now() - interval '1 minute';
  if (select count(*) from private.email_lookups
      where client_address = address and looked_up_at >= now() - interval '1 minute') >= limits.per_address_per_minute
     or (select count(*) from private.email_lookups
         where username_key = name_key and looked_up_at >= now() - interval '1 minute') >= limits.per_username_per_minute then
    raise exception 'email_for_username rate limit exceeded, try again in a minute' using errcode = 'PT429';
  end if;
  insert into private.email_lookups (client_address, username_key) values (address, name_key);
  return (select u.email::text
          from public.profiles p join auth.users u on u.id = p.id
          where lower(p.username) = name_key);
end;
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
revoke all on function public.normalize_profile_username() from public, anon, authenticated;

-- Names in rows are never the client's: a trigger on each table that holds
-- names calls this. It sets the user-name columns of a new or changed row
-- from the profiles of the users it names (seed ratings too), and enforces
-- the per-user limits of new rows.
create or replace function public.stamp_server_fields()
returns trigger
language plpgsql
security definer
set search_path = public
as $$
begin
  case tg_table_name
  when 'open_challenges' then
    new.host_username := public.display_name_of(new.host_id);
    if tg_op = 'INSERT' and new.status = 'open' then
      perform pg_advisory_xact_lock(hashtext('open challenges ' || new.host_id));
      if (select count(*) from public.open_challenges where host_id = new.host_id and status = 'open') >= 20 then
        raise exception 'Aynı anda en fazla 20 açık oyun ilanın olabilir.';
      end if;
    end if;
  when 'lobby_messages', 'game_messages' then
    new.username := public.display_name_of(new.user_id);
    perform pg_advisory_xact_lock(hashtext('chat ' || new.user_id));
    if (select count(*) from public.lobby_messages
        where user_id = new.user_id and created_at > now() - interval '1 minute')
       + (select count(*) from public.game_messages
          where user_id = new.user_id and created_at > now() - interval '1 minute') >= 30 then
      raise exception 'Dakikada en fazla 30 mesaj gönderebilirsin; biraz bekle.' using errcode = 'PT429';
    end if;
  when 'rengo_rooms' then
    new.host_username := public.display_name_of(new.host_id);
    new.black1_username := case when new.black1_user_id is not null then public.display_name_of(new.black1_user_id) end;
    new.white1_username := case when new.white1_user_id is not null then public.display_name_of(new.white1_user_id) end;
    new.black2_username := case when new.black2_user_id is not null then public.display_name_of(new.black2_user_id) end;
    new.white2_username := case when new.white2_user_id is not null then public.display_name_of(new.white2_user_id) end;
  when 'rengo_join_requests' then
    new.username := public.display_name_of(new.user_id);
  when 'tournaments' then
    new.organizer_username := public.display_name_of(new.organizer_id);
  when 'simul_sessions' then
    new.host_username := public.display_name_of(new.host_id);
  when 'tournament_participants' then
    -- Computer participants keep the names the organizer's client gave them.
    if not new.is_ai then
      new.username := public.display_name_of(new.user_id);
      new.seed_rating := coalesce((select rating from public.profiles where id = new.user_id), 1500);
    end if;
  end case;
  return new;
end;
$$;

revoke all on function public.stamp_server_fields() from public, anon, authenticated;
