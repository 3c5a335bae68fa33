/*
 * Writes an assessment result as JSON text and reads such text back. Writing goes through a small
 * appending writer that tracks where commas belong, reserves its buffer from a size estimate and
 * splits long resource lists in two. Reading parses the text into a JSON tree and picks out
 * members by name, putting an empty value or zero where one is missing or has the wrong type. The
 * two directions share nothing but the member names, so a renamed or added member must be changed
 * in both.
 */
#include "core/migration/assessment_json.h"

#include "core/alongside.h"
#include "core/ingest/text.h"

#include <nlohmann/json.hpp>

#include <unordered_map>

namespace vantrel::migration {

namespace {

// Written by hand rather than through a JSON tree: a 50,000-resource result is tens of
// megabytes, and building the tree first would double the run's time.
class Writer {
public:
    std::string out;

    // Keys are this file's own names, with nothing to escape.
    void key(std::string_view k) {
        // Separates this member from the one before it; the flag set below then keeps the value
        // from getting a comma of its own.
        comma();
        out += '"';
        out += k;
        out += "\":";
        first_ = true; // the value follows without a comma
    }
    void open(char c) {
        comma();
        out += c;
        first_ = true;
    }
    void close(char c) {
        out += c;
        // The closed object or array is now a finished item, so whatever follows it at the outer
        // level needs a comma, even if it was empty.
        first_ = false;
    }
    void text(std::string_view v) {
        comma();
        ingest::append_json_string(out, v);
    }
    void opt_text(const std::optional<std::string>& v) {
        if (v)
            text(*v);
        else {
            comma();
            out += "null";
        }
    }
    // Members already written as JSON text, one after another.
    void items(std::string_view written) {
        // Empty text must add nothing, not even a comma, or the array would end in a stray one.
        if (written.empty()) return;
        comma();
        out += written;
    }
    void number(std::int64_t v) {
        comma();
        out += std::to_string(v);
    }
    void texts(const std::vector<std::string>& list) {
        open('[');
        for (const auto& t : list)
            text(t);
        close(']');
    }
    // A shared list is written out once and its text repeated for every other holder.
    void texts(const SharedTexts& list) {
        // Lists count as the same when their identity pointer is equal, so they must stay alive
        // while this writer is in use. A list without an identity is written out directly.
        const void* identity = list.identity();
        if (!identity) return texts(list.list());
        auto [it, added] = written_.try_emplace(identity);
        if (added) {
            // A fresh writer starts without a pending comma, so the stored text begins with its
            // bracket and can be repeated anywhere; the comma for the current place is added
            // below.
            Writer part;
            part.texts(list.list());
            it->second = std::move(part.out);
        }
        comma();
        out += it->second;
    }

private:
    void comma() {
        // Runs before each value or opening bracket and clears the flag, so the first item in a
        // container goes without a comma and the later ones get theirs.
        if (!first_) out += ',';
        first_ = false;
    }
    bool first_ = true;
    std::unordered_map<const void*, std::string> written_;
};

void write_resource(Writer& w, const AssessedResource& a) {
    w.open('{');
    w.key("resourceId");
    w.text(a.resource_id);
    w.key("resourceName");
    w.text(a.resource_name);
    w.key("resourceType");
    w.text(a.resource_type);
    w.key("azureType");
    w.opt_text(a.azure_type);
    w.key("classification");
    w.text(a.classification);
    w.key("prerequisites");
    w.texts(a.prerequisites);
    w.key("limitations");
    w.texts(a.limitations);
    w.key("dependencyGroupId");
    w.opt_text(a.dependency_group_id);
    w.key("manualReviewNotes");
    w.texts(a.manual_review_notes);
    w.key("documentationUrl");
    w.text(a.documentation_url);
    w.close('}');
}

// An upper estimate of write_resource's output, so the result's buffer (tens of MB for a
// large project) is allocated once instead of grown and copied.
std::size_t size_of(const AssessedResource& a) {
    // The 200 covers the fixed part: 131 characters of key names, 30 for their quotes and colons,
    // and up to 36 for commas, brackets, value quotes and nulls, 197 in all.
    std::size_t n = 200 + a.resource_id.size() + a.resource_name.size() + a.resource_type.size() +
                    a.classification.size() + a.documentation_url.size();
    if (a.azure_type) n += a.azure_type->size();
    if (a.dependency_group_id) n += a.dependency_group_id->size();
    // The 3 stands for an item's two quotes and its comma.
    for (const auto* list : {&a.prerequisites, &a.limitations, &a.manual_review_notes})
        for (const auto& t : *list)
            n += t.size() + 3;
    // Adds an eighth for escaped characters, so 800 becomes 900. Text with more escapes than that
    // still comes out right, as the string grows when needed.
    return n + n / 8; // escapes
}

// Below this many, one thread writes the whole list.
constexpr std::size_t kSplitFrom = 4096;

// Half of a long list is written on a second thread and joined after.
void write_resources(Writer& w, const std::vector<AssessedResource>& list) {
    w.open('[');
    const auto write_range = [&list](Writer& to, std::size_t from, std::size_t end) {
        for (std::size_t i = from; i < end; ++i)
            write_resource(to, list[i]);
    };
    if (list.size() < kSplitFrom) {
        write_range(w, 0, list.size());
    } else {
        const std::size_t half = list.size() / 2;
        // Has its own buffer and its own cache of shared lists, so the two halves write to nothing
        // in common. A list used in both halves is therefore built twice.
        Writer second;
        run_alongside(
            [&] {
                // Sized for its own half alone; the caller's buffer was reserved for the whole
                // result.
                std::size_t size = 0;
                for (std::size_t i = half; i < list.size(); ++i)
                    size += size_of(list[i]);
                second.out.reserve(size);
                write_range(second, half, list.size());
            },
            [&] { write_range(w, 0, half); });
        // Appended after both halves are done, which keeps the list's order. The second text
        // starts without a comma, so items puts one between the halves.
        w.items(second.out);
    }
    w.close(']');
}

using Json = nlohmann::json;

std::string text_of(const Json& o, const char* key) {
    const auto it = o.find(key);
    // The type is checked before get, which would throw on a mismatch; a number or null under this
    // key reads as empty text.
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::string> opt_text_of(const Json& o, const char* key) {
    const auto it = o.find(key);
    // A written null comes back as no value, which keeps it apart from an empty string.
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::vector<std::string> texts_of(const Json& o, const char* key) {
    std::vector<std::string> out;
    const auto it = o.find(key);
    if (it == o.end() || !it->is_array()) return out;
    for (const auto& v : *it)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

std::int64_t count_of(const Json& o, const char* key) {
    const auto it = o.find(key);
    // Accepts whole numbers alone: 3 reads as 3, but 3.0 is a floating-point value in JSON terms
    // here and reads as 0.
    return it != o.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

AssessedResource read_resource(const Json& o) {
    AssessedResource a;
    // An entry that is not an object becomes an empty resource instead of being dropped, so the
    // later ones keep their positions.
    if (!o.is_object()) return a;
    a.resource_id = text_of(o, "resourceId");
    a.resource_name = text_of(o, "resourceName");
    a.resource_type = text_of(o, "resourceType");
    a.azure_type = opt_text_of(o, "azureType");
    a.classification = text_of(o, "classification");
    a.prerequisites = texts_of(o, "prerequisites");
    a.limitations = texts_of(o, "limitations");
    a.dependency_group_id = opt_text_of(o, "dependencyGroupId");
    a.manual_review_notes = texts_of(o, "manualReviewNotes");
    a.documentation_url = text_of(o, "documentationUrl");
    return a;
}

} // namespace

std::string to_json_text(const AssessmentResult& r) {
    Writer w;
    // Room for the result's own keys, the complexity and the summary; the lists are added below.
    // Blockers count in full because they are written out again as complete resources.
    std::size_t size = 512;
    for (const auto& a : r.resources)
        size += size_of(a);
    for (const auto& a : r.blockers)
        size += size_of(a);
    for (const auto& g : r.dependency_groups) {
        size += 100 + g.reason.size();
        for (const auto* list : {&g.resource_ids, &g.resource_names})
            for (const auto& t : *list)
                size += t.size() + 3;
    }
    w.out.reserve(size);
    w.open('{');
    w.key("scenario");
    w.text(r.scenario);
    w.key("scope");
    w.opt_text(r.scope);
    w.key("resources");
    write_resources(w, r.resources);
    w.key("dependencyGroups");
    w.open('[');
    for (const auto& g : r.dependency_groups) {
        w.open('{');
        w.key("id");
        w.text(g.id);
        w.key("reason");
        w.text(g.reason);
        w.key("resourceIds");
        w.texts(g.resource_ids);
        w.key("resourceNames");
        w.texts(g.resource_names);
        w.close('}');
    }
    w.close(']');
    w.key("blockers");
    write_resources(w, r.blockers);
    w.key("complexity");
    w.text(r.complexity);
    w.key("summary");
    w.open('{');
    const auto& s = r.summary;
    for (const auto& [k, v] : {std::pair<const char*, std::int64_t>{"total", s.total},
                               {"supported", s.supported},
                               {"supportedWithPrereqs", s.supported_with_prereqs},
                               {"conditional", s.conditional},
                               {"notSupported", s.not_supported},
                               {"requiresRecreation", s.requires_recreation},
                               {"unknown", s.unknown}}) {
        w.key(k);
        w.number(v);
    }
    w.close('}');
    w.key("excludedContainers");
    w.number(r.excluded_containers);
    w.close('}');
    // out is a member of a local, so without the move the whole text would be copied on return.
    return std::move(w.out);
}

std::optional<AssessmentResult> parse_assessment(const std::string& text) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so ends in nullopt below.
    const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return std::nullopt;
    const auto resources = doc.find("resources");
    // The resources array is the one member a result must have, though it may be empty. Anything
    // else that is missing falls back to its default.
    if (resources == doc.end() || !resources->is_array()) return std::nullopt;
    AssessmentResult r;
    r.scenario = text_of(doc, "scenario");
    r.scope = opt_text_of(doc, "scope");
    r.resources.reserve(resources->size());
    for (const auto& o : *resources)
        r.resources.push_back(read_resource(o));
    if (const auto groups = doc.find("dependencyGroups");
        groups != doc.end() && groups->is_array()) {
        for (const auto& o : *groups) {
            // Unlike resources, a group entry that is not an object is skipped.
            if (!o.is_object()) continue;
            r.dependency_groups.push_back({text_of(o, "id"), text_of(o, "reason"),
                                           texts_of(o, "resourceIds"),
                                           texts_of(o, "resourceNames")});
        }
    }
    if (const auto blockers = doc.find("blockers"); blockers != doc.end() && blockers->is_array())
        for (const auto& o : *blockers)
            r.blockers.push_back(read_resource(o));
    r.complexity = text_of(doc, "complexity");
    // The counts are taken as stored, not recounted from the resources; without a summary they
    // stay 0.
    if (const auto s = doc.find("summary"); s != doc.end() && s->is_object()) {
        r.summary.total = count_of(*s, "total");
        r.summary.supported = count_of(*s, "supported");
        r.summary.supported_with_prereqs = count_of(*s, "supportedWithPrereqs");
        r.summary.conditional = count_of(*s, "conditional");
        r.summary.not_supported = count_of(*s, "notSupported");
        r.summary.requires_recreation = count_of(*s, "requiresRecreation");
        r.summary.unknown = count_of(*s, "unknown");
    }
    r.excluded_containers = count_of(doc, "excludedContainers"); // 0 in rows stored before it
    return r;
}

} // namespace vantrel::migration
