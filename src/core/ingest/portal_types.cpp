/*
 * Resolves a resource type name as the portal writes it to the lower-case Azure type, by an exact
 * search of a small constant table. Names outside the table give no answer, which leaves the
 * caller to fall back on whatever else it knows of the row.
 */
#include "core/ingest/portal_types.h"

#include "core/text/strings.h"

#include <string>
#include <utility>

namespace vantrel::ingest {

namespace {

// Only names whose short type is shared by several Azure types: for the others the short
// type already says which Azure type the row is.
constexpr std::pair<std::string_view, std::string_view> kPortalNames[] = {
    {"app service plan", "microsoft.web/serverfarms"},
    {"static web app", "microsoft.web/staticsites"},
    {"app service certificate", "microsoft.web/certificates"},
    {"sql server", "microsoft.sql/servers"},
    {"sql database", "microsoft.sql/servers/databases"},
    {"sql elastic pool", "microsoft.sql/servers/elasticpools"},
    {"sql managed instance", "microsoft.sql/managedinstances"},
    {"azure cosmos db account", "microsoft.documentdb/databaseaccounts"},
    {"azure database for mysql server", "microsoft.dbformysql/servers"},
    {"azure database for mysql flexible server", "microsoft.dbformysql/flexibleservers"},
    {"azure database for postgresql server", "microsoft.dbforpostgresql/servers"},
    {"azure database for postgresql flexible server", "microsoft.dbforpostgresql/flexibleservers"},
    {"azure database for mariadb server", "microsoft.dbformariadb/servers"},
    {"azure synapse analytics", "microsoft.synapse/workspaces"},
    {"synapse workspace", "microsoft.synapse/workspaces"},
    {"snapshot", "microsoft.compute/snapshots"},
    {"image", "microsoft.compute/images"},
    {"network watcher", "microsoft.network/networkwatchers"},
    {"action group", "microsoft.insights/actiongroups"},
    {"private dns zone", "microsoft.network/privatednszones"},
    {"bastion", "microsoft.network/bastionhosts"},
    {"front door and cdn profiles", "microsoft.cdn/profiles"},
    {"cdn profile", "microsoft.cdn/profiles"},
    {"traffic manager profile", "microsoft.network/trafficmanagerprofiles"},
    {"connection", "microsoft.network/connections"},
    {"expressroute circuit", "microsoft.network/expressroutecircuits"},
    {"search service", "microsoft.search/searchservices"},
    {"azure machine learning workspace", "microsoft.machinelearningservices/workspaces"},
    {"event grid topic", "microsoft.eventgrid/topics"},
    {"event grid system topic", "microsoft.eventgrid/systemtopics"},
    {"storage account (classic)", "microsoft.classicstorage/storageaccounts"},
    {"shared dashboard", "microsoft.portal/dashboards"},
};

} // namespace

// The returned view points at a string literal in the table, so it stays valid after `name` is
// gone.
std::optional<std::string_view> azure_type_of_portal_name(std::string_view name) {
    // The table's names are compared byte for byte, so the input has to be trimmed and lower-cased
    // first: " SQL Server " becomes "sql server" and gives "microsoft.sql/servers". A new table
    // entry must be lower-case as well, or it can never match.
    const std::string wanted = text::ascii_lower(text::trim(name));
    // The whole name must match, not a part of it: "sql server" does not catch "sql server 2", and
    // "storage account" does not reach the "(classic)" entry.
    for (const auto& [portal, azure] : kPortalNames)
        if (portal == wanted) return azure;
    return std::nullopt;
}

} // namespace vantrel::ingest
