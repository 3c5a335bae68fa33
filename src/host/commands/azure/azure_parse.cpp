/*
 * Turns reply bodies into typed values, throwing when a needed member is missing or has the wrong
 * type. The list readers share one page routine that checks the outer shape and hands each item to
 * a small reader with its position, so an error says where it arose. The next link is passed on as
 * text; the paging caller checks it before use.
 */
#include "host/commands/azure/azure_parse.h"

#include <stdexcept>

namespace vantrel::host::azure {

namespace {

using J = Json; // keeps Azure's member order in tags, sku and properties

J parse_object(const std::string& body) {
    J j = J::parse(body); // its parse_error text is the parser message
    if (!j.is_object()) throw std::runtime_error("expected a JSON object");
    return j;
}

// The first of the given member names that is present; throws when none is.
const J& member(const J& obj, std::initializer_list<const char*> names, const std::string& where) {
    // A null counts as absent, so {"displayName": null, "display_name": "A"} gives "A".
    for (const char* n : names) {
        auto it = obj.find(n);
        if (it != obj.end() && !it->is_null()) return *it;
    }
    // The message gives the first spelling, whichever were tried.
    throw std::runtime_error(where + "missing field `" + *names.begin() + "`");
}

// No conversion is made: a number is refused, an empty string passes.
std::string text(const J& obj, std::initializer_list<const char*> names, const std::string& where) {
    const J& v = member(obj, names, where);
    if (!v.is_string())
        throw std::runtime_error(where + "field `" + *names.begin() + "` must be a string");
    return v.get<std::string>();
}

// An absent member becomes null, so callers cannot tell it from an explicit null.
Json optional_any(const J& obj, const char* name) {
    auto it = obj.find(name);
    if (it == obj.end()) return nullptr;
    return *it;
}

template <typename T, typename F> ListPage<T> parse_page(const std::string& body, F read) {
    // The iterators below point into j, so it must outlive the whole read.
    const J j = parse_object(body);
    auto value = j.find("value");
    if (value == j.end()) throw std::runtime_error("missing field `value`");
    // An empty array is a valid page and may still carry a link.
    if (!value->is_array()) throw std::runtime_error("field `value` must be an array");
    ListPage<T> page;
    page.value.reserve(value->size());
    for (size_t i = 0; i < value->size(); ++i) {
        const J& item = (*value)[i];
        // For the third item a missing id reads "value[2]: missing field `id`".
        const std::string where = "value[" + std::to_string(i) + "]: ";
        if (!item.is_object()) throw std::runtime_error(where + "expected a JSON object");
        page.value.push_back(read(item, where));
    }
    auto next = j.find("nextLink");
    if (next != j.end() && !next->is_null()) {
        if (!next->is_string()) throw std::runtime_error("field `nextLink` must be a string");
        page.next_link = next->get<std::string>();
    }
    return page;
}

} // namespace

TokenResponse parse_token_response(const std::string& body) {
    const J j = parse_object(body);
    TokenResponse t;
    t.access_token = text(j, {"access_token"}, "");
    const J& expires = member(j, {"expires_in"}, "");
    // Accepts 3600 but refuses "3600", -1 and 3600.0.
    if (!expires.is_number_unsigned())
        throw std::runtime_error("field `expires_in` must be an unsigned integer");
    t.expires_in = expires.get<std::uint64_t>();
    return t;
}

ListPage<AzureSubscription> parse_subscription_page(const std::string& body) {
    return parse_page<AzureSubscription>(body, [](const J& o, const std::string& w) {
        // Filled by position, so the order must follow the struct's members. Braces evaluate left
        // to right, so the first missing field is the one reported.
        return AzureSubscription{text(o, {"subscriptionId", "subscription_id"}, w),
                                 text(o, {"displayName", "display_name"}, w),
                                 text(o, {"state"}, w)};
    });
}

ListPage<AzureResource> parse_resource_page(const std::string& body) {
    return parse_page<AzureResource>(body, [](const J& o, const std::string& w) {
        AzureResource r;
        r.id = text(o, {"id"}, w);
        r.name = text(o, {"name"}, w);
        r.resource_type = text(o, {"type", "resource_type"}, w);
        r.location = text(o, {"location"}, w);
        r.tags = optional_any(o, "tags");
        r.sku = optional_any(o, "sku");
        r.properties = optional_any(o, "properties");
        return r;
    });
}

ListPage<AzureResourceGroup> parse_resource_group_page(const std::string& body) {
    return parse_page<AzureResourceGroup>(body, [](const J& o, const std::string& w) {
        return AzureResourceGroup{text(o, {"id"}, w), text(o, {"name"}, w),
                                  text(o, {"location"}, w)};
    });
}

} // namespace vantrel::host::azure
