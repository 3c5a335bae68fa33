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
inline Value v(const char* s) {
    return std::string(s);
}
inline Value v(std::int64_t i) {
    return i;
}
inline Value v(double d) {
    return d;
}
inline Value v(const OptText& s) {
    return s ? Value(*s) : Value();
}
inline Value v(const OptInt& i) {
    return i ? Value(*i) : Value();
}

inline void bind_all(SQLite::Statement& st, std::initializer_list<Value> values) {
    int index = 1;
    for (const Value& value : values) {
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
    return st.exec();
}

inline std::string text(SQLite::Statement& st, int col) {
    auto c = st.getColumn(col);
    return c.isNull() ? std::string() : c.getString();
}

inline OptText opt_text(SQLite::Statement& st, int col) {
    auto c = st.getColumn(col);
    if (c.isNull()) return std::nullopt;
    return c.getString();
}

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

// Column lists, in physical order, and the readers that match them.
inline constexpr const char* kProjectColumns =
    "id, name, client_name, cloud_provider, project_type, notes, status, created_at, updated_at";

template <typename Reader> void read_project(Reader& st, Project& p, int o = 0) {
    p.id = text(st, o + 0);
    p.name = text(st, o + 1);
    p.client_name = opt_text(st, o + 2);
    p.cloud_provider = text(st, o + 3);
    p.project_type = text(st, o + 4);
    p.notes = opt_text(st, o + 5);
    p.status = text(st, o + 6);
    p.created_at = text(st, o + 7);
    p.updated_at = text(st, o + 8);
}

inline constexpr const char* kResourceColumns =
    "id, project_id, data_source_id, azure_resource_id, name, type, resource_group, "
    "subscription, location, sku, tags, properties, raw_data, ingestion_session_id, "
    "created_at, updated_at";

template <typename Reader> Resource read_resource(const Reader& st) {
    Resource r;
    r.id = text(st, 0);
    r.project_id = text(st, 1);
    r.data_source_id = opt_text(st, 2);
    r.azure_resource_id = opt_text(st, 3);
    r.name = text(st, 4);
    r.type = text(st, 5);
    r.resource_group = opt_text(st, 6);
    r.subscription = opt_text(st, 7);
    r.location = opt_text(st, 8);
    r.sku = opt_text(st, 9);
    r.tags = opt_text(st, 10);
    r.properties = opt_text(st, 11);
    r.raw_data = opt_text(st, 12);
    r.ingestion_session_id = opt_text(st, 13);
    r.created_at = text(st, 14);
    r.updated_at = text(st, 15);
    return r;
}

inline constexpr const char* kRelationshipColumns =
    "id, project_id, source_resource_id, target_resource_id, relationship_type, direction, "
    "evidence_type, confidence, evidence_details, created_at";

template <typename Reader> Relationship read_relationship(const Reader& st) {
    Relationship r;
    r.id = text(st, 0);
    r.project_id = text(st, 1);
    r.source_resource_id = text(st, 2);
    r.target_resource_id = text(st, 3);
    r.relationship_type = text(st, 4);
    r.direction = text(st, 5);
    r.evidence_type = text(st, 6);
    r.confidence = real(st, 7);
    r.evidence_details = opt_text(st, 8);
    r.created_at = text(st, 9);
    return r;
}

inline constexpr const char* kSectionColumns =
    "id, documentation_id, section_key, title, content, sort_order, is_edited, created_at, "
    "updated_at, run_id";

template <typename Reader> Section read_section(Reader& st) {
    Section s;
    s.id = text(st, 0);
    s.documentation_id = text(st, 1);
    s.section_key = text(st, 2);
    s.title = text(st, 3);
    s.content = text(st, 4);
    s.sort_order = integer(st, 5);
    s.is_edited = integer(st, 6);
    s.created_at = text(st, 7);
    s.updated_at = text(st, 8);
    s.run_id = opt_text(st, 9);
    return s;
}

} // namespace vantrel::store::sql
