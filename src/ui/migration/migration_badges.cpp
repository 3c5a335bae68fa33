/*
 * Maps classification and complexity strings to badge looks and colours. Strings are compared
 * exactly, and an unlisted value falls back to neutral or gray instead of failing.
 * classification_look() and classification_colour() are parallel chains, one for badge widgets and
 * one for painted cells, so a new classification needs a case in both to look alike everywhere.
 */
#include "ui/migration/migration_badges.h"

#include "core/migration/classification.h"
#include "ui/resources/type_colours.h"

namespace vantrel::ui {

using namespace migration;

BadgeLook classification_look(std::string_view c) {
    if (c == kSupported) return BadgeLook::Success;
    if (c == kSupportedWithPrerequisites) return BadgeLook::Info;
    if (c == kConditionallySupported) return BadgeLook::Warning;
    if (c == kNotSupported) return BadgeLook::DestructiveStrong;
    if (c == kRequiresManualRecreation) return BadgeLook::Destructive;
    return BadgeLook::Neutral;
}

QColor classification_colour(std::string_view c) {
    if (c == kSupported) return type_colour("green");
    if (c == kSupportedWithPrerequisites) return type_colour("blue");
    if (c == kConditionallySupported) return type_colour("amber");
    if (c == kNotSupported) return type_colour("red");
    if (c == kRequiresManualRecreation) return type_colour("light red");
    return type_colour("gray");
}

BadgeLook complexity_look(std::string_view complexity) {
    // The match is case-sensitive: "low" would come out neutral.
    if (complexity == "LOW") return BadgeLook::Success;
    if (complexity == "MEDIUM") return BadgeLook::Warning;
    if (complexity == "HIGH") return BadgeLook::Caution;
    if (complexity == "VERY_HIGH") return BadgeLook::DestructiveStrong;
    return BadgeLook::Neutral;
}

Badge* make_classification_badge(std::string_view classification, QWidget* parent) {
    const auto label = short_label(classification);
    // The length is passed along because a string_view need not end in a null character.
    return new Badge(QString::fromUtf8(label.data(), static_cast<int>(label.size())),
                     classification_look(classification), parent);
}

} // namespace vantrel::ui
