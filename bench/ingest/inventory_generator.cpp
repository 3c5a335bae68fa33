/*
 * Builds a synthetic inventory CSV in memory: a header line, then one line per row. Four draws
 * from a fixed-seed generator pick each row's group, type, region and cost centre, so the same row
 * count gives the same text on every run. Adding, removing or reordering a draw changes everything
 * after it.
 */
#include "ingest/inventory_generator.h"

#include <array>
#include <random>

namespace vantrel::bench {

std::string make_inventory_csv(std::size_t rows) {
    static constexpr std::array<const char*, 12> kTypes = {
        "Microsoft.Compute/virtualMachines",     "Microsoft.Network/networkInterfaces",
        "Microsoft.Compute/disks",               "Microsoft.Network/virtualNetworks",
        "Microsoft.Storage/storageAccounts",     "Microsoft.Network/networkSecurityGroups",
        "Microsoft.Web/sites",                   "Microsoft.Sql/servers/databases",
        "Microsoft.KeyVault/vaults",             "Microsoft.Network/publicIPAddresses",
        "Virtual machine",                       "Microsoft.Contoso/customThings"};
    static constexpr std::array<const char*, 4> kRegions = {"westeurope", "northeurope",
                                                            "eastus2", "uksouth"};
    std::mt19937 random(42);
    std::string out = "Name,Type,Resource Group,Location,Subscription,SKU,Resource ID,Tags,"
                      "Owner,Cost Center,Created,Notes\n";
    // Slightly above the usual row length, so the string seldom has to grow and copy itself.
    out.reserve(rows * 270);
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string name = "res-" + std::to_string(i);
        const std::string rg = "rg-app-" + std::to_string(random() % 40);
        const std::size_t id_index = i % 50 == 49 ? i - 1 : i;
        out += name;
        out += ',';
        out += kTypes[random() % kTypes.size()];
        out += ',' + rg + ',';
        out += kRegions[random() % kRegions.size()];
        out += ",Contoso Production,Standard_D4s_v3,/subscriptions/0b1f6471-1bf0-4dda-aec3-"
               "cb9272f09590/resourceGroups/" + rg + "/providers/x/res-" +
               std::to_string(id_index);
        out += ",\"env: prod; team: web; app: shop\",ops@contoso.example,CC-";
        // Keeps the number at four digits: a draw of 8999 gives 9999, and 9000 wraps to 1000.
        out += std::to_string(random() % 9000 + 1000);
        // The comma inside the quotes is data: splitting on bare commas would yield 13 fields
        // instead of 12.
        out += ",2024-03-01T10:00:00Z,\"migrated, checked\"\n";
    }
    return out;
}

} // namespace vantrel::bench
