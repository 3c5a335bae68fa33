// A straightforward Node importer, the yardstick for `vantrel-cli import`: papaparse reads
// the CSV (header row, empty lines skipped), then better-sqlite3 replaces the project's rows
// in one transaction (WAL journal) in a resources table with the same columns and index,
// each row's cells kept as its raw JSON, as an import stores them:
//   NODE_PATH=<folder with both packages> node node_import.cjs FILE.csv DATABASE
// run_pipeline.sh installs both into a temporary folder and times this as a whole process.
'use strict';
const fs = require('fs');
const crypto = require('crypto');
const Papa = require('papaparse');
const Database = require('better-sqlite3');

const [file, dbPath] = process.argv.slice(2);
const db = new Database(dbPath);
db.pragma('journal_mode = WAL');
db.pragma('foreign_keys = ON');
db.exec(`CREATE TABLE IF NOT EXISTS resources (
    id TEXT PRIMARY KEY, project_id TEXT NOT NULL, data_source_id TEXT,
    azure_resource_id TEXT, name TEXT NOT NULL, type TEXT NOT NULL, resource_group TEXT,
    subscription TEXT, location TEXT, sku TEXT, tags TEXT, properties TEXT, raw_data TEXT,
    ingestion_session_id TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now')));
  CREATE INDEX IF NOT EXISTS idx_resources_project_type ON resources(project_id, type);`);

const parsed = Papa.parse(fs.readFileSync(file, 'utf8'), { header: true, skipEmptyLines: true });
const pick = (row, ...names) => {
  for (const n of names) if (row[n] !== undefined && row[n] !== '') return row[n];
  return null;
};
const project = 'bench-project';
const source = crypto.randomUUID();
const remove = db.prepare('DELETE FROM resources WHERE project_id = ?');
const insert = db.prepare(`INSERT INTO resources (id, project_id, data_source_id,
    azure_resource_id, name, type, resource_group, subscription, location, sku, tags,
    properties, raw_data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`);
const replace = db.transaction((rows) => {
  remove.run(project);
  for (const row of rows) {
    insert.run(crypto.randomUUID(), project, source, pick(row, 'id', 'ID', 'Resource ID'),
      pick(row, 'name', 'NAME', 'Name') || 'Unknown', pick(row, 'type', 'TYPE', 'Type') || 'other',
      pick(row, 'resourceGroup', 'RESOURCE GROUP', 'Resource group'),
      pick(row, 'subscription', 'subscriptionId', 'SUBSCRIPTION', 'Subscription'),
      pick(row, 'location', 'LOCATION', 'Location'), pick(row, 'sku', 'SKU'),
      pick(row, 'tags', 'TAGS', 'Tags'), null, JSON.stringify(row));
  }
});
replace(parsed.data);
console.log(JSON.stringify({ rows: parsed.data.length }));
