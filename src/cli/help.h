// What vantrel-cli says about itself: the overall help, a group's and a command's help, and
// the bash and zsh completion scripts, all read from the one command table.
#pragma once

#include "cli/command.h"

#include <iosfwd>
#include <set>
#include <string>
#include <vector>

namespace vantrel::cli {

void print_global_help(std::ostream& out, const std::vector<Command>& table);

// False when no command has this group.
bool print_group_help(std::ostream& out, const std::vector<Command>& table,
                      const std::string& group);

void print_command_help(std::ostream& out, const Command& command);

// The option names (without "--") a command accepts: those its usage names and the global ones.
std::vector<std::string> accepted_options(const Command& command);

// The refusal of an option the command does not take, with the closest one it does and its
// usage line.
std::string unknown_option_message(const Command& command, const std::string& option);

// The refusal of a command line naming no command, with the closest command to a typo.
std::string unknown_command_message(const std::vector<Command>& table, const std::string& group,
                                    const std::string& action);

// The command a help request names: the group's only command when it takes no subcommand,
// else the subcommand `action`; nullptr when there is none.
const Command* find_command(const std::vector<Command>& table, const std::string& group,
                            const std::string& action);

// "bash" or "zsh"; throws vantrel::Error for another shell. `value_options` are the options
// that take a value, so the script skips their values when it looks for the command words.
std::string completion_script(const std::string& shell, const std::vector<Command>& table,
                              const std::set<std::string>& value_options);

} // namespace vantrel::cli
