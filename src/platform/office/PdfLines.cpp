// The office module's reading of a PDF's text lines, with Poppler.
#include "UnoDocument.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace office {

namespace {

struct Band {
    double top, bottom;
};

// Whether two vertical extents are the same line: they overlap by half the smaller one or more.
bool sameLine(const Band& a, const Band& b) {
    const double overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    const double smaller = std::min(a.bottom - a.top, b.bottom - b.top);
    return overlap >= smaller / 2;
}

bool hasText(const poppler::ustring& text) {
    const std::vector<char> utf8 = text.to_utf8();
    return std::any_of(utf8.begin(), utf8.end(), [](char c) {
        return !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v');
    });
}

} // namespace

qint64 pdfTextLines(const QByteArray& pdf) {
    if (pdf.isEmpty())
        return -1;
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(pdf.constData(), int(pdf.size())));
    if (!doc || doc->is_locked())
        return -1;
    qint64 lines = 0;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page)
            return -1;
        // The words of the page by their place, top down; the words of one line side by side, those of
        // a table row's cells too.
        std::vector<Band> words;
        for (const poppler::text_box& box : page->text_list())
            if (hasText(box.text()))
                words.push_back({box.bbox().top(), box.bbox().bottom()});
        std::sort(words.begin(), words.end(), [](const Band& a, const Band& b) { return a.top < b.top; });
        std::vector<Band> found;
        for (const Band& w : words) {
            auto line =
                std::find_if(found.begin(), found.end(), [&w](const Band& l) { return sameLine(l, w); });
            if (line == found.end()) {
                found.push_back(w);
            } else {
                line->top = std::min(line->top, w.top);
                line->bottom = std::max(line->bottom, w.bottom);
            }
        }
        lines += qint64(found.size());
    }
    return lines;
}

} // namespace office
