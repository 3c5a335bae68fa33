#include "core/report/simple_pdf.h"
#include "core/text/strings.h"

#include "core/report/markdown_blocks.h"
#include "core/report/pdf_canvas.h"

namespace vantrel::report {

namespace {

constexpr double kWidth = 210, kHeight = 297, kMargin = 20, kContent = 170;

std::string simplify_line(std::string_view line) {
    std::size_t hashes = 0;
    while (hashes < line.size() && hashes < 6 && line[hashes] == '#')
        ++hashes;
    if (hashes > 0) {
        line.remove_prefix(hashes);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
    }
    std::string s = strip_emphasis(line);
    const std::string_view t = text::trim(s);
    if (t.size() >= 2 && t.front() == '|' && t.back() == '|') {
        std::string joined;
        std::string_view inner = t.substr(1, t.size() - 2);
        std::size_t start = 0;
        while (true) {
            const std::size_t bar = inner.find('|', start);
            const std::string_view cell =
                text::trim(inner.substr(start, bar == std::string_view::npos ? bar : bar - start));
            if (!cell.empty()) {
                if (!joined.empty()) joined += "  |  ";
                joined += cell;
            }
            if (bar == std::string_view::npos) break;
            start = bar + 1;
        }
        s = joined;
    }
    bool only_marks = !text::trim(s).empty();
    for (char c : s)
        if (c != '-' && c != '|' && c != ':' && c != ' ' && c != '\t' && c != '\r')
            only_marks = false;
    if (only_marks) s.clear();
    return s;
}

} // namespace

std::string simplify_markdown(std::string_view markdown) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = markdown.find('\n', start);
        if (start) out += '\n';
        out +=
            simplify_line(markdown.substr(start, nl == std::string_view::npos ? nl : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

std::string render_simple_pdf(const DocumentationExport& doc) {
    PdfCanvas pdf(kWidth, kHeight);
    const FontSpec normal{"helvetica", false};
    const FontSpec bold{"helvetica", true};
    const Rgb black{0, 0, 0};
    const Rgb grey{120 / 255.0, 120 / 255.0, 120 / 255.0};
    const double centre = kWidth / 2;

    pdf.add_page();
    double y = 80;
    const auto title = pdf.split_to_width(doc.title, bold, 24, kContent);
    for (std::size_t i = 0; i < title.size(); ++i)
        pdf.text(centre, y + static_cast<double>(i) * 10, title[i], bold, 24, black, Align::Center);
    y += static_cast<double>(title.size()) * 10 + 15;
    pdf.text(centre, y, "Project: " + doc.project_name, normal, 14, black, Align::Center);
    y += 8;
    if (doc.client_name) {
        pdf.text(centre, y, "Client: " + *doc.client_name, normal, 14, black, Align::Center);
        y += 8;
    }
    pdf.text(centre, y + 10, "Generated: " + doc.generated_at, normal, 10, grey, Align::Center);

    auto lines_at = [&](const std::vector<std::string>& lines, double size, const FontSpec& font,
                        double step) {
        for (const auto& line : lines) {
            if (y + step > kHeight - kMargin) {
                pdf.add_page();
                y = kMargin;
            }
            pdf.text(kMargin, y, line, font, size, black);
            y += step;
        }
    };
    for (const auto& s : doc.sections) {
        pdf.add_page();
        y = kMargin;
        lines_at(pdf.split_to_width(s.title, bold, 16, kContent), 16, bold, 8);
        y += 2;
        lines_at(pdf.split_to_width(simplify_markdown(s.content), normal, 10, kContent), 10, normal,
                 5);
    }
    return pdf.finish(doc.title);
}

} // namespace vantrel::report
