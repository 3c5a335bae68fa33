// A migrated database with one project, and short ways to add resources and inspections
// and to read the stored relationships as one line each.
#pragma once

#include "core/analysis/analysis_run.h"
#include "fixtures/test_db.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>

namespace vantrel::testing {

struct ResourceSpec {
    std::string name, type;
    store::OptText group, azure_id, properties, subscription;
};

class AnalysisTest : public ::testing::Test {
protected:
    TestDb db;
    // Must stay below db: members are built in the order they are declared, and this initializer
    // already creates a row in that database.
    std::string project =
        db.store().create_project({.name = "Analysis", .project_type = "inherited"}).id;
    std::map<std::string, std::string> names_; // resource id -> name

    store::Resource add(const ResourceSpec& s) {
        store::NewResource in;
        in.project_id = project;
        in.name = s.name;
        in.type = s.type;
        in.resource_group = s.group;
        in.azure_resource_id = s.azure_id;
        in.properties = s.properties;
        in.subscription = s.subscription;
        auto r = db.store().add_resource(in);
        // line() can only name resources recorded here. A resource stored by another path would
        // print with an empty name, because operator[] inserts a blank entry for an unknown id.
        names_[r.id] = r.name;
        return r;
    }

    void inspect(const store::Resource& r, const std::string& status,
                 const store::OptText& discovered, const store::OptText& normalized = {},
                 const store::OptText& warnings = {}) {
        store::NewInspection in;
        in.project_id = project;
        in.resource_id = r.id;
        in.azure_resource_type = "microsoft.test/things";
        in.api_version = "2023-01-01";
        in.status = status;
        in.discovered_relationships = discovered;
        in.normalized_properties = normalized;
        in.warnings = warnings;
        db.store().add_inspection(in);
    }

    // "source -type-> target | direction | evidence | confidence | details"
    std::string line(const store::Relationship& r) {
        // A missing column is parsed as JSON null, on which value() throws, so a row without
        // details fails the test. The "?" shows up only for an object that lacks the "details"
        // key.
        const auto details = nlohmann::json::parse(r.evidence_details.value_or("null"));
        char confidence[16];
        // %g drops trailing zeros, so 1.0 prints as "1" and 0.6 as "0.6"; expected lines have to
        // be written that way.
        std::snprintf(confidence, sizeof confidence, "%g", r.confidence);
        return names_[r.source_resource_id] + " -" + r.relationship_type + "-> " +
               names_[r.target_resource_id] + " | " + r.direction + " | " + r.evidence_type +
               " | " + confidence + " | " + details.value("details", std::string("?"));
    }

    // Runs the mapping, then reads the rows back from the store, so the lines show what was saved
    // and in the order the store lists it.
    std::vector<std::string> map() {
        analysis::map_relationships(db.store(), project);
        std::vector<std::string> out;
        for (const auto& r : db.store().list_project_relationships(project))
            out.push_back(line(r));
        return out;
    }
};

} // namespace vantrel::testing
