-- Online games (every game played over the network is one row) and open
-- challenges (games offered to anybody in the lobby).

-- The SGF of an empty game as the application writes it, so that games the
-- backend creates read like games the clients create.
create or replace function public.empty_game_sgf(p_board_size integer, p_komi numeric)
returns text
language sql
immutable
set search_path = public
as $$
  select '(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[' || p_board_size || ']KM['
         || case when trim_scale(p_komi) = trunc(p_komi) then trunc(p_komi)::text || '.0'
                 else trim_scale(p_komi)::text end
         || '])'
$$;

revoke all on function public.empty_game_sgf(integer, numeric) from public, anon, authenticated;

create table public.online_games (
  id               uuid primary key default gen_random_uuid(),
  board_size       integer not null check (board_size between 9 and 19),
  komi             numeric not null default 6.5,
  handicap_stones  jsonb not null default '[]' check (jsonb_typeof(handicap_stones) = 'array'),
  black_user_id    uuid not null references auth.users (id) on delete cascade,
  white_user_id    uuid not null references auth.users (id) on delete cascade,
  black_username   text not null,
  white_username   text not null,
  inviter_id       uuid not null references auth.users (id) on delete cascade,
  status           text not null default 'invited'
                   check (status in ('invited', 'active', 'declined', 'cancelled', 'finished')),
  sgf              text not null,
  current_turn     text not null default 'black' check (current_turn in ('black', 'white')),
  result_text      text,
  simul_session_id uuid references public.simul_sessions (id) on delete set null,
  simul_board_no   integer check (simul_board_no > 0),
  is_ranked        boolean not null default false,
  is_private       boolean not null default false,
  is_rengo         boolean not null default false,
  is_memory_mode   boolean not null default false,
  black2_user_id   uuid references auth.users (id) on delete cascade,
  black2_username  text,
  white2_user_id   uuid references auth.users (id) on delete cascade,
  white2_username  text,
  is_varkande      boolean not null default false,
  varkande_state   jsonb check (varkande_state is null or jsonb_typeof(varkande_state) = 'object'),
  -- Counted on by the server on every write of a card-variant game; a write
  -- names the version it read (see guard_online_game_update).
  varkande_state_version integer not null default 0,
  -- Set by the backend when the rating change of a ranked game was applied.
  rated_at         timestamptz,
  created_at       timestamptz not null default now(),
  updated_at       timestamptz not null default now(),
  constraint online_games_two_players check (black_user_id <> white_user_id),
  -- Ranked games are plain two-player 19x19 games.
  constraint online_games_ranked_kind
    check (not is_ranked or (board_size = 19 and not is_rengo and not is_varkande)),
  constraint online_games_rengo_seats
    check (is_rengo = (black2_user_id is not null and white2_user_id is not null)),
  constraint online_games_second_seats_only_rengo
    check (is_rengo or (black2_user_id is null and white2_user_id is null)),
  -- The triggers refuse larger documents with a clearer message first.
  constraint online_games_sgf_size check (octet_length(sgf) <= 262144),
  constraint online_games_varkande_state_size
    check (varkande_state is null or octet_length(varkande_state::text) <= 262144)
);

create index online_games_black_idx on public.online_games (black_user_id);
create index online_games_white_idx on public.online_games (white_user_id);
create index online_games_black2_idx on public.online_games (black2_user_id) where black2_user_id is not null;
create index online_games_white2_idx on public.online_games (white2_user_id) where white2_user_id is not null;
create index online_games_public_idx on public.online_games (updated_at desc) where not is_private;
create index online_games_simul_idx on public.online_games (simul_session_id) where simul_session_id is not null;
create index online_games_inviter_idx on public.online_games (inviter_id) where status = 'invited';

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

-- Elo with K = 32, applied once when a ranked game finishes with a result.
-- The result text starts with the winner's colour word ("Siyah" or "Beyaz")
-- or reads "Berabere" for a draw; any other text rates nothing.
create or replace function public.rate_ranked_result()
returns trigger
language plpgsql
security definer
set search_path = public
as $$
declare
  black_score  numeric;
  black_rating integer;
  white_rating integer;
  black_delta  integer;
begin
  if new.rated_at is not null then
    return new;
  end if;
  black_score := case
    when new.result_text like 'Siyah%' then 1
    when new.result_text like 'Beyaz%' then 0
    when new.result_text like 'Berabere%' then 0.5
  end;
  if black_score is null then
    return new;
  end if;

  -- Lock both profiles in a fixed order so that two games finishing at once
  -- cannot deadlock.
  perform 1 from public.profiles
    where id in (new.black_user_id, new.white_user_id)
    order by id
    for update;
  black_rating := coalesce((select rating from public.profiles where id = new.black_user_id), 1500);
  white_rating := coalesce((select rating from public.profiles where id = new.white_user_id), 1500);

  black_delta := round(32 * (black_score - 1 / (1 + power(10::numeric, (white_rating - black_rating) / 400.0))));

  update public.profiles
    set rating = rating + black_delta, rated_games_played = rated_games_played + 1
    where id = new.black_user_id;
  update public.profiles
    set rating = rating - black_delta, rated_games_played = rated_games_played + 1
    where id = new.white_user_id;

  new.rated_at := now();
  return new;
end;
$$;

revoke all on function public.guard_online_game_update() from public, anon, authenticated;
revoke all on function public.rate_ranked_result() from public, anon, authenticated;

-- Triggers of one kind fire in name order: guard, rating, timestamp.
create trigger online_games_a_guard_update
  before update on public.online_games
  for each row execute function public.guard_online_game_update();

create trigger online_games_b_rate_ranked_result
  before update on public.online_games
  for each row
  when (new.status = 'finished' and old.status <> 'finished' and new.is_ranked)
  execute function public.rate_ranked_result();

create trigger online_games_c_set_updated_at
  before update on public.online_games
  for each row execute function public.set_updated_at();

alter table public.online_games enable row level security;

create policy "players and spectators of public games read games"
  on public.online_games for select to authenticated
  using (
    (select auth.uid()) in (black_user_id, white_user_id, black2_user_id, white2_user_id)
    or (not is_private and status in ('active', 'finished'))
  );

create policy "users invite others to two-player games"
  on public.online_games for insert to authenticated
  with check (
    inviter_id = (select auth.uid())
    and inviter_id in (black_user_id, white_user_id)
    and status = 'invited'
    and not is_rengo
    and (simul_session_id is null
         or exists (select 1 from public.simul_sessions s
                    where s.id = online_games.simul_session_id and s.host_id = (select auth.uid())))
  );

create policy "players update their games"
  on public.online_games for update to authenticated
  using ((select auth.uid()) in (black_user_id, white_user_id, black2_user_id, white2_user_id))
  with check ((select auth.uid()) in (black_user_id, white_user_id, black2_user_id, white2_user_id));

revoke all on table public.online_games from anon, authenticated;
grant select on table public.online_games to authenticated;
grant insert (board_size, komi, handicap_stones, black_user_id, white_user_id, black_username,
              white_username, inviter_id, status, sgf, current_turn, simul_session_id,
              simul_board_no, is_ranked, is_private, is_rengo, is_memory_mode, black2_user_id,
              black2_username, white2_user_id, white2_username, is_varkande, varkande_state)
  on table public.online_games to authenticated;
grant update (sgf, current_turn, status, result_text, varkande_state, varkande_state_version, updated_at)
  on table public.online_games to authenticated;
grant all on table public.online_games to service_role;

create table public.open_challenges (
  id                     uuid primary key default gen_random_uuid(),
  host_id                uuid not null references auth.users (id) on delete cascade,
  host_username          text not null,
  board_size             integer not null check (board_size between 9 and 19),
  komi                   numeric not null default 6.5,
  is_ranked              boolean not null default false,
  is_memory_mode         boolean not null default false,
  is_varkande            boolean not null default false,
  status                 text not null default 'open' check (status in ('open', 'taken', 'cancelled')),
  created_online_game_id uuid references public.online_games (id) on delete set null,
  created_at             timestamptz not null default now(),
  updated_at             timestamptz not null default now(),
  constraint open_challenges_ranked_kind check (not is_ranked or (board_size = 19 and not is_varkande)),
  constraint open_challenges_varkande_plain check (not (is_varkande and is_memory_mode))
);

create index open_challenges_open_idx on public.open_challenges (created_at desc) where status = 'open';
create index open_challenges_host_idx on public.open_challenges (host_id) where status = 'open';

-- The host's name from the profiles; at most 20 open challenges per host.
create trigger open_challenges_0_stamp_server_fields
  before insert on public.open_challenges
  for each row execute function public.stamp_server_fields();

create or replace function public.guard_open_challenge_update()
returns trigger
language plpgsql
set search_path = public
as $$
begin
  if current_user in ('anon', 'authenticated')
     and new.status is distinct from old.status
     and not (old.status = 'open' and new.status = 'cancelled') then
    raise exception 'Yalnızca açık bir oyun iptal edilebilir.' using errcode = '42501';
  end if;
  return new;
end;
$$;

revoke all on function public.guard_open_challenge_update() from public, anon, authenticated;

create trigger open_challenges_a_guard_update
  before update on public.open_challenges
  for each row execute function public.guard_open_challenge_update();

create trigger open_challenges_b_set_updated_at
  before update on public.open_challenges
  for each row execute function public.set_updated_at();

alter table public.open_challenges enable row level security;

create policy "signed-in users read challenges"
  on public.open_challenges for select to authenticated
  using (true);

create policy "users offer challenges as themselves"
  on public.open_challenges for insert to authenticated
  with check (host_id = (select auth.uid()) and status = 'open');

create policy "only the host withdraws a challenge"
  on public.open_challenges for update to authenticated
  using (host_id = (select auth.uid()))
  with check (host_id = (select auth.uid()));

revoke all on table public.open_challenges from anon, authenticated;
grant select on table public.open_challenges to authenticated;
grant insert (host_id, host_username, board_size, komi, is_ranked, is_memory_mode, is_varkande, status)
  on table public.open_challenges to authenticated;
grant update (status, updated_at) on table public.open_challenges to authenticated;
grant all on table public.open_challenges to service_role;

-- Takes an open challenge: creates the active game of its host and the caller
-- with the challenge's settings (colours drawn at random), links it to the
-- challenge and closes the challenge. The row lock makes two simultaneous
-- joins wait for each other; the second then finds the challenge taken.
-- A card-variant game needs its state document, which only a client can build:
-- the joining client passes it in p_varkande_state.
create or replace function public.join_open_challenge(p_challenge_id uuid, p_varkande_state jsonb default null)
returns public.online_games
language plpgsql
security definer
set search_path = public
as $$
declare
  me        constant uuid := auth.uid();
  challenge public.open_challenges;
  my_name   text;
  host_is_black boolean := random() < 0.5;
  game      public.online_games;
begin
  if me is null then
    raise exception 'Açık oyuna katılmak için giriş yapmış olman gerekiyor.' using errcode = '42501';
  end if;
  select * into challenge from public.open_challenges where id = p_challenge_id for update;
  if not found then
    raise exception 'Açık oyun bulunamadı.';
  end if;
  if challenge.status <> 'open' then
    raise exception 'Bu açık oyun artık müsait değil.';
  end if;
  if challenge.host_id = me then
    raise exception 'Kendi açtığın oyuna katılamazsın.';
  end if;
  if p_varkande_state is not null and (not challenge.is_varkande or jsonb_typeof(p_varkande_state) <> 'object') then
    raise exception 'Kart varyantı durumu yalnızca kart varyantı oyununda bir JSON nesnesi olarak verilebilir.';
  end if;

  my_name := public.display_name_of(me);
  insert into public.online_games (
    board_size, komi, handicap_stones,
    black_user_id, white_user_id, black_username, white_username,
    inviter_id, status, sgf, current_turn,
    is_ranked, is_memory_mode, is_varkande, varkande_state)
  values (
    challenge.board_size, challenge.komi, '[]',
    case when host_is_black then challenge.host_id else me end,
    case when host_is_black then me else challenge.host_id end,
    case when host_is_black then challenge.host_username else my_name end,
    case when host_is_black then my_name else challenge.host_username end,
    challenge.host_id, 'active', public.empty_game_sgf(challenge.board_size, challenge.komi), 'black',
    challenge.is_ranked, challenge.is_memory_mode, challenge.is_varkande, p_varkande_state)
  returning * into game;

  update public.open_challenges
    set status = 'taken', created_online_game_id = game.id
    where id = challenge.id;
  return game;
end;
$$;

revoke all on function public.join_open_challenge(uuid, jsonb) from public, anon;
grant execute on function public.join_open_challenge(uuid, jsonb) to authenticated, service_role;
