#include "rendering/TextLayout.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Cp1251.h"

namespace plexa::rendering {

namespace {

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

// Calls `each` with every line of the text, split at CR, LF and CR LF,
// until it returns false.
template <typename Each>
bool ForEachLineOf(std::string_view text, Each each) {
    // The next CR and the next LF, each looked for again only once the walk
    // has passed it: find looks at many characters at a time, and no
    // character is looked at twice.
    std::size_t cr = text.find('\r');
    std::size_t lf = text.find('\n');
    std::size_t start = 0;
    while (start < text.size()) {
        if (cr < start) cr = text.find('\r', start);
        if (lf < start) lf = text.find('\n', start);
        const std::size_t end = std::min(cr, lf);
        if (end == std::string_view::npos) return each(text.substr(start));
        if (!each(text.substr(start, end - start))) return false;
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return true;
}

void DropTrailingBlanks(std::string_view& piece) {
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
}

// Breaks one line into pieces of at most width characters, each given to
// `each` until it returns false: blanks in front of a piece are skipped; a
// piece that would split a word ends at its last blank instead (a word
// longer than the width is cut at the width); blanks at the end of a piece
// are dropped.
template <typename Each>
bool WrapLine(std::string_view line, std::size_t width, Each each) {
    std::size_t pos = 0;
    while (true) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (pos >= line.size()) return true;
        std::string_view piece = line.substr(pos, width);
        std::size_t next = pos + piece.size();
        if (next < line.size() && line[next] != ' ') {
            const std::size_t lastBlank = piece.find_last_of(' ');
            if (lastBlank != std::string_view::npos && lastBlank >= 1) {
                piece = piece.substr(0, lastBlank);
                next = pos + lastBlank + 1;
            }
        }
        DropTrailingBlanks(piece);
        if (!each(piece)) return false;
        pos = next;
    }
}

// Calls `each` with every text line of the text in an area `width`
// characters wide, until it returns false; the lines are views of the text.
template <typename Each>
void ForEachTextLine(std::string_view text, int width, bool wrap, Each each) {
    if (width <= 0) return;
    ForEachLineOf(text, [&](std::string_view line) {
        return wrap ? WrapLine(line, static_cast<std::size_t>(width), each) : each(line);
    });
}

// The rectangle of a band that its elements may use: inside its frame.
struct TClip {
    int left;
    int right;
    int top;
    int bottom;
    bool HoldsColumn(int x) const { return x >= left && x <= right; }
    bool HoldsLine(int y) const { return y >= top && y <= bottom; }
};

TClip InnerClip(TFrame frame, int height) {
    return {frame.left ? 1 : 0, kDocumentWidth - 1 - (frame.right ? 1 : 0), frame.top ? 1 : 0,
            height - 1 - (frame.bottom ? 1 : 0)};
}

// A frame around the rectangle (column, line, width, height) of a band
// whose top is at `top`, drawn only inside clip: runs of "-" on the framed
// top and bottom lines, "+" where a framed side meets them, "|" on the
// framed sides of the other lines. A side outside the clip is cut off.
void DrawFrame(TTextCanvas& canvas, int top, int column, int line, int width, int height, TFrame frame,
               const TClip& clip) {
    if (width <= 0 || height <= 0 || frame == TFrame{}) return;
    const int right = column + width - 1;
    const int bottom = line + height - 1;
    const bool leftShown = frame.left && clip.HoldsColumn(column);
    const bool rightShown = frame.right && clip.HoldsColumn(right);
    const auto run = [&](int y) {
        if (!clip.HoldsLine(y)) return;
        const int from = std::max(column, clip.left);
        const int to = std::min(right, clip.right);
        if (from > to) return;
        canvas.Fill(top + y, from, to - from + 1, '-');
        if (leftShown) canvas.PutChar(top + y, column, '+');
        if (rightShown) canvas.PutChar(top + y, right, '+');
    };
    if (frame.top) run(line);
    if (frame.bottom) run(bottom);
    if (!leftShown && !rightShown) return;
    // The sides on the lines between the runs, inside the clip.
    const int first = std::max(line + (frame.top ? 1 : 0), clip.top);
    const int last = std::min(bottom - (frame.bottom ? 1 : 0), clip.bottom);
    for (int y = first; y <= last; ++y) {
        if (leftShown) canvas.PutChar(top + y, column, '|');
        if (rightShown) canvas.PutChar(top + y, right, '|');
    }
}

// What a layout keeps from band to band, so that its room is reused: the
// position in the rows of the column each element of a template shows
// (resolved once per layout of a template, not per row; -1 for a literal
// text or a column the rows lack), and, while a band is drawn, its visible
// elements with their texts and heights.
struct TLayoutScratch {
    struct TPlaced {
        const TTextElement* element;
        std::string_view text;
        int height;
    };
    std::vector<int> columns;
    std::vector<std::size_t> firstColumn;  // of each band of the template, in columns
    std::vector<TPlaced> placed;
    std::vector<std::string> values;  // the formatted values of a band's column elements
};

// The columns of one band's elements, appended to `columns`.
void ResolveColumns(const TTextBand& band, const data::TDataSet* rows, std::vector<int>& columns) {
    for (const TTextElement& element : band.Elements())
        columns.push_back(rows != nullptr && element.IsBound() ? rows->fieldIndex(element.Field()) : -1);
}

const data::TVariant& FieldValue(const data::TDataSet* rows, int row, int index) {
    static const data::TVariant kNull = data::TVariant::null();
    if (rows == nullptr || row < 0 || static_cast<std::size_t>(row) >= rows->recordCount() || index < 0) return kNull;
    return rows->valueAt(static_cast<std::size_t>(row), static_cast<std::size_t>(index));
}

// The row the header and footer bands read: the current one, or the first
// when the data has been read to its end; -1 without rows.
int CurrentRow(const data::TDataSet* rows) {
    if (rows == nullptr || rows->isEmpty()) return -1;
    return rows->eof() ? 0 : static_cast<int>(rows->recNo());
}

template <typename Band, typename Self>
auto* FindIn(Self& self, std::string_view name) {
    for (auto& element : self)
        if (element.Name() == name) return &element;
    return static_cast<Band*>(nullptr);
}

}  // namespace

TFrame::TFrame(const char* sides) {
    for (const char* p = sides; p && *p; ++p) {
        switch (*p) {
            case 'L': left = true; break;
            case 'R': right = true; break;
            case 'T': top = true; break;
            case 'B': bottom = true; break;
            case '-': break;
            default: throw ETextLayoutError(std::string("Unknown frame side \"") + sides + "\"");
        }
    }
}

TElementContent Text(std::string_view text) { return {std::string(text), {}, {}}; }

TElementContent Column(std::string_view field, TValueFormat format) {
    return {{}, std::string(field), std::move(format)};
}

std::vector<std::string> TextLines(std::string_view text, int width, bool wrap) {
    std::vector<std::string> lines;
    ForEachTextLine(text, width, wrap, [&](std::string_view line) {
        lines.emplace_back(line);
        return true;
    });
    return lines;
}

int TextLineCount(std::string_view text, int width, bool wrap) {
    int count = 0;
    ForEachTextLine(text, width, wrap, [&](std::string_view) {
        ++count;
        return true;
    });
    return count;
}

std::string AlignLine(std::string_view line, int width, TAlignment alignment) {
    if (width <= 0) return {};
    const auto w = static_cast<std::size_t>(width);
    std::string text(line.substr(0, w));
    switch (alignment) {
        case TAlignment::Left: return text;
        case TAlignment::Right: return std::string(w - text.size(), ' ') + text;
        case TAlignment::Centre: {
            const std::size_t front = (w - text.size()) / 2;
            return std::string(front, ' ') + text + std::string(w - text.size() - front, ' ');
        }
    }
    return text;
}

// --- TTextElement

TTextElement::TTextElement(std::string name, int column, int line, int width, int height, TElementContent content,
                           TAlignment alignment, TFrame frame, unsigned options)
    : name_(std::move(name)),
      column_(column),
      line_(line),
      width_(width),
      height_(height),
      content_(std::move(content)),
      alignment_(alignment),
      frame_(frame),
      options_(options) {}

void TTextElement::SetText(std::string text) {
    content_.text = std::move(text);
    content_.field.clear();
}

void TTextElement::SetField(std::string field, TValueFormat format) {
    content_.field = std::move(field);
    content_.format = std::move(format);
}

std::vector<std::string> TTextElement::LinesOf(std::string_view text) const {
    return TextLines(text, TextWidth(), Wrap());
}

// --- TTextBand

TTextBand::TTextBand(std::string name, TBandKind kind, int height, TFrame frame, TBandSizing sizing,
                     std::vector<TTextElement> elements)
    : name_(std::move(name)), kind_(kind), height_(height), frame_(frame), sizing_(sizing), elements_(std::move(elements)) {}

TTextElement* TTextBand::FindElement(std::string_view name) { return FindIn<TTextElement>(elements_, name); }
const TTextElement* TTextBand::FindElement(std::string_view name) const {
    return FindIn<const TTextElement>(elements_, name);
}

// --- TTextTemplate

TTextTemplate::TTextTemplate(std::string name, std::vector<TTextBand> bands)
    : name_(std::move(name)), bands_(std::move(bands)) {
    std::size_t count = 0;
    for (const TTextBand& band : bands_) count += band.Elements().size();
    std::size_t size = 8;
    while (size < 2 * count) size *= 2;
    places_.assign(size, 0);
    for (std::size_t b = 0; b < bands_.size(); ++b) {
        const std::vector<TTextElement>& elements = bands_[b].Elements();
        for (std::size_t e = 0; e < elements.size(); ++e) {
            if (Placed(elements[e].Name())) continue;  // of two elements of one name, the first is found
            std::size_t slot = cp1251::hashIgnoringAsciiCase(elements[e].Name()) & (size - 1);
            while (places_[slot] != 0) slot = (slot + 1) & (size - 1);
            places_[slot] = static_cast<std::uint32_t>((b << 16) | e) + 1;
        }
    }
}

const TTextElement* TTextTemplate::Placed(std::string_view name) const {
    if (places_.empty()) return nullptr;
    const std::size_t mask = places_.size() - 1;
    for (std::size_t slot = cp1251::hashIgnoringAsciiCase(name) & mask; places_[slot] != 0; slot = (slot + 1) & mask) {
        const std::uint32_t place = places_[slot] - 1;
        const std::size_t band = place >> 16, element = place & 0xFFFFu;
        if (band >= bands_.size() || element >= bands_[band].Elements().size()) continue;
        const TTextElement& found = bands_[band].Elements()[element];
        if (found.Name() == name) return &found;
    }
    return nullptr;
}

TTextBand& TTextTemplate::Band(std::string_view name) {
    return const_cast<TTextBand&>(static_cast<const TTextTemplate&>(*this).Band(name));
}

const TTextBand& TTextTemplate::Band(std::string_view name) const {
    for (const TTextBand& band : bands_)
        if (band.Name() == name) return band;
    throw ETextLayoutError("Template " + name_ + " has no band " + std::string(name));
}

TTextElement* TTextTemplate::FindElement(std::string_view name) {
    return const_cast<TTextElement*>(static_cast<const TTextTemplate&>(*this).FindElement(name));
}

const TTextElement* TTextTemplate::FindElement(std::string_view name) const {
    if (const TTextElement* element = Placed(name)) return element;
    for (const TTextBand& band : bands_)
        if (const TTextElement* element = band.FindElement(name)) return element;
    return nullptr;
}

TTextElement& TTextTemplate::Element(std::string_view name) {
    return const_cast<TTextElement&>(static_cast<const TTextTemplate&>(*this).Element(name));
}

const TTextElement& TTextTemplate::Element(std::string_view name) const {
    if (const TTextElement* element = FindElement(name)) return *element;
    throw ETextLayoutError("Template " + name_ + " has no element " + std::string(name));
}

// --- TTextCanvas

std::string_view TTextCanvas::Line(int line) const {
    const auto row = static_cast<std::size_t>(line);
    return std::string_view(cells_).substr(row * kDocumentWidth, lengths_[row]);
}

std::vector<std::string> TTextCanvas::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(lengths_.size());
    for (int line = 0; line < LineCount(); ++line) lines.emplace_back(Line(line));
    return lines;
}

void TTextCanvas::Extend(int count) {
    if (count <= LineCount()) return;
    cells_.resize(static_cast<std::size_t>(count) * kDocumentWidth, ' ');
    lengths_.resize(static_cast<std::size_t>(count), 0);
}

char* TTextCanvas::Span(int line, int column, int count) {
    if (line >= LineCount()) Extend(line + 1);
    std::uint8_t& length = lengths_[static_cast<std::size_t>(line)];
    length = static_cast<std::uint8_t>(std::max(static_cast<int>(length), column + count));
    return &cells_[static_cast<std::size_t>(line) * kDocumentWidth + static_cast<std::size_t>(column)];
}

void TTextCanvas::PutChar(int line, int column, char c) {
    if (line < 0 || column < 0 || column >= kDocumentWidth) return;
    *Span(line, column, 1) = c;
}

// Characters left of column 0 are dropped, as are those right of
// lastColumn; the rest is copied in one piece.
void TTextCanvas::Put(int line, int column, std::string_view text, int lastColumn) {
    if (line < 0) return;
    lastColumn = std::min(lastColumn, kDocumentWidth - 1);
    if (column < 0) {
        const auto cut = std::min(text.size(), static_cast<std::size_t>(-static_cast<long>(column)));
        text.remove_prefix(cut);
        column += static_cast<int>(cut);
    }
    if (text.empty() || column > lastColumn) return;
    text = text.substr(0, static_cast<std::size_t>(lastColumn - column) + 1);
    std::memcpy(Span(line, column, static_cast<int>(text.size())), text.data(), text.size());
}

void TTextCanvas::Fill(int line, int column, int count, char c) {
    if (column < 0) {
        count += column;
        column = 0;
    }
    count = std::min(count, kDocumentWidth - column);
    if (line < 0 || count <= 0) return;
    std::memset(Span(line, column, count), c, static_cast<std::size_t>(count));
}

// --- Layout

namespace {

// Puts what AlignLine makes of the line, blanks included, without making it.
void PutAligned(TTextCanvas& canvas, int line, int column, std::string_view text, int width, TAlignment alignment,
                int lastColumn) {
    if (width <= 0) return;
    text = text.substr(0, static_cast<std::size_t>(width));
    const int free = width - static_cast<int>(text.size());
    const int front = alignment == TAlignment::Right ? free : alignment == TAlignment::Centre ? free / 2 : 0;
    const int back = alignment == TAlignment::Centre ? free - front : 0;
    const auto blanks = [&](int from, int count) {
        canvas.Fill(line, from, std::min(count, lastColumn - from + 1), ' ');
    };
    if (front > 0) blanks(column, front);
    canvas.Put(line, column + front, text, lastColumn);
    if (back > 0) blanks(column + front + static_cast<int>(text.size()), back);
}

// Draws the band's elements and frame; `columns` are those of its elements.
int LayoutBandWith(const TTextBand& band, const int* columns, const data::TDataSet* rows, int row,
                   TTextCanvas& canvas, int top, const TCurrencyFormat& currency, TLayoutScratch& scratch) {
    const std::vector<TTextElement>& elements = band.Elements();
    // Sized before any text is taken from it, so that no view moves.
    if (scratch.values.size() < elements.size()) scratch.values.resize(elements.size());
    scratch.placed.clear();
    int height = band.Height();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const TTextElement& element = elements[i];
        if (element.Hidden()) continue;
        std::string_view text = element.Text();
        if (element.IsBound())
            text = FormatValueView(FieldValue(rows, row, columns[i]), element.Format(), currency, scratch.values[i]);
        int elementHeight = element.Height();
        if (element.AutoHeight()) {
            elementHeight = element.LineCountOf(text) + element.Frame().Lines();
            // A growing band reaches below every auto-height element, and
            // below that still its own bottom frame line.
            if (band.Grows())
                height = std::max(height, element.Line() + elementHeight + (band.Frame().bottom ? 1 : 0));
        }
        scratch.placed.push_back({&element, text, elementHeight});
    }
    if (height <= 0) return 0;
    canvas.Extend(top + height);

    const TClip inner = InnerClip(band.Frame(), height);
    for (const TLayoutScratch::TPlaced& p : scratch.placed) {
        const TTextElement& e = *p.element;
        const TFrame frame = e.Frame();
        const int areaLeft = e.Column() + (frame.left ? 1 : 0);
        const int areaTop = e.Line() + (frame.top ? 1 : 0);
        const int areaLines = p.height - frame.Lines();
        const int lastColumn = std::min(inner.right, areaLeft + e.TextWidth() - 1);
        int i = 0;
        ForEachTextLine(p.text, e.TextWidth(), e.Wrap(), [&](std::string_view line) {
            if (i >= areaLines) return false;
            const int y = areaTop + i++;
            if (y >= 0 && y < height)
                PutAligned(canvas, top + y, areaLeft, line, e.TextWidth(), e.Alignment(), lastColumn);
            return true;
        });
        DrawFrame(canvas, top, e.Column(), e.Line(), e.Width(), p.height, frame, inner);
    }
    DrawFrame(canvas, top, 0, 0, kDocumentWidth, height, band.Frame(), TClip{0, kDocumentWidth - 1, 0, height - 1});
    return height;
}

int LayoutTemplateWith(const TTextTemplate& textTemplate, TTextCanvas& canvas, int top,
                       const TCurrencyFormat& currency, TLayoutScratch& scratch) {
    const data::TDataSet* rows = textTemplate.Data();
    const int current = CurrentRow(rows);
    const std::vector<TTextBand>& bands = textTemplate.Bands();
    scratch.columns.clear();
    scratch.firstColumn.clear();
    for (const TTextBand& band : bands) {
        scratch.firstColumn.push_back(scratch.columns.size());
        ResolveColumns(band, rows, scratch.columns);
    }
    int y = top;
    const auto layoutKind = [&](TBandKind kind, int row) {
        for (std::size_t b = 0; b < bands.size(); ++b)
            if (bands[b].Kind() == kind)
                y += LayoutBandWith(bands[b], scratch.columns.data() + scratch.firstColumn[b], rows, row, canvas, y,
                                    currency, scratch);
    };
    layoutKind(TBandKind::Header, current);
    if (rows != nullptr) {
        layoutKind(TBandKind::DetailHeader, current);
        for (std::size_t r = 0; r < rows->recordCount(); ++r) layoutKind(TBandKind::Detail, static_cast<int>(r));
        layoutKind(TBandKind::DetailFooter, current);
    }
    layoutKind(TBandKind::Footer, current);
    return y;
}

}  // namespace

int LayoutBand(const TTextBand& band, const data::TDataSet* rows, int row, TTextCanvas& canvas, int top,
               const TCurrencyFormat& currency) {
    TLayoutScratch scratch;
    ResolveColumns(band, rows, scratch.columns);
    return LayoutBandWith(band, scratch.columns.data(), rows, row, canvas, top, currency, scratch);
}

int LayoutTemplate(const TTextTemplate& textTemplate, TTextCanvas& canvas, int top, const TCurrencyFormat& currency) {
    TLayoutScratch scratch;
    return LayoutTemplateWith(textTemplate, canvas, top, currency, scratch);
}

TTextCanvas TTextDocument::LaidOut() const {
    TTextCanvas canvas;
    TLayoutScratch scratch;
    int y = 0;
    for (const TTextTemplate* t : templates_) y = LayoutTemplateWith(*t, canvas, y, currency_, scratch);
    canvas.Extend(y);
    return canvas;
}

namespace {

// The lines of a canvas without the blank lines at its start and its end:
// [first, last).
std::pair<int, int> PrintedLines(const TTextCanvas& canvas) {
    int first = 0;
    int last = canvas.LineCount();
    while (first < last && IsBlankLine(canvas.Line(first))) ++first;
    while (last > first && IsBlankLine(canvas.Line(last - 1))) --last;
    return {first, last};
}

}  // namespace

std::vector<std::string> TTextDocument::Lines() const {
    const TTextCanvas canvas = LaidOut();
    const auto [first, last] = PrintedLines(canvas);
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(last - first));
    for (int line = first; line < last; ++line) lines.emplace_back(canvas.Line(line));
    return lines;
}

std::string TTextDocument::Text() const {
    const TTextCanvas canvas = LaidOut();
    const auto [first, last] = PrintedLines(canvas);
    std::size_t size = 0;
    for (int line = first; line < last; ++line) size += canvas.Line(line).size() + 2;
    std::string text;
    text.reserve(size);
    for (int line = first; line < last; ++line) {
        text += canvas.Line(line);
        text += "\r\n";
    }
    return text;
}

}  // namespace plexa::rendering
