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
