// Summaries, documentation, assessments, topology drafts and the export record.
// "Latest" rows break equal timestamps by insertion order so readers and writers agree.
#include "core/store/clock.h"
#include "core/store/savepoint.h"
#include "core/store/sql_util.h"
#include "core/store/store.h"

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <unordered_set>

namespace vantrel::store {

using namespace sql;

namespace {

// Compared with the status of a project's latest run. Any other text, including the 'running' that
// begin_documentation_run stores, counts as not finished.
constexpr const char* kRunFinished = "finished";

// read_summary takes these columns by position, so the list and the reader must change together:
// model_used is index 8 and is the one column here read as optional.
constexpr const char* kSummaryColumns =
    "id, project_id, overview, resource_distribution, patterns, risks, missing_docs, "
    "onboarding_notes, model_used, generated_at, updated_at";

Summary read_summary(SQLite::Statement& st) {
    return Summary{text(st, 0), text(st, 1), text(st, 2),     text(st, 3), text(st, 4), text(st, 5),
                   text(st, 6), text(st, 7), opt_text(st, 8), text(st, 9), text(st, 10)};
}

// ai_analysis_report is index 11, the last one read_assessment takes. add_assessment leaves it out
// of its INSERT, so it is read as optional.
constexpr const char* kAssessmentColumns =
    "id, project_id, scenario, scope, total_resources, supported_count, blocked_count, "
    "unknown_count, complexity, assessment_data, created_at, ai_analysis_report";

Assessment read_assessment(SQLite::Statement& st) {
    return Assessment{text(st, 0),     text(st, 1),    text(st, 2),    opt_text(st, 3),
                      opt_int(st, 4),  opt_int(st, 5), opt_int(st, 6), opt_int(st, 7),
                      opt_text(st, 8), text(st, 9),    text(st, 10),   opt_text(st, 11)};
}

// Same pairing with read_draft: is_active sits at index 6, between the two optional texts and the
// timestamps.
constexpr const char* kDraftColumns =
    "id, project_id, name, topology_data, assumptions, warnings, is_active, created_at, "
    "updated_at";

TopologyDraft read_draft(SQLite::Statement& st) {
    return TopologyDraft{text(st, 0),     text(st, 1),    text(st, 2), text(st, 3), opt_text(st, 4),
                         opt_text(st, 5), integer(st, 6), text(st, 7), text(st, 8)};
}

constexpr const char* kDocumentationColumns =
    "id, project_id, title, model_used, report_type, template_id, created_at, updated_at";

// Picks the row that both get_documentation and save_documentation work on. Because saving reuses
// this row when it exists, the documentation id stays the same from one save to the next.
std::optional<Documentation> latest_documentation(SQLite::Database& db,
                                                  const std::string& project_id) {
    SQLite::Statement st(db, std::string("SELECT ") + kDocumentationColumns +
                                 " FROM documentations WHERE project_id = $1 "
                                 "ORDER BY created_at DESC, rowid DESC LIMIT 1");
    bind_all(st, {v(project_id)});
    if (!st.executeStep()) return std::nullopt;
    return Documentation{text(st, 0),     text(st, 1),     text(st, 2), opt_text(st, 3),
                         opt_text(st, 4), opt_text(st, 5), text(st, 6), text(st, 7)};
}

// The newest section of each key, in display order, marked stale when the project's latest
// documentation run did not finish and did not write it. A run killed midway never marks
// itself, so it reads as unfinished from then on.
std::vector<Section> current_sections(SQLite::Database& db, const std::string& project_id,
                                      const std::string& documentation_id) {
    // Newest first matters here: the loop below keeps the first row it meets for each key and
    // drops the rest.
    SQLite::Statement st(db, std::string("SELECT ") + kSectionColumns +
                                 " FROM document_sections WHERE documentation_id = $1 "
                                 "ORDER BY created_at DESC, rowid DESC");
    bind_all(st, {v(documentation_id)});
    std::vector<Section> kept;
    std::unordered_set<std::string> seen;
    while (st.executeStep()) {
        Section s = read_section(st);
        // insert().second is true only the first time a key is seen. If "network" was stored at
        // 10:00 and again at 11:00, the 11:00 row arrives first and is kept, and the 10:00 row is
        // skipped.
        if (seen.insert(s.section_key).second) kept.push_back(std::move(s));
    }
    // The rows arrive by age, so display order has to be restored. The sort is stable, so sections
    // with equal sort_order stay newest first instead of changing places between reads.
    std::stable_sort(kept.begin(), kept.end(), [](const Section& a, const Section& b) {
        return a.sort_order < b.sort_order;
    });
    // The latest run is the one inserted last; started_at plays no part.
    SQLite::Statement run(db, "SELECT id, status FROM documentation_runs WHERE project_id = $1 "
                              "ORDER BY rowid DESC LIMIT 1");
    bind_all(run, {v(project_id)});
    // With no run recorded, or a latest run that finished, the stale flags stay as read_section
    // left them.
    if (run.executeStep() && text(run, 1) != kRunFinished) {
        const std::string latest = text(run, 0);
        // Example: run A finished after writing sections 1 and 2, then run B wrote section 1 and
        // stopped. B is the latest and unfinished, so section 1 (run B) is current and section 2
        // (run A) is stale.
        for (Section& s : kept)
            s.stale = s.run_id != latest;
    }
    return kept;
}

} // namespace

std::optional<Summary> Store::get_summary(const std::string& project_id) {
    SQLite::Statement st(db_, std::string("SELECT ") + kSummaryColumns +
                                  " FROM environment_summaries WHERE project_id = $1");
    bind_all(st, {v(project_id)});
    if (!st.executeStep()) return std::nullopt;
    return read_summary(st);
}

// Keeps one summary per project by updating the row found for it, or inserting one when there is
// none. The project's status moves in the same savepoint, so the summary and the status change
// together.
Summary Store::save_summary(const SummaryInput& in) {
    const std::string now = now_timestamp();
    Savepoint tx(db_);
    std::string id;
    {
        // The inner block ends this query before the same table is written.
        SQLite::Statement find(db_, "SELECT id FROM environment_summaries WHERE project_id = $1");
        bind_all(find, {v(in.project_id)});
        if (find.executeStep()) id = text(find, 0);
    }
    // An empty id means the lookup found no row.
    if (!id.empty()) {
        // id and generated_at are not in the list, so the stored row keeps the values from its
        // first save and only updated_at moves.
        exec(db_,
             "UPDATE environment_summaries SET overview = $1, resource_distribution = $2, "
             "patterns = $3, risks = $4, missing_docs = $5, onboarding_notes = $6, "
             "model_used = $7, updated_at = $8 WHERE id = $9",
             {v(in.overview), v(in.resource_distribution), v(in.patterns), v(in.risks),
              v(in.missing_docs), v(in.onboarding_notes), v(in.model_used), v(now), v(id)});
    } else {
        id = new_id();
        // SQLite numbers $ parameters by first appearance, and a repeated name shares its number.
        // The ten values therefore fill eleven columns, with $10 giving both timestamps; the
        // values must be listed in the order the names first appear.
        exec(db_,
             "INSERT INTO environment_summaries (id, project_id, overview, "
             "resource_distribution, patterns, risks, missing_docs, onboarding_notes, "
             "model_used, generated_at, updated_at) "
             "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $10)",
             {v(id), v(in.project_id), v(in.overview), v(in.resource_distribution), v(in.patterns),
              v(in.risks), v(in.missing_docs), v(in.onboarding_notes), v(in.model_used), v(now)});
    }
    // Saving a summary never moves a project back: 'created' becomes 'analyzed', while
    // 'documented' and 'exported' stay as they are.
    exec(db_,
         "UPDATE projects SET status = CASE WHEN status IN ('documented', 'exported') "
         "THEN status ELSE 'analyzed' END, updated_at = $1 WHERE id = $2",
         {v(now), v(in.project_id)});
    tx.commit();
    return Summary{id,
                   in.project_id,
                   in.overview,
                   in.resource_distribution,
                   in.patterns,
                   in.risks,
                   in.missing_docs,
                   in.onboarding_notes,
                   in.model_used,
                   now,
                   now};
}

std::optional<DocumentationWithSections> Store::get_documentation(const std::string& project_id) {
    auto doc = latest_documentation(db_, project_id);
    if (!doc) return std::nullopt;
    return DocumentationWithSections{*doc, current_sections(db_, project_id, doc->id)};
}

// Replaces the whole set of sections under the project's latest documentation, creating that row
// if needed. New sections go in first, then the old ones are deleted by id, and the status is
// raised last, all in one savepoint. An empty `sections` still removes the old ones and leaves a
// documentation without sections.
DocumentationWithSections Store::save_documentation(const std::string& project_id,
                                                    const std::string& title,
                                                    const OptText& model_used,
                                                    const std::vector<SectionInput>& sections) {
    const std::string now = now_timestamp();
    Savepoint tx(db_);
    auto existing = latest_documentation(db_, project_id);
    Documentation doc;
    // Filled before the inserts, so the deletes below can only hit rows that were there before
    // this save. It stays empty for a new documentation.
    std::vector<std::string> old_ids;
    if (existing) {
        // Starting from the stored row carries its id, report_type and template_id into the
        // result; the UPDATE below leaves those columns alone.
        doc = *existing;
        // Every older section goes, not only the current ones, so no stale duplicate can
        // ever surface again through the newest-per-key rule.
        SQLite::Statement ids(db_, "SELECT id FROM document_sections WHERE documentation_id = $1");
        bind_all(ids, {v(doc.id)});
        while (ids.executeStep())
            old_ids.push_back(text(ids, 0));
    } else {
        doc = Documentation{new_id(),     project_id,   title, model_used,
                            std::nullopt, std::nullopt, now,   now};
        exec(db_,
             "INSERT INTO documentations (id, project_id, title, model_used, report_type, "
             "template_id, created_at, updated_at) VALUES ($1, $2, $3, $4, NULL, NULL, $5, $5)",
             {v(doc.id), v(project_id), v(title), v(model_used), v(now)});
    }

    DocumentationWithSections out;
    // Prepared once and run again for each section. $8 supplies both created_at and updated_at, so
    // nine values fill ten columns.
    SQLite::Statement ins(db_, "INSERT INTO document_sections (id, documentation_id, section_key, "
                               "title, content, sort_order, is_edited, created_at, updated_at, "
                               "run_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8, $9)");
    for (const SectionInput& s : sections) {
        const std::int64_t edited = s.is_edited ? 1 : 0;
        Section row{new_id(),     doc.id, s.section_key, s.title, s.content,
                    s.sort_order, edited, now,           now,     s.run_id};
        // A statement that has run must be reset before it can be bound and run again. On the
        // first pass this has no effect.
        ins.reset();
        bind_all(ins, {v(row.id), v(row.documentation_id), v(row.section_key), v(row.title),
                       v(row.content), v(row.sort_order), v(edited), v(now), v(row.run_id)});
        ins.exec();
        // Moved only after the insert has run, since the bound values come from this record.
        out.sections.push_back(std::move(row));
    }
    SQLite::Statement del(db_, "DELETE FROM document_sections WHERE id = $1");
    // An error here leaves before the commit, so the old sections are not lost to a half-done
    // replacement.
    for (const std::string& id : old_ids) {
        del.reset();
        bind_all(del, {v(id)});
        del.exec();
    }
    // A new documentation already got its title and model from the INSERT.
    if (existing) {
        exec(db_,
             "UPDATE documentations SET title = $1, model_used = $2, updated_at = $3 WHERE id = $4",
             {v(title), v(model_used), v(now), v(doc.id)});
    }
    // Only 'exported' is kept; any other status, 'created' and 'analyzed' included, becomes
    // 'documented'.
    exec(db_,
         "UPDATE projects SET status = CASE WHEN status = 'exported' THEN status "
         "ELSE 'documented' END, updated_at = $1 WHERE id = $2",
         {v(now), v(project_id)});
    tx.commit();

    doc.title = title;
    doc.model_used = model_used;
    doc.created_at = doc.updated_at = now;
    out.documentation = doc;
    return out;
}

// run_id is left alone, so an edit does not clear staleness: a section the latest unfinished run
// has not written still reads as stale. An id that matches no row changes nothing.
void Store::save_edited_section(const std::string& section_id, const std::string& content) {
    exec(db_,
         "UPDATE document_sections SET content = $1, is_edited = 1, updated_at = $2 WHERE id = $3",
         {v(content), v(now_timestamp()), v(section_id)});
}

// Without a run, the section is brought up to the project's latest run: it no longer
// waits for that run to write it.
void Store::save_regenerated_section(const std::string& section_id, const std::string& content,
                                     const OptText& run_id) {
    // COALESCE takes the first value that is not null: the given run, then the project's latest
    // run by insertion, the same choice current_sections makes, then the run already stored. With
    // no run given, a section from run 2 in a project whose latest is run 5 moves to run 5; in a
    // project without runs it keeps its value. is_edited drops to 0 because the new text replaces
    // any manual edit.
    exec(db_,
         "UPDATE document_sections SET content = $1, is_edited = 0, updated_at = $2, "
         "run_id = COALESCE($3, (SELECT r.id FROM documentation_runs r JOIN documentations d "
         "ON d.project_id = r.project_id WHERE d.id = document_sections.documentation_id "
         "ORDER BY r.rowid DESC LIMIT 1), run_id) WHERE id = $4",
         {v(content), v(now_timestamp()), v(run_id), v(section_id)});
}

// From this insert until the run is ended as "finished", sections without its id read as stale.
// The returned id is what sections are saved under and what end_documentation_run expects.
std::string Store::begin_documentation_run(const std::string& project_id) {
    const std::string id = new_id();
    exec(db_,
         "INSERT INTO documentation_runs (id, project_id, status, started_at) "
         "VALUES ($1, $2, 'running', $3)",
         {v(id), v(project_id), v(now_timestamp())});
    return id;
}

// The status is stored as given. Only the exact text "finished" lifts staleness; any other ending
// leaves the sections this run did not write marked stale while it remains the latest.
void Store::end_documentation_run(const std::string& run_id, const std::string& status) {
    exec(db_, "UPDATE documentation_runs SET status = $1, finished_at = $2 WHERE id = $3",
         {v(status), v(now_timestamp()), v(run_id)});
}

// The explicit copy is a temporary, so the call picks the rvalue overload below. Passing `in`
// itself would call this function again without end.
Assessment Store::add_assessment(const NewAssessment& in) {
    return add_assessment(NewAssessment(in));
}

// Takes the caller's texts by moving them; `in` should not be read for them afterwards.
Assessment Store::add_assessment(NewAssessment&& in) {
    Assessment a{new_id(),
                 std::move(in.project_id),
                 std::move(in.scenario),
                 std::move(in.scope),
                 in.total_resources,
                 in.supported_count,
                 in.blocked_count,
                 in.unknown_count,
                 std::move(in.complexity),
                 std::move(in.assessment_data),
                 now_timestamp(),
                 std::nullopt};
    // A whole project's result is tens of megabytes: bound in place, not copied again.
    SQLite::Statement st(
        db_, "INSERT INTO migration_assessments (id, project_id, scenario, scope, "
             "total_resources, supported_count, blocked_count, unknown_count, complexity, "
             "assessment_data, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)");
    // Fills parameters 1 to 9. The texts come from `a`, since those in `in` have been moved out;
    // the counts were copied and can still be read from `in`.
    bind_all(st,
             {v(a.id), v(a.project_id), v(a.scenario), v(a.scope), v(in.total_resources),
              v(in.supported_count), v(in.blocked_count), v(in.unknown_count), v(a.complexity)});
    // SQLite reads this buffer while the insert runs, so `a` must stay alive and unchanged until
    // exec() returns.
    st.bindNoCopy(10, a.assessment_data);
    st.bind(11, a.created_at);
    st.exec();
    return a;
}

std::optional<Assessment> Store::latest_assessment(const std::string& project_id) {
    SQLite::Statement st(db_, std::string("SELECT ") + kAssessmentColumns +
                                  " FROM migration_assessments WHERE project_id = $1 "
                                  "ORDER BY created_at DESC, rowid DESC LIMIT 1");
    bind_all(st, {v(project_id)});
    if (!st.executeStep()) return std::nullopt;
    return read_assessment(st);
}

// Both ids must match, so an assessment of another project is left untouched. A report stored
// earlier is overwritten.
void Store::save_ai_analysis(const std::string& project_id, const std::string& assessment_id,
                             const std::string& report) {
    exec(db_,
         "UPDATE migration_assessments SET ai_analysis_report = $1 WHERE id = $2 AND "
         "project_id = $3",
         {v(report), v(assessment_id), v(project_id)});
}

// Should several drafts be active, the most recently updated one wins.
std::optional<TopologyDraft> Store::active_topology_draft(const std::string& project_id) {
    SQLite::Statement st(db_, std::string("SELECT ") + kDraftColumns +
                                  " FROM topology_drafts WHERE project_id = $1 AND "
                                  "is_active = 1 ORDER BY updated_at DESC, rowid DESC LIMIT 1");
    bind_all(st, {v(project_id)});
    if (!st.executeStep()) return std::nullopt;
    return read_draft(st);
}

// Writes over the active draft if there is one, otherwise inserts a new active one, so repeated
// saves do not pile up rows.
TopologyDraft Store::save_topology_draft(const TopologyDraftInput& in) {
    const std::string now = now_timestamp();
    // Applies to both paths: saving with an empty name also renames an existing draft to
    // "Default".
    const std::string name = in.name.empty() ? "Default" : in.name;
    Savepoint tx(db_);
    auto active = active_topology_draft(in.project_id);
    std::string id;
    if (active) {
        id = active->id;
        exec(db_,
             "UPDATE topology_drafts SET name = $1, topology_data = $2, assumptions = $3, "
             "warnings = $4, updated_at = $5 WHERE id = $6",
             {v(name), v(in.topology_data), v(in.assumptions), v(in.warnings), v(now), v(id)});
    } else {
        id = new_id();
        exec(db_,
             "INSERT INTO topology_drafts (id, project_id, name, topology_data, assumptions, "
             "warnings, is_active, created_at, updated_at) "
             "VALUES ($1, $2, $3, $4, $5, $6, 1, $7, $7)",
             {v(id), v(in.project_id), v(name), v(in.topology_data), v(in.assumptions),
              v(in.warnings), v(now)});
    }
    // Read back instead of built from the input, because an updated draft keeps a created_at that
    // the input does not hold.
    SQLite::Statement st(db_, std::string("SELECT ") + kDraftColumns +
                                  " FROM topology_drafts WHERE id = $1");
    bind_all(st, {v(id)});
    st.executeStep();
    TopologyDraft saved = read_draft(st);
    tx.commit();
    return saved;
}

// Unlike the other saves, this sets the status whatever it was before. Later summaries and
// documentation saves then keep 'exported'.
void Store::record_export(const std::string& project_id, const std::string& format,
                          const OptText& file_path) {
    const std::string now = now_timestamp();
    Savepoint tx(db_);
    exec(db_,
         "INSERT INTO export_history (id, project_id, format, file_path, created_at) "
         "VALUES ($1, $2, $3, $4, $5)",
         {v(new_id()), v(project_id), v(format), v(nonempty(file_path)), v(now)});
    exec(db_, "UPDATE projects SET status = 'exported', updated_at = $1 WHERE id = $2",
         {v(now), v(project_id)});
    tx.commit();
}

std::vector<ExportEntry> Store::export_history() {
    // The LEFT JOIN keeps an entry even where no project row matches; its project name and client
    // name are then empty optionals.
    SQLite::Statement st(db_, "SELECT e.id, e.project_id, e.format, e.file_path, e.created_at, "
                              "p.name, p.client_name FROM export_history e "
                              "LEFT JOIN projects p ON p.id = e.project_id "
                              "ORDER BY e.created_at DESC, e.rowid DESC");
    std::vector<ExportEntry> out;
    while (st.executeStep()) {
        out.push_back(ExportEntry{text(st, 0), text(st, 1), text(st, 2), opt_text(st, 3),
                                  text(st, 4), opt_text(st, 5), opt_text(st, 6)});
    }
    return out;
}

} // namespace vantrel::store
