CREATE TABLE IF NOT EXISTS connection_profiles (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    provider TEXT NOT NULL DEFAULT 'azure',
    tenant_id TEXT,
    client_id TEXT,
    subscription_filter TEXT,
    last_tested_at TEXT,
    last_test_result TEXT,
    last_test_message TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS ingestion_sessions (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    source_type TEXT NOT NULL,
    connection_profile_id TEXT REFERENCES connection_profiles(id),
    data_source_id TEXT REFERENCES data_sources(id),
    status TEXT NOT NULL DEFAULT 'pending',
    total_discovered INTEGER DEFAULT 0,
    total_imported INTEGER DEFAULT 0,
    total_skipped INTEGER DEFAULT 0,
    total_errors INTEGER DEFAULT 0,
    warnings TEXT,
    error_message TEXT,
    started_at TEXT,
    completed_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS resource_relationships (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    source_resource_id TEXT NOT NULL REFERENCES resources(id) ON DELETE CASCADE,
    target_resource_id TEXT NOT NULL REFERENCES resources(id) ON DELETE CASCADE,
    relationship_type TEXT NOT NULL,
    direction TEXT NOT NULL DEFAULT 'forward',
    evidence_type TEXT NOT NULL DEFAULT 'direct',
    confidence REAL NOT NULL DEFAULT 1.0,
    evidence_details TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_relationships_project ON resource_relationships(project_id);
CREATE INDEX IF NOT EXISTS idx_relationships_source ON resource_relationships(source_resource_id);
CREATE INDEX IF NOT EXISTS idx_relationships_target ON resource_relationships(target_resource_id);

CREATE TABLE IF NOT EXISTS evidence_items (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    resource_id TEXT REFERENCES resources(id) ON DELETE CASCADE,
    evidence_type TEXT NOT NULL,
    category TEXT,
    key TEXT NOT NULL,
    value TEXT,
    source TEXT,
    ingestion_session_id TEXT REFERENCES ingestion_sessions(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_evidence_resource ON evidence_items(resource_id);
CREATE INDEX IF NOT EXISTS idx_evidence_project ON evidence_items(project_id);

CREATE TABLE IF NOT EXISTS findings (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    finding_type TEXT NOT NULL,
    severity TEXT NOT NULL DEFAULT 'medium',
    title TEXT NOT NULL,
    description TEXT,
    category TEXT,
    evidence_ids TEXT,
    resource_ids TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_findings_project ON findings(project_id);

CREATE TABLE IF NOT EXISTS report_templates (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    audience TEXT NOT NULL,
    description TEXT,
    section_config TEXT NOT NULL,
    is_builtin INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS project_templates (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT,
    source_project_id TEXT REFERENCES projects(id),
    cloud_provider TEXT DEFAULT 'azure',
    project_type TEXT,
    report_template_ids TEXT,
    settings_snapshot TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
