// JSON forms of the data layer's rows, keyed by column name in column order, NULL as null.
#pragma once

#include "core/store/records.h"

#include <nlohmann/json.hpp>

namespace vantrel::store {

using Json = nlohmann::ordered_json;

Json to_json(const Project& p);
Json to_json(const ProjectListEntry& p);
Json to_json(const ProjectDetail& p);
Json to_json(const DataSource& d);
Json to_json(const Resource& r);
Json to_json(const Relationship& r);
Json to_json(const Finding& f);
Json to_json(const Summary& s);
Json to_json(const Section& s);
Json to_json(const UsageByMonth& u);
Json to_json(const UsageByOperation& u);
Json to_json(const UsageByProject& u);
Json to_json(const UsageByModel& u);
Json to_json(const DuplicationResult& d);

template <typename Row> Json to_json_array(const std::vector<Row>& rows) {
    Json out = Json::array();
    for (const Row& row : rows)
        out.push_back(to_json(row));
    return out;
}

} // namespace vantrel::store
