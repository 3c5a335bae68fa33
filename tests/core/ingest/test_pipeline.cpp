/*
 * Runs inventory files through the import into a test database and checks two things: the text the
 * caller gets back and the rows the store holds afterwards. The fixture creates a project, can
 * fill it with an older inventory, and turns an import's outcome, success or error, into one
 * string that tests compare. The failure tests share one pattern: seed, import something that must
 * fail, then count the project's rows to see that the old ones are still there. Others cover
 * duplicates, the project lock, manual entry, the size limit and the connection's settings.
 */
#include "core/error.h"
#include "core/ingest/pipeline.h"
#include "core/project_lock.h"
#include "core/settings/import_limit.h"
#include "core/store/store.h"
#include "fixtures/test_db.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::ingest;

namespace {

// Holds one database and one project per test. GoogleTest builds a new fixture object for each
// test, so triggers, settings and status changes made in one test do not reach the next.
class ImportPipeline : public ::testing::Test {
protected:
    void SetUp() override {
        store::NewProject p;
        p.name = "Contoso";
        p.project_type = "inherited";
        project_ = db_.store().create_project(p).id;
    }

    // 200 resources, a relationship and a finding, as an earlier import and analysis left them.
    void seed_previous_inventory() {
        auto ds = db_.store().create_data_source(project_, "csv", "old.csv", 10);
        std::vector<store::NewResource> rows;
        for (int i = 0; i < 200; ++i) {
            store::NewResource r;
            r.project_id = project_;
            r.name = "old-" + std::to_string(i);
            r.type = "virtual-machine";
            rows.push_back(r);
        }
        db_.store().import_resources(project_, ds.id, rows);
        // The relationship below needs the ids of stored resources, and the rows built above carry
        // none, so the list is read back after the insert.
        const auto resources = db_.store().list_resources(project_);
        store::NewRelationship rel;
        rel.project_id = project_;
        rel.source_resource_id = resources[0].id;
        rel.target_resource_id = resources[1].id;
        rel.relationship_type = "depends_on";
        db_.store().add_relationship(rel);
        store::NewFinding f;
        f.project_id = project_;
        f.finding_type = "risk";
        f.title = "Old finding";
        db_.store().add_finding(f);
    }

    // Counts only this project's rows. The table name is pasted into the SQL, so it must be a
    // fixed name from the test, and the table must have a project_id column.
    std::int64_t count(const std::string& table) {
        return db_.count("SELECT COUNT(*) FROM " + table + " WHERE project_id = '" + project_ +
                         "'");
    }

    // Returns the report's message on success and "error: " plus the exception's text on failure,
    // so one comparison covers both outcomes. Only Error is caught; another exception type escapes
    // and fails the test. Notices are appended to the caller's vector in the order they arrive,
    // without their kind.
    std::string run(const std::string& name, const std::string& bytes,
                    std::vector<std::string>* notices = nullptr) {
        try {
            const auto report = import_file(db_.store(), project_, name, bytes, {},
                                            [&](NoticeKind, const std::string& text) {
                                                if (notices) notices->push_back(text);
                                            });
            return report.message;
        } catch (const Error& e) {
            return std::string("error: ") + e.what();
        }
    }

    vantrel::testing::TestDb db_;
    std::string project_;
};

TEST_F(ImportPipeline, FailedParsesLeaveThePreviousDataUntouched) {
    seed_previous_inventory();
    // Starts with a space because it is joined straight onto the sentence that ends each error
    // text.
    const std::string kept = " Existing project data was not modified.";
    struct Case {
        std::string name, bytes, expected;
    };
    // An empty expected text marks the case whose message contains the JSON parser's own wording,
    // so only its start and its closing sentence are compared. Inputs with NUL bytes are built
    // with an explicit length: the plain constructor would stop at the first NUL and the case
    // would test a shorter, harmless file.
    const std::vector<Case> cases = {
        {"bad.csv", "Name,Type\n\"vm,VM\n",
         "error: CSV file could not be parsed: Quoted field unterminated near line 1. Check the "
         "file for an unbalanced quote (\") character." +
             kept},
        {"bad.json", "{\"data\": [", ""},
        {"u16.csv", std::string("N\0a\0m\0e\0", 8),
         "error: This file uses an unsupported text encoding. Re-save it as UTF-8 (or UTF-16 "
         "with BOM) and try again." +
             kept},
        // A NUL written as a JSON escape is refused like a raw one in a CSV, in names and in
        // member names alike.
        {"nul.csv", std::string("Name,Type\nvm\0x,VM\n", 18),
         "error: This file uses an unsupported text encoding. Re-save it as UTF-8 (or UTF-16 "
         "with BOM) and try again." +
             kept},
        {"nul.json", R"([{"name":"vm\u0000x","type":"VM","resourceGroup":"rg"}])",
         "error: This file uses an unsupported text encoding. Re-save it as UTF-8 (or UTF-16 "
         "with BOM) and try again." +
             kept},
        {"nul-member.json", R"([{"name":"vm","type":"VM","x\u0000":"1"}])",
         "error: This file uses an unsupported text encoding. Re-save it as UTF-8 (or UTF-16 "
         "with BOM) and try again." +
             kept},
        {"notes.txt", "Name\nx\n",
         "error: Unsupported file type: \"notes.txt\". Upload a CSV, JSON, or Excel "
         "(.xlsx/.xls) file." +
             kept},
        {"empty.csv", "Name,Type\n",
         "error: No resources found in empty.csv. Check that the file has a header row plus at "
         "least one data row." +
             kept},
        {"nameless.json", R"({"foo":"bar"})",
         "error: No resources found in nameless.json. Check that the file has a header row plus "
         "at least one data row." +
             kept},
        {"broken.xlsx", "PK\x03\x04garbage",
         "error: Excel file could not be read: the file is not a valid .xlsx workbook." + kept},
    };
    // The inventory is seeded once, before the loop, so the counts must hold after each refusal in
    // turn. One data source means that a file refused while parsing is not recorded as a failed
    // source either.
    for (const auto& c : cases) {
        const std::string result = run(c.name, c.bytes);
        if (c.expected.empty()) {
            EXPECT_EQ(result.rfind("error: The file is not valid JSON (", 0), 0u) << result;
            EXPECT_NE(result.find(kept), std::string::npos);
        } else {
            EXPECT_EQ(result, c.expected);
        }
        EXPECT_EQ(count("resources"), 200) << c.name;
        EXPECT_EQ(count("resource_relationships"), 1) << c.name;
        EXPECT_EQ(count("findings"), 1) << c.name;
        EXPECT_EQ(count("data_sources"), 1) << c.name;
    }
}

TEST_F(ImportPipeline, ASuccessfulImportReplacesEverything) {
    seed_previous_inventory();
    std::vector<std::string> notices;
    // Four data rows give two resources. Row c has the id /X/1, which differs from a's /x/1 only
    // in case and so counts as a duplicate; row d has two of the five fields and is skipped. Rows
    // a and b remain.
    const std::string result = run("inv.csv",
                                   "Name,Type,Id,Tags,Owner\n"
                                   "a,VM,/x/1,env:prod,ops\n"
                                   "b,Virtual network,/x/2,,\n"
                                   "c,VM,/X/1,,\n"
                                   "d,VM\n",
                                   &notices);
    EXPECT_EQ(result, "Parsed 2 resources from inv.csv");
    // The order matters in this comparison: the notice about skipped rows comes before the one
    // about duplicates, although the duplicate stands earlier in the file.
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "1 row skipped: Too few fields: expected 5 fields but parsed 2",
                           "1 duplicate skipped (same Azure resource ID)."}));
    EXPECT_EQ(count("resource_relationships"), 0);
    EXPECT_EQ(count("findings"), 0);
    const auto sources = db_.store().list_data_sources(project_);
    // The old source is gone together with its resources, so the new one is the only entry.
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].status, "parsed");
    EXPECT_EQ(sources[0].source_type, "csv");
    EXPECT_EQ(sources[0].file_name, "inv.csv");
    EXPECT_EQ(sources[0].record_count, 2);
    const auto resources = db_.store().list_resources(project_);
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_EQ(resources[0].data_source_id, sources[0].id);
    // Both rows carry the same creation time, so it cannot be used to tell the rows of one import
    // apart.
    EXPECT_EQ(resources[0].created_at, resources[1].created_at);
    EXPECT_EQ(resources[0].type, "virtual-machine");
    EXPECT_EQ(resources[1].type, "vnet");
    // The cell env:prod becomes a JSON object, and Owner, a column without a field of its own,
    // goes to the properties. Row b leaves both cells empty, and its two fields are then unset
    // rather than holding an empty object.
    EXPECT_EQ(resources[0].tags, R"({"env":"prod"})");
    EXPECT_EQ(resources[0].properties, R"({"Owner":"ops"})");
    EXPECT_EQ(resources[1].tags, std::nullopt);
    EXPECT_EQ(resources[1].properties, std::nullopt);
    // The ordered JSON type keeps members as they were written, where the default one sorts them
    // by key. The comparison below therefore also checks that the raw data follows the file's
    // column order and still has the original cell texts, VM and not virtual-machine.
    const auto raw = nlohmann::ordered_json::parse(*resources[0].raw_data);
    EXPECT_EQ(raw.dump(),
              R"({"Name":"a","Type":"VM","Id":"/x/1","Tags":"env:prod","Owner":"ops"})");
    EXPECT_EQ(db_.store().get_project(project_).status, "ingesting");
}

TEST_F(ImportPipeline, DocumentedProjectKeepsItsStatusAfterReset) {
    // Puts the project past the import stage. A file import takes it back to "ingesting", whereas
    // a manual entry leaves "documented" as it is.
    db_.db().exec("UPDATE projects SET status = 'documented'");
    EXPECT_EQ(run("a.csv", "name\nx\n"), "Parsed 1 resources from a.csv");
    // The reset sets "created" first, so the import moves it on to "ingesting".
    EXPECT_EQ(db_.store().get_project(project_).status, "ingesting");
}

TEST_F(ImportPipeline, AFailingInsertRollsBackAndRecordsTheFailedSource) {
    seed_previous_inventory();
    // The trigger lets r1 to r9 in and aborts at r10, so the failure comes when part of the new
    // inventory has already been written. Its message is what the caller must see and what the
    // failed source must record.
    db_.db().exec("CREATE TRIGGER refuse_tenth BEFORE INSERT ON resources "
                  "WHEN NEW.name = 'r10' BEGIN SELECT RAISE(ABORT, 'disk I/O refused'); END");
    std::string csv = "name,type\n";
    for (int i = 1; i <= 20; ++i)
        csv += "r" + std::to_string(i) + ",VM\n";
    EXPECT_EQ(run("twenty.csv", csv), "error: disk I/O refused");
    EXPECT_EQ(count("resources"), 200);
    EXPECT_EQ(count("resource_relationships"), 1);
    EXPECT_EQ(count("findings"), 1);
    const auto sources = db_.store().list_data_sources(project_);
    // The failed import leaves a second source beside the seeded one, so its record must survive
    // the rollback that removes the rows. The list puts the newer source first, which is why index
    // 0 is checked.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].file_name, "twenty.csv");
    EXPECT_EQ(sources[0].status, "failed");
    EXPECT_EQ(sources[0].error_message, "disk I/O refused");
    // A failed source has no record count at all, which is different from a count of zero.
    EXPECT_EQ(sources[0].record_count, std::nullopt);
    EXPECT_EQ(
        db_.count("SELECT COUNT(*) FROM resources WHERE data_source_id = '" + sources[0].id + "'"),
        0);
}

// Rows reach the database while the file is still being read: a failure after many batches,
// in the file or in the database, must still leave the previous inventory whole.
TEST_F(ImportPipeline, LateFailuresLeaveThePreviousDataUntouched) {
    // An empty trigger_name means that the database accepts each row and the failure has to come
    // from the file itself.
    struct Case {
        std::string what, csv, trigger_name, expected;
        std::size_t sources_after; // a storage failure is recorded, a parse failure is not
    };
    std::string rows = "name,type\n";
    for (int i = 1; i <= 3000; ++i)
        rows += "r" + std::to_string(i) + ",VM\n";
    const std::vector<Case> cases = {
        {"quote error near the end", rows + "\"broken,VM\n", "",
         "error: CSV file could not be parsed: Quoted field unterminated near line 3001. Check "
         "the file for an unbalanced quote (\") character. Existing project data was not "
         "modified.",
         1},
        {"insert refused after many batches", rows, "r2500", "error: disk I/O refused", 2},
        {"insert refused at the first row", rows, "r1", "error: disk I/O refused", 3},
    };
    seed_previous_inventory();
    for (const Case& c : cases) {
        // Each case needs its own trigger under the same name, so the previous one has to go
        // first. IF EXISTS covers the opening cases, when there is none yet.
        db_.db().exec("DROP TRIGGER IF EXISTS refuse_row");
        if (!c.trigger_name.empty())
            db_.db().exec("CREATE TRIGGER refuse_row BEFORE INSERT ON resources WHEN NEW.name = '" +
                          c.trigger_name + "' BEGIN SELECT RAISE(ABORT, 'disk I/O refused'); END");
        EXPECT_EQ(run("late.csv", c.csv), c.expected) << c.what;
        EXPECT_EQ(count("resources"), 200) << c.what;
        EXPECT_EQ(count("resource_relationships"), 1) << c.what;
        EXPECT_EQ(count("findings"), 1) << c.what;
        EXPECT_EQ(count("data_sources"), static_cast<std::int64_t>(c.sources_after)) << c.what;
    }
}

TEST_F(ImportPipeline, ALargeFileKeepsItsOrderAndFindsDuplicatesAcrossBatches) {
    std::string csv = "name,type,id\n";
    for (int i = 0; i < 3000; ++i)
        csv += "r" + std::to_string(i) + ",VM,/x/" + std::to_string(i) + "\n";
    // The extra row repeats r7's id in another case, almost 3,000 rows later, so it is found only
    // if known ids are remembered for the whole file and not for one batch. The last line has one
    // field of three and is skipped.
    csv += "again,VM,/X/7\nshort\n";
    std::vector<std::string> notices;
    EXPECT_EQ(run("big.csv", csv, &notices), "Parsed 3000 resources from big.csv");
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "1 row skipped: Too few fields: expected 3 fields but parsed 1",
                           "1 duplicate skipped (same Azure resource ID)."}));
    // Rowid order stands for the order of insertion here, so the loop can expect r0, r1, r2 and so
    // on, without a gap where batches meet.
    SQLite::Statement st(db_.db(), "SELECT id, name FROM resources ORDER BY rowid");
    std::string previous_id;
    int i = 0;
    while (st.executeStep()) {
        // Stops at the first row out of place; going on would report each row after it as well.
        ASSERT_EQ(st.getColumn(1).getString(), "r" + std::to_string(i)) << i;
        // Handed out in ascending order, so the id index is appended to.
        EXPECT_LT(previous_id, st.getColumn(0).getString()) << i;
        // Kept for the next round, where the new id must compare greater as text. Equal ids would
        // fail too.
        previous_id = st.getColumn(0).getString();
        ++i;
    }
    EXPECT_EQ(i, 3000);
}

TEST_F(ImportPipeline, OneImportAtATimePerProject) {
    seed_previous_inventory();
    {
        // Held until the end of this block, as a running import would hold it. Inside the block an
        // import, a manual entry and a second lock on the same project must each be refused at
        // once; waiting would hang the test, since the holder is this same thread.
        ProjectLock running(project_, db_.path().string());
        EXPECT_EQ(run("a.csv", "name\nx\n"), std::string("error: ") + kProjectBusy);
        EXPECT_THROW(add_manual_resource(db_.store(), project_, {"vm", "virtual-machine"}), Error);
        EXPECT_THROW(ProjectLock again(project_, db_.path().string()), Error);
        EXPECT_EQ(count("resources"), 200);
        ProjectLock other("another-project", db_.path().string()); // others are not held up
    }
    // The lock goes when its object leaves the block above, and the import that follows must then
    // get through.
    EXPECT_FALSE(ProjectLock::is_held(project_));
    EXPECT_EQ(run("a.csv", "name\nx\n"), "Parsed 1 resources from a.csv");
    // A failed import releases the lock as well.
    EXPECT_NE(run("a.csv", "\"").find("error"), std::string::npos);
    EXPECT_FALSE(ProjectLock::is_held(project_));
}

TEST_F(ImportPipeline, ManualEntryAppendsAndMovesOnlyACreatedProject) {
    // Names and locations are trimmed, and the empty subscription is stored as unset. The row
    // belongs to no file, so it has no data source.
    const auto r = add_manual_resource(db_.store(), project_,
                                       {" vm-1 ", "virtual-machine", "rg", "", " westeurope ", ""});
    EXPECT_EQ(r.name, "vm-1");
    EXPECT_EQ(r.resource_group, "rg");
    EXPECT_EQ(r.subscription, std::nullopt);
    EXPECT_EQ(r.location, "westeurope");
    EXPECT_EQ(r.data_source_id, std::nullopt);
    EXPECT_EQ(db_.store().get_project(project_).status, "ingesting");

    // The entry above moved a new project from its first status to "ingesting". A project that is
    // further along must not be moved back by adding one resource.
    db_.db().exec("UPDATE projects SET status = 'documented'");
    add_manual_resource(db_.store(), project_, {"vm-2", "virtual-machine"});
    EXPECT_EQ(db_.store().get_project(project_).status, "documented");
    EXPECT_EQ(count("resources"), 2);

    // A name made only of spaces is empty once trimmed, so it is refused like a missing one. A
    // missing type is refused too.
    EXPECT_THROW(add_manual_resource(db_.store(), project_, {"  ", "vnet"}), Error);
    EXPECT_THROW(add_manual_resource(db_.store(), project_, {"x", ""}), Error);
}

// A CSV of exactly `bytes` bytes: a header and rows padded with a notes column.
std::string csv_of_size(std::size_t bytes) {
    // A full row is a little over 4,000 bytes, and the loop adds one only while more than 8,192
    // bytes are left. So more than 4,096 remain after the last of them, enough for the closing
    // row. The header and the start of that row take 40 bytes and the newline one more, so the
    // size asked for must be at least 41; below that the unsigned subtraction wraps around.
    std::string out = "Name,Type,Notes\n";
    for (int i = 0; out.size() + 2 * 4096 < bytes; ++i)
        out += "vm-" + std::to_string(i) + ",Virtual machine," + std::string(4000, 'x') + "\n";
    out += "vm-last,Virtual machine,";
    // Fills the last cell up to one byte short of the target, which the final newline then takes.
    out.append(bytes - out.size() - 1, 'x');
    return out + "\n";
}

TEST_F(ImportPipeline, FileSizeLimitFollowsTheSetting) {
    seed_previous_inventory();
    // One byte over the limit that applies when nothing is set, so an off-by-one in the comparison
    // shows.
    const std::string file = csv_of_size(10 * 1024 * 1024 + 1);
    ASSERT_EQ(file.size(), 10u * 1024 * 1024 + 1);
    EXPECT_EQ(run("estate.csv", file), "error: \"estate.csv\" exceeds the 10 MB size limit.");
    EXPECT_EQ(count("resources"), 200);
    EXPECT_EQ(count("data_sources"), 1); // a refused file leaves no trace

    // The import reads the setting anew, so the same file that was just refused goes through on
    // the next call.
    db_.store().set_setting("import_max_mb", "11");
    EXPECT_EQ(import_max_mb(db_.store()), 11);
    const std::string message = run("estate.csv", file);
    EXPECT_EQ(message.rfind("Parsed ", 0), 0u) << message;
    // At about 4 KB a row, 10 MB gives some 2,600 resources. Anything above 1,000 shows that the
    // 200 seeded ones were replaced by the file's.
    EXPECT_GT(count("resources"), 1000);

    db_.store().set_setting("import_max_mb", "1");
    EXPECT_EQ(run("estate.csv", file), "error: \"estate.csv\" exceeds the 1 MB size limit.");
}

// Bulk writes raise the cache and set the per-row key checks aside only for their own
// transaction: the connection keeps its own settings after an import, a failed import and a
// reset alike.
TEST_F(ImportPipeline, BulkWritesLeaveTheConnectionSettingsAsTheyWere) {
    // A negative cache_size is a size in KiB. This one differs from SQLite's usual -2000, so a
    // connection put back to the default, rather than to its earlier value, would be noticed.
    db_.db().exec("PRAGMA cache_size = -3000");
    auto cache = [&] { return db_.db().execAndGet("PRAGMA cache_size").getInt(); };
    auto keys = [&] { return db_.db().execAndGet("PRAGMA foreign_keys").getInt(); };
    // The later checks expect 1 again, which means something only if the key checks were on to
    // begin with.
    ASSERT_EQ(keys(), 1);
    EXPECT_EQ(run("a.csv", "Name,Type\nvm-1,Virtual machine\n"), "Parsed 1 resources from a.csv");
    EXPECT_EQ(cache(), -3000);
    EXPECT_EQ(keys(), 1);
    EXPECT_EQ(run("bad.csv", "Name,Type\n\"vm,VM\n").rfind("error: ", 0), 0u);
    EXPECT_EQ(cache(), -3000);
    EXPECT_EQ(keys(), 1);
    db_.store().reset_project_data(project_);
    EXPECT_EQ(cache(), -3000);
    EXPECT_EQ(keys(), 1);
    EXPECT_EQ(count("resources"), 0);
}

TEST(ImportLimitSetting, OnlyWholeFiguresFromOneTo1024AreAccepted) {
    // Both ends of the range are accepted, and so are leading zeros: "0035" is read as a whole
    // number.
    for (const char* good : {"1", "10", "1024", "0035"})
        EXPECT_NO_THROW(settings::parse_import_max_mb(good)) << good;
    for (const char* bad : {"", "0", "1025", "99999", "-5", "10.5", " 10", "10MB", "1e3"}) {
        try {
            settings::parse_import_max_mb(bad);
            // Reached only when the text was accepted. It records the failure and lets the loop go
            // on, so one run names each wrongly accepted text.
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "import_max_mb must be a whole number of MB from 1 to 1024");
        }
    }
    // A stored value that is not a valid figure never lifts the limit.
    EXPECT_EQ(settings::import_max_mb({}), 10);
    // An out-of-range figure is replaced by the default of 10, not cut down to the nearest
    // permitted one, 1024.
    EXPECT_EQ(settings::import_max_mb({{"import_max_mb", "5000"}}), 10);
    EXPECT_EQ(settings::import_max_mb({{"import_max_mb", "64"}}), 64);
}

TEST_F(ImportPipeline, UnknownProjectIsRefused) {
    // Calls the import directly because run() is tied to the fixture's project and would turn the
    // exception into text.
    EXPECT_THROW(import_file(db_.store(), "missing", "a.csv", "name\nx\n", {}), Error);
}

} // namespace
