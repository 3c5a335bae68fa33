// Section prompts over hostile scanned values: the input is split into a resource's name,
// type, group and a deep-scan configuration text; every built-in section's prompt is built,
// and no value may add a line to the resource table or a heading to the deep-scan block.
#include "core/ai/report_templates.h"
#include "core/ai/section_prompt.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string parts[4];
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = i == 3 ? std::string::npos : input.find('\x1f', at);
        parts[i] = input.substr(std::min(at, input.size()),
                                end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? input.size() : end + 1;
    }
    store::Resource r;
    r.id = "r1";
    r.name = parts[0];
    r.type = parts[1];
    r.resource_group = parts[2];
    store::Inspection inspection;
    inspection.resource_id = "r1";
    inspection.normalized_properties = parts[3];
    const auto inv = ai::prepare_inventory({r, r}, ai::inspection_config_map({inspection}));

    for (const ai::ReportTemplate& t : ai::report_templates()) {
        for (const ai::SectionDefinition& d : t.sections) {
            ai::SectionPromptInput in;
            in.section_key = d.key;
            in.section_title = d.title;
            in.prompt_style = d.prompt_style;
            in.project_name = "p";
            const auto prompt = ai::build_section_prompt(inv, in);
            // Two rows at most, each on its own line starting with "| ".
            std::size_t rows = 0, pos = 0;
            while ((pos = prompt.user.find("\n| ", pos)) != std::string::npos) {
                ++rows;
                ++pos;
            }
            if (rows > 3) std::abort(); // the header line and two resources
            std::size_t headings = 0;
            pos = 0;
            while ((pos = prompt.user.find("\n### ", pos)) != std::string::npos) {
                ++headings;
                ++pos;
            }
            if (headings > 2) std::abort();
        }
    }
    return 0;
}
