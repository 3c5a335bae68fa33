/*
 * Loads a fixed sample Azure inventory into the store: one project, one data source and the
 * resources listed in kSeed. load_demo_data refuses when the project is already there, then writes
 * everything inside one savepoint. The order of the inserts follows the references, since each
 * resource row carries the ids of the project and the data source. Those two ids are constants,
 * while resources get new random ids on every load.
 */
#include "core/store/demo_seed.h"

#include "core/error.h"
#include "core/store/clock.h"
#include "core/store/inventory_generation.h"
#include "core/store/savepoint.h"
#include "core/store/sql_util.h"
#include "core/store/store.h"

#include <SQLiteCpp/Database.h>

#include <array>

namespace vantrel::store {

using namespace sql;

namespace {

// Fields stand in the order the rows of kSeed fill them. A null pointer marks a value the resource
// doesn't have, such as the sku of a subnet; name and type are set in every row.
struct SeedResource {
    const char* name;
    const char* type;
    const char* group;
    const char* subscription;
    const char* location;
    const char* sku;
};

constexpr const char* kVm = "Microsoft.Compute/virtualMachines";
constexpr const char* kRg = "Microsoft.Resources/resourceGroups";
constexpr const char* kSubnet = "Microsoft.Network/virtualNetworks/subnets";
constexpr const char* kNsg = "Microsoft.Network/networkSecurityGroups";
constexpr const char* kStorage = "Microsoft.Storage/storageAccounts";
constexpr const char* kSite = "Microsoft.Web/sites";
constexpr const char* kSqlDb = "Microsoft.Sql/servers/databases";
// Resources name their subscription and group as plain text, so these constants have to match the
// names of the subscription and resource group rows at the top of kSeed.
constexpr const char* kProd = "contoso-sub-prod";
constexpr const char* kDev = "contoso-sub-dev";
constexpr const char* kRgProd = "rg-prod-eastus";
constexpr const char* kRgNet = "rg-prod-networking";
constexpr const char* kRgDev = "rg-dev-eastus";
constexpr const char* kEast = "eastus";

// The size is part of the type: a row too many fails to compile, but a row too few leaves a last
// entry with null pointers that is still counted and inserted. Change 27 together with the rows.
constexpr std::array<SeedResource, 27> kSeed{{
    {"contoso-sub-prod", "Microsoft.Subscription", nullptr, nullptr, nullptr, nullptr},
    {"contoso-sub-dev", "Microsoft.Subscription", nullptr, nullptr, nullptr, nullptr},
    {"rg-prod-eastus", kRg, kRgProd, kProd, kEast, nullptr},
    {"rg-prod-networking", kRg, kRgNet, kProd, kEast, nullptr},
    {"rg-dev-eastus", kRg, kRgDev, kDev, kEast, nullptr},
    {"vm-web-prod-01", kVm, kRgProd, kProd, kEast, "Standard_D4s_v3"},
    {"vm-web-prod-02", kVm, kRgProd, kProd, kEast, "Standard_D4s_v3"},
    {"vm-app-prod-01", kVm, kRgProd, kProd, kEast, "Standard_D8s_v3"},
    {"vm-db-prod-01", kVm, kRgProd, kProd, kEast, "Standard_E4s_v3"},
    {"vm-dev-01", kVm, kRgDev, kDev, kEast, "Standard_B2ms"},
    {"vnet-prod-eastus", "Microsoft.Network/virtualNetworks", kRgNet, kProd, kEast, nullptr},
    {"vnet-dev-eastus", "Microsoft.Network/virtualNetworks", kRgDev, kDev, kEast, nullptr},
    {"subnet-web", kSubnet, kRgNet, kProd, kEast, nullptr},
    {"subnet-app", kSubnet, kRgNet, kProd, kEast, nullptr},
    {"subnet-db", kSubnet, kRgNet, kProd, kEast, nullptr},
    {"nsg-web-tier", kNsg, kRgNet, kProd, kEast, nullptr},
    {"nsg-app-tier", kNsg, kRgNet, kProd, kEast, nullptr},
    {"lb-web-prod", "Microsoft.Network/loadBalancers", kRgProd, kProd, kEast, "Standard"},
    {"stcontosoprod01", kStorage, kRgProd, kProd, kEast, "Standard_LRS"},
    {"stcontosoprod02", kStorage, kRgProd, kProd, kEast, "Standard_GRS"},
    {"stcontosodev01", kStorage, kRgDev, kDev, kEast, "Standard_LRS"},
    {"app-contoso-api", kSite, kRgProd, kProd, kEast, "P1v2"},
    {"app-contoso-portal", kSite, kRgProd, kProd, kEast, "P1v2"},
    {"sql-contoso-prod", kSqlDb, kRgProd, kProd, kEast, "S3"},
    {"sql-contoso-dev", kSqlDb, kRgDev, kDev, kEast, "S0"},
    {"kv-contoso-prod", "Microsoft.KeyVault/vaults", kRgProd, kProd, kEast, nullptr},
    {"rsv-contoso-prod", "Microsoft.RecoveryServices/vaults", kRgProd, kProd, kEast, nullptr},
}};

// Tests the pointer first because building a std::string from a null one is undefined. An empty
// string would stay a value and not count as absent.
OptText opt(const char* s) {
    return s ? OptText(s) : std::nullopt;
}

} // namespace

std::int64_t load_demo_data(Store& store) {
    SQLite::Database& db = store.database();
    const std::string now = now_timestamp();
    // The project id is a constant, so finding it means an earlier load is still in the store. The
    // check comes before any write.
    if (store.find_project(kDemoProjectId)) throw Error("Demo data already loaded");

    // If a later statement throws, the project row goes too; left behind, it would make the check
    // above refuse the next attempt.
    Savepoint tx(db);
    exec(db,
         "INSERT INTO projects (id, name, client_name, cloud_provider, project_type, notes, "
         "status, created_at, updated_at) VALUES ($1, $2, $3, 'azure', 'inherited', $4, "
         "'ingesting', $5, $5)",
         {v(kDemoProjectId), v("Contoso Azure Migration"), v("Contoso Ltd"),
          v("Demo project with sample Azure resources for a typical enterprise migration "
            "assessment."),
          v(now)});
    // No file is read: the file name is only a label. record_count comes from the table's size,
    // now 27, and so equals the number of rows inserted below.
    exec(db,
         "INSERT INTO data_sources (id, project_id, source_type, file_name, file_size, "
         "record_count, status, created_at, updated_at) VALUES ($1, $2, 'csv', "
         "'sample-azure-resources.csv', 2606, $3, 'parsed', $4, $4)",
         {v(kDemoDataSourceId), v(kDemoProjectId), v(static_cast<std::int64_t>(kSeed.size())),
          v(now)});
    SQLite::Statement ins(db,
                          "INSERT INTO resources (id, project_id, data_source_id, name, type, "
                          "resource_group, subscription, location, sku, created_at, updated_at) "
                          "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $10)");
    for (const SeedResource& r : kSeed) {
        // SQLite refuses new bindings on a statement that has run and not been reset. A reset
        // keeps the old values, so each round binds all ten parameters, absent ones included, and
        // a row without a sku can't inherit the previous one's.
        ins.reset();
        bind_all(ins, {v(new_id()), v(kDemoProjectId), v(kDemoDataSourceId), v(r.name), v(r.type),
                       v(opt(r.group)), v(opt(r.subscription)), v(opt(r.location)), v(opt(r.sku)),
                       v(now)});
        ins.exec();
    }
    // Done before the commit, so the new generation and the rows it stands for are kept or undone
    // together.
    bump_inventory_generation(db, kDemoProjectId);
    tx.commit();
    return static_cast<std::int64_t>(kSeed.size());
}

} // namespace vantrel::store
