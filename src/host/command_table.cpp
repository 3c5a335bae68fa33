/*
 * Maps command names to typed calls on a Host through one constant table. invoke finds the entry,
 * checks each declared argument for presence and JSON type, copies it into a map and hands that to
 * the entry's lambda, whose result becomes the JSON reply. Commands with a structured "input"
 * argument check its members in a second step, inside the lambda but before the host is called.
 * Failed checks are reported as Error with the command's name in the text.
 */
#include "host/command_table.h"

#include "core/error.h"

#include <functional>
#include <map>
#include <optional>

namespace vantrel::host {

namespace {

// One declared argument: the key looked up in the JSON object and the exact JSON type it must
// have. There is no optional flag, so whatever is declared here is required.
struct Arg {
    const char* name;
    Json::value_t type;
};

using Args = std::map<std::string, Json>;
using Run = std::function<Json(Host&, const Args&)>;

// A command's row. The lambda reads its arguments with at(), so each name it uses has to be
// declared in args with the type it converts to; a name left out would surface as
// std::out_of_range instead of the usual Error.
struct Entry {
    const char* name;
    std::vector<Arg> args;
    Run run;
};

constexpr Json::value_t kText = Json::value_t::string;
constexpr Json::value_t kObject = Json::value_t::object;
constexpr Json::value_t kArray = Json::value_t::array;

// A file's bytes as the bridge carries them: a list of numbers from 0 to 255.
std::string byte_list(const Json& list) {
    std::string out;
    out.reserve(list.size());
    for (const Json& v : list) {
        // The integer test comes first because get would quietly truncate a fraction such as 1.5.
        // Both bounds are checked on 64 bits, before the cast to char could wrap 256 round to 0.
        if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 255)
            throw Error("Command write_registered_export: argument `contents` must be a list of "
                        "byte values 0 to 255");
        out.push_back(static_cast<char>(v.get<std::int64_t>()));
    }
    return out;
}

// A member of a structured argument, checked like a top-level argument and named by its
// path ("input.api_key").
const Json* member(const std::string& command, const Json& object, const char* name, bool required,
                   Json::value_t type);

// Dereferencing without a test is sound because member, called with required set, either throws or
// returns a non-null pointer.
std::string text_member(const std::string& command, const Json& object, const char* name) {
    return member(command, object, name, true, kText)->get<std::string>();
}

// An absent member and an explicit JSON null both give nullopt; a member of another type still
// throws.
std::optional<std::string> optional_text(const std::string& command, const Json& object,
                                         const char* name) {
    const Json* v = member(command, object, name, false, kText);
    return v ? std::optional(v->get<std::string>()) : std::nullopt;
}

AiGenerateInput ai_generate_input(const Json& input) {
    const std::string c = "generate_ai_text";
    // Braced initialisers are evaluated left to right, so with several members missing the error
    // names the first in this order, user_prompt before system_prompt.
    return {text_member(c, input, "user_prompt"), text_member(c, input, "system_prompt"),
            optional_text(c, input, "provider"), optional_text(c, input, "model"),
            text_member(c, input, "api_key")};
}

ProviderRequest provider_request(const Json& input) {
    const std::string c = "call_ai_provider";
    // The body may be any JSON value, null included, so only its presence is tested here; member
    // would reject null and demand one type.
    const auto body = input.find("body");
    if (body == input.end())
        throw Error("Command " + c + ": missing required argument `input.body`");
    return {text_member(c, input, "provider"), text_member(c, input, "api_key"), *body};
}

const std::vector<Entry>& table() {
    static const std::vector<Entry> kTable = {
        {"get_secret",
         {{"key", kText}},
         [](Host& h, const Args& a) -> Json {
             auto v = h.get_secret(a.at("key"));
             // A key without a value is a normal answer, sent as JSON null, which keeps it apart
             // from a stored empty string.
             return v ? Json(*v) : Json(nullptr);
         }},
        {"set_secret",
         {{"key", kText}, {"value", kText}},
         [](Host& h, const Args& a) -> Json {
             h.set_secret(a.at("key"), a.at("value"));
             return nullptr;
         }},
        {"delete_secret",
         {{"key", kText}},
         [](Host& h, const Args& a) -> Json {
             h.delete_secret(a.at("key"));
             return nullptr;
         }},
        {"migrate_legacy_secrets",
         {},
         [](Host& h, const Args&) -> Json { return h.migrate_legacy_secrets(); }},
        {"azure_authenticate",
         {{"tenantId", kText}, {"clientId", kText}, {"clientSecret", kText}},
         [](Host& h, const Args& a) -> Json {
             return h.azure_authenticate(a.at("tenantId"), a.at("clientId"), a.at("clientSecret"));
         }},
        {"azure_test_connection",
         {{"tenantId", kText}, {"clientId", kText}, {"clientSecret", kText}},
         [](Host& h, const Args& a) -> Json {
             return h.azure_test_connection(a.at("tenantId"), a.at("clientId"),
                                            a.at("clientSecret"));
         }},
        {"azure_list_subscriptions",
         {{"accessToken", kText}},
         [](Host& h, const Args& a) -> Json {
             return h.azure_list_subscriptions(a.at("accessToken"));
         }},
        {"azure_list_resource_groups",
         {{"accessToken", kText}, {"subscriptionId", kText}},
         [](Host& h, const Args& a) -> Json {
             return h.azure_list_resource_groups(a.at("accessToken"), a.at("subscriptionId"));
         }},
        {"azure_list_resources",
         {{"accessToken", kText}, {"subscriptionId", kText}},
         [](Host& h, const Args& a) -> Json {
             return h.azure_list_resources(a.at("accessToken"), a.at("subscriptionId"));
         }},
        {"azure_get_resource_details",
         {{"accessToken", kText}, {"resourceId", kText}, {"apiVersion", kText}},
         [](Host& h, const Args& a) -> Json {
             return h.azure_get_resource_details(a.at("accessToken"), a.at("resourceId"),
                                                 a.at("apiVersion"));
         }},
        {"generate_ai_text",
         {{"input", kObject}},
         [](Host& h, const Args& a) -> Json {
             return h.generate_ai_text(ai_generate_input(a.at("input")), {});
         }},
        {"call_ai_provider",
         {{"input", kObject}},
         [](Host& h, const Args& a) -> Json {
             return h.call_ai_provider(provider_request(a.at("input")), {});
         }},
        {"register_export_path",
         {{"path", kText}},
         [](Host& h, const Args& a) -> Json {
             return Json{{"token", h.register_export_path(a.at("path"))}};
         }},
        {"write_registered_export",
         {{"token", kText}, {"contents", kArray}},
         [](Host& h, const Args& a) -> Json {
             // byte_list runs while the call's arguments are evaluated, so a bad element throws
             // before the host is asked to write anything.
             h.write_registered_export(a.at("token"), byte_list(a.at("contents")));
             return nullptr;
         }},
        {"write_registered_text_export",
         {{"token", kText}, {"contents", kText}},
         [](Host& h, const Args& a) -> Json {
             h.write_registered_text_export(a.at("token"), a.at("contents"));
             return nullptr;
         }},
    };
    return kTable;
}

// Supplies the end of the "must be ..." messages. Types without a case of their own read as "a
// number", so declaring arguments of a further kind needs a case here.
const char* type_name(Json::value_t t) {
    switch (t) {
    case Json::value_t::string:
        return "a string";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::boolean:
        return "a boolean";
    default:
        return "a number";
    }
}

// The result points into object and is valid only as long as that object is. The messages put
// "input." before the name, so this serves members of an argument called input and no other.
const Json* member(const std::string& command, const Json& object, const char* name, bool required,
                   Json::value_t type) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        if (!required) return nullptr;
        throw Error("Command " + command + ": missing required argument `input." + name + "`");
    }
    if (it->type() != type)
        throw Error("Command " + command + ": argument `input." + name + "` must be " +
                    type_name(type));
    return &*it;
}

} // namespace

Json invoke(Host& host, const std::string& command, const Json& arguments) {
    const Entry* entry = nullptr;
    // The loop doesn't stop at a match, so if two rows shared a name the later one would run.
    for (const Entry& e : table())
        if (command == e.name) entry = &e;
    if (!entry) throw Error("Unknown command: " + command);
    if (!arguments.is_null() && !arguments.is_object())
        throw Error("Command " + command + ": arguments must be a JSON object");
    Args args;
    // Walks the declared arguments, not the supplied ones: the first one missing or mistyped in
    // table order is reported, and undeclared keys are ignored.
    for (const Arg& arg : entry->args) {
        const auto it = arguments.is_object() ? arguments.find(arg.name) : arguments.end();
        // With null arguments each declared argument counts as missing, while a command that
        // declares none, such as migrate_legacy_secrets, still runs. A null value counts as
        // missing too, so it gets that message and not the type one.
        if (!arguments.is_object() || it == arguments.end() || it->is_null())
            throw Error("Command " + command + ": missing required argument `" + arg.name + "`");
        if (it->type() != arg.type)
            throw Error("Command " + command + ": argument `" + arg.name + "` must be " +
                        type_name(arg.type));
        args[arg.name] = *it;
    }
    return entry->run(host, args);
}

std::vector<std::string> command_names() {
    std::vector<std::string> out;
    for (const Entry& e : table())
        out.push_back(e.name);
    return out;
}

} // namespace vantrel::host
