-- Results built from an inventory remember its generation and are stored only while it holds
ALTER TABLE projects ADD COLUMN inventory_generation INTEGER NOT NULL DEFAULT 0;

-- Each documentation run, so a section left over from an earlier one can be told apart
CREATE TABLE IF NOT EXISTS documentation_runs (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    -- 'running' | 'finished' | 'failed' | 'stopped'
    status TEXT NOT NULL DEFAULT 'running',
    started_at TEXT NOT NULL DEFAULT (datetime('now')),
    finished_at TEXT
);

CREATE INDEX IF NOT EXISTS idx_documentation_runs_project ON documentation_runs(project_id);

ALTER TABLE document_sections ADD COLUMN run_id TEXT;

-- A discovery session stays open until its whole scan ends
ALTER TABLE ingestion_sessions ADD COLUMN is_open INTEGER NOT NULL DEFAULT 0;
