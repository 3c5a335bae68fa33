// A project in a test database, and resources added to it by name, type and group: what the
// diagram's tests build their estates from.
#pragma once

#include "core/task.h"
#include "fixtures/test_db.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel::testing {

class TopologyProject : public ::testing::Test {
protected:
    TestDb db;
    std::string project =
        db.store().create_project({.name = "Topo", .project_type = "inherited"}).id;
    vantrel::TaskControl control;

    std::string add(const std::string& name, const std::string& type, const std::string& group) {
        store::NewResource in;
        in.project_id = project;
        in.name = name;
        in.type = type;
        in.resource_group = group;
        in.azure_resource_id = "/subscriptions/s/" + name;
        in.location = "westeurope";
        return db.store().add_resource(in).id;
    }
};

} // namespace vantrel::testing
