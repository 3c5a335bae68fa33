// libFuzzer target for what Azure and the identity platform send back and for the values
// taken from those replies that steer a request: token replies, list pages, paging links,
// resource ids, api-versions and retry-after values.
#include "core/error.h"
#include "host/commands/azure/azure_client.h"
#include "host/commands/azure/azure_guard.h"
#include "host/commands/azure/azure_parse.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vantrel::host::azure;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto quietly = [](auto&& f) {
        try {
            f();
        } catch (const std::exception&) {
            // Refusals and parse errors are the expected outcome for most inputs.
        }
    };
    quietly([&] { parse_token_response(text); });
    quietly([&] {
        auto page = parse_subscription_page(text);
        static const ArmTarget target = ArmTarget::from_base("https://management.azure.com");
        if (page.next_link) validated_arm_url(*page.next_link, target);
    });
    quietly([&] { parse_resource_page(text); });
    quietly([&] { parse_resource_group_page(text); });
    quietly([&] {
        validate_resource_id(text);
        validate_api_version(text);
    });
    quietly([&] {
        static const ArmTarget target = ArmTarget::from_base("https://management.azure.com");
        const auto url = validated_arm_url(text, target);
        // What the guard accepted must serialise to the host it checked.
        if (url.host() != "management.azure.com" || url.scheme() != "https") __builtin_trap();
    });
    throttle_wait(&text, static_cast<int>(size % 3));
    return 0;
}
