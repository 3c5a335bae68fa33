// Application settings and the token usage ledger with its monthly aggregations.
#include "core/store/clock.h"
#include "core/store/sql_util.h"
#include "core/store/store.h"

#include <SQLiteCpp/Database.h>

namespace vantrel::store {

using namespace sql;

// A NULL value reads as an empty string, so a key present in the map does not prove that a text
// was stored for it.
std::map<std::string, std::string> Store::get_settings() {
    SQLite::Statement st(db_, "SELECT key, value FROM settings");
    std::map<std::string, std::string> out;
    while (st.executeStep())
        out[text(st, 0)] = text(st, 1);
    return out;
}

// Insert and update are one statement, so no separate existence check is needed. The conflict
// clause relies on key being unique in the table, and $2 serves both branches with a single bound
// value.
void Store::set_setting(const std::string& key, const std::string& value) {
    exec(db_,
         "INSERT INTO settings (key, value) VALUES ($1, $2) ON CONFLICT(key) DO UPDATE SET "
         "value = $2",
         {v(key), v(value)});
}

void Store::record_token_usage(const TokenUsageInput& in) noexcept {
    try {
        // A missing count is taken as 0. With 120 prompt tokens and no completion count, the row
        // stores 120, 0 and a total of 120.
        const std::int64_t prompt = in.prompt_tokens.value_or(0);
        const std::int64_t completion = in.completion_tokens.value_or(0);
        const std::int64_t total = prompt + completion;
        // A call that reported no tokens leaves no row, so the call counts in the usage queries
        // cover just the calls with a positive total.
        if (total <= 0) return;
        exec(db_,
             "INSERT INTO token_usage (id, project_id, operation, provider, model, "
             "prompt_tokens, completion_tokens, total_tokens, created_at) "
             "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
             {v(new_id()), v(nonempty(in.project_id)), v(in.operation), v(nonempty(in.provider)),
              v(nonempty(in.model)), v(prompt), v(completion), v(total), v(now_timestamp())});
    } catch (...) {
        // Usage accounting must never disturb the AI feature that reported it.
    }
}

// The first seven characters of created_at are the month key, room for a four-digit year, a
// separator and a two-digit month. In that form, sorting the text in descending order puts the
// newest month first. Months without usage have no entry.
std::vector<UsageByMonth> Store::usage_by_month() {
    SQLite::Statement st(db_,
                         "SELECT substr(created_at, 1, 7) AS month, COUNT(*), "
                         "COALESCE(SUM(prompt_tokens), 0), COALESCE(SUM(completion_tokens), 0), "
                         "COALESCE(SUM(total_tokens), 0) FROM token_usage "
                         "GROUP BY month ORDER BY month DESC");
    std::vector<UsageByMonth> out;
    while (st.executeStep()) {
        out.push_back(
            {text(st, 0), integer(st, 1), integer(st, 2), integer(st, 3), integer(st, 4)});
    }
    return out;
}

// The month must have the same seven-character form that usage_by_month returns. It is compared as
// text, so a full date or a month without its leading zero matches nothing and gives an empty
// list.
std::vector<UsageByOperation> Store::usage_by_operation(const std::string& month) {
    SQLite::Statement st(db_, "SELECT operation, COUNT(*), COALESCE(SUM(total_tokens), 0) AS total "
                              "FROM token_usage WHERE substr(created_at, 1, 7) = $1 "
                              "GROUP BY operation ORDER BY total DESC");
    bind_all(st, {v(month)});
    std::vector<UsageByOperation> out;
    while (st.executeStep())
        out.push_back({text(st, 0), integer(st, 1), integer(st, 2)});
    return out;
}

std::vector<UsageByProject> Store::usage_by_project(const std::string& month) {
    // Grouping on the joined id folds deleted projects and project-less calls together.
    SQLite::Statement st(db_,
                         "SELECT p.id, p.name, COUNT(*), COALESCE(SUM(t.total_tokens), 0) AS total "
                         "FROM token_usage t LEFT JOIN projects p ON p.id = t.project_id "
                         "WHERE substr(t.created_at, 1, 7) = $1 "
                         "GROUP BY p.id ORDER BY total DESC");
    // The left join keeps usage whose project is not found. Such rows have a NULL p.id and form
    // one group, which is why id and name are read as optional below. An inner join would drop
    // their tokens from the month's figures.
    bind_all(st, {v(month)});
    std::vector<UsageByProject> out;
    while (st.executeStep()) {
        out.push_back({opt_text(st, 0), opt_text(st, 1), integer(st, 2), integer(st, 3)});
    }
    return out;
}

// GROUP BY treats NULLs as equal, and record_token_usage stores empty provider and model texts as
// NULL, so calls lacking both names share one entry instead of splitting into empty and missing
// ones.
std::vector<UsageByModel> Store::usage_by_model(const std::string& month) {
    SQLite::Statement st(db_, "SELECT provider, model, COUNT(*), COALESCE(SUM(prompt_tokens), 0), "
                              "COALESCE(SUM(completion_tokens), 0), "
                              "COALESCE(SUM(total_tokens), 0) AS total FROM token_usage "
                              "WHERE substr(created_at, 1, 7) = $1 "
                              "GROUP BY provider, model ORDER BY total DESC");
    bind_all(st, {v(month)});
    std::vector<UsageByModel> out;
    while (st.executeStep()) {
        out.push_back({opt_text(st, 0), opt_text(st, 1), integer(st, 2), integer(st, 3),
                       integer(st, 4), integer(st, 5)});
    }
    return out;
}

} // namespace vantrel::store
