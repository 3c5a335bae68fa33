// summary generate|show: the project's AI environment summary, generated with the provider,
// model and key the settings page stores, or shown as stored.
#include "cli/command.h"
#include "core/ai/summary_generation.h"
#include "core/ai/summary_prompt.h"
#include "core/store/records_json.h"
#include "core/store/store.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <ostream>

namespace vantrel::cli {

namespace {

// Both commands end here when JSON was not asked for. Parts the record lacks, such as the model
// name or a section with empty text, are left out together with their headings.
void print_summary(std::ostream& out, const store::Summary& s) {
    out << "Generated " << s.generated_at << " UTC";
    if (s.model_used) out << " with " << *s.model_used;
    out << "\n";
    // Parsing runs with exceptions off: malformed text becomes a discarded value, which is not an
    // object, so the section is skipped and the texts below still print. ordered_json keeps the
    // keys in their stored order.
    const auto distribution =
        nlohmann::ordered_json::parse(s.resource_distribution, nullptr, false);
    if (distribution.is_object() && !distribution.empty()) {
        out << "\n## " << ai::kSummarySections[1] << "\n";
        for (const auto& [type, count] : distribution.items())
            out << "- " << type << ": " << count.dump() << "\n";
    }
    for (const auto& [title, text] : ai::summary_texts(s))
        if (!text->empty()) out << "\n## " << title << "\n" << *text << "\n";
}

int generate(Context& c) {
    const std::string& project = c.args.word(2, "PROJECT");
    const ai::SummaryRun run = ai::generate_summary(c.store, c.host(), project, {});
    // The notice goes to standard error so that standard output stays parseable under --json.
    if (run.truncated) std::cerr << ai::kSummaryTruncated << '\n';
    if (c.json) {
        // The flag belongs to the run, not to the stored record, so it is added to the JSON here.
        store::Json j = store::to_json(run.summary);
        j["truncated"] = run.truncated;
        c.out << j.dump(2) << '\n';
        return 0;
    }
    print_summary(c.out, run.summary);
    return 0;
}

int show(Context& c) {
    const std::string& project = c.args.word(2, "PROJECT");
    c.store.get_project(project); // "Project not found"
    const auto summary = c.store.get_summary(project);
    if (c.json) {
        // A project without a summary prints null and exits 0, so a script still reads valid JSON.
        c.out << (summary ? store::to_json(*summary) : store::Json(nullptr)).dump(2) << '\n';
        return 0;
    }
    if (!summary) {
        c.out << "No summary generated yet\n";
        return 0;
    }
    print_summary(c.out, *summary);
    return 0;
}

} // namespace

void add_summary_commands(std::vector<Command>& table) {
    table.push_back({"summary", "generate", "summary generate PROJECT [--json]", generate});
    table.push_back({"summary", "show", "summary show PROJECT [--json]", show});
}

} // namespace vantrel::cli
