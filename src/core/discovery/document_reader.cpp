/*
 * Reads JSON documents by path without throwing on absent or mistyped members. The typed readers
 * all go through at(), then check the kind of value found and fall back to nothing, false or a
 * shared empty container. The writing helpers build on the same lookup to fill an inspection
 * result.
 */
#include "core/discovery/document_reader.h"

namespace vantrel::discovery::doc {

namespace {
// Static, so that properties() and list() can return a reference that outlives the call when the
// document has no such value.
const Json& empty_object() {
    static const Json kEmpty = Json::object();
    return kEmpty;
}
const Json& empty_array() {
    static const Json kEmpty = Json::array();
    return kEmpty;
}
} // namespace

// The result points into `from` and is valid only while that document lives unchanged. An empty
// path gives `from` itself.
const Json* at(const Json& from, std::initializer_list<const char*> path) {
    const Json* cur = &from;
    for (const char* key : path) {
        if (!cur->is_object()) return nullptr;
        const auto it = cur->find(key);
        if (it == cur->end()) return nullptr;
        cur = &*it;
    }
    return cur;
}

const Json& properties(const Json& document) {
    const Json* p = at(document, {"properties"});
    return p && p->is_object() ? *p : empty_object();
}

std::optional<std::string> text(const Json& from, std::initializer_list<const char*> path) {
    const Json* v = at(from, path);
    if (!v || !v->is_string() || v->get_ref<const std::string&>().empty()) return std::nullopt;
    return v->get<std::string>();
}

const Json& list(const Json& from, std::initializer_list<const char*> path) {
    const Json* v = at(from, path);
    return v && v->is_array() ? *v : empty_array();
}

// A missing value matches neither true nor false, so is(..., false) is not the negation of is(...,
// true).
bool is(const Json& from, std::initializer_list<const char*> path, bool expected) {
    const Json* v = at(from, path);
    return v && v->is_boolean() && v->get<bool>() == expected;
}

bool is(const Json& from, std::initializer_list<const char*> path, const char* expected) {
    const Json* v = at(from, path);
    return v && v->is_string() && v->get_ref<const std::string&>() == expected;
}

void copy(Json& out, const char* name, const Json& from, std::initializer_list<const char*> path) {
    const Json* v = at(from, path);
    if (v && !v->is_null()) out[name] = *v;
}

// Unlike copy(), this writes the member every time, so its key is present in the output whatever
// the document holds.
void copy_or(Json& out, const char* name, const Json& from, std::initializer_list<const char*> path,
             const Json& fallback) {
    const Json* v = at(from, path);
    out[name] = v && !v->is_null() ? *v : fallback;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out;
}

std::string name_of(const Json& entry) {
    return text(entry, {"name"}).value_or("");
}

// Checks only that a target is present, not that it has text. Ids from text() are never empty; a
// caller that cuts an id itself must drop an empty result first.
void relate(InspectionResult& r, const std::optional<std::string>& target, const char* type,
            std::string details) {
    if (target) r.discoveredRelationships.push_back({*target, type, std::move(details)});
}

} // namespace vantrel::discovery::doc
