/*
 * Holds the fixed catalogue behind generated documentation as constant tables: the section lists,
 * the templates built on them, the writing style texts, and the type filters and extra
 * instructions for single sections. The section key ties these together: a list names the key, and
 * resource_filter and context_instruction look it up in their own tables, while the style named
 * beside it leads through style_text to a prompt text. Lookups are linear scans over small arrays,
 * and a miss gives an empty or default result instead of an error. Apart from audience_label,
 * which builds a string, results refer to static data that callers neither own nor free.
 */
#include "core/ai/report_templates.h"

#include <algorithm>

namespace vantrel::ai {

namespace {

// Short names for the style constants, to keep the section rows below on one line. The value in a
// row is what style_text later compares, by content and not by pointer.
constexpr const char* DT = kDetailedTechnical;
constexpr const char* AR = kArchitectural;
constexpr const char* EX = kExecutive;
constexpr const char* MI = kMigration;

// The order of the rows is the order in which the sections are handed out. Keys must stay distinct
// within a list, since template_of_sections relies on that. Changing a key here also means
// changing it in kFilters and kContexts, because a key that is missing there is not reported. It
// also cuts the link to text already stored under the old key, which a new run would otherwise
// keep until the section is regenerated.
constexpr SectionDefinition kTechnicalOps[] = {
    {"overview", "Project Overview", DT, false},
    {"environment-summary", "Environment Summary", DT, false},
    {"subscriptions", "Subscriptions & Resource Groups", DT, false},
    {"compute", "Compute Resources", DT, true},
    {"networking", "Networking", DT, true},
    {"storage", "Storage", DT, false},
    {"security", "Security Resources", DT, true},
    {"backup", "Backup & Recovery", DT, false},
    {"dependencies", "Resource Dependencies", DT, true},
    {"risks", "Operational Observations & Risks", DT, true},
    {"missing", "Missing Information", DT, false},
    {"support-notes", "Support Notes", DT, false},
};

// Has nine sections, as many as the migration list, so only the keys tell the two apart when a
// stored documentation is matched to its template. None of its keys occurs in another list.
constexpr SectionDefinition kArchitecture[] = {
    {"arch-overview", "Environment Structure", AR, false},
    {"core-services", "Core Services & Workloads", AR, true},
    {"network-topology", "Network Topology", AR, true},
    {"data-tier", "Data & Storage Architecture", AR, false},
    {"security-posture", "Security Posture", AR, true},
    {"design-patterns", "Design Patterns Observed", AR, true},
    {"arch-gaps", "Architectural Gaps", AR, true},
    {"modernization", "Modernization Opportunities", AR, false},
    {"arch-recommendations", "Recommendations", AR, false},
};

constexpr SectionDefinition kExecutiveSections[] = {
    {"exec-overview", "Environment Overview", EX, false},
    {"major-services", "Major Services & Capabilities", EX, false},
    {"complexity", "Environment Complexity Assessment", EX, true},
    {"business-risks", "Business Risks & Concerns", EX, true},
    {"next-actions", "Recommended Next Actions", EX, false},
};

// Every key here has an entry in kContexts and none has one in kFilters, so these sections are
// told apart by their instructions and not by resource type.
constexpr SectionDefinition kMigrationSections[] = {
    {"migration-scope", "Assessment Scope & Scenario", MI, false},
    {"migration-summary", "Classification Summary", MI, true},
    {"migration-supported", "Supported Resources", MI, true},
    {"migration-blocked", "Blocked Resources & Recreate Candidates", MI, true},
    {"migration-prerequisites", "Resources With Prerequisites", MI, true},
    {"migration-dependencies", "Dependency Groups", MI, true},
    {"migration-limitations", "Known Limitations & Manual Review", MI, false},
    {"migration-complexity", "Complexity Assessment", MI, false},
    {"migration-next-steps", "Recommended Next Steps", MI, false},
};

// Used when no template is chosen. It has the keys of kTechnicalOps without "dependencies", 11
// instead of 12, so the shared keys get the same filters and instructions in both lists. Titles
// may differ for the same key, as "risks" shows.
constexpr SectionDefinition kDefaultSections[] = {
    {"overview", "Project Overview", DT, false},
    {"environment-summary", "Environment Summary", DT, false},
    {"subscriptions", "Subscriptions & Resource Groups", DT, false},
    {"compute", "Compute Resources", DT, false},
    {"networking", "Networking", DT, false},
    {"storage", "Storage", DT, false},
    {"security", "Security Resources", DT, false},
    {"backup", "Backup & Recovery", DT, false},
    {"risks", "Observations & Risks", DT, false},
    {"missing", "Missing Information", DT, false},
    {"support-notes", "Support Notes", DT, false},
};

// Each row ends with one of the section arrays above, viewed and not copied, so the arrays must be
// defined first and keep static storage. Three descriptions state their number of sections in
// words (12, 9 and 5); adding or removing a section there means editing the sentence too.
constexpr ReportTemplate kTemplates[] = {
    {"template-technical-ops", "Technical Operations Report", "technical_ops",
     "Detailed technical documentation for support engineers and operations teams. 12 "
     "sections covering inventory, dependencies, risks, and operational notes.",
     kTechnicalOps},
    {"template-architecture", "Architecture Handoff Report", "architecture",
     "Architecture-focused documentation for cloud architects and engineering leads. 9 "
     "sections covering structure, patterns, topology, and modernization paths.",
     kArchitecture},
    {"template-executive", "Executive Summary", "executive",
     "High-level summary for leadership and stakeholders. 5 sections covering business "
     "impact, major services, complexity, and recommended next steps.",
     kExecutiveSections},
    {"template-migration", "Migration Assessment Report", "migration",
     "Migration readiness assessment based on Azure documentation. Covers move support "
     "classification, dependency groups, blockers, and recommended next steps.",
     kMigrationSections},
};

// Adjacent literals are joined without any separator, so a piece that breaks in the middle of a
// sentence must keep its trailing space, and only the written line feeds end a line. The text
// itself ends without one, as do the three other styles. This is also the style used for any name
// style_text does not recognise.
constexpr const char* kDetailedTechnicalText =
    "You are writing a section of a detailed technical documentation package for an Azure "
    "environment.\n"
    "This documentation will be used by support engineers and cloud operations teams for "
    "day-to-day management.\n"
    "\n"
    "Write in professional technical documentation style:\n"
    "- Use clear headings and subheadings\n"
    "- Include Markdown tables where data is tabular\n"
    "- Be specific: reference actual resource names, SKUs, and locations\n"
    "- Include IP addresses, configurations, and dependencies when available\n"
    "- Note any observations or recommendations relevant to this section\n"
    "- IMPORTANT: If no resources of the relevant type exist in this section, keep it very "
    "brief (3-5 sentences max). State what is missing, why it matters, and what to deploy. Do "
    "NOT write generic Azure documentation or tutorials about what the service does. The "
    "reader already knows Azure.\n"
    "- Use Markdown formatting";

constexpr const char* kArchitecturalText =
    "You are writing a section of an architecture handoff document for an Azure environment.\n"
    "This documentation will be used by cloud architects and engineering leads for "
    "architectural review and planning.\n"
    "\n"
    "Write in architectural documentation style:\n"
    "- Focus on design patterns, topology, and service interactions\n"
    "- Use diagrams descriptions (describe what a diagram would show)\n"
    "- Identify architectural patterns (hub-spoke, microservices, monolithic, etc.)\n"
    "- Note dependencies between services and tiers\n"
    "- Highlight design decisions and their implications\n"
    "- IMPORTANT: If no resources of the relevant type exist in this section, keep it very "
    "brief (3-5 sentences max). State the gap and its architectural impact. Do NOT write "
    "generic Azure documentation.\n"
    "- Use Markdown formatting with clear structure";

// Sets a tighter limit than the other styles: 2-4 paragraphs for a section, and 2-3 sentences
// instead of 3-5 when no relevant resources exist.
constexpr const char* kExecutiveText =
    "You are writing a section of an executive summary for an Azure environment assessment.\n"
    "This documentation will be used by leadership and stakeholders for decision-making.\n"
    "\n"
    "Write in executive summary style:\n"
    "- Lead with business impact and key takeaways\n"
    "- Use simple, non-technical language where possible\n"
    "- Quantify: number of resources, estimated complexity, risk counts\n"
    "- Focus on what matters for decisions, not technical details\n"
    "- Keep sections concise: 2-4 paragraphs maximum\n"
    "- Use bullet points for action items\n"
    "- IMPORTANT: If no resources of the relevant type exist in this section, keep it to 2-3 "
    "sentences. State the gap and its business impact. Do NOT pad with generic Azure "
    "documentation.\n"
    "- Use Markdown formatting";

// The four upper-case classes are spelled out so that the model uses the same labels in every
// section, since each section is written by a separate request.
constexpr const char* kMigrationText =
    "You are writing a section of a migration assessment report for an Azure environment.\n"
    "This documentation will be used by engineers planning resource moves between "
    "subscriptions or resource groups.\n"
    "\n"
    "Write in migration assessment style:\n"
    "- Base all claims on official Microsoft Azure documentation\n"
    "- Clearly distinguish between SUPPORTED, NOT_SUPPORTED, CONDITIONALLY_SUPPORTED, and "
    "REQUIRES_MANUAL_RECREATION resources\n"
    "- List specific prerequisites and limitations for each resource type\n"
    "- Identify dependency groups: resources that must move together\n"
    "- Note blockers that prevent direct move\n"
    "- Use cautious language: \"based on documented support\" rather than absolute claims\n"
    "- Include documentation references where available\n"
    "- IMPORTANT: If no resources of the relevant type exist in this section, keep it very "
    "brief (3-5 sentences max). Do NOT pad with generic Azure documentation.\n"
    "- Use Markdown tables for resource classifications\n"
    "- Use Markdown formatting";

// The type names each filter lets through. They must be spelled like the normalised types that
// type_counts produces; rule_findings tests several of the same names, such as "nsg" and
// "key-vault". A type may stand in more than one list: "nsg" counts as both networking and
// security.
constexpr const char* kSubscriptions[] = {"subscription", "resource-group"};
constexpr const char* kCompute[] = {"virtual-machine"};
constexpr const char* kNetworking[] = {"vnet", "subnet", "nsg", "load-balancer"};
constexpr const char* kStorage[] = {"storage-account"};
constexpr const char* kSecurity[] = {"nsg", "key-vault"};
constexpr const char* kBackup[] = {"recovery-vault"};
constexpr const char* kCoreServices[] = {"virtual-machine", "app-service", "database"};
constexpr const char* kDataTier[] = {"database", "storage-account"};

// The span points at one of the arrays above, so an entry is only valid while that array has
// static storage.
struct FilterEntry {
    std::string_view key;
    std::span<const char* const> types;
};

// Keys from different lists can share one array: "networking" and "network-topology" both use
// kNetworking, "security" and "security-posture" both use kSecurity. Editing such an array changes
// the sections of both reports. A section left out here has no type restriction of its own to
// offer.
constexpr FilterEntry kFilters[] = {
    {"subscriptions", kSubscriptions}, {"compute", kCompute},
    {"networking", kNetworking},       {"storage", kStorage},
    {"security", kSecurity},           {"backup", kBackup},
    {"core-services", kCoreServices},  {"network-topology", kNetworking},
    {"data-tier", kDataTier},          {"security-posture", kSecurity},
};

struct ContextEntry {
    std::string_view key;
    const char* text;
};

// Shared by the opening sections of three templates and of the default list, so a change of
// wording reaches all of them.
constexpr const char* kOpening = "This is the opening section. Provide a high-level overview "
                                 "of the project, client, and environment scope.";
constexpr const char* kGaps = "Identify any gaps in the environment data: missing "
                              "configurations, unclear resource purposes, or absent best "
                              "practices.";

// No key here also appears in kFilters, so a listed section has either a type filter or an
// instruction, not both. A few, such as "environment-summary" and "major-services", have neither.
// The two risk entries hold just a heading ending in a colon and no instruction, so the text makes
// sense only with findings placed after it.
constexpr ContextEntry kContexts[] = {
    {"overview", kOpening},
    {"exec-overview", kOpening},
    {"arch-overview", kOpening},
    {"risks", "AUTOMATED FINDINGS:"},
    {"business-risks", "AUTOMATED FINDINGS:"},
    {"missing", kGaps},
    {"arch-gaps", kGaps},
    {"support-notes", "Write onboarding notes for a support engineer who is new to this "
                      "environment. Focus on what they need to know to handle tickets "
                      "effectively."},
    {"dependencies", "Document the resource dependency chain. Show how resources connect to "
                     "each other: VMs to NICs to subnets to VNets, apps to databases, etc."},
    {"design-patterns", "Identify architectural design patterns visible in the resource layout "
                        "(e.g., hub-spoke networking, tiered compute, shared services)."},
    {"modernization", "Identify opportunities to modernize: containerization candidates, PaaS "
                      "migration, managed service alternatives, cost optimization."},
    {"complexity", "Assess the overall complexity of this environment. Consider: number of "
                   "resources, number of subscriptions, networking complexity, service "
                   "diversity."},
    {"next-actions",
     "Provide a prioritized list of recommended next actions for leadership to consider."},
    {"migration-scope", "Describe the scope of the migration assessment: what resources are "
                        "included, what scenario (same-sub or cross-sub), and the assessment "
                        "methodology."},
    {"migration-summary", "Summarize the migration classification results: how many resources "
                          "are supported, blocked, conditional, or require review."},
    {"migration-supported",
     "List the resources that are supported for move. Group them by category."},
    {"migration-blocked", "List resources that cannot be moved directly and must be recreated. "
                          "Explain why for each."},
    {"migration-prerequisites", "List resources that can be moved but have prerequisites or "
                                "conditions. Detail the prerequisites for each."},
    {"migration-dependencies", "Describe the dependency groups: resources that must move "
                               "together. Explain why they are linked."},
    {"migration-limitations",
     "List known limitations, edge cases, and resources requiring manual review."},
    {"migration-complexity", "Assess the overall migration complexity. Consider blockers, "
                             "prerequisites, dependency groups, and unknown resources."},
    {"migration-next-steps",
     "Provide a prioritized list of recommended next steps for migration planning."},
};

} // namespace

std::span<const ReportTemplate> report_templates() {
    return kTemplates;
}

// Gives a null pointer for an unknown or empty id, so the result must be checked before use. The
// comparison is exact, including upper and lower case.
const ReportTemplate* find_template(std::string_view id) {
    for (const ReportTemplate& t : kTemplates)
        if (id == t.id) return &t;
    return nullptr;
}

// Recovers the template from the section keys alone, whatever their order. The default list
// matches none: it has 11 keys, while the templates have 12, 9, 5 and 9. One section added,
// removed or renamed is likewise enough to give a null pointer.
const ReportTemplate* template_of_sections(std::span<const std::string> section_keys) {
    for (const auto& t : kTemplates) {
        // Needed for more than speed: without the equal count, a documentation that holds all of a
        // template's keys plus others would pass the check below.
        if (t.sections.size() != section_keys.size()) continue;
        // A template's keys are distinct, so with equal counts "every key present" also
        // rules out duplicates among the documentation's keys.
        const bool all_present =
            std::all_of(t.sections.begin(), t.sections.end(), [&](const auto& d) {
                return std::find(section_keys.begin(), section_keys.end(), d.key) !=
                       section_keys.end();
            });
        // The first match can be returned at once, because no two templates have the same set of
        // keys.
        if (all_present) return &t;
    }
    return nullptr;
}

std::span<const SectionDefinition> default_sections() {
    return kDefaultSections;
}

// Returns an owned string, since an audience not listed here is passed back unchanged from a view
// that may not outlive the call.
std::string audience_label(std::string_view audience) {
    if (audience == "technical_ops") return "Technical Ops";
    if (audience == "architecture") return "Architecture";
    if (audience == "executive") return "Executive";
    return std::string(audience);
}

// Never returns null. The detailed technical style has no test of its own and is reached by
// falling through, together with every unknown style, so a new style needs its own line here or it
// silently gets the technical text.
const char* style_text(std::string_view style) {
    if (style == kArchitectural) return kArchitecturalText;
    if (style == kExecutive) return kExecutiveText;
    if (style == kMigration) return kMigrationText;
    return kDetailedTechnicalText;
}

std::span<const char* const> resource_filter(std::string_view section_key) {
    for (const FilterEntry& f : kFilters)
        if (f.key == section_key) return f.types;
    // An empty span means that the key has no filter entry, not that the section matches no
    // resources. A caller has to tell these apart by checking for empty before it selects by type.
    return {};
}

// The returned text is a literal and may be kept as long as needed. "risks" and "business-risks"
// return the same heading, which allows both to be treated alike.
const char* context_instruction(std::string_view section_key) {
    for (const ContextEntry& c : kContexts)
        if (c.key == section_key) return c.text;
    // Null is an ordinary result here: "compute" and "storage", for example, have a filter but no
    // instruction. It must be tested before the pointer is appended to a string.
    return nullptr;
}

} // namespace vantrel::ai
