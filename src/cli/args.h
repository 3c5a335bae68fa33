// Command-line words for vantrel-cli: positional words, --name value options and flags.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantrel::cli {

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::set<std::string> flags;

    std::optional<std::string> option(const std::string& name) const;
    bool flag(const std::string& name) const { return flags.count(name) > 0; }
    // The positional word at index, or throws naming what is missing.
    const std::string& word(size_t index, const char* what) const;
};

// Options that take a value; every other "--word" is a flag. "--name=value" also works, and
// "-h" is the flag "help".
Args parse_args(int argc, char** argv, const std::set<std::string>& value_options);

} // namespace vantrel::cli
