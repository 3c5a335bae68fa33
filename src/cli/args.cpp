/*
 * Sorts the words after the program name into positional words, options with values and flags in
 * one left-to-right pass. Lookups then read that result: an absent option is nullopt, while an
 * absent positional word is an InvalidInput error.
 */
#include "cli/args.h"

#include "core/error.h"

namespace vantrel::cli {

std::optional<std::string> Args::option(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

const std::string& Args::word(size_t index, const char* what) const {
    if (index >= positional.size())
        throw Error(std::string("Missing argument: ") + what, ErrorCode::InvalidInput);
    return positional[index];
}

Args parse_args(int argc, char** argv, const std::set<std::string>& value_options) {
    Args args;
    bool only_positional = false;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (!only_positional && word == "-h") {
            args.flags.insert("help");
            continue;
        }
        // "-x" and a lone "-" count as positional. The size test also catches "--" itself, which
        // is dropped and makes all later words positional.
        if (only_positional || word.size() < 3 || word.rfind("--", 0) != 0) {
            if (word == "--")
                only_positional = true;
            else
                args.positional.push_back(word);
            continue;
        }
        std::string name = word.substr(2);
        if (auto eq = name.find('='); eq != std::string::npos) {
            args.options[name.substr(0, eq)] = name.substr(eq + 1);
        } else if (value_options.count(name)) {
            if (i + 1 >= argc)
                throw Error("Option --" + name + " needs a value", ErrorCode::InvalidInput);
            // The next word is taken even when it starts with "--", and a repeated option keeps
            // its last value.
            args.options[name] = argv[++i];
        } else {
            args.flags.insert(name);
        }
    }
    return args;
}

} // namespace vantrel::cli
