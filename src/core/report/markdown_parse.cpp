/*
 * Builds the cmark tree in the constructor and frees it with its parser in the destructor.
 * Extensions are attached before the text is fed, since they take part in the parsing.
 */
#include "core/report/markdown_parse.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <mutex>

namespace vantrel::report {

ParsedMarkdown::ParsedMarkdown(std::string_view markdown) {
    static std::once_flag once;
    // Registration is global to the process, so it runs once even when several threads parse.
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
    parser_ = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char* name : {"table", "strikethrough", "autolink", "tasklist"})
        if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser_, ext);
    cmark_parser_feed(parser_, markdown.data(), markdown.size());
    document_ = cmark_parser_finish(parser_);
}

ParsedMarkdown::~ParsedMarkdown() {
    cmark_node_free(document_);
    cmark_parser_free(parser_);
}

} // namespace vantrel::report
