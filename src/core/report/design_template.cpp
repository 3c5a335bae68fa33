/*
 * Unpacks a compact table of text rows into the list of report looks and serves that list to the
 * rest of the program. Each row gives fonts, colours, spacing and variant names as short strings;
 * table styles and page decoration are then patched on by id, and the result is sorted by group.
 * The work happens once, on the first request, and the lookups scan the finished constant list and
 * hand out pointers or references into it. A new look therefore needs a row with a unique id and
 * one of the known group names, plus a patch line if it departs from the default table.
 */
#include "core/report/design_template.h"

#include <algorithm>
#include <sstream>

namespace vantrel::report {

namespace {

// "#a #b ..." in the order of TemplateColours, then "pageBg=#.. tint=#.. faint=#..".
TemplateColours colours(const std::string& main, const std::string& optional = {}) {
    // Position alone decides which member a word fills, so the row has to supply eleven colours.
    // Reading stops quietly at the end of the text: a shorter row leaves the remaining members
    // empty and raises no error, and a twelfth word would never be read.
    std::istringstream in(main);
    TemplateColours c;
    for (std::string* m :
         {&c.primary, &c.secondary, &c.accent, &c.heading_text, &c.body_text, &c.muted_text,
          &c.border, &c.table_bg, &c.table_alt_bg, &c.cover_bg, &c.cover_text})
        in >> *m;
    std::istringstream opt(optional);
    // Each item is split at its first equals sign, so "tint=#f2f4f9" gives the key "tint" and the
    // value "#f2f4f9". A key other than pageBg or tint lands in faint, so the spelling matters.
    // Members with no item stay unset, which is different from holding an empty string.
    for (std::string item; opt >> item;) {
        const auto eq = item.find('=');
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        (key == "pageBg" ? c.page_bg : key == "tint" ? c.tint : c.faint) = value;
    }
    return c;
}

// One look as plain literals, filled by position. Nearly all members are C strings, so two swapped
// entries in a row still compile and only show up as a wrong look; keep the member order and the
// rows in step. The colours, swatch, fonts and optional members each pack several values into one
// string, which build() takes apart.
struct Row {
    const char *id, *name, *group, *description, *swatch, *fonts;
    TemplateSpacing spacing;
    const char *cover, *header, *footer, *section, *sub, *callout, *colours, *optional;
};

// Cuts the text at the separator and drops empty pieces, so doubled or leading separators add no
// entries and an empty string gives an empty list.
std::vector<std::string> words(const std::string& s, char sep = ' ') {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; std::getline(in, w, sep);)
        if (!w.empty()) out.push_back(w);
    return out;
}

// Names the arguments for the positional fill of TableStyle, so the order in the braces must
// follow that struct. Leaving out the last argument leaves the rule weight unset.
TableStyle table(const char* style, const char* role, const char* text, bool label, bool upper,
                 const char* frame, std::optional<double> underline = {}) {
    return {style, role, text, label, upper, frame, underline};
}

// Works in three steps whose order matters: turn the rows into templates, patch individual ones by
// id, then sort. It runs while the static list in design_templates() is still being initialised,
// so it must not call design_templates(), find_template() or resolve_template(), which would
// re-enter that initialisation. This is why the patches use a local lookup.
std::vector<DesignTemplate> build() {
    // Marks a side margin that a row does not set. Only "sidebar-rail" (30) and "field-manual"
    // (44) give a left margin of their own, and they are the same two that receive chrome further
    // down. No row sets a right margin.
    const std::optional<double> none;
    // Spacing: margin, left, right, section gap, paragraph gap, body size, line factor.
    const Row rows[] = {
        {"modern-technical",
         "Modern",
         "Modern",
         "Blue accent, sans-serif, balanced spacing",
         "#2563eb #111827 #f9fafb",
         "helvetica helvetica",
         {20, none, none, 6, 3, 10, 0.45},
         "centered",
         "",
         "",
         "",
         "",
         "",
         "#2563eb #1e40af #3b82f6 #111827 #374151 #6b7280 #e5e7eb #ffffff #f9fafb #ffffff #111827",
         ""},
        {"executive-classic",
         "Executive Classic",
         "Classic",
         "Navy and gold serif \u2014 boardroom trustworthy",
         "#1b2a4a #a8842c #ffffff",
         "SourceSerif4 SourceSans3",
         {18, none, none, 6, 3.2, 10, 0.46},
         "executive-classic",
         "rule",
         "minimal",
         "eyebrow-serif",
         "caps",
         "accent-tint",
         "#1b2a4a #14203a #a8842c #14203a #3a4254 #8a93a8 #d8dce6 #ffffff #eef1f6 #ffffff #14203a",
         "tint=#f2f4f9"},
        {"swiss-minimal",
         "Swiss Minimal",
         "Modern",
         "Helvetica, one red accent, maximum whitespace",
         "#111111 #e8490f #fdfdfc",
         "helvetica helvetica",
         {19, none, none, 8, 3.5, 10, 0.48},
         "swiss-minimal",
         "plain",
         "fraction",
         "giant-number",
         "caps",
         "accent-tint",
         "#111111 #444444 #e8490f #111111 #444444 #999999 #e6e6e4 #fdfdfc #f2f2f0 #fdfdfc #111111",
         "pageBg=#fdfdfc"},
        {"technical-mono",
         "Technical Mono",
         "Technical",
         "Data-dense monospace labels, built for engineers",
         "#0f2b33 #2a97ad #f2f6f8",
         "IBMPlexSans IBMPlexSans IBMPlexMono",
         {16, none, none, 5, 2.8, 9.5, 0.44},
         "technical-mono",
         "heavy-rule",
         "mono",
         "mono-badge",
         "mono-tag",
         "note-boxed",
         "#0f2b33 #0f4c5c #2a97ad #0f2b33 #34434a #6b7d84 #d5dee2 #ffffff #f2f6f8 #f6f8f9 #ffffff",
         "tint=#eef4f6"},
        {"editorial-warm",
         "Editorial Warm",
         "Classic",
         "Magazine serif on warm paper, client-friendly",
         "#2b2118 #8c4a2f #faf6ef",
         "Newsreader Newsreader SourceSans3",
         {20, none, none, 7, 3.5, 10.5, 0.48},
         "editorial-warm",
         "rule",
         "editorial-dash",
         "editorial",
         "caps-rule",
         "accent-tint",
         "#2b2118 #40372b #8c4a2f #2b2118 #40372b #a3927c #ddd2c2 #faf6ef #f2ebdf #faf6ef #2b2118",
         "pageBg=#faf6ef tint=#f2ebdf"},
        {"bold-contrast",
         "Bold Contrast",
         "Expressive",
         "Black blocks and huge type with lime accents",
         "#16161a #d8f34e #f4f4f1",
         "Archivo Archivo",
         {17, none, none, 7, 3.2, 9.5, 0.46},
         "bold-contrast",
         "band",
         "heavy-rule",
         "block-number",
         "dash-caps",
         "accent-tint",
         "#16161a #3c3c44 #d8f34e #16161a #3c3c44 #71717c #d9d9de #ffffff #f2f2ef #16161a #f4f4f1",
         "tint=#f4f4ee"},
        {"ledger-green",
         "Ledger Green",
         "Classic",
         "Banker's serif with forest-green ledger rules",
         "#1e4d3b #b39a4a #f7f5ee",
         "Lora Lora LibreFranklin",
         {20, none, none, 7, 3.5, 10.5, 0.48},
         "ledger-green",
         "heavy-rule",
         "caps-rule",
         "ledger",
         "caps",
         "accent-tint",
         "#1e4d3b #1c352a #b39a4a #1c352a #3d4a3d #8a8571 #e2ddc9 #fdfcf8 #f3f0e4 #f7f5ee #1c352a",
         "pageBg=#fdfcf8 tint=#f3f0e4"},
        {"soft-modern",
         "Soft Modern",
         "Modern",
         "Rounded cards and friendly, approachable blue",
         "#3b6fe0 #1a2947 #f4f7fd",
         "LibreFranklin LibreFranklin",
         {19, none, none, 6, 3.2, 10, 0.47},
         "soft-modern",
         "plain",
         "minimal",
         "pill",
         "plain-bold",
         "note-rounded",
         "#3b6fe0 #1a2947 #3b6fe0 #1a2947 #4a5878 #8a97b5 #e2eafa #ffffff #f4f7fd #f4f7fd #1a2947",
         "tint=#e4ebfa"},
        {"sidebar-rail",
         "Sidebar Rail",
         "Expressive",
         "Deep purple rail runs down every page",
         "#4a3a78 #b8ace0 #ffffff",
         "LibreFranklin LibreFranklin",
         {18, 30, none, 6, 3.2, 10, 0.46},
         "sidebar-rail",
         "rule",
         "minimal",
         "plain",
         "caps",
         "accent-tint",
         "#4a3a78 #241c3d #4a3a78 #241c3d #4c465f #9a92b5 #ece9f6 #ffffff #f3f0fa #ffffff #241c3d",
         "tint=#e8e4f4"},
        {"slate-grid",
         "Slate Grid",
         "Technical",
         "Space Grotesk with cool geometric rules",
         "#2e3440 #5e81ac #eceef1",
         "SpaceGrotesk SpaceGrotesk",
         {18, none, none, 6, 3.2, 9.5, 0.47},
         "slate-grid",
         "heavy-rule",
         "heavy-rule",
         "ghost-number",
         "numbered-rule",
         "outlined",
         "#2e3440 #4b5361 #5e81ac #2e3440 #4b5361 #6b7280 #dde1e8 #f7f8fa #eef0f4 #eceef1 #2e3440",
         "pageBg=#f7f8fa faint=#c3cad6"},
        {"ink-signal",
         "Ink & Signal",
         "Modern",
         "Black ink with electric-blue signal marks",
         "#14151a #2242ff #f2f4ff",
         "Archivo Archivo",
         {17, none, none, 6, 3, 9.5, 0.46},
         "ink-signal",
         "heavy-rule",
         "ink",
         "inline-number",
         "dash-caps",
         "accent-tint",
         "#14151a #45464f #2242ff #14151a #45464f #9a9ba3 #e4e4e8 #ffffff #f4f4f6 #ffffff #14151a",
         "tint=#f2f4ff"},
        {"field-manual",
         "Field Manual",
         "Technical",
         "Olive technical handbook with margin annotations",
         "#5c5c34 #8a8968 #f5f4ec",
         "IBMPlexSans IBMPlexSans IBMPlexMono",
         {15, 44, none, 6, 3, 9.5, 0.46},
         "field-manual",
         "heavy-rule",
         "mono",
         "margin-note",
         "mono-tag",
         "note-rounded",
         "#5c5c34 #2c2c20 #5c5c34 #2c2c20 #3f3e30 #8a8968 #e6e4d2 #fdfcf6 #f2f0e2 #f5f4ec #2c2c20",
         "pageBg=#fdfcf6 tint=#eeece0"},
        {"kpi-dashboard",
         "KPI Dashboard",
         "Expressive",
         "Metrics-forward teal with real stat tiles",
         "#0b3b36 #0e8a7d #f2f8f7",
         "LibreFranklin LibreFranklin",
         {19, none, none, 6, 3.2, 10, 0.47},
         "kpi-dashboard",
         "plain",
         "minimal",
         "round-badge",
         "caps",
         "accent-tint",
         "#0b3b36 #10201d #0e8a7d #10201d #3c4a47 #7c8a87 #e8eeec #ffffff #f2f8f7 #ffffff #ffffff",
         "tint=#f2f8f7"},
        {"formal-audit",
         "Formal Audit",
         "Classic",
         "Document-control formality, compliance-grade",
         "#55595f #8a2222 #eef0f2",
         "SourceSerif4 SourceSans3",
         {21, none, none, 6, 3.2, 10, 0.47},
         "formal-audit",
         "double-rule",
         "minimal",
         "numbered-serif",
         "caps",
         "accent-tint",
         "#55595f #2b2e33 #8a2222 #2b2e33 #3d4148 #7d828a #b9bdc4 #ffffff #f6f7f8 #ffffff #2b2e33",
         "tint=#eef0f2"},
    };
    std::vector<DesignTemplate> out;
    for (const Row& r : rows) {
        // What a row does not carry keeps its member default: no table style, no chrome, a chrome
        // width of 0, and both flags off. The patches below change these for chosen templates.
        DesignTemplate t;
        t.id = r.id;
        t.name = r.name;
        t.group = r.group;
        t.description = r.description;
        t.swatch = words(r.swatch);
        // Two fonts are the minimum, because the first two entries are read without a size check.
        // A third is optional: "IBMPlexSans IBMPlexSans IBMPlexMono" sets a label font, while
        // "helvetica helvetica" leaves it unset.
        const auto fonts = words(r.fonts);
        t.heading_font = fonts[0];
        t.body_font = fonts[1];
        if (fonts.size() > 2) t.label_font = fonts[2];
        t.colours = colours(r.colours, r.optional);
        t.spacing = r.spacing;
        // These are copied even when blank, so a row always replaces the member defaults. The
        // cover must therefore be spelled out, as "modern-technical" does with "centered", while
        // its blank variants ask for the default look.
        t.cover_layout = r.cover;
        t.running_header = r.header;
        t.footer = r.footer;
        t.section_header = r.section;
        t.subheading = r.sub;
        t.callout = r.callout;
        out.push_back(std::move(t));
    }
    // Finds a template for patching. The result is dereferenced without comparing it to the end,
    // so the id has to match a row exactly; renaming a row means renaming its patches too. The
    // reference points into the vector, so it must not be kept across the sort, which moves
    // elements around.
    auto at = [&](std::string_view id) -> DesignTemplate& {
        return *std::find_if(out.begin(), out.end(), [&](const auto& t) { return t.id == id; });
    };
    // Every row but "modern-technical" gets a table style here; that one stays without and so
    // draws the default table. The arguments are header style, colour role, header text colour,
    // label font, upper case, frame and rule weight. The weight is given for the "underline"
    // styles alone.
    at("executive-classic").table = table("filled", "primary", "", false, false, "none");
    at("swiss-minimal").table = table("underline", "muted", "", false, false, "none", 0.7);
    // Read by position: a grid header in the primary role with "#9fd3de" text, labels in the label
    // font and in upper case, and a box frame. No rule weight follows, since the header is not
    // underlined.
    at("technical-mono").table = table("grid", "primary", "#9fd3de", true, true, "box");
    at("editorial-warm").table = table("underline", "accent", "", true, true, "none", 0.7);
    at("bold-contrast").table = table("filled", "primary", "#f4f4f1", false, true, "none");
    at("ledger-green").table = table("underline", "primary", "", true, true, "top-bottom", 0.3);
    at("soft-modern").table = table("tint", "muted", "", false, true, "rounded");
    at("sidebar-rail").table = table("underline", "muted", "", false, true, "none", 0.6);
    at("slate-grid").table = table("underline", "muted", "", false, true, "none", 0.5);
    at("ink-signal").table = table("underline", "accent", "", false, true, "none", 0.5);
    at("field-manual").table = table("tint", "primary", "", true, true, "none");
    at("kpi-dashboard").table = table("filled", "primary", "#cfe6e1", false, true, "none");
    at("formal-audit").table = table("grid", "primary", "#ffffff", false, true, "box");
    at("technical-mono").cover_toc = true;
    at("sidebar-rail").cover_toc = true;
    at("kpi-dashboard").cover_toc = true;
    at("kpi-dashboard").stat_tiles = true;
    // Chrome and its width are set as a pair, because the width defaults to 0.
    at("sidebar-rail").chrome = "side-rail";
    at("sidebar-rail").chrome_width = 16;
    at("field-manual").chrome = "margin-line";
    at("field-manual").chrome_width = 8;
    // Picker order: by group, and within a group as listed above.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        // A group's rank is its position in this list: Classic is 1 and Technical is 2, so
        // "ledger-green" ends up before "technical-mono" although its row comes later. A group
        // name missing from the list would rank as the end and sort after all the others. The
        // stable sort is what keeps the row order among equal ranks.
        const auto& g = template_groups();
        return std::find(g.begin(), g.end(), a.group) < std::find(g.begin(), g.end(), b.group);
    });
    return out;
}

} // namespace

// The order here drives the sort in build(), so moving a name also moves its templates in the
// picker. The spelling must match the group text in the rows.
const std::vector<std::string>& template_groups() {
    static const std::vector<std::string> kGroups = {"Modern", "Classic", "Technical",
                                                     "Expressive"};
    return kGroups;
}

// The list is built on the first call, and the language guarantees that concurrent first calls
// build it once. It is constant afterwards, so references and pointers into it stay valid until
// the program's statics are destroyed.
const std::vector<DesignTemplate>& design_templates() {
    static const std::vector<DesignTemplate> kTemplates = build();
    return kTemplates;
}

// Compares ids exactly, including case. The pointer refers to the shared list and must not be
// deleted.
const DesignTemplate* find_template(std::string_view id) {
    for (const auto& t : design_templates())
        if (t.id == id) return &t;
    return nullptr;
}

// Never reports an unknown id; callers that need to tell the difference use find_template(). The
// fallback is dereferenced without a null check, so the "modern-technical" row has to stay in the
// table.
const DesignTemplate& resolve_template(std::string_view id) {
    if (const auto* t = find_template(id)) return *t;
    return *find_template("modern-technical");
}

} // namespace vantrel::report
