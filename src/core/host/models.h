// Structures that cross the command interface, with their JSON forms (members in the
// order callers see them). Standard C++ only, so core can use them without Qt.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::host {

using Json = nlohmann::ordered_json;

struct TokenResponse {
    std::string access_token;
    std::uint64_t expires_in = 0;
};

struct AzureSubscription {
    std::string subscription_id, display_name, state;
};

struct AzureResourceGroup {
    std::string id, name, location;
};

struct AzureResource {
    std::string id, name, resource_type, location;
    Json tags, sku, properties; // null when Azure sent none
};

struct AzureTestResult {
    bool success = false;
    std::uint64_t subscription_count = 0;
    std::vector<AzureSubscription> subscriptions;
    std::string message;
};

// A one-shot generation. Deliberately without a JSON writer: the key must never be
// serialised by accident.
struct AiGenerateInput {
    std::string user_prompt, system_prompt;
    std::optional<std::string> provider; // absent: "openai"
    std::optional<std::string> model;    // absent: the provider's default model
    std::string api_key;
};

struct AiGenerateResult {
    std::string text; // exactly as the provider returned it
    std::uint32_t prompt_tokens = 0, completion_tokens = 0, total_tokens = 0;
    bool truncated = false; // the output token limit was reached
    std::string model;      // the model requested, not the one the reply names
};

// A complete provider request body relayed as it is; no JSON writer, as above.
struct ProviderRequest {
    std::string provider, api_key;
    Json body;
};

// A newer release the update check found. `self_install` is false where the system's
// package manager owns the installation: the release is announced but not installed here.
struct UpdateInfo {
    std::string current_version, version, date, body;
    Json raw_json; // the manifest as the update host sent it
    std::string url, signature;
    bool self_install = true;
};

// Download events in the order they happen: one Started (with the announced length, when
// there is one), a Progress per chunk received, one Finished.
struct DownloadEvent {
    enum class Kind { Started, Progress, Finished } kind = Kind::Progress;
    std::optional<std::uint64_t> content_length; // Started only
    std::uint64_t chunk_length = 0;              // Progress only
};

inline void to_json(Json& j, const UpdateInfo& u) {
    j = Json{{"currentVersion", u.current_version},
             {"version", u.version},
             {"date", u.date},
             {"body", u.body},
             {"rawJson", u.raw_json}};
}

inline void to_json(Json& j, const AiGenerateResult& r) {
    j = Json{{"text", r.text},
             {"prompt_tokens", r.prompt_tokens},
             {"completion_tokens", r.completion_tokens},
             {"total_tokens", r.total_tokens},
             {"truncated", r.truncated},
             {"model", r.model}};
}

inline void to_json(Json& j, const TokenResponse& t) {
    j = Json{{"access_token", t.access_token}, {"expires_in", t.expires_in}};
}
inline void to_json(Json& j, const AzureSubscription& s) {
    j = Json{{"subscription_id", s.subscription_id},
             {"display_name", s.display_name},
             {"state", s.state}};
}
inline void to_json(Json& j, const AzureResourceGroup& g) {
    j = Json{{"id", g.id}, {"name", g.name}, {"location", g.location}};
}
inline void to_json(Json& j, const AzureResource& r) {
    j = Json{{"id", r.id},
             {"name", r.name},
             {"resource_type", r.resource_type},
             {"location", r.location},
             {"tags", r.tags},
             {"sku", r.sku},
             {"properties", r.properties}};
}
inline void to_json(Json& j, const AzureTestResult& r) {
    j = Json{{"success", r.success},
             {"subscription_count", r.subscription_count},
             {"subscriptions", r.subscriptions},
             {"message", r.message}};
}

// The rows of a sheet as one block of text with cell boundaries: a sheet of a large
// inventory costs its characters and four bytes a cell, not a string object per cell.
class XlsxRows {
public:
    class Row {
    public:
        std::size_t size() const { return cells_; }
        std::string_view operator[](std::size_t c) const {
            const std::uint32_t begin = c ? ends_[c - 1] : start_;
            return std::string_view(text_).substr(begin, ends_[c] - begin);
        }

    private:
        friend class XlsxRows;
        Row(const std::string& text, const std::uint32_t* ends, std::uint32_t start,
            std::size_t cells)
            : text_(text), ends_(ends), start_(start), cells_(cells) {}
        const std::string& text_;
        const std::uint32_t* ends_;
        std::uint32_t start_;
        std::size_t cells_;
    };

    void push_back(const std::vector<std::string>& cells) {
        for (const std::string& cell : cells) {
            text_ += cell;
            ends_.push_back(static_cast<std::uint32_t>(text_.size()));
        }
        firsts_.push_back(static_cast<std::uint32_t>(ends_.size()));
    }
    std::size_t size() const { return firsts_.size(); }
    bool empty() const { return firsts_.empty(); }
    Row operator[](std::size_t r) const {
        const std::uint32_t first = r ? firsts_[r - 1] : 0;
        const std::uint32_t start = first ? ends_[first - 1] : 0;
        return Row(text_, ends_.data() + first, start, firsts_[r] - first);
    }

private:
    std::string text_;
    std::vector<std::uint32_t> ends_;   // where each cell ends in text_
    std::vector<std::uint32_t> firsts_; // one past each row's last cell in ends_
};

// A workbook to be written as .xlsx. Every cell is stored as text, so nothing a user typed
// (a name starting with "=", "+", "-" or "@") can become a formula.
struct XlsxSheet {
    std::string name;                // at most 31 characters, no [ ] : * ? / or backslash
    std::vector<std::string> header; // frozen, bold, with a filter
    std::vector<double> widths;      // in characters, one per header column
    XlsxRows rows;                   // at most header.size() cells each
};

struct XlsxWorkbook {
    std::vector<XlsxSheet> sheets;
};

} // namespace vantrel::host
