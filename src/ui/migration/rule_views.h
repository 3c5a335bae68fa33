// How a curated move rule reads on the Move Rules page: a card with its prose. (Snapshot
// rules are painted rows, see matrix_rule_list.h.)
#pragma once

#include "core/migration/catalogue.h"

#include <QString>
#include <functional>

class QWidget;

namespace vantrel::ui {

using OpenLink = std::function<void(const QString& url)>;

QWidget* make_curated_rule_card(const migration::MoveRule& rule, const QString& url,
                                const OpenLink& open, QWidget* parent = nullptr);

} // namespace vantrel::ui
