-- Swiss tournaments. Clients compute each round's pairings; the backend
-- stores them, creates the online games, keeps the standings and moves the
-- tournament through its states in the procedures below.

create table public.tournaments (
  id                 uuid primary key default gen_random_uuid(),
  organizer_id       uuid not null references auth.users (id) on delete cascade,
  organizer_username text not null,
  board_size         integer not null check (board_size in (9, 13, 19)),
  komi               numeric not null default 6.5,
  status             text not null default 'joining' check (status in ('joining', 'active', 'finished')),
  round_count        integer check (round_count >= 1),
  current_round      integer not null default 0 check (current_round >= 0),
  created_at         timestamptz not null default now(),
  updated_at         timestamptz not null default now()
);

create index tournaments_joining_idx on public.tournaments (created_at desc) where status = 'joining';
create index tournaments_organizer_idx on public.tournaments (organizer_id);

create table public.tournament_participants (
  id            uuid primary key default gen_random_uuid(),
  tournament_id uuid not null references public.tournaments (id) on delete cascade,
  user_id       uuid references auth.users (id) on delete cascade,
  username      text not null,
  is_ai         boolean not null default false,
  ai_level      integer,
  seed_rating   integer not null default 1500,
  created_at    timestamptz not null default now(),
  constraint tournament_participants_kind check (
    (is_ai and user_id is null and ai_level is not null and ai_level between 1 and 9)
    or (not is_ai and user_id is not null and ai_level is null)),
  -- A person takes part once (computer participants have no user id).
  constraint tournament_participants_once unique (tournament_id, user_id)
);

create index tournament_participants_user_idx on public.tournament_participants (user_id) where user_id is not null;

create table public.tournament_pairings (
  id                    uuid primary key default gen_random_uuid(),
  tournament_id         uuid not null references public.tournaments (id) on delete cascade,
  round_no              integer not null check (round_no >= 1),
  -- Position of the pairing within its round, as submitted.
  board_no              integer not null check (board_no >= 1),
  participant1_id       uuid not null references public.tournament_participants (id) on delete cascade,
  participant2_id       uuid references public.tournament_participants (id) on delete cascade,
  online_game_id        uuid references public.online_games (id) on delete set null,
  status                text not null default 'pending' check (status in ('pending', 'finished')),
  winner_participant_id uuid references public.tournament_participants (id) on delete cascade,
  created_at            timestamptz not null default now(),
  updated_at            timestamptz not null default now(),
  constraint tournament_pairings_board unique (tournament_id, round_no, board_no),
  constraint tournament_pairings_two_sides check (participant1_id <> participant2_id),
  constraint tournament_pairings_winner check (
    winner_participant_id is null or winner_participant_id = participant1_id
    or (participant2_id is not null and winner_participant_id = participant2_id)),
  constraint tournament_pairings_finished check ((status = 'finished') = (winner_participant_id is not null))
);

create index tournament_pairings_round_idx on public.tournament_pairings (tournament_id, round_no);

create trigger tournaments_set_updated_at
  before update on public.tournaments
  for each row execute function public.set_updated_at();

create trigger tournament_pairings_set_updated_at
  before update on public.tournament_pairings
  for each row execute function public.set_updated_at();

-- The organizer's name, and a person's name and seed rating, from the
-- profiles; computer participants keep the names and ratings given.
create trigger tournaments_0_stamp_server_fields
  before insert on public.tournaments
  for each row execute function public.stamp_server_fields();

create trigger tournament_participants_0_stamp_server_fields
  before insert on public.tournament_participants
  for each row execute function public.stamp_server_fields();

-- Wins count every finished pairing a participant won, byes included (a bye
-- is recorded as a won pairing).
create view public.tournament_standings
with (security_invoker = true)
as
select
  p.id            as participant_id,
  p.tournament_id,
  p.user_id,
  p.username,
  p.is_ai,
  p.ai_level,
  p.seed_rating,
  (select count(*) from public.tournament_pairings w
     where w.winner_participant_id = p.id and w.status = 'finished')::integer as wins,
  (select count(*) from public.tournament_pairings b
     where b.participant1_id = p.id and b.participant2_id is null)::integer as byes
from public.tournament_participants p;

alter table public.tournaments enable row level security;
alter table public.tournament_participants enable row level security;
alter table public.tournament_pairings enable row level security;

create policy "signed-in users read tournaments"
  on public.tournaments for select to authenticated
  using (true);

create policy "users organize tournaments as themselves"
  on public.tournaments for insert to authenticated
  with check (organizer_id = (select auth.uid()));

create policy "signed-in users read participants"
  on public.tournament_participants for select to authenticated
  using (true);

-- People join as themselves; only the organizer adds computer participants;
-- both only while the tournament takes entries.
create policy "participants join while the tournament takes entries"
  on public.tournament_participants for insert to authenticated
  with check (
    exists (select 1 from public.tournaments t
            where t.id = tournament_participants.tournament_id and t.status = 'joining'
              and ((not tournament_participants.is_ai and tournament_participants.user_id = (select auth.uid()))
                   or (tournament_participants.is_ai and t.organizer_id = (select auth.uid()))))
  );

create policy "own entries and the organizer's computer entries leave while joining"
  on public.tournament_participants for delete to authenticated
  using (
    exists (select 1 from public.tournaments t
            where t.id = tournament_participants.tournament_id and t.status = 'joining'
              and (tournament_participants.user_id = (select auth.uid())
                   or (tournament_participants.is_ai and t.organizer_id = (select auth.uid()))))
  );

create policy "signed-in users read pairings"
  on public.tournament_pairings for select to authenticated
  using (true);

revoke all on table public.tournaments from anon, authenticated;
grant select on table public.tournaments to authenticated;
grant insert (organizer_id, organizer_username, board_size, komi) on table public.tournaments to authenticated;
grant all on table public.tournaments to service_role;

revoke all on table public.tournament_participants from anon, authenticated;
grant select, delete on table public.tournament_participants to authenticated;
grant insert (tournament_id, user_id, username, is_ai, ai_level, seed_rating)
  on table public.tournament_participants to authenticated;
grant all on table public.tournament_participants to service_role;

revoke all on table public.tournament_pairings from anon, authenticated;
grant select on table public.tournament_pairings to authenticated;
grant all on table public.tournament_pairings to service_role;

revoke all on table public.tournament_standings from anon, authenticated;
grant select on table public.tournament_standings to authenticated, service_role;

-- A tournament must not stall when its organizer has gone. The organizer's
-- client pairs each round as soon as the previous one is complete; when that
-- has not happened two minutes after the round's last result, any person
-- taking part may pair the next round or finish the tournament in the
-- organizer's place. The same holds for round 1 of a tournament that was
-- started but whose first round was never stored. Starting stays the
-- organizer's alone.

-- How long a complete round waits for the organizer before participants may
-- advance it.
create or replace function public.tournament_stand_in_delay()
returns interval
language sql
immutable
as $$ select interval '2 minutes' $$;

-- When the current round of an active tournament became complete: the time of
-- its last result, or the start for a tournament without pairings yet. Null
-- while a pairing of the round is still open.
create or replace function public.tournament_round_completed_at(tournament public.tournaments)
returns timestamptz
language sql
stable
set search_path = public
as $$
  select case
    when tournament.current_round = 0 then tournament.updated_at
    when bool_and(p.status = 'finished') then max(p.updated_at)
  end
  from public.tournament_pairings p
  where p.tournament_id = tournament.id and p.round_no = tournament.current_round
$$;

-- Locks the caller's tournament for a change its organizer makes, or a
-- participant standing in for an organizer who has left a complete round
-- waiting longer than tournament_stand_in_delay().
create or replace function public.lock_organized_tournament(p_tournament_id uuid)
returns public.tournaments
language plpgsql
security definer
set search_path = public
as $$
declare
  tournament public.tournaments;
  completed_at timestamptz;
begin
  if auth.uid() is null then
    raise exception 'Turnuvayı yönetmek için giriş yapmış olman gerekiyor.' using errcode = '42501';
  end if;
  select * into tournament from public.tournaments where id = p_tournament_id for update;
  if not found then
    raise exception 'Turnuva bulunamadı.';
  end if;
  if tournament.organizer_id = auth.uid() then
    return tournament;
  end if;
  if tournament.status = 'active'
     and exists (select 1 from public.tournament_participants
                 where tournament_id = tournament.id and user_id = auth.uid()) then
    completed_at := public.tournament_round_completed_at(tournament);
    if completed_at is not null and completed_at <= now() - public.tournament_stand_in_delay() then
      return tournament;
    end if;
    raise exception 'Bunu yalnızca turnuvanın organizatörü yapabilir; tamamlanmış bir tur 2 dakika ilerletilmezse katılımcılar da ilerletebilir.'
      using errcode = '42501';
  end if;
  raise exception 'Bunu yalnızca turnuvanın organizatörü yapabilir.' using errcode = '42501';
end;
$$;

revoke all on function public.lock_organized_tournament(uuid) from public, anon, authenticated;
revoke all on function public.tournament_round_completed_at(public.tournaments) from public, anon, authenticated;
revoke all on function public.tournament_stand_in_delay() from public, anon, authenticated;

-- Starts the tournament with ceil(log2(n)) rounds (at least 1) for n
-- participants: enough rounds for the leaders' meetings to leave at most one
-- participant unbeaten.
create or replace function public.start_tournament(p_tournament_id uuid)
returns public.tournaments
language plpgsql
security definer
set search_path = public
as $$
declare
  tournament public.tournaments := public.lock_organized_tournament(p_tournament_id);
  participant_count integer;
  rounds integer := 1;
begin
  if tournament.status <> 'joining' then
    raise exception 'Turnuva zaten başladı.';
  end if;
  select count(*) into participant_count from public.tournament_participants where tournament_id = tournament.id;
  if participant_count < 2 then
    raise exception 'Turnuvayı başlatmak için en az 2 katılımcı gerekir.';
  end if;
  while (2 ^ rounds) < participant_count loop
    rounds := rounds + 1;
  end loop;

  update public.tournaments
    set status = 'active', round_count = rounds
    where id = tournament.id
    returning * into tournament;
  return tournament;
end;
$$;

-- The winner of a pairing between two computer participants, which no client
-- plays: the stronger level wins; at equal levels the higher seed rating,
-- then the first participant (the higher placed one).
create or replace function public.computer_pairing_winner(
  first public.tournament_participants, second public.tournament_participants)
returns uuid
language sql
immutable
set search_path = public
as $$
  select case
    when (second.ai_level, second.seed_rating) > (first.ai_level, first.seed_rating) then second.id
    else first.id
  end
$$;

revoke all on function public.computer_pairing_winner(public.tournament_participants, public.tournament_participants)
  from public, anon, authenticated;

-- Stores one round as submitted. A round that already has pairings is
-- returned as it stands and nothing is added, so two organizer screens that
-- both see the previous round complete cannot pair it twice.
create or replace function public.create_round_pairings(
  p_tournament_id uuid, p_round_no integer, p_pairings jsonb)
returns setof public.tournament_pairings
language plpgsql
security definer
set search_path = public
as $$
declare
  tournament public.tournaments := public.lock_organized_tournament(p_tournament_id);
  entry jsonb;
  board integer;
  first public.tournament_participants;
  second public.tournament_participants;
  first_id uuid;
  second_id uuid;
  paired uuid[] := '{}';
  bye_count integer := 0;
  game_id uuid;
  first_plays_black boolean := p_round_no % 2 = 1;
begin
  if tournament.status <> 'active' then
    raise exception 'Eşleştirme yalnızca süren bir turnuvada yapılabilir.';
  end if;
  if exists (select 1 from public.tournament_pairings
             where tournament_id = tournament.id and round_no = p_round_no) then
    return query select * from public.tournament_pairings
      where tournament_id = tournament.id and round_no = p_round_no order by board_no;
    return;
  end if;
  if p_round_no is distinct from tournament.current_round + 1 then
    raise exception 'Sıradaki tur % olmalı.', tournament.current_round + 1;
  end if;
  if p_round_no > tournament.round_count then
    raise exception 'Turnuva % turdan oluşuyor.', tournament.round_count;
  end if;
  if exists (select 1 from public.tournament_pairings
             where tournament_id = tournament.id and status <> 'finished') then
    raise exception 'Önceki tur bitmeden yeni tur eşleştirilemez.';
  end if;
  if jsonb_typeof(p_pairings) is distinct from 'array' or jsonb_array_length(p_pairings) = 0 then
    raise exception 'Eşleşmeler boş olmayan bir liste olmalı.';
  end if;

  for entry, board in select value, ordinality from jsonb_array_elements(p_pairings) with ordinality loop
    if jsonb_typeof(entry) <> 'object' or jsonb_typeof(entry -> 'participant1_id') is distinct from 'string'
       or jsonb_typeof(coalesce(entry -> 'participant2_id', '"x"')) not in ('string', 'null') then
      raise exception 'Eşleşme % geçersiz.', board;
    end if;
    first_id := (entry ->> 'participant1_id')::uuid;
    second_id := (entry ->> 'participant2_id')::uuid;

    select * into first from public.tournament_participants
      where id = first_id and tournament_id = tournament.id;
    if not found then
      raise exception 'Eşleşme %: katılımcı bu turnuvada değil.', board;
    end if;
    if second_id is not null then
      select * into second from public.tournament_participants
        where id = second_id and tournament_id = tournament.id;
      if not found then
        raise exception 'Eşleşme %: katılımcı bu turnuvada değil.', board;
      end if;
    end if;
    if first_id = any (paired) or second_id = any (paired) or first_id = second_id then
      raise exception 'Eşleşme %: bir katılımcı turda yalnızca bir kez yer alabilir.', board;
    end if;
    paired := paired || first_id;

    if second_id is null then
      bye_count := bye_count + 1;
      insert into public.tournament_pairings
        (tournament_id, round_no, board_no, participant1_id, status, winner_participant_id)
        values (tournament.id, p_round_no, board, first_id, 'finished', first_id);
      continue;
    end if;
    paired := paired || second_id;

    if first.is_ai and second.is_ai then
      insert into public.tournament_pairings
        (tournament_id, round_no, board_no, participant1_id, participant2_id, status, winner_participant_id)
        values (tournament.id, p_round_no, board, first_id, second_id, 'finished',
                public.computer_pairing_winner(first, second));
    elsif first.is_ai or second.is_ai then
      -- The person's client plays the computer locally and reports the result.
      insert into public.tournament_pairings
        (tournament_id, round_no, board_no, participant1_id, participant2_id)
        values (tournament.id, p_round_no, board, first_id, second_id);
    else
      insert into public.online_games (
        board_size, komi, handicap_stones,
        black_user_id, white_user_id, black_username, white_username,
        inviter_id, status, sgf, current_turn)
      values (
        tournament.board_size, tournament.komi, '[]',
        case when first_plays_black then first.user_id else second.user_id end,
        case when first_plays_black then second.user_id else first.user_id end,
        case when first_plays_black then first.username else second.username end,
        case when first_plays_black then second.username else first.username end,
        tournament.organizer_id, 'active', public.empty_game_sgf(tournament.board_size, tournament.komi), 'black')
      returning id into game_id;
      insert into public.tournament_pairings
        (tournament_id, round_no, board_no, participant1_id, participant2_id, online_game_id)
        values (tournament.id, p_round_no, board, first_id, second_id, game_id);
    end if;
  end loop;

  if bye_count > 1 then
    raise exception 'Bir turda en fazla bir katılımcı bay geçebilir.';
  end if;
  if cardinality(paired) <> (select count(*) from public.tournament_participants where tournament_id = tournament.id) then
    raise exception 'Her katılımcı turda tam olarak bir kez yer almalı.';
  end if;

  update public.tournaments set current_round = p_round_no where id = tournament.id;
  return query select * from public.tournament_pairings
    where tournament_id = tournament.id and round_no = p_round_no order by board_no;
end;
$$;

-- Records the result of a pairing. A pairing with a game takes its winner
-- from the game once the game is finished (a game without a winner, a draw,
-- is decided by the organizer). A pairing without a game (a person against a computer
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

-- Ends the tournament once no pairing is left open. Finishing a finished
-- tournament again is harmless.
create or replace function public.finish_tournament(p_tournament_id uuid)
returns public.tournaments
language plpgsql
security definer
set search_path = public
as $$
declare
  tournament public.tournaments := public.lock_organized_tournament(p_tournament_id);
begin
  if tournament.status = 'finished' then
    return tournament;
  end if;
  if tournament.status <> 'active' then
    raise exception 'Başlamamış bir turnuva bitirilemez.';
  end if;
  if exists (select 1 from public.tournament_pairings
             where tournament_id = tournament.id and status <> 'finished') then
    raise exception 'Tüm eşleşmeler bitmeden turnuva bitirilemez.';
  end if;

  update public.tournaments set status = 'finished' where id = tournament.id returning * into tournament;
  return tournament;
end;
$$;

revoke all on function public.start_tournament(uuid) from public, anon;
revoke all on function public.create_round_pairings(uuid, integer, jsonb) from public, anon;
revoke all on function public.report_pairing_result(uuid, uuid) from public, anon;
revoke all on function public.finish_tournament(uuid) from public, anon;
grant execute on function public.start_tournament(uuid) to authenticated, service_role;
grant execute on function public.create_round_pairings(uuid, integer, jsonb) to authenticated, service_role;
grant execute on function public.report_pairing_result(uuid, uuid) to authenticated, service_role;
grant execute on function public.finish_tournament(uuid) to authenticated, service_role;
