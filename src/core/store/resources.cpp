// Data sources and the inventory: listing, manual additions and the bulk import.
#include "core/store/clock.h"
#include "core/store/inventory_generation.h"
#include "core/store/memory_map.h"
#include "core/store/page_cache.h"
#include "core/store/resource_binding.h"
#include "core/store/row_reader.h"
#include "core/store/savepoint.h"
#include "core/store/sql_util.h"
#include "core/store/store.h"

#include <algorithm>

#include <SQLiteCpp/Database.h>

namespace vantrel::store {

using namespace sql;

namespace {

// The order is a contract with read_data_source, which picks the values up by position.
constexpr const char* kDataSourceColumns =
    "id, project_id, source_type, file_name, file_size, record_count, status, error_message, "
    "created_at, updated_at";

DataSource read_data_source(SQLite::Statement& st) {
    DataSource d;
    // Members are matched to columns by position from 0: file_name is column 3, updated_at column
    // 9. Adding or moving a column means changing this list and kDataSourceColumns together.
    read_columns(st, 0, d, &DataSource::id, &DataSource::project_id, &DataSource::source_type,
                 &DataSource::file_name, &DataSource::file_size, &DataSource::record_count,
                 &DataSource::status, &DataSource::error_message, &DataSource::created_at,
                 &DataSource::updated_at);
    return d;
}

// Parameters $1 to $13 are the row's own values and $14 fills both timestamps, so a new row starts
// with equal times. The numbering must match the order of calls in bind_resource.
constexpr const char* kInsertResource =
    "INSERT INTO resources (id, project_id, data_source_id, azure_resource_id, name, type, "
    "resource_group, subscription, location, sku, tags, properties, raw_data, created_at, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $14)";

Resource as_row(const std::string& id, const std::string& project_id, const OptText& ds,
                const NewResource& r, const std::string& now) {
    // Filled by position in the order Resource declares its members. Many neighbours share a type,
    // so a swapped pair would still compile. The nullopt stands for ingestion_session_id, which
    // the insert does not name either.
    return Resource{id,
                    project_id,
                    ds,
                    r.azure_resource_id,
                    r.name,
                    r.type,
                    r.resource_group,
                    r.subscription,
                    r.location,
                    r.sku,
                    r.tags,
                    r.properties,
                    r.raw_data,
                    std::nullopt,
                    now,
                    now};
}

} // namespace

// An inventory's rows are tens of megabytes: none of their texts is copied.
void bind_resource(SQLite::Statement& st, const std::string& id, const std::string& project_id,
                   const OptText& data_source_id, const NewResource& r, const std::string& now) {
    // Raised before each bind, so the first value gets parameter 1. The order of the calls below
    // is therefore the whole mapping: thirteen values, then the time as number 14.
    int index = 0;
    const auto text = [&](const std::string& value) { st.bindNoCopy(++index, value); };
    // An absent value must still be bound, as NULL. It keeps the numbering in step, and since
    // resetting a statement does not clear its bindings, skipping it would let a reused statement
    // carry over the previous row's value.
    const auto opt = [&](const OptText& value) {
        if (value)
            st.bindNoCopy(++index, *value);
        else
            st.bind(++index);
    };
    text(id);
    text(project_id);
    opt(data_source_id);
    opt(r.azure_resource_id);
    text(r.name);
    text(r.type);
    opt(r.resource_group);
    opt(r.subscription);
    opt(r.location);
    opt(r.sku);
    opt(r.tags);
    opt(r.properties);
    opt(r.raw_data);
    text(now);
}

DataSource Store::create_data_source(const std::string& project_id, const std::string& source_type,
                                     const OptText& file_name, OptInt file_size) {
    // The struct is returned without reading the row back, so its values have to agree with the
    // literals in the insert: status 'pending' and no record count.
    DataSource d;
    d.id = new_id();
    d.project_id = project_id;
    d.source_type = source_type;
    d.file_name = nonempty(file_name);
    d.file_size = file_size;
    d.status = "pending";
    d.created_at = d.updated_at = now_timestamp();
    exec(db_,
         "INSERT INTO data_sources (id, project_id, source_type, file_name, file_size, "
         "record_count, status, created_at, updated_at) "
         "VALUES ($1, $2, $3, $4, $5, NULL, 'pending', $6, $6)",
         {v(d.id), v(project_id), v(source_type), v(d.file_name), v(file_size), v(d.created_at)});
    return d;
}

std::vector<DataSource> Store::list_data_sources(const std::string& project_id) {
    // Sources created at the same timestamp are ordered by rowid, the higher one first, which
    // keeps the listing stable.
    SQLite::Statement st(db_, std::string("SELECT ") + kDataSourceColumns +
                                  " FROM data_sources WHERE project_id = $1 "
                                  "ORDER BY created_at DESC, rowid DESC");
    bind_all(st, {v(project_id)});
    std::vector<DataSource> out;
    while (st.executeStep())
        out.push_back(read_data_source(st));
    return out;
}

// Replaces the whole outcome of a source: the record count is cleared and the previous error
// message is overwritten, whatever the new status is.
void Store::mark_data_source(const std::string& data_source_id, const std::string& status,
                             const OptText& error_message) {
    exec(db_,
         "UPDATE data_sources SET status = $1, record_count = NULL, error_message = $2, "
         "updated_at = $3 WHERE id = $4",
         {v(status), v(nonempty(error_message)), v(now_timestamp()), v(data_source_id)});
}

// Equal names keep the order they were stored in, so that every listing agrees on which of
// two same-named rows comes last.
constexpr const char* kResourceOrder = " FROM resources WHERE project_id = $1 ORDER BY name ASC, "
                                       "rowid ASC";

std::vector<Resource> Store::list_resources(const std::string& project_id) {
    // The full row is read here and SQLite does the sorting; the two partial listings below sort
    // in memory and must arrive at the same order.
    RowReader st(db_, std::string("SELECT ") + kResourceColumns + kResourceOrder);
    st.bind(1, project_id);
    std::vector<Resource> out;
    while (st.next())
        out.push_back(read_resource(st));
    return out;
}

namespace {

// Every row of `st`, each filled by `read` and followed by its rowid in column `rowid`, put
// in the listing order: names compare bytewise as the query's ORDER BY does, equal names by
// rowid.
template <typename Read>
std::vector<Resource> read_in_name_order(RowReader& st, int rowid, Read read) {
    std::vector<Resource> rows;
    // Pairs of rowid and position in rows. Sorting these small pairs avoids shuffling whole
    // Resource objects during the sort.
    std::vector<std::pair<std::int64_t, std::uint32_t>> order;
    while (st.next()) {
        // The reference from emplace_back holds only until the next row is added, so read has to
        // fill it at once. It must set name, which the sort depends on.
        read(rows.emplace_back());
        order.emplace_back(integer(st, rowid), static_cast<std::uint32_t>(rows.size() - 1));
    }
    // std::sort is not stable, so the rowid decides between equal names. Rows b (rowid 1), a
    // (rowid 5) and a (rowid 2) come out as a (2), a (5), b (1).
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        const int c = rows[a.second].name.compare(rows[b.second].name);
        return c != 0 ? c < 0 : a.first < b.first;
    });
    std::vector<Resource> out;
    out.reserve(rows.size());
    // Each position occurs once in order, so no row is moved from twice.
    for (const auto& o : order)
        out.push_back(std::move(rows[o.second]));
    return out;
}

} // namespace

// Sorted here rather than by the query: the database's sorter would copy every row's
// properties through its own buffers.
std::vector<Resource> Store::list_resource_outlines(const std::string& project_id) {
    // Declared before the reader and so destroyed after it: the statement is gone before the map's
    // scope ends. Keep this order.
    ScopedMemoryMap map(db_);
    RowReader st(db_, "SELECT id, project_id, name, type, resource_group, subscription, "
                      "azure_resource_id, properties, rowid FROM resources WHERE project_id = $1");
    st.bind(1, project_id);
    // Column 8 is the rowid, right after the eight members read from columns 0 to 7. Members not
    // selected, such as location, tags and the timestamps, stay absent or empty in the result.
    return read_in_name_order(st, 8, [&](Resource& r) {
        read_columns(st, 0, r, &Resource::id, &Resource::project_id, &Resource::name,
                     &Resource::type, &Resource::resource_group, &Resource::subscription,
                     &Resource::azure_resource_id, &Resource::properties);
    });
}

std::vector<Resource> Store::list_resource_fields(const std::string& project_id) {
    RowReader st(db_, "SELECT id, name, type, resource_group, subscription, location, sku, "
                      "azure_resource_id, tags, updated_at, rowid FROM resources "
                      "WHERE project_id = $1");
    st.bind(1, project_id);
    // Ten members occupy columns 0 to 9, which puts the rowid at 10. Adding a column before it
    // means raising this number too.
    return read_in_name_order(st, 10, [&](Resource& r) {
        read_columns(st, 0, r, &Resource::id, &Resource::name, &Resource::type,
                     &Resource::resource_group, &Resource::subscription, &Resource::location,
                     &Resource::sku, &Resource::azure_resource_id, &Resource::tags,
                     &Resource::updated_at);
        // The query does not select project_id because its WHERE clause already fixes it to this
        // value for every row.
        r.project_id = project_id;
    });
}

Resource Store::add_resource(const NewResource& input) {
    const std::string now = now_timestamp();
    const std::string id = new_id();
    // The insert, the status change and the generation bump share one savepoint, so they take
    // effect together at commit. The strings bound below are not copied; id, now and input all
    // outlive the exec.
    Savepoint tx(db_);
    SQLite::Statement ins(db_, kInsertResource);
    bind_resource(ins, id, input.project_id, input.data_source_id, input, now);
    ins.exec();
    // Only a project still in 'created' moves to 'ingesting'. In any other status neither its
    // status nor its updated_at changes, unlike in the bulk import.
    exec(db_,
         "UPDATE projects SET status = 'ingesting', updated_at = $1 "
         "WHERE id = $2 AND status = 'created'",
         {v(now), v(input.project_id)});
    bump_inventory_generation(db_, input.project_id);
    tx.commit();
    return as_row(id, input.project_id, input.data_source_id, input, now);
}

std::int64_t Store::import_resources(const std::string& project_id,
                                     const std::string& data_source_id,
                                     const std::vector<NewResource>& resources) {
    // Adapts the vector to the pulling overload: for two resources the lambda returns the first,
    // the second, then nullptr. The pointers refer to the caller's vector, so nothing is copied.
    std::size_t i = 0;
    return import_resources(
        project_id, data_source_id,
        [&]() -> const NewResource* { return i < resources.size() ? &resources[i++] : nullptr; },
        resources.size());
}

// Pulls rows until next returns nullptr; expected is only passed to the id generator and does not
// bound the loop. Each row must stay unchanged until next is called again, after which its storage
// may be reused. The project and data source come from the arguments, not from the rows' own
// members.
std::int64_t Store::import_resources(const std::string& project_id,
                                     const std::string& data_source_id,
                                     const std::function<const NewResource*()>& next,
                                     std::size_t expected) {
    const std::string now = now_timestamp();
    std::int64_t count = 0;
    try {
        // Cache, savepoint and statement live inside the try block, so unwinding destroys them
        // before the handler runs. The 'failed' mark written there is thus outside the savepoint
        // and is not rolled back with the rows.
        ScopedPageCache cache(db_, kBulkWriteCacheKib);
        Savepoint tx(db_);
        SQLite::Statement ins(db_, kInsertResource);
        // A named optional is needed because the bind keeps a pointer to its text. Passing
        // data_source_id directly would create a temporary that dies before ins.exec() reads it.
        const OptText ds = data_source_id;
        AscendingIds ids(expected);
        std::string id;
        while (const NewResource* row = next()) {
            id = ids.next();
            // SQLite refuses new bindings on a statement that has been stepped and not reset. On
            // the first pass the reset does nothing.
            ins.reset();
            bind_resource(ins, id, project_id, ds, *row, now);
            ins.exec();
            ++count;
        }
        // Runs for an empty import too: the source then becomes 'parsed' with a record count of 0.
        exec(db_,
             "UPDATE data_sources SET status = 'parsed', record_count = $1, updated_at = $2 "
             "WHERE id = $3",
             {v(count), v(now), v(data_source_id)});
        // A 'documented' or 'exported' project keeps its status, while any other, such as
        // 'created', becomes 'ingesting'. The update time moves in both cases.
        exec(db_,
             "UPDATE projects SET status = CASE WHEN status IN ('documented', 'exported') "
             "THEN status ELSE 'ingesting' END, updated_at = $1 WHERE id = $2",
             {v(now), v(project_id)});
        bump_inventory_generation(db_, project_id);
        tx.commit();
    } catch (const std::exception& failure) {
        // The rows are already rolled back; the leftover delete guards rows this data
        // source may hold from an earlier attempt.
        try {
            // An error during this cleanup is swallowed by the inner handler, so it cannot replace
            // the failure that caused it.
            exec(db_, "DELETE FROM resources WHERE data_source_id = $1", {v(data_source_id)});
            exec(db_,
                 "UPDATE data_sources SET status = 'failed', error_message = $1, "
                 "updated_at = $2 WHERE id = $3",
                 {v(std::string(failure.what())), v(now_timestamp()), v(data_source_id)});
        } catch (...) {
        }
        // Rethrows the original import failure, so the caller gets the exception as well as the
        // status left on the source, and never a partial count.
        throw;
    }
    return count;
}

} // namespace vantrel::store
