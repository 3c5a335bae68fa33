#include "core/report/pdf_canvas.h"

#include "core/error.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>

namespace vantrel::report {

namespace fs = std::filesystem;

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;

// No line holds more bytes than this, so a huge word without spaces is split in time that
// grows with its length, not its square, and long texts measured only for their width keep
// no glyphs.
constexpr std::size_t kMaxLineBytes = 4000;

double pt(double mm) {
    return mm * kPtPerMm;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bundled fonts: beside an installed program, else in the source tree of a build.
fs::path report_font_dir() {
    if (const char* env = std::getenv("VANTREL_REPORT_FONTS"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = exe.parent_path() / ".." / "share" / "vantrel" / "fonts";
        if (fs::is_directory(installed, ec)) return installed;
    }
    return VANTREL_SOURCE_REPORT_FONTS;
}

// The families a report names, as the bundled faces call themselves.
const std::map<std::string, std::string, std::less<>>& bundled_families() {
    static const std::map<std::string, std::string, std::less<>> kFamilies = {
        {"helvetica", "Liberation Sans"},
        {"times", "Liberation Serif"},
        {"courier", "Liberation Mono"},
        {"SourceSerif4", "Source Serif 4"},
        {"SourceSans3", "Source Sans 3"},
        {"IBMPlexSans", "IBM Plex Sans"},
        {"IBMPlexMono", "IBM Plex Mono"},
        {"Newsreader", "Newsreader"},
        {"Archivo", "Archivo"},
        {"Lora", "Lora"},
        {"LibreFranklin", "Libre Franklin"},
        {"SpaceGrotesk", "Space Grotesk"},
    };
    return kFamilies;
}

std::string xml_escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// A fontconfig configuration of our own: the system's configuration for the fallback of
// scripts our faces lack, plus the bundled folders. A system copy of any bundled family is
// rejected (fontconfig protects only the files named as accepted), so an installed "Lora" of
// another version never moves a line of a report.
FcConfig* report_font_config() {
    const fs::path dir = fs::absolute(report_font_dir()).lexically_normal();
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
                      "<fontconfig>";
    if (FcChar8* system = FcConfigFilename(nullptr)) {
        xml += "<include ignore_missing=\"yes\">" +
               xml_escaped(reinterpret_cast<const char*>(system)) + "</include>";
        FcStrFree(system);
    }
    std::string accepted;
    for (const char* sub : {"liberation", "templates"}) {
        xml += "<dir>" + xml_escaped(dir / sub) + "</dir>";
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir / sub, ec))
            if (entry.path().extension() == ".ttf")
                accepted += "<pattern><patelt name=\"file\"><string>" + xml_escaped(entry.path()) +
                            "</string></patelt></pattern>";
    }
    xml += "<selectfont><acceptfont>" + accepted + "</acceptfont><rejectfont>";
    for (const auto& [key, family] : bundled_families())
        xml +=
            "<pattern><patelt name=\"family\"><string>" + family + "</string></patelt></pattern>";
    xml += "</rejectfont></selectfont></fontconfig>";
    FcConfig* config = FcConfigCreate();
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                        FcTrue) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

// One font map for the process over our own font configuration.
// Pango's font maps are not safe to share between threads: one report draws at a time.
struct FontSystem {
    PangoFontMap* map = nullptr;
    FcConfig* config = nullptr;
    std::mutex mutex;

    FontSystem() : config(report_font_config()) {
        map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (map && PANGO_IS_FC_FONT_MAP(map) && config)
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    }
    // Hands fontconfig's caches back at exit, so leak checkers see nothing left behind.
    ~FontSystem() {
        if (map) g_object_unref(map);
        if (config) FcConfigDestroy(config);
    }
};

FontSystem& font_system() {
    static FontSystem system;
    return system;
}

const char* family_name(const std::string& family) {
    const auto& families = bundled_families();
    const auto it = families.find(family);
    return it == families.end() ? family.c_str() : it->second.c_str();
}

int weight_of(const FontSpec& font) {
    return font.black ? PANGO_WEIGHT_HEAVY : font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL;
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct PngReader {
    std::string_view bytes;
    std::size_t at = 0;
};

cairo_status_t read_png(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes.data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

bool noncharacter(gunichar c) {
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// The text as UTF-8 that Pango and cairo accept: invalid bytes and NUL (glib's rule) and
// Unicode's noncharacters (cairo's) become U+FFFD. cairo refuses the whole document over
// one such character in a title, a bookmark or a drawn line.
std::string valid_utf8(std::string_view s) {
    std::string out;
    if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) {
        out.assign(s);
    } else {
        gchar* valid = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
        out = valid;
        g_free(valid);
    }
    for (std::size_t i = 0; i < out.size();) {
        const auto lead = static_cast<unsigned char>(out[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Noncharacters are U+FDD0..U+FDEF and the last two of every plane: lead byte 0xEF
        // or above.
        if (lead >= 0xEF && noncharacter(g_utf8_get_char(out.data() + i))) {
            out.replace(i, n, "\uFFFD");
            i += 3;
        } else {
            i += n;
        }
    }
    return out;
}

std::size_t utf8_prefix_end(std::string_view s, std::size_t n) {
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

std::string report_font_file(const FontSpec& font) {
    std::unique_lock lock(font_system().mutex);
    FcConfig* config = font_system().config;
    if (!config) return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(family_name(font.family)));
    FcPatternAddInteger(pattern, FC_WEIGHT,
                        font.black  ? FC_WEIGHT_BLACK
                        : font.bold ? FC_WEIGHT_BOLD
                                    : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

Rgb parse_hex_colour(std::string_view hex) {
    if (hex.size() != 7 || hex[0] != '#') return {};
    int v[6];
    for (int i = 0; i < 6; ++i)
        if ((v[i] = hex_digit(hex[static_cast<std::size_t>(i) + 1])) < 0) return {};
    return {(v[0] * 16 + v[1]) / 255.0, (v[2] * 16 + v[3]) / 255.0, (v[4] * 16 + v[5]) / 255.0};
}

struct PdfCanvas::Impl {
    struct Link {
        double x, y, w, h;
        int page;
        double target_y;
    };
    struct Bookmark {
        std::string title;
        int page;
        double y;
    };
    // A text shaped once for a font and size: its runs in visual order with their offsets
    // from the line's start, ready to draw again without itemising or shaping.
    struct Shaped {
        std::string text; // valid UTF-8; the runs' offsets point into it
        std::vector<PangoGlyphItem*> runs;
        std::vector<double> offsets; // points
        double width = 0;            // points
    };
    // One drawing step of a page, in points. Pages are kept as these and drawn into the PDF
    // only at the end: cheaper than cairo's recording surfaces, and every page's content
    // goes straight into its own content stream instead of a form object per page.
    struct Op {
        enum class Kind : std::uint8_t { Text, Line, Rect, RoundedRect, Circle, Image };
        Kind kind;
        bool fill = false, stroke = false;
        Rgb colour, stroke_colour;
        // Text: x, y the baseline's start, r the angle. Line: (x, y) to (w, h). Image: the top-left
        // corner and the scale in r. Circle: the centre and radius r.
        double x = 0, y = 0, w = 0, h = 0, r = 0, line_width = 0;
        const Shaped* text = nullptr;     // an entry of `shaped`, whose nodes never move
        cairo_surface_t* image = nullptr; // owned
    };
    struct Page {
        std::vector<Op> ops;
        std::vector<Link> links;
    };

    std::unique_lock<std::mutex> lock{font_system().mutex};
    PangoContext* context = nullptr;
    std::map<std::pair<std::string, double>, PangoAttrList*> fonts;
    // Keyed by font, size and text. Measuring and drawing share the entries, so a text is
    // shaped once however often it is measured and drawn.
    std::unordered_map<std::string, Shaped> shaped;
    std::vector<Page> pages;
    std::vector<Bookmark> bookmarks;

    Impl() {
        context = pango_font_map_create_context(font_system().map);
        pango_cairo_context_set_resolution(context, 72);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
    }

    ~Impl() {
        for (auto& [key, attrs] : fonts)
            pango_attr_list_unref(attrs);
        for (auto& [key, entry] : shaped)
            for (PangoGlyphItem* run : entry.runs)
                pango_glyph_item_free(run);
        for (auto& p : pages)
            for (const Op& op : p.ops)
                if (op.image) cairo_surface_destroy(op.image);
        g_object_unref(context);
    }

    PangoAttrList* attributes(const FontSpec& font, double size) {
        std::string key = font.family;
        key += '|';
        key += static_cast<char>('0' + weight_of(font) / 100);
        key += font.italic ? 'i' : 'n';
        auto [it, inserted] = fonts.try_emplace({key, size}, nullptr);
        if (inserted) {
            PangoFontDescription* desc = pango_font_description_new();
            pango_font_description_set_family(desc, family_name(font.family));
            pango_font_description_set_weight(desc, static_cast<PangoWeight>(weight_of(font)));
            if (font.italic) pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
            pango_font_description_set_size(desc, static_cast<gint>(size * PANGO_SCALE));
            it->second = pango_attr_list_new();
            pango_attr_list_insert(it->second, pango_attr_font_desc_new(desc));
            pango_font_description_free(desc);
        }
        return it->second;
    }

    // Itemises (font fallback, scripts, bidirectional levels) and shapes the text once per
    // font and size. A line needs no line breaking, which is most of what a layout would add.
    const Shaped& shape(std::string_view s, const FontSpec& font, double size) {
        std::string key;
        key.reserve(s.size() + font.family.size() + 2 * sizeof size + 4);
        key += font.family;
        key += static_cast<char>(1 + weight_of(font) / 100);
        key += font.italic ? '\1' : '\2';
        key.append(reinterpret_cast<const char*>(&size), sizeof size);
        key.append(reinterpret_cast<const char*>(&font.spacing), sizeof font.spacing);
        key += s;
        auto [it, inserted] = shaped.try_emplace(std::move(key));
        if (inserted) shape_into(it->second, s, font, size);
        return it->second;
    }

    void shape_into(Shaped& entry, std::string_view s, const FontSpec& font, double size) {
        entry.text = valid_utf8(s);
        const char* text = entry.text.c_str();
        const int text_length = static_cast<int>(entry.text.size());
        GList* logical =
            pango_itemize(context, text, 0, text_length, attributes(font, size), nullptr);
        GList* visual = pango_reorder_items(logical);
        g_list_free(logical); // the same items, now owned through the visual list
        double x = 0;
        for (GList* l = visual; l; l = l->next) {
            auto* run = g_slice_new(PangoGlyphItem);
            run->item = static_cast<PangoItem*>(l->data);
            run->glyphs = pango_glyph_string_new();
            run->start_x_offset = run->end_x_offset = 0;
            pango_shape_with_flags(text + run->item->offset, run->item->length, text, text_length,
                                   &run->item->analysis, run->glyphs, PANGO_SHAPE_NONE);
            if (font.spacing != 0) {
                const int extra = static_cast<int>(std::lround(pt(font.spacing) * PANGO_SCALE));
                for (int g = 0; g < run->glyphs->num_glyphs; ++g)
                    if (run->glyphs->glyphs[g].attr.is_cluster_start)
                        run->glyphs->glyphs[g].geometry.width += extra;
            }
            entry.runs.push_back(run);
            entry.offsets.push_back(x);
            x += static_cast<double>(pango_glyph_string_get_width(run->glyphs)) / PANGO_SCALE;
        }
        g_list_free(visual);
        entry.width = x;
    }

    double width(std::string_view s, const FontSpec& font, double size) {
        if (s.size() <= kMaxLineBytes) return shape(s, font, size).width;
        Shaped once;
        shape_into(once, s, font, size);
        for (PangoGlyphItem* run : once.runs)
            pango_glyph_item_free(run);
        return once.width;
    }

    // An operation placed by four lengths in millimetres (a box, or a line's two ends).
    static Op placed(Op::Kind kind, double x, double y, double w, double h) {
        Op op{kind};
        op.x = pt(x);
        op.y = pt(y);
        op.w = pt(w);
        op.h = pt(h);
        return op;
    }

    void add(int page, const Op& op) {
        pages[static_cast<std::size_t>(page - 1)].ops.push_back(op);
    }

    static void draw(cairo_t* cr, const Op& op) {
        switch (op.kind) {
        case Op::Kind::Text:
            cairo_set_source_rgb(cr, op.colour.r, op.colour.g, op.colour.b);
            if (op.r != 0) {
                cairo_save(cr);
                cairo_translate(cr, op.x, op.y);
                cairo_rotate(cr, op.r);
            }
            for (std::size_t i = 0; i < op.text->runs.size(); ++i) {
                const double x = op.r != 0 ? 0 : op.x, y = op.r != 0 ? 0 : op.y;
                cairo_move_to(cr, x + op.text->offsets[i], y);
                // With the text, so the PDF maps the glyphs back to it for search and copying.
                pango_cairo_show_glyph_item(cr, op.text->text.c_str(), op.text->runs[i]);
            }
            if (op.r != 0) cairo_restore(cr);
            break;
        case Op::Kind::Line:
            cairo_set_source_rgb(cr, op.colour.r, op.colour.g, op.colour.b);
            cairo_set_line_width(cr, op.line_width);
            cairo_move_to(cr, op.x, op.y);
            cairo_line_to(cr, op.w, op.h);
            cairo_stroke(cr);
            break;
        case Op::Kind::Rect:
            cairo_set_source_rgb(cr, op.colour.r, op.colour.g, op.colour.b);
            cairo_rectangle(cr, op.x, op.y, op.w, op.h);
            cairo_fill(cr);
            break;
        case Op::Kind::RoundedRect: {
            const double X = op.x, Y = op.y, W = op.w, H = op.h, r = op.r;
            cairo_new_sub_path(cr);
            cairo_arc(cr, X + W - r, Y + r, r, -M_PI / 2, 0);
            cairo_arc(cr, X + W - r, Y + H - r, r, 0, M_PI / 2);
            cairo_arc(cr, X + r, Y + H - r, r, M_PI / 2, M_PI);
            cairo_arc(cr, X + r, Y + r, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
            if (op.fill) {
                cairo_set_source_rgb(cr, op.colour.r, op.colour.g, op.colour.b);
                op.stroke ? cairo_fill_preserve(cr) : cairo_fill(cr);
            }
            if (op.stroke) {
                cairo_set_source_rgb(cr, op.stroke_colour.r, op.stroke_colour.g,
                                     op.stroke_colour.b);
                cairo_set_line_width(cr, op.line_width);
                cairo_stroke(cr);
            }
            cairo_new_path(cr);
            break;
        }
        case Op::Kind::Circle:
            cairo_set_source_rgb(cr, op.colour.r, op.colour.g, op.colour.b);
            cairo_new_sub_path(cr);
            cairo_arc(cr, op.x, op.y, op.r, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case Op::Kind::Image:
            cairo_save(cr);
            cairo_translate(cr, op.x, op.y);
            cairo_scale(cr, op.r, op.r);
            cairo_set_source_surface(cr, op.image, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            break;
        }
    }
};

PdfCanvas::PdfCanvas(double width_mm, double height_mm)
    : impl_(std::make_unique<Impl>()), width_(width_mm), height_(height_mm) {}

PdfCanvas::~PdfCanvas() = default;

void PdfCanvas::add_page() {
    impl_->pages.emplace_back();
    current_ = static_cast<int>(impl_->pages.size());
}

int PdfCanvas::page_count() const {
    return static_cast<int>(impl_->pages.size());
}

void PdfCanvas::set_page(int page) {
    if (page >= 1 && page <= page_count()) current_ = page;
}

void PdfCanvas::text(double x, double baseline, std::string_view s, const FontSpec& font,
                     double size_pt, const Rgb& colour, Align align) {
    if (s.empty() || current_ == 0) return;
    const Impl::Shaped& shaped = impl_->shape(s, font, size_pt);
    double left = pt(x);
    if (align != Align::Left) left -= align == Align::Right ? shaped.width : shaped.width / 2;
    Impl::Op op{Impl::Op::Kind::Text};
    op.colour = colour;
    op.x = left;
    op.y = pt(baseline);
    op.text = &shaped;
    impl_->add(current_, op);
}

void PdfCanvas::text_rotated(double x, double y, std::string_view s, const FontSpec& font,
                             double size_pt, const Rgb& colour) {
    if (s.empty() || current_ == 0) return;
    Impl::Op op{Impl::Op::Kind::Text};
    op.colour = colour;
    op.x = pt(x);
    op.y = pt(y);
    op.r = M_PI / 2; // the angle
    op.text = &impl_->shape(s, font, size_pt);
    impl_->add(current_, op);
}

double PdfCanvas::text_width(std::string_view s, const FontSpec& font, double size_pt) {
    return impl_->width(s, font, size_pt) / kPtPerMm;
}

std::vector<std::string> PdfCanvas::split_to_width(std::string_view s, const FontSpec& font,
                                                   double size_pt, double width_mm) {
    std::vector<std::string> lines;
    const double limit = pt(std::max(width_mm, 1.0));
    const double space = impl_->width(" ", font, size_pt);
    std::size_t start = 0;
    while (start <= s.size()) {
        const std::size_t nl = s.find('\n', start);
        const std::string_view para =
            s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        std::string current;
        double current_w = 0;
        std::size_t i = 0;
        auto flush = [&] {
            lines.push_back(current);
            current.clear();
            current_w = 0;
        };
        while (i < para.size()) {
            if (para[i] == ' ' || para[i] == '\t' || para[i] == '\r') {
                ++i;
                continue;
            }
            std::size_t end = para.find_first_of(" \t\r", i);
            if (end == std::string_view::npos) end = para.size();
            std::string_view word = para.substr(i, end - i);
            i = end;
            // A word longer than any line is cut without measuring it whole.
            double w = word.size() > kMaxLineBytes ? HUGE_VAL : impl_->width(word, font, size_pt);
            if (!current.empty() && current_w + space + w <= limit) {
                current += ' ';
                current += word;
                current_w += space + w;
                continue;
            }
            if (!current.empty()) flush();
            // A word wider than the line is cut between characters.
            while (w > limit && word.size() > 1) {
                std::size_t lo = 1, hi = std::min(word.size(), kMaxLineBytes);
                while (lo < hi) {
                    const std::size_t mid = utf8_prefix_end(word, (lo + hi + 1) / 2);
                    if (mid <= lo) break;
                    if (impl_->width(word.substr(0, mid), font, size_pt) <= limit)
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                std::size_t cut = utf8_prefix_end(word, lo);
                if (cut == 0) {
                    cut = 1;
                    while (cut < word.size() &&
                           (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                        ++cut;
                }
                lines.emplace_back(word.substr(0, cut));
                word = word.substr(cut);
                w = word.size() > kMaxLineBytes ? HUGE_VAL : impl_->width(word, font, size_pt);
            }
            current = std::string(word);
            current_w = w;
        }
        flush();
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

std::string PdfCanvas::fit(std::string_view s, const FontSpec& font, double size_pt,
                           double width_mm) {
    const double limit = pt(width_mm);
    if (s.size() <= kMaxLineBytes && impl_->width(s, font, size_pt) <= limit) return std::string(s);
    std::string_view head =
        s.substr(0, utf8_prefix_end(s, std::min<std::size_t>(s.size(), kMaxLineBytes)));
    std::size_t lo = 1, hi = head.size();
    while (lo < hi) {
        const std::size_t mid = utf8_prefix_end(head, (lo + hi + 1) / 2);
        if (mid <= lo) break;
        if (impl_->width(std::string(head.substr(0, mid)) + "...", font, size_pt) <= limit)
            lo = mid;
        else
            hi = mid - 1;
    }
    std::size_t keep = std::max<std::size_t>(utf8_prefix_end(head, lo), 1);
    while (keep < head.size() && (static_cast<unsigned char>(head[keep]) & 0xC0) == 0x80)
        ++keep;
    return std::string(head.substr(0, keep)) + "...";
}

void PdfCanvas::line(double x1, double y1, double x2, double y2, const Rgb& colour,
                     double width_mm) {
    if (current_ == 0) return;
    Impl::Op op = Impl::placed(Impl::Op::Kind::Line, x1, y1, x2, y2);
    op.colour = colour;
    op.line_width = pt(width_mm);
    impl_->add(current_, op);
}

void PdfCanvas::fill_rect(double x, double y, double w, double h, const Rgb& colour) {
    if (current_ == 0) return;
    Impl::Op op = Impl::placed(Impl::Op::Kind::Rect, x, y, w, h);
    op.colour = colour;
    impl_->add(current_, op);
}

void PdfCanvas::rounded_rect(double x, double y, double w, double h, double radius, const Rgb* fill,
                             const Rgb* stroke, double stroke_width) {
    if (current_ == 0) return;
    Impl::Op op = Impl::placed(Impl::Op::Kind::RoundedRect, x, y, w, h);
    op.r = std::min({pt(radius), op.w / 2, op.h / 2});
    if (fill) {
        op.fill = true;
        op.colour = *fill;
    }
    if (stroke) {
        op.stroke = true;
        op.stroke_colour = *stroke;
        op.line_width = pt(stroke_width);
    }
    impl_->add(current_, op);
}

void PdfCanvas::fill_circle(double cx, double cy, double radius, const Rgb& colour) {
    if (current_ == 0) return;
    Impl::Op op{Impl::Op::Kind::Circle};
    op.colour = colour;
    op.x = pt(cx);
    op.y = pt(cy);
    op.r = pt(radius);
    impl_->add(current_, op);
}

bool PdfCanvas::image(std::string_view png_bytes, double x, double y, double max_w, double max_h) {
    if (current_ == 0) return false;
    PngReader reader{png_bytes};
    cairo_surface_t* img = cairo_image_surface_create_from_png_stream(read_png, &reader);
    const bool ok = cairo_surface_status(img) == CAIRO_STATUS_SUCCESS &&
                    cairo_image_surface_get_width(img) > 0 &&
                    cairo_image_surface_get_height(img) > 0;
    if (ok) {
        const double iw = cairo_image_surface_get_width(img);
        const double ih = cairo_image_surface_get_height(img);
        const double scale = std::min(pt(max_w) / iw, pt(max_h) / ih);
        Impl::Op op{Impl::Op::Kind::Image};
        op.x = pt(x);
        op.y = pt(y) + (pt(max_h) - ih * scale) / 2;
        op.r = scale;
        op.image = img; // the page owns it from here
        impl_->add(current_, op);
        return true;
    }
    cairo_surface_destroy(img);
    return false;
}

void PdfCanvas::link(double x, double y, double w, double h, int target_page, double target_y) {
    if (current_ == 0) return;
    impl_->pages[static_cast<std::size_t>(current_ - 1)].links.push_back(
        {pt(x), pt(y), pt(w), pt(h), target_page, pt(target_y)});
}

void PdfCanvas::bookmark(const std::string& title, int page, double y) {
    impl_->bookmarks.push_back({valid_utf8(title), page, pt(y)});
}

std::string PdfCanvas::finish(const std::string& title) {
    std::string out;
    cairo_surface_t* pdf =
        cairo_pdf_surface_create_for_stream(append_bytes, &out, pt(width_), pt(height_));
    cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_TITLE, valid_utf8(title).c_str());
    cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATOR, VANTREL_PRODUCT_NAME);
    for (const auto& b : impl_->bookmarks) {
        const std::string target =
            "page=" + std::to_string(b.page) + " pos=[0 " + std::to_string(b.y) + "]";
        cairo_pdf_surface_add_outline(pdf, CAIRO_PDF_OUTLINE_ROOT, b.title.c_str(), target.c_str(),
                                      static_cast<cairo_pdf_outline_flags_t>(0));
    }
    cairo_t* cr = cairo_create(pdf);
    for (auto& page : impl_->pages) {
        for (const Impl::Op& op : page.ops)
            Impl::draw(cr, op);
        for (const auto& l : page.links) {
            const std::string attrs = "rect=[" + std::to_string(l.x) + " " + std::to_string(l.y) +
                                      " " + std::to_string(l.w) + " " + std::to_string(l.h) +
                                      "] page=" + std::to_string(l.page) + " pos=[0 " +
                                      std::to_string(l.target_y) + "]";
            cairo_tag_begin(cr, CAIRO_TAG_LINK, attrs.c_str());
            cairo_tag_end(cr, CAIRO_TAG_LINK);
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    const cairo_status_t status = cairo_surface_status(pdf);
    cairo_surface_destroy(pdf);
    if (status != CAIRO_STATUS_SUCCESS)
        throw Error(std::string("The PDF could not be written: ") + cairo_status_to_string(status));
    return out;
}

} // namespace vantrel::report

// GCC says it builds with AddressSanitizer by a macro, clang (the fuzzers) by a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_REPORT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VANTREL_REPORT_ASAN)
// Fontconfig keeps its pattern caches for the life of the process by design, and so do the
// scroller registry and page renderer thread of the PDF viewer that shows the preview; the
// sanitizer builds would otherwise report them at every exit of a program that drew a report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:QScroller::grabGesture\nleak:libQt6Pdf.so\n";
}
#endif
