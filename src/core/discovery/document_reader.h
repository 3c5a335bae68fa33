// Lenient reading of Resource Manager documents for the inspectors: a missing member, a
// member of the wrong kind and a missing `properties` all read as absent, never as a throw.
#pragma once

#include "core/discovery/inspector.h"

#include <initializer_list>
#include <optional>
#include <string>

namespace vantrel::discovery::doc {

// The value at a path of object members, or null when any step is missing or not an object.
const Json* at(const Json& from, std::initializer_list<const char*> path);

// The document's `properties` object, or an empty object.
const Json& properties(const Json& document);

// A non-empty text at the path.
std::optional<std::string> text(const Json& from, std::initializer_list<const char*> path);

// The array at the path, or an empty array.
const Json& list(const Json& from, std::initializer_list<const char*> path);

// True when the value at the path is exactly `expected`.
bool is(const Json& from, std::initializer_list<const char*> path, bool expected);
bool is(const Json& from, std::initializer_list<const char*> path, const char* expected);

// Copies the value at the path into out[name] when the document has it (null counts as
// absent); with a fallback, writes the fallback when it has not.
void copy(Json& out, const char* name, const Json& from, std::initializer_list<const char*> path);
void copy_or(Json& out, const char* name, const Json& from, std::initializer_list<const char*> path,
             const Json& fallback);

// "a, b, c"
std::string join(const std::vector<std::string>& parts);

// The entry's name for texts, empty when it has none.
std::string name_of(const Json& entry);

// Appends a relationship when the id is a non-empty text.
void relate(InspectionResult& r, const std::optional<std::string>& target, const char* type,
            std::string details);

} // namespace vantrel::discovery::doc
