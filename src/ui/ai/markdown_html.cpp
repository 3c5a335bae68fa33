/*
 * Parses Markdown with cmark-gfm, renders the tree as HTML and adapts the table tags for Qt's text
 * engine. Registration must come first, because extensions are looked up by name; one that is not
 * found is skipped and its syntax stays plain Markdown.
 */
#include "ui/ai/markdown_html.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <memory>
#include <mutex>

namespace vantrel::ui {

namespace {

void register_extensions() {
    // Registration is process-wide, so it runs once even if several threads convert at the same
    // time.
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

struct ParserFree {
    void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeFree {
    void operator()(cmark_node* n) const { cmark_node_free(n); }
};

} // namespace

QString markdown_to_html(std::string_view markdown) {
    register_extensions();
    // CMARK_OPT_UNSAFE is never set: safe rendering is the library's default.
    const int options = CMARK_OPT_DEFAULT;
    std::unique_ptr<cmark_parser, ParserFree> parser(cmark_parser_new(options));
    for (const char* name : {"table", "strikethrough", "autolink", "tasklist"})
        if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), ext);
    cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
    std::unique_ptr<cmark_node, NodeFree> doc(cmark_parser_finish(parser.get()));
    // The extension list belongs to the parser, which must still be alive here. The returned
    // buffer is the caller's to release, through cmark's allocator.
    char* html =
        cmark_render_html(doc.get(), options, cmark_parser_get_syntax_extensions(parser.get()));
    QString out = QString::fromUtf8(html);
    cmark_get_default_mem_allocator()->free(html);
    // The text engine draws cell borders only from the table's own attributes.
    out.replace("<table>",
                "<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\">");
    return out;
}

} // namespace vantrel::ui
