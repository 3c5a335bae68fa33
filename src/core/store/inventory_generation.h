// A project's inventory generation: a number every replacement of its resources raises in
// the same transaction. A result built from the inventory (an assessment, a summary, the
// documentation, a diagram) records it before reading and is stored only while it holds.
#pragma once

#include "core/store/busy.h"
#include "core/store/savepoint.h"

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>
#include <type_traits>

namespace vantrel::store {

// 0 for a project that does not exist.
std::int64_t inventory_generation(SQLite::Database& db, const std::string& project_id);

// Called inside the transaction that replaces or adds the project's resources.
void bump_inventory_generation(SQLite::Database& db, const std::string& project_id);

// "The inventory changed while <what> ran. Run it again."
std::string inventory_changed_text(const std::string& what);

// Runs `write` in one write transaction that first checks the generation is still
// `generation`, so no replacement can commit between the check and the write. A changed
// inventory is refused with inventory_changed_text(what), a busy database with
// kDatabaseBusy; nothing is stored either way.
template <class F>
auto write_if_unchanged(SQLite::Database& db, const std::string& project_id,
                        std::int64_t generation, const std::string& what, F&& write) {
    return refuse_when_busy([&] {
        Savepoint tx(db);
        if (inventory_generation(db, project_id) != generation)
            throw Refusal(inventory_changed_text(what));
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            write();
            tx.commit();
        } else {
            auto out = write();
            tx.commit();
            return out;
        }
    });
}

} // namespace vantrel::store
