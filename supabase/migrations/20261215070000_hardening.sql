-- Rules that keep players from forging what others rely on: names and seed
-- ratings come from the server, a running game changes only by the player
-- to move and by one move at a time, tournament results come from the games,
-- and sizes and rates are bounded. Helpers live in the schema "private",
-- which the API does not expose.

create schema if not exists private;
revoke all on schema private from public;
-- The turn guard runs as the caller and reads moves through private helpers.
grant usage on schema private to authenticated;

-- ---------------------------------------------------------------------------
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

-- The stored form of a user name, or an error whose message starts with
-- "username_invalid_length" or "username_invalid_characters" (the client
-- maps these fragments to its own texts).
create or replace function private.normalized_username(p_name text)
returns text
language plpgsql
immutable
as $$
declare
  name constant text := btrim(normalize(coalesce(p_name, ''), nfc), E' \t\r\n');
  first_script text;
  script text;
  ch text;
begin
  if char_length(name) not between 3 and 24 then
    raise exception 'username_invalid_length: Kullanıcı adı 3 ile 24 karakter arasında olmalı.';
  end if;
  -- Controls, format and zero-width characters, variation selectors, fillers
  -- and every space but the plain one.
  if name ~ '[\x01-\x1f\x7f-\xa0\u00ad\u034f\u0600-\u0605\u061c\u06dd\u070f\u115f\u1160\u1680\u180e\u2000-\u200f\u2028-\u202f\u205f-\u206f\u3000\u3164\ufe00-\ufe0f\ufeff\uffa0\ufff9-\ufffb\U000e0000-\U000e007f]' then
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

create or replace function public.trim_profile_username()
returns trigger
language plpgsql
set search_path = public
as $$
begin
  new.username := private.normalized_username(new.username);
  return new;
end;
$$;

-- The profile insert trigger runs as the inserting role.
grant execute on function private.script_of(text), private.normalized_username(text) to authenticated;

alter table public.profiles drop constraint if exists profiles_username_check;
alter table public.profiles add constraint profiles_username_length check (char_length(username) between 3 and 24);

-- Sign-up: a name that breaks the rules fails the sign-up with its own
-- error (hosted Auth reports it as "Database error saving new user"), never
-- as the unique violation that means "taken".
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

-- ---------------------------------------------------------------------------
-- email_for_username, throttled per client address and per user name.

create table if not exists private.email_lookup_limits (
  singleton               boolean primary key default true check (singleton),
  per_address_per_minute  integer not null default 10 check (per_address_per_minute >= 0),
  per_username_per_minute integer not null default 5 check (per_username_per_minute >= 0)
);
insert into private.email_lookup_limits default values on conflict do nothing;

create table if not exists private.email_lookups (
  id             bigint generated always as identity primary key,
  client_address text not null,
  username_key   text not null,
  looked_up_at   timestamptz not null default now()
);
create index if not exists email_lookups_address_idx on private.email_lookups (client_address, looked_up_at);
create index if not exists email_lookups_username_idx on private.email_lookups (username_key, looked_up_at);
create index if not exists email_lookups_time_idx on private.email_lookups (looked_up_at);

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
  name_key constant text := lower(btrim(normalize(left(coalesce(p_username, ''), 64), nfc), E' \t\r\n'));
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

-- ---------------------------------------------------------------------------
-- Moves of an SGF text: the B and W values of its main line, in order, as
-- the colour letter followed by the point ("Bdd"), a pass as the bare letter
-- ("B", also for "tt"). Comparing these lists instead of whole texts lets a
-- writer change its formatting and root properties. Null when the text
-- cannot be read safely (a bracket that never closes).
--
-- Linear in the text: escapes are removed first, so every value is "[" up to
-- the next "]"; the main line ends at the first ")" (only the first child of
-- each node belongs to it). Callers bound the size before calling.
create or replace function private.sgf_moves(p_sgf text)
returns text[]
language sql
immutable
strict
as $$
  with plain as (
    select text,
           position('[' in reverse(text)) as last_open,
           position(']' in reverse(text)) as last_close
    from (select regexp_replace(p_sgf, '\\.', '', 'g') as text) unescaped
  ), readable as (
    select text from plain
    where last_open = 0 or (last_close > 0 and last_close < last_open)
  ), tokens as (
    select m[1] as token, n
    from readable, regexp_matches(readable.text, '(\[[^]]*\]|[A-Za-z]+|[;)])', 'g') with ordinality as t (m, n)
  ), main_line as (
    select token, n from tokens
    where n < coalesce((select min(n) from tokens where token = ')'), 'infinity'::numeric)
  ), grouped as (
    select token, n,
           count(*) filter (where token = ';') over w as node,
           count(*) filter (where token ~ '^[A-Za-z]') over w as property
    from main_line
    window w as (order by n)
  ), properties as (
    select node, property,
           min(token) filter (where token ~ '^[A-Za-z]') as name,
           (array_agg(token order by n) filter (where token like '[%'))[1] as first_value
    from grouped
    group by node, property
  ), moves as (
    select node, (array_agg(name || case when first_value in ('[]', '[tt]') then ''
                                         else substr(first_value, 2, length(first_value) - 2) end
                            order by property))[1] as move
    from properties
    where name in ('B', 'W') and first_value is not null
    group by node
  )
  select case when exists (select 1 from readable)
              then (select coalesce(array_agg(move order by node), '{}') from moves) end
$$;

grant execute on function private.sgf_moves(text) to authenticated;

-- ---------------------------------------------------------------------------
-- Online games.

alter table public.online_games
  add column if not exists varkande_state_version integer not null default 0;

alter table public.online_games
  add constraint online_games_second_seats_only_rengo
    check (is_rengo or (black2_user_id is null and white2_user_id is null)),
  add constraint online_games_sgf_size check (octet_length(sgf) <= 262144),
  add constraint online_games_varkande_state_size
    check (varkande_state is null or octet_length(varkande_state::text) <= 262144);

grant update (varkande_state_version) on table public.online_games to authenticated;

-- Both writes refuse an oversized document before anything reads it.
create or replace function private.check_game_document_sizes(p_sgf text, p_varkande_state jsonb)
returns void
language plpgsql
immutable
as $$
begin
  if octet_length(p_sgf) > 262144 then
    raise exception 'Oyun kaydı (SGF) en fazla 256 KiB olabilir.' using errcode = '22001';
  end if;
  if p_varkande_state is not null and octet_length(p_varkande_state::text) > 262144 then
    raise exception 'Kart varyantı durumu en fazla 256 KiB olabilir.' using errcode = '22001';
  end if;
end;
$$;

grant execute on function private.check_game_document_sizes(text, jsonb) to authenticated;

-- New games: names from the profiles, an empty start position, at most 20
-- unanswered invitations per inviter, one game per rengo room.
create or replace function public.prepare_online_game_insert()
returns trigger
language plpgsql
security definer
set search_path = public
as $$
begin
  perform private.check_game_document_sizes(new.sgf, new.varkande_state);
  if coalesce(cardinality(private.sgf_moves(new.sgf)), -1) <> 0 then
    raise exception 'Yeni bir oyun hamlesiz, boş tahtayla başlar.' using errcode = '42501';
  end if;
  new.black_username := public.display_name_of(new.black_user_id);
  new.white_username := public.display_name_of(new.white_user_id);
  new.black2_username := case when new.black2_user_id is not null then public.display_name_of(new.black2_user_id) end;
  new.white2_username := case when new.white2_user_id is not null then public.display_name_of(new.white2_user_id) end;
  new.varkande_state_version := 0;

  if new.status = 'invited' then
    perform pg_advisory_xact_lock(hashtext('invitations ' || new.inviter_id));
    if (select count(*) from public.online_games
        where inviter_id = new.inviter_id and status = 'invited') >= 20 then
      raise exception 'Yanıt bekleyen en fazla 20 davetin olabilir.';
    end if;
  end if;

  -- A rengo room starts one game: a second game of the same host and seats
  -- made after the room opened is refused.
  if new.is_rengo then
    perform pg_advisory_xact_lock(hashtext('rengo game ' || new.inviter_id));
    if exists (select 1 from public.rengo_rooms r
               join public.online_games g
                 on g.is_rengo and g.inviter_id = r.host_id and g.created_at >= r.created_at
                and g.black_user_id = r.black1_user_id and g.white_user_id = r.white1_user_id
                and g.black2_user_id = r.black2_user_id and g.white2_user_id = r.white2_user_id
               where r.host_id = new.inviter_id
                 and r.black1_user_id = new.black_user_id and r.white1_user_id = new.white_user_id
                 and r.black2_user_id = new.black2_user_id and r.white2_user_id = new.white2_user_id) then
      raise exception 'Bu odanın oyunu zaten başlatıldı.' using errcode = '42501';
    end if;
  end if;
  return new;
end;
$$;

revoke all on function public.prepare_online_game_insert() from public, anon, authenticated;

create trigger online_games_a_prepare_insert
  before insert on public.online_games
  for each row execute function public.prepare_online_game_insert();

-- Changes a client may make to a game. The row policies already limit
-- updates to the game's players. Invitations: only the invitee answers, only
-- the inviter withdraws. Running plain and rengo games: only the player to
-- move writes, and only the stored moves plus one move or pass of their
-- colour, their own resignation, or (after two passes) the scored result.
-- Card-variant games: each write names the state version it read. Ended
-- games stay as they ended.
create or replace function public.guard_online_game_update()
returns trigger
language plpgsql
set search_path = public
as $$
declare
  me constant uuid := auth.uid();
  old_moves text[];
  new_moves text[];
  move_count integer;
  mover_colour text;
  mover_id uuid;
  point text;
  last_point text;
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  if old.status in ('finished', 'declined', 'cancelled') then
    raise exception 'Bu oyun sona erdi, artık değiştirilemez.' using errcode = '42501';
  end if;
  perform private.check_game_document_sizes(new.sgf, new.varkande_state);

  if old.is_varkande then
    if new.varkande_state_version is distinct from old.varkande_state_version then
      raise exception 'stale varkande_state: the game changed since version % was read', new.varkande_state_version
        using errcode = 'PT409';
    end if;
    new.varkande_state_version := old.varkande_state_version + 1;
  elsif new.varkande_state is distinct from old.varkande_state
        or new.varkande_state_version is distinct from old.varkande_state_version then
    raise exception 'Kart varyantı durumu yalnızca kart varyantı oyununda yazılabilir.' using errcode = '42501';
  end if;

  if new.status is distinct from old.status then
    if old.status = 'invited' and new.status in ('active', 'declined') then
      if me is distinct from (case when old.inviter_id = old.black_user_id then old.white_user_id
                                   else old.black_user_id end) then
        raise exception 'Daveti yalnızca davet edilen oyuncu yanıtlayabilir.' using errcode = '42501';
      end if;
    elsif old.status = 'invited' and new.status = 'cancelled' then
      if me is distinct from old.inviter_id then
        raise exception 'Daveti yalnızca gönderen iptal edebilir.' using errcode = '42501';
      end if;
    elsif not (old.status = 'active' and new.status = 'finished') then
      raise exception 'Oyun durumu % iken % yapılamaz.', old.status, new.status using errcode = '42501';
    end if;
  end if;

  if old.status <> 'active' then
    if new.sgf is distinct from old.sgf
       or new.current_turn is distinct from old.current_turn
       or new.result_text is distinct from old.result_text
       or new.varkande_state is distinct from old.varkande_state then
      raise exception 'Hamleler yalnızca süren bir oyunda yazılabilir.' using errcode = '42501';
    end if;
    return new;
  end if;

  -- A running card-variant game: its players write the state document,
  -- which only the clients can judge.
  if old.is_varkande then
    return new;
  end if;

  -- A running plain or rengo game.
  old_moves := private.sgf_moves(old.sgf);
  new_moves := private.sgf_moves(new.sgf);
  if new_moves is null then
    raise exception 'Oyun kaydı (SGF) okunamadı.' using errcode = '42501';
  end if;
  if new_moves is not distinct from old_moves
     and new.status = old.status
     and new.current_turn is not distinct from old.current_turn
     and new.result_text is not distinct from old.result_text then
    return new;
  end if;

  move_count := coalesce(cardinality(old_moves), 0);
  -- Colours alternate from Black, or from White after handicap stones; in
  -- rengo the seats take turns in the order black, white, black 2, white 2.
  mover_colour := case when (move_count % 2 = 0) = (jsonb_array_length(old.handicap_stones) = 0) then 'B' else 'W' end;
  mover_id := case
    when old.is_rengo then (array[old.black_user_id, old.white_user_id, old.black2_user_id, old.white2_user_id])[move_count % 4 + 1]
    when mover_colour = 'B' then old.black_user_id
    else old.white_user_id
  end;
  if me is distinct from mover_id then
    raise exception 'Sıra sende değil: hamleyi yalnızca sırası gelen oyuncu yazabilir.' using errcode = '42501';
  end if;

  if new_moves is not distinct from old_moves then
    -- Resignation of the player to move: the result names the other side
    -- first, as the rating reads it.
    if new.status = 'finished'
       and starts_with(coalesce(new.result_text, ''), case mover_colour when 'B' then 'Beyaz' else 'Siyah' end) then
      return new;
    end if;
    raise exception 'Hamle eklemeden yalnızca terk edilebilir; sonuç rakibin kazandığını göstermeli.' using errcode = '42501';
  end if;

  if cardinality(new_moves) <> move_count + 1 or new_moves[1:move_count] is distinct from coalesce(old_moves, '{}') then
    raise exception 'Bir yazımda kayıtlı hamlelere tam olarak bir hamle ya da pas eklenebilir.' using errcode = '42501';
  end if;
  if left(new_moves[move_count + 1], 1) <> mover_colour then
    raise exception 'Sıradaki hamle % rengin hamlesi olmalı.', case mover_colour when 'B' then 'siyah' else 'beyaz' end
      using errcode = '42501';
  end if;
  point := substr(new_moves[move_count + 1], 2);
  if point <> '' and not (point ~ '^[a-s][a-s]$'
                          and ascii(substr(point, 1, 1)) - 97 < old.board_size
                          and ascii(substr(point, 2, 1)) - 97 < old.board_size) then
    raise exception 'Hamle tahtanın dışında.' using errcode = '42501';
  end if;
  last_point := case when move_count > 0 then substr(old_moves[move_count], 2) end;

  if point = '' and last_point = '' then
    -- The second pass in a row ends the game with the scored result.
    if new.status <> 'finished'
       or coalesce(new.result_text, '') !~ '^(Berabere|(Siyah|Beyaz) \+\S+ puan)$' then
      raise exception 'İki pastan sonra oyun sayılmış sonucuyla bitmeli.' using errcode = '42501';
    end if;
    return new;
  end if;
  if new.status <> 'active' or new.result_text is not null then
    raise exception 'Oyun yalnızca iki pasla ya da terk edilerek biter.' using errcode = '42501';
  end if;
  if new.current_turn is distinct from (case mover_colour when 'B' then 'white' else 'black' end) then
    raise exception 'Hamleden sonra sıra rakibe geçer.' using errcode = '42501';
  end if;
  return new;
end;
$$;

-- ---------------------------------------------------------------------------
-- Names and seed ratings set by the server, and write rates.

-- Sets the user-name columns of a new or changed row from the profiles of
-- the users it names, and enforces the per-user limits of new rows.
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

create trigger open_challenges_0_stamp_server_fields
  before insert on public.open_challenges
  for each row execute function public.stamp_server_fields();
create trigger lobby_messages_0_stamp_server_fields
  before insert on public.lobby_messages
  for each row execute function public.stamp_server_fields();
create trigger game_messages_0_stamp_server_fields
  before insert on public.game_messages
  for each row execute function public.stamp_server_fields();
create trigger rengo_rooms_0_stamp_server_fields
  before insert or update on public.rengo_rooms
  for each row execute function public.stamp_server_fields();
create trigger rengo_join_requests_0_stamp_server_fields
  before insert on public.rengo_join_requests
  for each row execute function public.stamp_server_fields();
create trigger tournaments_0_stamp_server_fields
  before insert on public.tournaments
  for each row execute function public.stamp_server_fields();
create trigger simul_sessions_0_stamp_server_fields
  before insert on public.simul_sessions
  for each row execute function public.stamp_server_fields();
create trigger tournament_participants_0_stamp_server_fields
  before insert on public.tournament_participants
  for each row execute function public.stamp_server_fields();

-- Chat lines as long as the chat input allows.
alter table public.lobby_messages drop constraint lobby_messages_content_check;
alter table public.lobby_messages add constraint lobby_messages_content_length
  check (btrim(content) <> '' and char_length(content) <= 500);
alter table public.game_messages drop constraint game_messages_content_check;
alter table public.game_messages add constraint game_messages_content_length
  check (btrim(content) <> '' and char_length(content) <= 500);

create index if not exists lobby_messages_user_idx on public.lobby_messages (user_id, created_at);
create index if not exists game_messages_user_idx on public.game_messages (user_id, created_at);
create index if not exists online_games_inviter_idx on public.online_games (inviter_id) where status = 'invited';
create index if not exists open_challenges_host_idx on public.open_challenges (host_id) where status = 'open';

-- ---------------------------------------------------------------------------
-- Tournament results. A pairing with a game takes its winner from the game
-- once the game is finished (a game without a winner, a draw, is decided by
-- the organizer). A pairing without a game (a person against a computer
-- participant, played on the person's board) takes the first report of a
-- player or the organizer; the organizer may correct it until the next
-- round is paired.
create or replace function public.report_pairing_result(p_pairing_id uuid, p_winner_participant_id uuid)
returns public.tournament_pairings
language plpgsql
security definer
set search_path = public
as $$
declare
  me constant uuid := auth.uid();
  pairing public.tournament_pairings;
  tournament public.tournaments;
  game public.online_games;
  winner_user uuid;
  winner uuid := p_winner_participant_id;
  is_organizer boolean;
begin
  if me is null then
    raise exception 'Sonuç bildirmek için giriş yapmış olman gerekiyor.' using errcode = '42501';
  end if;
  select * into pairing from public.tournament_pairings where id = p_pairing_id for update;
  if not found then
    raise exception 'Eşleşme bulunamadı.';
  end if;
  select * into tournament from public.tournaments where id = pairing.tournament_id;
  is_organizer := tournament.organizer_id = me;
  if not is_organizer
     and not exists (select 1 from public.tournament_participants p
                     where p.id in (pairing.participant1_id, pairing.participant2_id) and p.user_id = me) then
    raise exception 'Sonucu yalnızca eşleşmenin oyuncuları ya da organizatör bildirebilir.' using errcode = '42501';
  end if;

  if pairing.online_game_id is not null then
    if pairing.status = 'finished' then
      return pairing;
    end if;
    select * into game from public.online_games where id = pairing.online_game_id;
    if game.status is distinct from 'finished' then
      raise exception 'Eşleşmenin oyunu bitmeden sonuç bildirilemez.';
    end if;
    winner_user := case
      when game.result_text like 'Siyah%' then game.black_user_id
      when game.result_text like 'Beyaz%' then game.white_user_id
    end;
    if winner_user is not null then
      select id into winner from public.tournament_participants
        where id in (pairing.participant1_id, pairing.participant2_id) and user_id = winner_user;
    elsif not is_organizer then
      raise exception 'Oyunun kazananı yok; sonucu organizatör belirler.';
    end if;
  elsif pairing.status = 'finished' then
    -- The first report stands; the organizer corrects it while the round is
    -- the current one.
    if not (is_organizer and tournament.status = 'active' and pairing.round_no = tournament.current_round
            and pairing.participant2_id is not null) then
      return pairing;
    end if;
  end if;

  if tournament.status <> 'active' then
    raise exception 'Turnuva sürmüyor.';
  end if;
  if winner is null or winner not in (pairing.participant1_id, pairing.participant2_id) then
    raise exception 'Kazanan bu eşleşmenin oyuncularından biri olmalı.';
  end if;

  update public.tournament_pairings
    set status = 'finished', winner_participant_id = winner
    where id = pairing.id
    returning * into pairing;
  return pairing;
end;
$$;

revoke all on function public.report_pairing_result(uuid, uuid) from public, anon;
grant execute on function public.report_pairing_result(uuid, uuid) to authenticated, service_role;
