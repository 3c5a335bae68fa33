// Binding and reading helpers shared by the data layer's translation units. Internal.
#pragma once

#include "core/store/records.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <initializer_list>
#include <variant>

namespace vantrel::store::sql {

using Value = std::variant<std::monostate, std::string, std::int64_t, double>;

inline Value v(const std::string& s) {
    return s;
}
// Takes string literals such as kInterrupted, which would otherwise convert equally well to
// std::string and to OptText. The pointer must not be null.
inline Value v(const char* s) {
    return std::string(s);
}
// A plain int converts equally well to this overload and to the double one, so such a call does
// not compile; pass a std::int64_t.
inline Value v(std::int64_t i) {
    return i;
}
inline Value v(double d) {
    return d;
}
// An absent value becomes std::monostate, which bind_all turns into NULL. An empty string stays an
// empty string unless the caller applies nonempty() first.
inline Value v(const OptText& s) {
    return s ? Value(*s) : Value();
}
inline Value v(const OptInt& i) {
    return i ? Value(*i) : Value();
}

// Values go to parameters by position, starting at 1. SQLite treats $1 as a name and numbers names
// by first appearance, so $1, $2 and so on must first appear in that order in the SQL. A repeated
// name shares one value: start_ingestion_session uses $4 twice and passes four values.
inline void bind_all(SQLite::Statement& st, std::initializer_list<Value> values) {
    int index = 1;
    for (const Value& value : values) {
        // bind() copies text, which matters because the list's strings are gone once bind_all's
        // caller moves on to stepping the statement.
        if (std::holds_alternative<std::monostate>(value))
            st.bind(index);
        else if (auto* s = std::get_if<std::string>(&value))
            st.bind(index, *s);
        else if (auto* i = std::get_if<std::int64_t>(&value))
            st.bind(index, *i);
        else
            st.bind(index, std::get<double>(value));
        ++index;
    }
}

// Runs one statement with the given values and returns the number of changed rows.
inline int exec(SQLite::Database& db, const char* text, std::initializer_list<Value> values) {
    SQLite::Statement st(db, text);
    bind_all(st, values);
    // Throws if the statement yields a row, so this is for writes and not for SELECT.
    return st.exec();
}

// NULL and an empty text look the same to the caller; opt_text keeps them apart.
inline std::string text(SQLite::Statement& st, int col) {
    auto c = st.getColumn(col);
    return c.isNull() ? std::string() : c.getString();
}

inline OptText opt_text(SQLite::Statement& st, int col) {
    auto c = st.getColumn(col);
    if (c.isNull()) return std::nullopt;
    return c.getString();
}

// NULL reads as 0, so a flag column such as is_open counts as unset when it is NULL.
inline std::int64_t integer(SQLite::Statement& st, int col) {
    return st.getColumn(col).getInt64();
}

inline double real(SQLite::Statement& st, int col) {
    return st.getColumn(col).getDouble();
}

inline OptInt opt_int(SQLite::Statement& st, int col) {
    auto c = st.getColumn(col);
    if (c.isNull()) return std::nullopt;
    return c.getInt64();
}

// Optional text inputs that are empty are stored as NULL.
inline OptText nonempty(const OptText& s) {
    if (!s || s->empty()) return std::nullopt;
    return s;
}

// A record read from its columns in order: each member's type says how its column is read
// (an empty text or zero for NULL, nullopt for an optional member), so no reader repeats
// the column numbers.
template <typename Reader> void read_column(Reader& st, int col, std::string& out) {
    out = text(st, col);
}
template <typename Reader> void read_column(Reader& st, int col, OptText& out) {
    out = opt_text(st, col);
}
// The reference binds only to an exact std::int64_t, so a member of another integer type fails to
// compile instead of being narrowed.
template <typename Reader> void read_column(Reader& st, int col, std::int64_t& out) {
    out = integer(st, col);
}
template <typename Reader> void read_column(Reader& st, int col, OptInt& out) {
    out = opt_int(st, col);
}
template <typename Reader> void read_column(Reader& st, int col, double& out) {
    out = real(st, col);
}

// Reads the columns from `first` on into `row`'s members, one column each, in order.
template <typename Reader, typename Row, typename... Field>
void read_columns(Reader& st, int first, Row& row, Field Row::*... members) {
    // The comma fold runs left to right, so the increments follow the member order: with first = 0
    // the first member gets column 0 and the second column 1. Nothing checks names, so a swapped
    // pair of the same type goes unnoticed.
    int col = first;
    (read_column(st, col++, row.*members), ...);
}

// Column lists, in physical order, and the readers that match them.
inline constexpr const char* kProjectColumns =
    "id, name, client_name, cloud_provider, project_type, notes, status, created_at, updated_at";

// `o` is the column where the project's id stands, for queries that select other columns before
// it: with o = 3, id is read from column 3 and updated_at from column 11.
template <typename Reader> void read_project(Reader& st, Project& p, int o = 0) {
    read_columns(st, o, p, &Project::id, &Project::name, &Project::client_name,
                 &Project::cloud_provider, &Project::project_type, &Project::notes,
                 &Project::status, &Project::created_at, &Project::updated_at);
}

// Must match read_resource member for member, from id at 0 to updated_at at 15.
inline constexpr const char* kResourceColumns =
    "id, project_id, data_source_id, azure_resource_id, name, type, resource_group, "
    "subscription, location, sku, tags, properties, raw_data, ingestion_session_id, "
    "created_at, updated_at";

// Takes the reader as const, so it needs one whose helpers accept a const reader; the
// SQLite::Statement helpers above take a non-const reference and do not fit.
template <typename Reader> Resource read_resource(const Reader& st) {
    Resource r;
    read_columns(st, 0, r, &Resource::id, &Resource::project_id, &Resource::data_source_id,
                 &Resource::azure_resource_id, &Resource::name, &Resource::type,
                 &Resource::resource_group, &Resource::subscription, &Resource::location,
                 &Resource::sku, &Resource::tags, &Resource::properties, &Resource::raw_data,
                 &Resource::ingestion_session_id, &Resource::created_at, &Resource::updated_at);
    return r;
}

inline constexpr const char* kRelationshipColumns =
    "id, project_id, source_resource_id, target_resource_id, relationship_type, direction, "
    "evidence_type, confidence, evidence_details, created_at";

// Expects kRelationshipColumns from column 0, and like read_resource needs a reader usable through
// a const reference.
template <typename Reader> Relationship read_relationship(const Reader& st) {
    Relationship r;
    read_columns(st, 0, r, &Relationship::id, &Relationship::project_id,
                 &Relationship::source_resource_id, &Relationship::target_resource_id,
                 &Relationship::relationship_type, &Relationship::direction,
                 &Relationship::evidence_type, &Relationship::confidence,
                 &Relationship::evidence_details, &Relationship::created_at);
    return r;
}

inline constexpr const char* kSectionColumns =
    "id, documentation_id, section_key, title, content, sort_order, is_edited, created_at, "
    "updated_at, run_id";

// Expects kSectionColumns from column 0; run_id comes last, after the timestamps, in both lists.
template <typename Reader> Section read_section(Reader& st) {
    Section s;
    read_columns(st, 0, s, &Section::id, &Section::documentation_id, &Section::section_key,
                 &Section::title, &Section::content, &Section::sort_order, &Section::is_edited,
                 &Section::created_at, &Section::updated_at, &Section::run_id);
    return s;
}

} // namespace vantrel::store::sql
