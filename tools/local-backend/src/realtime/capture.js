// Follows the changes queued by the capture triggers: one LISTEN connection,
// each announced change read back and handed on in commit order.
import pg from 'pg';

const CHANNEL = 'local_backend_changes';
const RETENTION = '1 minute';

export class ChangeListener {
  constructor(config, pool, onChange) {
    this.config = config;
    this.pool = pool;
    this.onChange = onChange;
    this.client = null;
    this.queue = Promise.resolve();
    this.stopped = false;
    this.pruneTimer = null;
  }

  async start() {
    await this.connect();
    // Several emulators may share a database, so each reads changes without
    // consuming them; old ones are pruned.
    this.pruneTimer = setInterval(() => {
      this.pool.query(`DELETE FROM local_backend.changes WHERE captured_at < now() - interval '${RETENTION}'`)
        .catch((error) => this.config.log(`realtime: pruning changes failed: ${error.message}`));
    }, 30_000);
    this.pruneTimer.unref();
  }

  async connect() {
    const client = new pg.Client({ connectionString: this.config.databaseUrl });
    client.on('notification', (message) => {
      if (message.channel !== CHANNEL) return;
      const id = message.payload;
      const notifiedAt = Date.now();
      this.queue = this.queue.then(() => this.deliver(id, notifiedAt));
    });
    client.on('error', (error) => {
      this.config.log(`realtime: change listener lost its connection: ${error.message}`);
      this.reconnectSoon();
    });
    await client.connect();
    await client.query(`LISTEN ${CHANNEL}`);
    this.client = client;
  }

  reconnectSoon() {
    if (this.stopped) return;
    this.client?.end().catch(() => {});
    this.client = null;
    setTimeout(() => {
      if (!this.stopped) this.connect().catch(() => this.reconnectSoon());
    }, 1000).unref();
  }

  async deliver(id, notifiedAt) {
    try {
      const { rows } = await this.pool.query(
        `SELECT schema_name, table_name, change_type, record::text AS record, old_record::text AS old_record,
                to_char(captured_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"') AS commit_timestamp
         FROM local_backend.changes WHERE id = $1`, [id]);
      if (rows.length === 0) return;
      const row = rows[0];
      await this.onChange({
        schema: row.schema_name,
        table: row.table_name,
        type: row.change_type,
        record: row.record === null ? null : JSON.parse(row.record),
        oldRecord: row.old_record === null ? null : JSON.parse(row.old_record),
        commitTimestamp: row.commit_timestamp,
        notifiedAt,
      });
    } catch (error) {
      this.config.log(`realtime: delivering change ${id} failed: ${error.message}`);
    }
  }

  async stop() {
    this.stopped = true;
    clearInterval(this.pruneTimer);
    await this.queue;
    await this.client?.end().catch(() => {});
  }
}
