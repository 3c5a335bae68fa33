// Screens by address. An area adds its screens with add("/projects/{id}/resources",
// factory) from its own add_<area>_routes (ui/route_list.h); a later entry for the same
// pattern replaces an earlier one, so areas replace the shell's placeholders.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace vantrel::ui {

class AppContext;

struct RouteMatch {
    QString address;                // as opened, normalised ("/projects/abc")
    QString pattern;                // "/projects/{id}"
    QHash<QString, QString> params; // "id" -> "abc"
    QString param(const QString& name) const { return params.value(name); }
};

// Builds the screen for a matched address; the shell owns and later deletes it.
using ScreenFactory = std::function<QWidget*(AppContext&, const RouteMatch&)>;

class RouteTable {
public:
    // `title` names the screen on its placeholder until a factory is given.
    void add(const QString& pattern, ScreenFactory factory, const QString& title = {});

    struct Entry {
        QString pattern;
        QStringList segments;
        ScreenFactory factory;
        QString title;
    };

    // The best entry for an address: literal segments beat "{param}" segments
    // ("/projects/new" over "/projects/{id}"). Empty when no entry matches.
    std::optional<std::pair<const Entry*, RouteMatch>> match(const QString& address) const;

    const std::vector<Entry>& entries() const { return entries_; }

    // "/projects/abc/" -> "/projects/abc"; query and fragment parts are dropped.
    static QString normalise(const QString& address);

private:
    std::vector<Entry> entries_;
};

} // namespace vantrel::ui
