/*
 * Reads and raises the per-project counter that write_if_unchanged compares, and words the refusal
 * it throws.
 */
#include "core/store/inventory_generation.h"

#include <SQLiteCpp/Statement.h>

namespace vantrel::store {

std::int64_t inventory_generation(SQLite::Database& db, const std::string& project_id) {
    SQLite::Statement st(db, "SELECT inventory_generation FROM projects WHERE id = $1");
    st.bind(1, project_id);
    return st.executeStep() ? st.getColumn(0).getInt64() : 0;
}

void bump_inventory_generation(SQLite::Database& db, const std::string& project_id) {
    // The addition happens inside the statement, with no separate read; an unknown id matches no
    // row.
    SQLite::Statement st(
        db, "UPDATE projects SET inventory_generation = inventory_generation + 1 WHERE id = $1");
    st.bind(1, project_id);
    st.exec();
}

std::string inventory_changed_text(const std::string& what) {
    return "The inventory changed while " + what + " ran. Run it again.";
}

} // namespace vantrel::store
