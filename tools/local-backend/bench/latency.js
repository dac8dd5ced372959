// Latency of the two paths online play leans on, over the project's schema on
// loopback: a game-row update written by one supabase-js client until another
// client's realtime callback sees it, and the public-games select of 30 rows.
//
//   node bench/latency.js [updates] [selects]
import { performance } from 'node:perf_hooks';
import { ensureCluster } from '../test/cluster.js';

const updates = Number(process.argv[2] ?? 200);
const selects = Number(process.argv[3] ?? 500);
const warmup = 20;

const stopCluster = ensureCluster();
const { signedInClient, startTestBackend, subscribed } = await import('../test/harness.js');

function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(2)} ms, p90 ${at(0.9).toFixed(2)} ms, min ${sorted[0].toFixed(2)} ms (n=${sorted.length})`;
}

const env = await startTestBackend({ database: 'local_backend_bench', schema: 'migrations' });
try {
  const alice = await signedInClient(env, { username: 'bench_black' });
  const bob = await signedInClient(env, { username: 'bench_white' });
  const carol = await signedInClient(env, { username: 'bench_spectator' });
  const { rows: [game] } = await env.sql(
    `INSERT INTO online_games (board_size, black_user_id, white_user_id, black_username, white_username, inviter_id, status, sgf)
     VALUES (19, $1, $2, 'bench_black', 'bench_white', $1, 'active', '(;GM[1]SZ[19])') RETURNING id`,
    [alice.user.id, bob.user.id]);
  // Games start empty; the owner gives the listed ones their moves.
  await env.sql(
    `WITH listed AS (
       INSERT INTO online_games (board_size, black_user_id, white_user_id, black_username, white_username, inviter_id, status, sgf)
       SELECT 19, $1, $2, 'bench_black', 'bench_white', $1, 'active', '(;GM[1]SZ[19])' FROM generate_series(1, 40)
       RETURNING id)
     UPDATE online_games SET sgf = '(;GM[1]SZ[19];B[pd];W[dp])' WHERE id IN (SELECT id FROM listed)`,
    [alice.user.id, bob.user.id]);

  // The players take turns, each move written by the player to move and
  // received by the other one.
  let awaited = null;
  for (const player of [alice, bob]) {
    await subscribed(player.client.channel(`online_game_${game.id}`)
      .on('postgres_changes', { event: 'UPDATE', schema: 'public', table: 'online_games', filter: `id=eq.${game.id}` },
        (payload) => { if (awaited?.receiver === player) awaited.resolve(payload); }));
  }
  if (warmup + updates > 361) throw new Error('at most 341 updates: one stone per point of the board');

  const updateSamples = [];
  let sgf = '(;GM[1]SZ[19])';
  for (let i = 0; i < warmup + updates; i += 1) {
    const colour = i % 2 ? 'W' : 'B';
    sgf = `${sgf.slice(0, -1)};${colour}[${String.fromCharCode(97 + (i % 19), 97 + Math.floor(i / 19))}])`;
    const [writer, receiver] = i % 2 ? [bob, alice] : [alice, bob];
    const received = new Promise((resolve) => { awaited = { receiver, resolve }; });
    const started = performance.now();
    const { error } = await writer.client.from('online_games')
      .update({ sgf, current_turn: i % 2 ? 'black' : 'white', updated_at: new Date().toISOString() })
      .eq('id', game.id);
    if (error) throw new Error(error.message);
    await received;
    if (i >= warmup) updateSamples.push(performance.now() - started);
  }

  const selectSamples = [];
  for (let i = 0; i < warmup + selects; i += 1) {
    const started = performance.now();
    const { data, error } = await carol.client.from('online_games').select('*')
      .in('status', ['active', 'finished']).eq('is_private', false)
      .neq('black_user_id', carol.user.id).neq('white_user_id', carol.user.id)
      .order('updated_at', { ascending: false }).limit(30);
    if (error || data.length !== 30) throw new Error(error?.message ?? `expected 30 rows, got ${data.length}`);
    if (i >= warmup) selectSamples.push(performance.now() - started);
  }

  console.log(`row update -> other client's realtime callback: ${summary(updateSamples)}`);
  console.log(`select of 30 rows (public games query):         ${summary(selectSamples)}`);
} finally {
  await env.stop();
  stopCluster();
}
