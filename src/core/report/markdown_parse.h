// Markdown read the one way the program reads it, on screen and in exported files alike:
// CommonMark with the table, strikethrough, autolink and task-list extensions, and never
// the parser's unsafe option.
#pragma once

#include <string_view>

struct cmark_node;
struct cmark_parser;

namespace vantrel::report {

class ParsedMarkdown {
public:
    explicit ParsedMarkdown(std::string_view markdown);
    ~ParsedMarkdown();
    ParsedMarkdown(const ParsedMarkdown&) = delete;
    ParsedMarkdown& operator=(const ParsedMarkdown&) = delete;

    // The document's tree; it lives as long as this object.
    cmark_node* document() const { return document_; }
    // The parser, whose syntax extensions a renderer needs to write the tables back out.
    cmark_parser* parser() const { return parser_; }

private:
    cmark_parser* parser_;
    cmark_node* document_;
};

} // namespace vantrel::report
