// Documentation runs: the whole documentation written section by section (several sections
// asked for at once, stored in section order) and the regeneration of one section. The
// Documentation page runs them on a worker and the CLI directly.
#pragma once

#include "core/host/host.h"
#include "core/store/records.h"
#include "core/task.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::store {
class Store;
}

namespace vantrel::ai {

inline constexpr const char* kDocumentationOperation = "documentation";
inline constexpr const char* kSectionPlaceholder =
    "_This section has not been generated yet. Use the regenerate button above to generate it._";
inline constexpr const char* kSectionNoApiKey = "Configure AI API key in Settings";
inline constexpr const char* kDocumentationStopped = "Documentation generation stopped";

struct DocumentationRequest {
    std::string project_id;
    std::optional<std::string> template_id; // none: the default section list
    int concurrency = 0;                    // 0: the "ai_concurrency" setting
};

struct SectionFailure {
    std::size_t position = 0; // from 1
    std::string title, message;
};

struct DocumentationRun {
    std::size_t total = 0, saved = 0;
    std::vector<std::string> cut_off; // titles of sections the output limit cut, in order
    std::optional<SectionFailure> failure;
    bool stopped = false;
};

// Progress is reported as (section title, n, N) for the section the run waits for, in
// section order whatever the concurrency. Nothing is stored until the first section
// succeeds; from then the new section list replaces the old one, and a section not
// regenerated yet keeps the text (and edited mark) it had under the same key, else the
// placeholder. A failed section stops new requests; calls in flight finish, and only the
// sections before the failure are stored and counted, as a one-at-a-time run would. A stop
// abandons the calls in flight and keeps every section already received.
// Throws vantrel::Error before anything is stored ("Project not found", no key, unknown
// template, reading or saving failures).
DocumentationRun generate_documentation(store::Store& store, host::Host& host,
                                        const DocumentationRequest& request,
                                        const TaskControl& control);

// The error toast of a failed run, given the message the user reads for the failure.
std::string run_failure_message(const DocumentationRun& run, const std::string& message);
// The warning listing the cut-off sections.
std::string cut_off_message(const std::vector<std::string>& titles);

struct SectionRegeneration {
    store::Section section;
    bool truncated = false;
};

// Writes the current documentation's section `section_key` again, titled and styled from
// `template_id` when given (the template the page last ran), else from the default list,
// else titled by the key; never with the stored summary or findings. Throws
// vantrel::Error (kSectionNoApiKey when no key, the gateway's texts) or Stopped.
SectionRegeneration regenerate_section(store::Store& store, host::Host& host,
                                       const std::string& project_id,
                                       const std::string& section_key,
                                       const std::optional<std::string>& template_id,
                                       const TaskControl& control);

inline constexpr const char* kSectionsStopped = "Section regeneration stopped";

struct SectionsRegeneration {
    std::size_t regenerated = 0;        // stored before the pass ended
    std::optional<std::string> failure; // the failure that ended the pass early
    bool stopped = false;               // the user's Stop ended it early
    bool truncated = false;             // some answer was cut off at the token limit
    std::optional<store::DocumentationWithSections> documentation; // as stored afterwards
};

// The sections `keys` one after another through regenerate_section, reporting the section
// under way as (its title, sections done, keys.size()). The first failure or a Stop ends
// the pass; what was regenerated until then stays. Throws only when the documentation
// cannot be read at all.
SectionsRegeneration regenerate_sections(store::Store& store, host::Host& host,
                                         const std::string& project_id,
                                         const std::vector<std::string>& keys,
                                         const std::optional<std::string>& template_id,
                                         const TaskControl& control);

// "N of M sections are from an earlier run" for the sections an unfinished run did not get
// to; empty when there are none.
std::string earlier_run_message(const store::DocumentationWithSections& doc);

// The sections of a documentation as one Markdown text: each "## " title, a blank line
// and the content, separated by blank lines.
std::string documentation_markdown(const store::DocumentationWithSections& doc);

} // namespace vantrel::ai
