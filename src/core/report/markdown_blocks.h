// The report's own line-based reading of Markdown: blocks (headings, paragraphs, lists,
// tables, code, quotes, rules) with inline marks stripped, as the PDF layouts draw them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::report {

enum class BlockKind { Heading, Paragraph, Bullets, Ordered, Table, Code, Quote, Rule };

struct ListItem {
    std::string text;
    int level = 0; // 1 when the marker is indented by two or more white-space characters
};

struct Block {
    BlockKind kind = BlockKind::Paragraph;
    int level = 0;    // heading level
    std::string text; // heading, paragraph, code (lines joined by line feeds), quote
    std::vector<ListItem> items;
    int start = 1; // the first number of an ordered list
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
};

// "**a**", "*a*" and "`a`" lose their marks (the inner text not empty); nothing else changes.
std::string strip_emphasis(std::string_view text);

// "**a**", "*a*", "`a`" and "[label](target)" lose their marks; the result is trimmed.
std::string strip_inline(std::string_view text);

// A leading "[CRITICAL]", "[HIGH]", "[MEDIUM]" or "[LOW]" with its separator removed.
std::string strip_severity_tag(std::string_view text);

std::vector<Block> parse_blocks(std::string_view markdown);

} // namespace vantrel::report
