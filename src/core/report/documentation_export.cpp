/*
 * Collects a project's stored documentation into a plain value and writes that value out as
 * Markdown. Loading is the only step that touches the store; the Markdown writer works from the
 * loaded value alone, deriving each contents link from the section title and passing the joined
 * text through the cleaner last.
 */
#include "core/report/documentation_export.h"

#include "core/error.h"
#include "core/report/markdown_safe.h"
#include "core/store/store.h"
#include "core/text/strings.h"

#include <cctype>
#include <ctime>

namespace vantrel::report {

std::string local_generated_at() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the local variable instead of the static buffer that localtime shares, so simultaneous
    // calls cannot overwrite each other's result.
    localtime_r(&now, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d, %H:%M", &local);
    return buf;
}

DocumentationExport load_documentation_export(store::Store& store, const std::string& project_id,
                                              const std::string& generated_at) {
    const auto docs = store.get_documentation(project_id);
    if (!docs) throw Error(std::string(kNoDocumentation));
    DocumentationExport out;
    out.title = docs->documentation.title;
    for (const auto& s : docs->sections)
        out.sections.push_back({s.title, s.content});
    // A project that is not found is no error here: the name keeps its default "Project". An empty
    // client name is treated like a missing one, so the Markdown leaves out the client line.
    if (const auto project = store.find_project(project_id)) {
        out.project_name = project->name;
        if (project->client_name && !project->client_name->empty())
            out.client_name = project->client_name;
    }
    out.generated_at = generated_at;
    return out;
}

// Spaces each become a hyphen and other ASCII punctuation vanishes without closing the gap, so "a
// & b" gives "a--b".
std::string markdown_anchor(std::string_view title) {
    const std::string lowered = text::ascii_lower(text::trim(title));
    std::string out;
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        const auto c = static_cast<unsigned char>(lowered[i]);
        if (c >= 0x80) {
            // Letters of other scripts stay, lower-cased where they are two-byte capitals
            // (Latin-1, Greek, Cyrillic); the no-break space is white space.
            const auto next =
                i + 1 < lowered.size() ? static_cast<unsigned char>(lowered[i + 1]) : 0;
            // Joins the payload bits of a two-byte UTF-8 sequence. For the bytes C3 89 this gives
            // 0xC9; it means nothing for longer sequences, so the lead and continuation bytes are
            // checked before it is used.
            const unsigned cp = (c & 0x1F) << 6 | (next & 0x3F);
            if (c == 0xC2 && next == 0xA0) {
                out += '-';
                ++i;
            } else if ((c & 0xE0) == 0xC0 && (next & 0xC0) == 0x80 &&
                       ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x391 && cp <= 0x3A9) ||
                        (cp >= 0x410 && cp <= 0x42F))) {
                // In these ranges the small letter lies 0x20 above the capital, so 0xC9 becomes
                // 0xE9, written as C3 A9. The lead byte must be rebuilt too, as 0x420 becomes
                // 0x440 and moves from D0 to D1. 0xD7 is excluded because it is the multiplication
                // sign.
                const unsigned lower = cp + 0x20;
                out += static_cast<char>(0xC0 | (lower >> 6));
                out += static_cast<char>(0x80 | (lower & 0x3F));
                ++i;
            } else {
                // Copies one byte; the rest of a longer sequence follows through this same branch.
                out += lowered[i];
            }
        } else if (std::isalnum(c) || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
            out += '-';
        }
    }
    return out;
}

std::string documentation_markdown(const DocumentationExport& doc) {
    std::vector<std::string> lines;
    lines.push_back("# " + doc.title);
    lines.emplace_back();
    lines.push_back("**Project:** " + doc.project_name);
    if (doc.client_name) lines.push_back("**Client:** " + *doc.client_name);
    lines.push_back("**Generated:** " + doc.generated_at);
    for (const char* l : {"", "---", "", "## Table of Contents", ""})
        lines.emplace_back(l);
    for (const auto& s : doc.sections)
        lines.push_back("- [" + s.title + "](#" + markdown_anchor(s.title) + ")");
    for (const char* l : {"", "---", ""})
        lines.emplace_back(l);
    for (const auto& s : doc.sections) {
        lines.push_back("## " + s.title);
        lines.emplace_back();
        lines.push_back(s.content);
        for (const char* l : {"", "---", ""})
            lines.emplace_back(l);
    }
    std::string out;
    // Newlines go between entries, so an empty entry produces a blank line.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    // Sections are model answers, and names come from scanned estates: the file may be
    // opened in any viewer, so it carries no markup and no address but the plain ones.
    return safe_markdown(out);
}

} // namespace vantrel::report
