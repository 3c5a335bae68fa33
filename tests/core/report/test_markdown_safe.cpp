// The Markdown export keeps no raw HTML, no link but http, https, mailto and in-document
// places, and no image a viewer would fetch, whatever a model wrote into a section.
#include "core/report/documentation_export.h"
#include "core/report/markdown_safe.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using namespace vantrel::report;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// What a GitHub-flavoured viewer finds in the text: every raw HTML piece, link address and
// image address, as "html:", "link:" and "image:" entries.
std::vector<std::string> active_parts(const std::string& markdown) {
    // Must come before the lookups below, which find an extension by name only once it is
    // registered.
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    // Attached before any text is fed, since they change how it is parsed. Without "autolink", for
    // instance, bare web addresses would not be reported as links.
    for (const char* name : {"table", "strikethrough", "autolink", "tasklist"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    cmark_parser_feed(parser, markdown.data(), markdown.size());
    cmark_node* doc = cmark_parser_finish(parser);
    std::vector<std::string> out;
    cmark_iter* it = cmark_iter_new(doc);
    for (cmark_event_type ev; (ev = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
        cmark_node* n = cmark_iter_get_node(it);
        // Links and images have children, so the iterator visits them twice, on the way in and on
        // the way out. Counting only the first visit gives one entry each.
        if (ev != CMARK_EVENT_ENTER) continue;
        switch (cmark_node_get_type(n)) {
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_HTML_INLINE:
            // The text belongs to the node; the string copies it, so the entries outlive the tree
            // freed below.
            out.push_back(std::string("html:") + cmark_node_get_literal(n));
            break;
        case CMARK_NODE_LINK:
            out.push_back(std::string("link:") + cmark_node_get_url(n));
            break;
        case CMARK_NODE_IMAGE:
            out.push_back(std::string("image:") + cmark_node_get_url(n));
            break;
        default:
            break;
        }
    }
    cmark_iter_free(it);
    cmark_node_free(doc);
    cmark_parser_free(parser);
    return out;
}

// Each cleaned text is checked in two ways. Parsing it again shows what a viewer would act on, and
// plain searches show which words were kept or lost. Dropping markup must not take the readable
// words with it, so a link with a refused address leaves its label behind.
TEST(SafeMarkdown, HostileSectionsLoseMarkupAndActiveAddresses) {
    struct Case {
        const char* input;
        // Compared as a complete list in document order, so an extra link fails the case just like
        // a missing one.
        std::vector<std::string> parts; // active_parts of the cleaned text
        std::vector<std::string> kept;  // texts that must survive
        std::vector<std::string> gone;  // texts that must not
    };
    // An address has to be judged after decoding and without regard to case: "jav&#x61;script"
    // reads as javascript to a viewer. An address with no scheme is refused too, unless it starts
    // with "#". A web image turns into a link, so nothing is fetched until someone clicks; with no
    // alt text the address itself becomes the label. An image with a refused address leaves only
    // its alt text.
    const Case cases[] = {
        {"Intro\n\n<script>alert(1)</script>\n\nOutro", {}, {"Intro", "Outro"}, {"script"}},
        {"Hello <img src=x onerror=alert(1)> <b>bold</b> world",
         {},
         {"Hello", "bold", "world"},
         {"<img", "onerror", "<b>"}},
        {"<div onclick=\"steal()\">\n\n**inside**\n\n</div>", {}, {"**inside**"}, {"div"}},
        {"[click](javascript:alert(1))", {}, {"click"}, {"javascript"}},
        {"[click](JaVaScRiPt:alert(1)) [x](jav&#x61;script:alert(2))",
         {},
         {"click", "x"},
         {"alert(1)", "alert(2)"}},
        {"[a](vbscript:msgbox) [b](data:text/html;base64,PHNjcmlwdD4=) [c](file:///etc/passwd)",
         {},
         {"a", "b", "c"},
         {"vbscript", "data:", "file:"}},
        {"[relative](../../etc/passwd) [scheme-less](//evil.example/x)",
         {},
         {"relative", "scheme-less"},
         {"passwd", "evil.example"}},
        {"See [the runbook][r].\n\n[r]: javascript:alert(1)", {}, {"the runbook"}, {"alert"}},
        {"![tracker](https://evil.example/pixel.png?u=1 \"t\")",
         {"link:https://evil.example/pixel.png?u=1"},
         {"tracker"},
         {"!["}},
        {"![](http://evil.example/a.png)",
         {"link:http://evil.example/a.png"},
         {"http://evil.example/a.png"},
         {"!["}},
        {"![chart](data:image/png;base64,AAAA) ![local](/etc/x.png)",
         {},
         {"chart", "local"},
         {"data:", "/etc/x.png"}},
        {"[docs](https://learn.example/a) <mailto:ops@example.com> [top](#overview) "
         "<b>x</b>",
         {"link:https://learn.example/a", "link:mailto:ops@example.com", "link:#overview"},
         {"docs"},
         {"<b>"}},
        // Code keeps its text: it is shown, never run.
        {"`<b>kept</b>` <i>\n\n```html\n<script>shown()</script>\n```",
         {},
         {"`<b>kept</b>`", "<script>shown()</script>"},
         {"<i>"}},
        {"| A | B |\n|---|---|\n| <u>x</u> | [y](javascript:z) |",
         {},
         {"| x", "y"},
         {"<u>", "javascript"}},
        // Entities stay text and are not turned into markup on the way out.
        {"&lt;script&gt;alert(1)&lt;/script&gt; <br>", {}, {"alert(1)"}, {"<br>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string out = safe_markdown(c.input);
        EXPECT_EQ(active_parts(out), c.parts) << out;
        for (const std::string& k : c.kept)
            EXPECT_THAT(out, HasSubstr(k));
        for (const std::string& g : c.gone)
            EXPECT_THAT(out, Not(HasSubstr(g)));
        // A second run must change nothing. If removing one piece let the text around it join into
        // new markup, the second run would find it and the two texts would differ.
        EXPECT_EQ(safe_markdown(out), out) << "cleaning is done in one pass";
    }
}

TEST(SafeMarkdown, CleanTextComesBackUnchanged) {
    // Holds things that look close to markup but are harmless: a lone "<" between numbers, an
    // underscore inside a word, and bare web and mail addresses that viewers link by themselves.
    // The result must match byte for byte, so clean text may not be reformatted either.
    const std::string clean = "## Networking\n\n- hub `10.0.0.0/16` and *spokes*\n- see "
                              "[docs](https://learn.example/x), www.example.com or ops@example.com"
                              "\n\n| A | B |\n|---|---|\n| 1 < 2 | a_b |\n\n- [x] done\n";
    EXPECT_EQ(safe_markdown(clean), clean);
}

TEST(SafeMarkdown, TheExportCleansSectionsAndNamesButKeepsItsContents) {
    DocumentationExport doc;
    // The title and project name do not pass through a section, so this shows that they are
    // cleaned as well.
    doc.title = "Handover <img src=x onerror=alert(1)>";
    doc.project_name = "Contoso <script>x()</script>";
    doc.generated_at = "2026-12-16, 10:00";
    doc.sections = {{"Overview", "Text with [a link](javascript:steal()) and **bold**."},
                    {"Backup & Recovery", "- one\n- ![img](https://evil.example/p.png)"}};
    const std::string md = documentation_markdown(doc);
    // The first two links are the table of contents, which the export writes itself and which must
    // survive the cleaning. The third was an image in the second section. The javascript link and
    // the tags in the title and project name leave no entry.
    EXPECT_EQ(active_parts(md),
              (std::vector<std::string>{"link:#overview", "link:#backup--recovery",
                                        "link:https://evil.example/p.png"}));
    for (const char* kept : {"# Handover", "Contoso", "## Table of Contents", "## Overview",
                             "a link", "**bold**", "## Backup & Recovery"})
        EXPECT_THAT(md, HasSubstr(kept));
}

} // namespace
