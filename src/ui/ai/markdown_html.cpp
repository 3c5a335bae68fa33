#include "ui/ai/markdown_html.h"

#include "core/report/markdown_parse.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace vantrel::ui {

QString markdown_to_html(std::string_view markdown) {
    // CMARK_OPT_UNSAFE is never set: safe rendering is the library's default.
    const report::ParsedMarkdown parsed(markdown);
    char* html = cmark_render_html(parsed.document(), CMARK_OPT_DEFAULT,
                                   cmark_parser_get_syntax_extensions(parsed.parser()));
    QString out = QString::fromUtf8(html);
    cmark_get_default_mem_allocator()->free(html);
    // The text engine draws cell borders only from the table's own attributes.
    out.replace("<table>",
                "<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\">");
    return out;
}

} // namespace vantrel::ui
