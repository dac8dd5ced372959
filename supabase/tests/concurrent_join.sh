#!/usr/bin/env bash
# Two players join the same open challenge at the same moment, in two real
# database sessions: the first holds the challenge's row lock while the second
# waits for it; then exactly one game exists and the second caller gets an
# error.
#
#   supabase/tests/concurrent_join.sh SOCKET_DIR PORT DBNAME
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 SOCKET_DIR PORT DBNAME" >&2; exit 2; }
export PGHOST=$1 PGPORT=$2 PGDATABASE=$3 PGUSER=postgres

work=$(mktemp -d)
run_id=$(date +%s%N)
# User names hold at most 24 characters: the run's last 12 digits keep them apart.
name_id=${run_id: -12}
host_id=$(cat /proc/sys/kernel/random/uuid)
first_id=$(cat /proc/sys/kernel/random/uuid)
second_id=$(cat /proc/sys/kernel/random/uuid)
first_pid=""
second_pid=""

owner_sql() {
  psql -X -q -t -A -v ON_ERROR_STOP=1 -c "$1"
}

cleanup() {
  for pid in $first_pid $second_pid; do
    kill "$pid" 2>/dev/null || true
  done
  owner_sql "delete from auth.users where id in ('$host_id', '$first_id', '$second_id')" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "not ok - $1" >&2
  for f in "$work"/*; do echo "--- $f" >&2; cat "$f" >&2; done
  exit 1
}

owner_sql "
  insert into auth.users (id, email, raw_user_meta_data) values
    ('$host_id', 'host-$run_id@example.org', '{\"username\":\"host-$name_id\"}'),
    ('$first_id', 'first-$run_id@example.org', '{\"username\":\"first-$name_id\"}'),
    ('$second_id', 'second-$run_id@example.org', '{\"username\":\"second-$name_id\"}')" >/dev/null
challenge_id=$(owner_sql "
  insert into open_challenges (host_id, host_username, board_size) values ('$host_id', 'host-$name_id', 19)
  returning id" | head -n 1)

# Joins as a signed-in user the way PostgREST runs a request: one transaction
# with the role and the JWT claims set locally. The first joiner keeps its
# transaction (and so the challenge's row lock) open for a while.
join_as() {
  local user_id=$1 hold_seconds=$2
  psql -X -q -t -A -v ON_ERROR_STOP=1 <<SQL
begin;
set local request.jwt.claims = '{"sub":"$user_id","role":"authenticated"}';
set local role authenticated;
select id from join_open_challenge(p_challenge_id => '$challenge_id');
select pg_sleep($hold_seconds);
commit;
SQL
}

session_state() {
  owner_sql "select coalesce(wait_event_type, '') || '|' || query from pg_stat_activity where application_name = '$1'"
}

wait_for() {
  local description=$1 condition=$2
  for _ in $(seq 1 100); do
    if eval "$condition"; then return 0; fi
    sleep 0.1
  done
  fail "$description"
}

PGAPPNAME=join_first_$run_id join_as "$first_id" 3 >"$work/first.out" 2>"$work/first.err" &
first_pid=$!
wait_for "the first join holds the lock" \
  '[[ $(session_state join_first_$run_id) == *pg_sleep* ]]'

PGAPPNAME=join_second_$run_id join_as "$second_id" 0 >"$work/second.out" 2>"$work/second.err" &
second_pid=$!
wait_for "the second join waits for the first one's lock" \
  '[[ $(session_state join_second_$run_id) == Lock\|* ]]'
echo "ok - the second join waits while the first holds the challenge"

wait "$first_pid" || fail "the first join succeeds"
first_pid=""
if wait "$second_pid"; then
  second_pid=""
  fail "the second join fails"
fi
second_pid=""
echo "ok - the first join succeeds and the second fails"

grep -q 'Bu açık oyun artık müsait değil.' "$work/second.err" \
  || fail "the second caller is told the challenge is no longer open"
echo "ok - the second caller is told the challenge is no longer open"

game_id=$(head -n 1 "$work/first.out")
games=$(owner_sql "select count(*) from online_games where inviter_id = '$host_id'")
[ "$games" = 1 ] || fail "exactly one game was made (found $games)"
echo "ok - exactly one game was made"

state=$(owner_sql "select status || ' ' || created_online_game_id from open_challenges where id = '$challenge_id'")
[ "$state" = "taken $game_id" ] || fail "the challenge is taken by the first joiner's game (found '$state')"
players=$(owner_sql "select count(*) from online_games where id = '$game_id' and '$first_id' in (black_user_id, white_user_id) and '$host_id' in (black_user_id, white_user_id)")
[ "$players" = 1 ] || fail "the game is the host's and the first joiner's"
echo "ok - the challenge names the first joiner's game with the host"
