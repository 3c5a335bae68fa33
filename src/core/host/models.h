// Structures that cross the command interface, with their JSON forms (members in the
// order callers see them). Standard C++ only, so core can use them without Qt.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::host {

using Json = nlohmann::ordered_json;

struct TokenResponse {
    std::string access_token;
    std::uint64_t expires_in = 0;
};

struct AzureSubscription {
    std::string subscription_id, display_name, state;
};

struct AzureResourceGroup {
    std::string id, name, location;
};

struct AzureResource {
    std::string id, name, resource_type, location;
    Json tags, sku, properties; // null when Azure sent none
};

struct AzureTestResult {
    bool success = false;
    std::uint64_t subscription_count = 0;
    std::vector<AzureSubscription> subscriptions;
    std::string message;
};

inline void to_json(Json& j, const TokenResponse& t) {
    j = Json{{"access_token", t.access_token}, {"expires_in", t.expires_in}};
}
inline void to_json(Json& j, const AzureSubscription& s) {
    j = Json{{"subscription_id", s.subscription_id},
             {"display_name", s.display_name},
             {"state", s.state}};
}
inline void to_json(Json& j, const AzureResourceGroup& g) {
    j = Json{{"id", g.id}, {"name", g.name}, {"location", g.location}};
}
inline void to_json(Json& j, const AzureResource& r) {
    j = Json{{"id", r.id},
             {"name", r.name},
             {"resource_type", r.resource_type},
             {"location", r.location},
             {"tags", r.tags},
             {"sku", r.sku},
             {"properties", r.properties}};
}
inline void to_json(Json& j, const AzureTestResult& r) {
    j = Json{{"success", r.success},
             {"subscription_count", r.subscription_count},
             {"subscriptions", r.subscriptions},
             {"message", r.message}};
}

} // namespace vantrel::host
