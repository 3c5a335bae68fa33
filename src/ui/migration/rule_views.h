// How one move rule reads on the Move Rules page: a curated rule as a card with its prose,
// a matrix rule as one compact row.
#pragma once

#include "core/migration/catalogue.h"

#include <QString>
#include <functional>

class QWidget;

namespace vantrel::ui {

using OpenLink = std::function<void(const QString& url)>;

QWidget* make_curated_rule_card(const migration::MoveRule& rule, const QString& url,
                                const OpenLink& open, QWidget* parent = nullptr);

QWidget* make_matrix_rule_row(const migration::MoveRule& rule, const QString& url,
                              const OpenLink& open, QWidget* parent = nullptr);

} // namespace vantrel::ui
