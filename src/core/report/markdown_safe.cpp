#include "core/report/markdown_safe.h"

#include "core/report/markdown_parse.h"
#include "core/text/strings.h"

#include <cmark-gfm.h>

#include <memory>
#include <vector>

namespace vantrel::report {

namespace {

struct IterFree {
    void operator()(cmark_iter* i) const { cmark_iter_free(i); }
};

bool allowed_address(const char* url) {
    const std::string_view u = url ? url : "";
    if (!u.empty() && u.front() == '#') return true;
    const auto colon = u.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string scheme = text::ascii_lower(u.substr(0, colon));
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool web_address(const char* url) {
    const std::string_view u = url ? url : "";
    const std::string scheme = text::ascii_lower(u.substr(0, u.find(':')));
    return u.find(':') != std::string_view::npos && (scheme == "http" || scheme == "https");
}

// Puts the children of `node` where it stood, then removes it.
void unwrap(cmark_node* node) {
    while (cmark_node* child = cmark_node_first_child(node))
        cmark_node_insert_before(node, child);
    cmark_node_free(node);
}

void image_to_link(cmark_node* image) {
    cmark_node* link = cmark_node_new(CMARK_NODE_LINK);
    cmark_node_set_url(link, cmark_node_get_url(image));
    cmark_node_set_title(link, cmark_node_get_title(image));
    while (cmark_node* child = cmark_node_first_child(image))
        cmark_node_append_child(link, child);
    if (!cmark_node_first_child(link)) {
        cmark_node* text = cmark_node_new(CMARK_NODE_TEXT);
        cmark_node_set_literal(text, cmark_node_get_url(image));
        cmark_node_append_child(link, text);
    }
    cmark_node_insert_before(image, link);
    cmark_node_free(image);
}

} // namespace

std::string safe_markdown(std::string_view markdown) {
    // Read as the screen reads it, so both see the same links, images and html.
    const ParsedMarkdown parsed(markdown);

    // Collected first and changed after: the tree is not edited under its iterator.
    std::vector<cmark_node*> found;
    {
        std::unique_ptr<cmark_iter, IterFree> it(cmark_iter_new(parsed.document()));
        for (cmark_event_type ev; (ev = cmark_iter_next(it.get())) != CMARK_EVENT_DONE;) {
            if (ev != CMARK_EVENT_ENTER) continue;
            cmark_node* node = cmark_iter_get_node(it.get());
            const auto type = cmark_node_get_type(node);
            if (type == CMARK_NODE_HTML_BLOCK || type == CMARK_NODE_HTML_INLINE ||
                type == CMARK_NODE_IMAGE ||
                (type == CMARK_NODE_LINK && !allowed_address(cmark_node_get_url(node))))
                found.push_back(node);
        }
    }
    if (found.empty()) return std::string(markdown);
    // Document order: a link is unwrapped before what it held is looked at, and the html
    // and image nodes met later are still in the tree.
    for (cmark_node* node : found) {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_HTML_INLINE:
            cmark_node_free(node);
            break;
        case CMARK_NODE_IMAGE:
            if (web_address(cmark_node_get_url(node)))
                image_to_link(node);
            else
                unwrap(node);
            break;
        default:
            unwrap(node);
        }
    }
    char* text = cmark_render_commonmark(parsed.document(), CMARK_OPT_DEFAULT, 0);
    std::string out = text;
    cmark_get_default_mem_allocator()->free(text);
    return out;
}

} // namespace vantrel::report
