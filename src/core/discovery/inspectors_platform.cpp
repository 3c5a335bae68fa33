// Inspectors of the platform services: app services and their plans, storage accounts,
// key vaults, SQL servers and databases.
#include "core/discovery/document_reader.h"
#include "core/discovery/inspector.h"
#include "core/text/strings.h"

namespace vantrel::discovery {

using namespace doc;

namespace {

InspectionResult inspect_app_service(const Json& document) {
    InspectionResult r;
    const Json& p = properties(document);
    relate(r, text(p, {"serverFarmId"}), "hosted_on", "App Service hosted on App Service Plan");
    const auto subnet = text(p, {"virtualNetworkSubnetId"});
    relate(r, subnet, "connected_to", "App Service has VNet integration");
    if (is(p, {"httpsOnly"}, false))
        r.warnings.emplace_back("HTTPS-only is not enabled on this App Service");
    const std::string kind = text(document, {"kind"}).value_or("app");
    Json& out = r.normalizedProperties;
    out["kind"] = kind;
    out["isFunction"] = text::ascii_lower(kind).find("functionapp") != std::string::npos;
    copy(out, "state", p, {"state"});
    copy(out, "defaultHostName", p, {"defaultHostName"});
    copy_or(out, "httpsOnly", p, {"httpsOnly"}, false);
    copy(out, "clientAffinityEnabled", p, {"clientAffinityEnabled"});
    out["hasVnetIntegration"] = subnet.has_value();
    for (const char* member :
         {"availabilityState", "containerSize", "dailyMemoryTimeQuota", "numberOfWorkers",
          "currentNumberOfWorkers", "maximumNumberOfWorkers", "perSiteScaling", "reserved",
          "isXenon", "hyperV"})
        copy(out, member, p, {member});
    return r;
}

InspectionResult inspect_storage_account(const Json& document) {
    InspectionResult r;
    const Json& p = properties(document);
    if (is(p, {"networkAcls", "defaultAction"}, "Allow"))
        r.warnings.emplace_back(
            "Storage account allows public network access (default action: Allow)");
    if (is(p, {"supportsHttpsTrafficOnly"}, false))
        r.warnings.emplace_back("Storage account does not enforce HTTPS-only traffic");
    // Compared as an exact string, not as an ordered version: "TLS1_0" gives a warning with that
    // value in it. Without a value there is no warning, and tls must not be dereferenced.
    const auto tls = text(p, {"minimumTlsVersion"});
    if (tls && *tls != "TLS1_2")
        r.warnings.push_back("Storage account minimum TLS version is " + *tls +
                             " (recommended: TLS1_2)");
    Json& out = r.normalizedProperties;
    // kind and sku lie at the top level of a storage account document, so these three reads start
    // from document rather than p.
    out["kind"] = text(document, {"kind"}).value_or("StorageV2");
    copy(out, "skuName", document, {"sku", "name"});
    copy(out, "skuTier", document, {"sku", "tier"});
    copy(out, "accessTier", p, {"accessTier"});
    copy_or(out, "supportsHttpsTrafficOnly", p, {"supportsHttpsTrafficOnly"}, true);
    copy_or(out, "minimumTlsVersion", p, {"minimumTlsVersion"}, "unknown");
    copy(out, "allowBlobPublicAccess", p, {"allowBlobPublicAccess"});
    copy_or(out, "networkDefaultAction", p, {"networkAcls", "defaultAction"}, "unknown");
    copy(out, "encryptionKeySource", p, {"encryption", "keySource"});
    // The fallback nullptr becomes a JSON null, which keeps an endpoint without a value apart from
    // the text "unknown" used above.
    copy_or(out, "primaryBlobEndpoint", p, {"primaryEndpoints", "blob"}, nullptr);
    copy_or(out, "primaryFileEndpoint", p, {"primaryEndpoints", "file"}, nullptr);
    copy_or(out, "primaryTableEndpoint", p, {"primaryEndpoints", "table"}, nullptr);
    copy_or(out, "primaryQueueEndpoint", p, {"primaryEndpoints", "queue"}, nullptr);
    copy_or(out, "isHnsEnabled", p, {"isHnsEnabled"}, false);
    copy(out, "largeFileSharesState", p, {"largeFileSharesState"});
    return r;
}

InspectionResult inspect_key_vault(const Json& document) {
    InspectionResult r;
    const Json& p = properties(document);
    if (is(p, {"networkAcls", "defaultAction"}, "Allow"))
        r.warnings.emplace_back("Key Vault allows public network access");
    if (is(p, {"enableSoftDelete"}, false))
        r.warnings.emplace_back("Key Vault does not have soft delete enabled");
    // Negated, unlike the soft delete test: anything but a confirmed true brings the warning. The
    // fallbacks below follow the same split, true for soft delete and false for purge protection.
    if (!is(p, {"enablePurgeProtection"}, true))
        r.warnings.emplace_back("Key Vault does not have purge protection enabled");
    Json& out = r.normalizedProperties;
    copy(out, "skuName", p, {"sku", "name"});
    copy(out, "skuFamily", p, {"sku", "family"});
    copy(out, "vaultUri", p, {"vaultUri"});
    copy_or(out, "enableRbacAuthorization", p, {"enableRbacAuthorization"}, false);
    copy_or(out, "enableSoftDelete", p, {"enableSoftDelete"}, true);
    copy_or(out, "enablePurgeProtection", p, {"enablePurgeProtection"}, false);
    copy(out, "softDeleteRetentionInDays", p, {"softDeleteRetentionInDays"});
    copy_or(out, "networkDefaultAction", p, {"networkAcls", "defaultAction"}, "unknown");
    out["accessPolicyCount"] = list(p, {"accessPolicies"}).size();
    copy(out, "tenantId", p, {"tenantId"});
    return r;
}

// Takes servers and databases alike: login and TLS version describe a server, collation and
// maxSizeBytes a database.
InspectionResult inspect_sql(const Json& document) {
    InspectionResult r;
    const Json& p = properties(document);
    if (is(p, {"publicNetworkAccess"}, "Enabled"))
        r.warnings.emplace_back("SQL Server allows public network access");
    const auto tls = text(p, {"minimalTlsVersion"});
    // SQL writes the version as "1.2", not "TLS1_2" as storage does, so the two checks need
    // different constants.
    if (tls && *tls != "1.2")
        r.warnings.push_back("SQL Server minimum TLS version is " + *tls + " (recommended: 1.2)");
    Json& out = r.normalizedProperties;
    copy(out, "fullyQualifiedDomainName", p, {"fullyQualifiedDomainName"});
    copy(out, "administratorLogin", p, {"administratorLogin"});
    copy_or(out, "publicNetworkAccess", p, {"publicNetworkAccess"}, "unknown");
    copy_or(out, "minimalTlsVersion", p, {"minimalTlsVersion"}, "unknown");
    for (const char* member :
         {"state", "version", "status", "collation", "maxSizeBytes", "currentServiceObjectiveName",
          "requestedServiceObjectiveName", "zoneRedundant", "readScale", "earliestRestoreDate"})
        copy(out, member, p, {member});
    return r;
}

} // namespace

// Both types map to the same function. The registry lower-cases these names when it builds its
// table, so their case here does not matter.
Inspector app_service_inspector() {
    return {
        "app service", {"microsoft.web/sites", "microsoft.web/serverfarms"}, inspect_app_service};
}
Inspector storage_account_inspector() {
    return {"storage account", {"microsoft.storage/storageaccounts"}, inspect_storage_account};
}
Inspector key_vault_inspector() {
    return {"key vault", {"microsoft.keyvault/vaults"}, inspect_key_vault};
}
Inspector sql_inspector() {
    return {"SQL", {"microsoft.sql/servers", "microsoft.sql/servers/databases"}, inspect_sql};
}

} // namespace vantrel::discovery
