/*
 * Turns a cell into an ordered list of tag pairs and writes such a list back as a JSON object.
 * Text starting with a brace and Json cells are parsed as JSON, other text is split at semicolons,
 * and both routes feed a TagBuilder that settles repeated keys. Bad input and input without tags
 * both end as nullopt, so callers can't tell them apart.
 */
#include "core/ingest/tags.h"
#include "core/text/strings.h"

#include "core/ingest/json_rows.h"
#include "core/ingest/text.h"

#include <unordered_map>

namespace vantrel::ingest {

namespace {

// Collects pairs; a hash index takes over from the linear search once a value has many
// pairs, so that hostile values stay linear and ordinary ones allocate little.
class TagBuilder {
public:
    void put(std::string key, std::string value) {
        static constexpr std::size_t kLinear = 16;
        if (tags_.size() < kLinear) {
            for (auto& [k, v] : tags_) {
                if (k == key) {
                    v = std::move(value);
                    return;
                }
            }
            tags_.emplace_back(std::move(key), std::move(value));
            return;
        }
        // Fills the index once, at the first put after sixteen pairs are held. From then on a new
        // pair goes into both tags_ and index_, so that a stored position keeps matching its pair.
        if (index_.empty())
            for (std::size_t i = 0; i < tags_.size(); ++i)
                index_.emplace(tags_[i].first, i);
        auto [it, inserted] = index_.try_emplace(key, tags_.size());
        // try_emplace got key as an lvalue and copied it, so key is still whole to move into
        // tags_.
        if (inserted)
            tags_.emplace_back(std::move(key), std::move(value));
        else
            tags_[it->second].second = std::move(value);
    }
    std::optional<Tags> result() {
        if (tags_.empty()) return std::nullopt;
        return std::move(tags_);
    }

private:
    Tags tags_;
    std::unordered_map<std::string, std::size_t> index_;
};

std::optional<Tags> from_object(const Json& object) {
    TagBuilder tags;
    for (const auto& [key, value] : object.items()) {
        // A null value drops the tag, and an object with nothing but nulls gives nullopt.
        if (value.is_null()) continue;
        tags.put(key, json_value_text(value));
    }
    return tags.result();
}

} // namespace

std::optional<Tags> parse_tags_text(std::string_view raw) {
    const std::string_view text = text::trim(raw);
    if (text.empty()) return std::nullopt;
    if (text.front() == '{') {
        std::string message;
        const auto doc = parse_json(text, message);
        if (!doc || !doc->is_object()) return std::nullopt;
        return from_object(*doc);
    }
    TagBuilder tags;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text::trim(text.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) continue;
        const std::size_t colon = piece.find(':');
        // One piece without a colon, or with nothing before it, rejects the whole text: "a:1; b"
        // gives nullopt, while empty pieces as in "a:1;;" are skipped.
        if (colon == std::string_view::npos || colon == 0) return std::nullopt;
        const std::string_view key = text::trim(piece.substr(0, colon));
        if (key.empty()) return std::nullopt;
        // Only the first colon splits, so "time: 10:30" gives the value "10:30".
        tags.put(std::string(key), std::string(text::trim(piece.substr(colon + 1))));
    }
    return tags.result();
}

std::optional<Tags> parse_tags(const Cell& value) {
    switch (value.kind) {
    case CellKind::Text:
        return parse_tags_text(value.text);
    case CellKind::Json: {
        std::string message;
        const auto doc = parse_json(value.text, message);
        if (!doc || !doc->is_object()) return std::nullopt;
        return from_object(*doc);
    }
    default:
        return std::nullopt;
    }
}

std::string tags_json(const Tags& tags) {
    std::string out = "{";
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (i) out.push_back(',');
        append_json_string(out, tags[i].first);
        out.push_back(':');
        append_json_string(out, tags[i].second);
    }
    out.push_back('}');
    return out;
}

} // namespace vantrel::ingest
