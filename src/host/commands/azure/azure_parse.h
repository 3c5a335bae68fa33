// Readers for the identity platform's token reply and Resource Manager's list pages.
// Lenient about members they do not know; strict about the ones they need. A failure
// throws std::runtime_error whose text is the parser message.
#pragma once

#include "core/host/models.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel::host::azure {

template <typename T> struct ListPage {
    std::vector<T> value;
    std::optional<std::string> next_link; // absent or null on the last page
};

TokenResponse parse_token_response(const std::string& body);
ListPage<AzureSubscription> parse_subscription_page(const std::string& body);
ListPage<AzureResource> parse_resource_page(const std::string& body);
ListPage<AzureResourceGroup> parse_resource_group_page(const std::string& body);

} // namespace vantrel::host::azure
