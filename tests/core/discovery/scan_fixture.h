// A project, a connection profile and the program's own host pointed at a fake estate, for
// scans run end to end over a real database.
#pragma once

#include "core/discovery/scan.h"
#include "core/settings/connection_profiles.h"
#include "core/settings/secret_vault.h"
#include "fakes/fake_azure_estate.h"
#include "fixtures/test_db.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <sstream>

namespace vantrel::testing {

// A listed resource and its full document, in one subscription and resource group.
inline nlohmann::ordered_json listed_resource(const std::string& sub, const std::string& group,
                                              const std::string& type, const std::string& name) {
    // The type goes in as one piece, namespace included, so "Microsoft.Web/sites" and "a" end the
    // id with /providers/Microsoft.Web/sites/a. A nested child type would need its names between
    // the type parts, which this does not build.
    const std::string id =
        "/subscriptions/" + sub + "/resourceGroups/" + group + "/providers/" + type + "/" + name;
    return {{"id", id},
            {"name", name},
            {"type", type},
            {"location", "westeurope"},
            {"tags", {{"env", "prod"}}}};
}

// The order of the members matters: native is built from secrets, console, db and estate, vault
// from native, and profiles from all three layers. Members are destroyed in reverse, so what
// native refers to outlives it.
struct ScanFixture {
    TestDb db;
    FakeAzureEstate estate;
    host::secrets::MemorySecretStore secrets;
    std::ostringstream console;
    host::NativeHost native{
        secrets,
        {.cloud =
             [this] {
                 // Asks the estate for its addresses whenever the callback runs. It captures this,
                 // so it is valid only while the fixture stays where it was built.
                 return settings::CloudEndpoints{estate.login_base(), estate.arm_base()};
             },
         .config_dir = db.path().parent_path(),
         .diagnostics = &console}};
    settings::SecretVault vault{native, &console};
    settings::ConnectionProfiles profiles{db.db(), native, vault};
    std::string project_id, profile_id;

    ScanFixture() {
        project_id = db.store().create_project({"Estate", {}, "azure", "inherited", {}}).id;
        profile_id =
            profiles.create({"Production Azure", "tenant-1", "client-1", estate.secret, {}, {}}).id;
    }

    // Adds a resource with a document; returns its id.
    std::string add(std::size_t subscription, const std::string& group, const std::string& type,
                    const std::string& name, nlohmann::ordered_json document = {}) {
        // at() throws for a subscription the estate does not have, so a wrong index fails the test
        // at once.
        auto& sub = estate.subscriptions.at(subscription);
        auto listed = listed_resource(sub.id, group, type, name);
        const std::string id = listed["id"];
        sub.resources.push_back(listed);
        if (document.is_null()) document = nlohmann::ordered_json::object();
        // Set after the caller's members, so they replace any of the same name and the document
        // agrees with the listing. Location and tags stay in the listing only, unless the caller
        // supplies them.
        document["id"] = id;
        document["name"] = name;
        document["type"] = type;
        estate.documents[id] = document;
        return id;
    }

    discovery::ScanResult
    scan(const std::string& mode, int concurrency = 4, const TaskControl& control = {},
         std::function<void(const discovery::DiscoveryProgress&)> progress = {}) {
        discovery::ScanOptions o;
        o.project_id = project_id;
        o.profile_id = profile_id;
        o.mode = mode;
        o.concurrency = concurrency;
        // The caller's control is const, so a copy carries the wrapped callback and leaves its
        // other settings as they were.
        TaskControl with_progress = control;
        if (progress) {
            // Both callbacks are captured by value. The caller's own one still gets every report,
            // while the typed one runs only when the detail holds a DiscoveryProgress; the pointer
            // form of any_cast gives null for other types instead of throwing.
            with_progress.progress = [progress, outer = control.progress](const TaskProgress& p) {
                if (outer) outer(p);
                if (const auto* d = std::any_cast<discovery::DiscoveryProgress>(&p.detail))
                    progress(*d);
            };
        }
        return discovery::run_scan(db.store(), native, o, with_progress);
    }

    // Every text column of every table, to look for leaked secrets.
    std::string whole_database_text() {
        std::string all;
        SQLite::Statement tables(db.db(), "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (tables.executeStep()) {
            // A table name cannot be bound as a parameter, so it is quoted into the statement.
            SQLite::Statement rows(db.db(),
                                   "SELECT * FROM \"" + tables.getColumn(0).getString() + "\"");
            while (rows.executeStep())
                for (int c = 0; c < rows.getColumnCount(); ++c)
                    all += rows.getColumn(c).getString() + "\n";
        }
        return all;
    }
};

} // namespace vantrel::testing
