// The PDF writer under the report layouts: pages in millimetres, text shaped by Pango with
// font fallback, shapes, internal links and bookmarks. Each page is kept as a list of
// drawing steps and written into the PDF at the end, so what depends on the page count is
// drawn after layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::report {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// "#2563eb"; black for anything that is not six hex digits after "#".
Rgb parse_hex_colour(std::string_view hex);

// "helvetica", "times" and "courier" are served by Liberation Sans, Serif and Mono; the
// design templates' families by their bundled faces ("IBMPlexMono" is IBM Plex Mono).
struct FontSpec {
    std::string family = "helvetica";
    bool bold = false;
    bool black = false; // the heaviest face; where a family has none, its bold
    bool italic = false;
    double spacing = 0; // added after every character, in millimetres
};

// The font file the report engine uses for a family and face: always a bundled one for the
// bundled families, whatever the system has installed. Empty when nothing matches.
std::string report_font_file(const FontSpec& font);

enum class Align { Left, Center, Right };

class PdfCanvas {
public:
    // Page size in millimetres.
    PdfCanvas(double width_mm, double height_mm);
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    double page_width() const { return width_; }
    double page_height() const { return height_; }

    // Starts a new page and makes it current; pages are numbered from 1.
    void add_page();
    int page_count() const;
    // Draws on an earlier page (page-number slots, headers and footers after layout).
    void set_page(int page);
    int current_page() const { return current_; }

    // Text at a baseline; one line, never wrapped.
    void text(double x, double baseline, std::string_view s, const FontSpec& font, double size_pt,
              const Rgb& colour, Align align = Align::Left);
    // Text turned a quarter clockwise, so it runs down the page from (x, y).
    void text_rotated(double x, double y, std::string_view s, const FontSpec& font, double size_pt,
                      const Rgb& colour);
    double text_width(std::string_view s, const FontSpec& font, double size_pt);
    // Greedy word wrap to the width; a word longer than the width is split between
    // characters. Line breaks in the text start new lines. Never empty.
    std::vector<std::string> split_to_width(std::string_view s, const FontSpec& font,
                                            double size_pt, double width_mm);
    // The text unchanged when it fits, else its longest fitting prefix with "..." appended.
    std::string fit(std::string_view s, const FontSpec& font, double size_pt, double width_mm);

    void line(double x1, double y1, double x2, double y2, const Rgb& colour, double width_mm);
    void fill_rect(double x, double y, double w, double h, const Rgb& colour);
    void rounded_rect(double x, double y, double w, double h, double radius, const Rgb* fill,
                      const Rgb* stroke, double stroke_width = 0.2);
    void fill_circle(double cx, double cy, double radius, const Rgb& colour);
    // An image file's bytes (PNG) fitted into the box, keeping its proportions, centred
    // vertically. False when the bytes cannot be read as an image.
    bool image(std::string_view png_bytes, double x, double y, double max_w, double max_h);

    // A clickable area on the current page leading to a position on another page.
    void link(double x, double y, double w, double h, int target_page, double target_y);
    // A bookmark of the document outline.
    void bookmark(const std::string& title, int page, double y);

    // Replays every page into a PDF and returns its bytes.
    std::string finish(const std::string& title);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    double width_, height_;
    int current_ = 0;
};

} // namespace vantrel::report
