/*
 * Stores screens by pattern and finds the entry for an address by comparing the two segment by
 * segment. Patterns and addresses pass through the same normalise, so they split alike.
 */
#include "ui/shell/route_table.h"

namespace vantrel::ui {

namespace {

QStringList split_path(const QString& path) {
    return path.split('/', Qt::SkipEmptyParts);
}

bool is_param(const QString& segment) {
    // "{}" has no name inside and counts as a literal.
    return segment.size() > 2 && segment.startsWith('{') && segment.endsWith('}');
}

} // namespace

// "projects//abc/?tab=1" becomes "/projects/abc"; an empty address becomes "/".
QString RouteTable::normalise(const QString& address) {
    QString path = address.section('?', 0, 0).section('#', 0, 0).trimmed();
    const QStringList parts = split_path(path);
    return "/" + parts.join('/');
}

void RouteTable::add(const QString& pattern, ScreenFactory factory, const QString& title) {
    const QString normal = normalise(pattern);
    for (auto& entry : entries_) {
        if (entry.pattern == normal) {
            entry.factory = std::move(factory);
            // A replacement without a title keeps the earlier one.
            if (!title.isEmpty()) entry.title = title;
            return;
        }
    }
    entries_.push_back({normal, split_path(normal), std::move(factory), title});
}

// The returned pointer refers into entries_, so a later add may invalidate it.
std::optional<std::pair<const RouteTable::Entry*, RouteMatch>>
RouteTable::match(const QString& address) const {
    const QString normal = normalise(address);
    const QStringList parts = split_path(normal);
    const Entry* best = nullptr;
    // Starting below zero lets an entry without literals win, such as "/".
    int best_literals = -1;
    RouteMatch best_match;
    for (const auto& entry : entries_) {
        if (entry.segments.size() != parts.size()) continue;
        RouteMatch m{normal, entry.pattern, {}};
        int literals = 0;
        bool ok = true;
        for (qsizetype i = 0; i < parts.size() && ok; ++i) {
            const QString& seg = entry.segments[i];
            if (is_param(seg)) {
                m.params.insert(seg.mid(1, seg.size() - 2), parts[i]);
            } else if (seg == parts[i]) {
                ++literals;
            } else {
                ok = false;
            }
        }
        // Strictly greater: on a tie the entry added first stays. For "/projects/new", the literal
        // pattern scores 2 and "/projects/{id}" scores 1.
        if (ok && literals > best_literals) {
            best = &entry;
            best_literals = literals;
            best_match = std::move(m);
        }
    }
    if (!best) return std::nullopt;
    return std::make_pair(best, std::move(best_match));
}

} // namespace vantrel::ui
