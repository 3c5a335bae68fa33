-- Add deep scan columns to ingestion_sessions
ALTER TABLE ingestion_sessions ADD COLUMN scan_mode TEXT DEFAULT 'quick';
ALTER TABLE ingestion_sessions ADD COLUMN scope TEXT;
ALTER TABLE ingestion_sessions ADD COLUMN total_inspected INTEGER DEFAULT 0;
ALTER TABLE ingestion_sessions ADD COLUMN total_inspection_failed INTEGER DEFAULT 0;
ALTER TABLE ingestion_sessions ADD COLUMN total_inspection_skipped INTEGER DEFAULT 0;
ALTER TABLE ingestion_sessions ADD COLUMN duration_ms INTEGER;

CREATE TABLE IF NOT EXISTS resource_inspections (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    resource_id TEXT NOT NULL REFERENCES resources(id) ON DELETE CASCADE,
    ingestion_session_id TEXT REFERENCES ingestion_sessions(id),
    azure_resource_type TEXT NOT NULL,
    api_version TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending',
    inspection_data TEXT,
    normalized_properties TEXT,
    discovered_relationships TEXT,
    warnings TEXT,
    error_message TEXT,
    inspected_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_inspections_resource ON resource_inspections(resource_id);
CREATE INDEX IF NOT EXISTS idx_inspections_project ON resource_inspections(project_id);

CREATE TABLE IF NOT EXISTS migration_assessments (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    scenario TEXT NOT NULL,
    scope TEXT,
    total_resources INTEGER DEFAULT 0,
    supported_count INTEGER DEFAULT 0,
    blocked_count INTEGER DEFAULT 0,
    unknown_count INTEGER DEFAULT 0,
    complexity TEXT,
    assessment_data TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_assessments_project ON migration_assessments(project_id);
