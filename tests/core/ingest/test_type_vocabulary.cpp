/*
 * Checks the mapping from type text, as found in imports, to short keys, and from keys to a label
 * and colour. normalise_type() handles incoming text, effective_type() reads stored values, and
 * type_display() and humanise_type() produce what is shown. Unknown Azure types are registered
 * when normalised, and that registry is shared by the whole process, so tests here can see types
 * added by others.
 */
#include "core/ingest/type_vocabulary.h"

#include <gtest/gtest.h>

#include <set>

using namespace vantrel::ingest;

namespace {

TEST(NormaliseType, RecognisesAzureTypesAndFriendlyNames) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Case and outer spaces are ignored, and a longer path still finds the type inside it:
    // "servers/databases/extra" is a database. The marker "vm" counts only as a whole word, so "my
    // vm" matches while "vm_size" does not. A more specific entry has to win over a general one,
    // as with "sites/functions".
    const std::vector<Case> cases = {
        // Exact keys and segment containment.
        {"Microsoft.Compute/virtualMachines", "virtual-machine"},
        {"  MICROSOFT.NETWORK/NETWORKSECURITYGROUPS ", "nsg"},
        {"microsoft.network/virtualnetworks/subnets", "subnet"},
        {"microsoft.sql/servers/databases/extra", "database"},
        {"virtualmachines", "virtual-machine"},
        {"microsoft.web/sites/functions", "function-app"},
        {"microsoft.insights/components", "application-insights"},
        // The keyword rules.
        {"VM", "virtual-machine"},
        {"my vm", "virtual-machine"},
        {"vm_size", "other"},
        {"NIC", "network-interface"},
        {"acr", "container-registry"},
        {"AKS", "kubernetes-cluster"},
        {"cosmos", "database"},
        {"Widget", "other"},
        {"", "other"},
        // Portal exports: friendly names with spaces.
        {"Virtual machine", "virtual-machine"},
        {"Network security group", "nsg"},
        {"Network interface", "network-interface"},
        {"Virtual network", "vnet"},
        {"Public IP address", "public-ip"},
        {"Storage account", "storage-account"},
        {"Key vault", "key-vault"},
        {"Load balancer", "load-balancer"},
        {"App Service plan", "app-service"},
        {"Log Analytics workspace", "log-analytics"},
        {"Application Insights", "application-insights"},
        {"Private endpoint", "private-endpoint"},
        {"Route table", "route-table"},
        {"Container registry", "container-registry"},
        {"Kubernetes service", "kubernetes-cluster"},
        {"Managed Identity", "managed-identity"},
        {"Service Bus Namespace", "service-bus"},
        {"Data factory (V2)", "data-factory"},
        {"Availability set", "availability-set"},
        {"Virtual machine scale set", "virtual-machine"},
        {"Disk", "disk"},
        // Unknown Azure types are kept as they are.
        {"Microsoft.Foo/barBaz", "microsoft.foo/barbaz"},
        {"Microsoft.Quux", "microsoft.quux"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalise_type(c.text), c.expected) << c.text;
}

TEST(NormaliseType, EveryTableEntryMapsToItsValueAndADisplayKey) {
    for (const auto& [azure, key] : normalised_type_table()) {
        // Fails if another rule catches an entry before its own. A new table entry also needs a
        // key that type_display() knows.
        EXPECT_EQ(normalise_type(azure), key) << azure;
        EXPECT_TRUE(type_display(key).has_value()) << key;
    }
}

TEST(EffectiveType, KeysAreTheirOwnAndStoredAzureTypesReadAsTheirKey) {
    // Some keys hold another type's marker ("vm-scale-set" the word "vm").
    for (const TypeDisplay& d : type_choices())
        EXPECT_EQ(effective_type(d.key), d.key) << d.key;
    // Both "vaults" types must keep their provider apart to reach different keys, and
    // "Microsoft.Subscription" is recognised although it has no slash.
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {
        {"Microsoft.KeyVault/vaults", "key-vault"},
        {"Microsoft.RecoveryServices/vaults", "recovery-vault"},
        {" microsoft.storage/STORAGEACCOUNTS ", "storage-account"},
        {"Microsoft.Subscription", "subscription"},
        {"Microsoft.Sql/servers/databases", "database"},
        {"Virtual machine", "virtual-machine"},
        {"", "other"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(effective_type(c.stored), c.expected) << c.stored;
        // The display lookup must settle on the same key as effective_type().
        EXPECT_EQ(effective_display(c.stored).key, c.expected) << c.stored;
    }
    EffectiveTypes cache;
    // Callers may hold this reference while the cache grows, so entries need stable addresses; a
    // container that moves its elements on growth would break them.
    const std::string& first = cache.of("Microsoft.KeyVault/vaults");
    for (int i = 0; i < 50; ++i) // new entries must not move the ones handed out
        cache.of("microsoft.test/kind" + std::to_string(i));
    // Compares addresses, not text: a repeated lookup must return the very same entry.
    EXPECT_EQ(&cache.of("Microsoft.KeyVault/vaults"), &first);
    EXPECT_EQ(first, "key-vault");
}

TEST(TypeDisplay, BuiltInRegisteredDerivedAndUnknown) {
    EXPECT_EQ(type_display("virtual-machine")->label, "Virtual Machine");
    EXPECT_EQ(type_display("virtual-machine")->colour, "blue");
    EXPECT_EQ(type_display("virtual-network-gateway")->label, "VPN Gateway");
    EXPECT_EQ(type_display("other")->colour, "slate");

    // This call also registers the type, so it has to come before the lookups below. The key is
    // lower-cased, but the label "Widget Things" relies on the capital T of the original text.
    ASSERT_EQ(normalise_type("Microsoft.Contoso/widgetThings"), "microsoft.contoso/widgetthings");
    const auto registered = type_display("microsoft.contoso/widgetthings");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->label, "Widget Things");
    EXPECT_EQ(registered->colour, "slate");
    const auto choices = type_choices();
    EXPECT_EQ(choices.front().key, "subscription");
    // Fixes the position of "other" in the list, so adding or removing a choice ahead of it breaks
    // this check.
    EXPECT_EQ(choices[39].key, "other");
    std::set<std::string> keys;
    for (const auto& c : choices)
        keys.insert(c.key);
    EXPECT_TRUE(keys.count("microsoft.contoso/widgetthings"));
    // A set drops duplicates, so equal sizes prove that no key is offered twice.
    EXPECT_EQ(keys.size(), choices.size());

    // Never registered: derived from the key itself.
    EXPECT_EQ(type_display("microsoft.network/virtualnetworkgateways")->label,
              "Virtual Network Gateways");
    // An unknown key without a path after a slash has nothing to derive a label from and gives no
    // display; type_display_or_other() turns that into "Other".
    EXPECT_FALSE(type_display("microsoft.nothing"));
    EXPECT_FALSE(type_display("gadget"));
    EXPECT_EQ(type_display_or_other("gadget").label, "Other");
}

TEST(HumaniseType, CamelCaseAndRunTogetherWords) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Only the part after the last slash is used. Capitals mark word breaks, with a run such as
    // "SQL" kept together; all-lower-case text is split where known words are found, and "qwerty"
    // is merely capitalised. With nothing after the slash, the input comes back unchanged.
    const std::vector<Case> cases = {
        {"microsoft.storage/storageaccounts", "Storage Accounts"},
        {"microsoft.network/virtualnetworkgateways", "Virtual Network Gateways"},
        {"Microsoft.Foo/barBaz", "Bar Baz"},
        {"Microsoft.Sql/SQLServer", "SQL Server"},
        {"Microsoft.Web/serverFarms", "Server Farms"},
        {"microsoft.compute/virtualmachinescalesets", "Virtual Machine Scale Sets"},
        {"microsoft.network/privatednszones", "Private Dns Zones"},
        {"microsoft.insights/activitylogalerts", "Activity Log Alerts"},
        {"microsoft.foo/qwerty", "Qwerty"},
        {"microsoft.foo/", "microsoft.foo/"},
        {"plainname", "Plainname"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(humanise_type(c.text), c.expected) << c.text;
}

} // namespace
