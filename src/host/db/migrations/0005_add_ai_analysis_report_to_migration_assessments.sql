-- Add AI analysis report column to migration_assessments
ALTER TABLE migration_assessments ADD COLUMN ai_analysis_report TEXT;
