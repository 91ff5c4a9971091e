#include "rendering/TextLayout.h"

#include <algorithm>
#include <utility>

namespace plexa::rendering {

namespace {

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

// Calls `each` with every line of the text, split at CR, LF and CR LF.
template <typename Each>
void ForEachLineOf(std::string_view text, Each each) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            each(text.substr(start));
            break;
        }
        each(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

void DropTrailingBlanks(std::string_view& piece) {
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
}

// Breaks one line into pieces of at most width characters: blanks in front
// of a piece are skipped; a piece that would split a word ends at its last
// blank instead (a word longer than the width is cut at the width); blanks
// at the end of a piece are dropped.
void WrapLine(std::string_view line, std::size_t width, std::vector<std::string>& out) {
    std::size_t pos = 0;
    while (true) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (pos >= line.size()) return;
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
        out.emplace_back(piece);
        pos = next;
    }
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
    if (width <= 0 || height <= 0) return;
    const int right = column + width - 1;
    const int bottom = line + height - 1;
    const auto run = [&](int y) {
        if (!clip.HoldsLine(y)) return;
        const int from = std::max(column, clip.left);
        const int to = std::min(right, clip.right);
        if (from > to) return;
        canvas.Fill(top + y, from, to - from + 1, '-');
        if (frame.left && clip.HoldsColumn(column)) canvas.PutChar(top + y, column, '+');
        if (frame.right && clip.HoldsColumn(right)) canvas.PutChar(top + y, right, '+');
    };
    if (frame.top) run(line);
    if (frame.bottom) run(bottom);
    for (int y = line; y <= bottom; ++y) {
        if ((frame.top && y == line) || (frame.bottom && y == bottom) || !clip.HoldsLine(y)) continue;
        if (frame.left && clip.HoldsColumn(column)) canvas.PutChar(top + y, column, '|');
        if (frame.right && clip.HoldsColumn(right)) canvas.PutChar(top + y, right, '|');
    }
}

// The position in the rows of the column each element of a band shows, in
// the order of the elements; -1 for an element showing a literal text or a
// column the rows lack. Resolved once per layout of a template, not per row.
using TColumnIndexes = std::vector<int>;

TColumnIndexes ResolveColumns(const TTextBand& band, const data::TDataSet* rows) {
    TColumnIndexes indexes;
    indexes.reserve(band.Elements().size());
    for (const TTextElement& element : band.Elements())
        indexes.push_back(rows != nullptr && element.IsBound() ? rows->fieldIndex(element.Field()) : -1);
    return indexes;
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
    if (width <= 0) return lines;
    ForEachLineOf(text, [&](std::string_view line) {
        if (wrap) WrapLine(line, static_cast<std::size_t>(width), lines);
        else lines.emplace_back(line);
    });
    return lines;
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
    : name_(std::move(name)), bands_(std::move(bands)) {}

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

void TTextCanvas::Extend(int count) {
    if (count > LineCount()) lines_.resize(static_cast<std::size_t>(count));
}

void TTextCanvas::PutChar(int line, int column, char c) {
    if (line < 0 || column < 0) return;
    LineAt(line, column + 1)[static_cast<std::size_t>(column)] = c;
}

// Characters left of column 0 are dropped, as are those right of
// lastColumn; the rest is copied in one piece.
void TTextCanvas::Put(int line, int column, std::string_view text, int lastColumn) {
    if (line < 0) return;
    if (column < 0) {
        const auto cut = std::min(text.size(), static_cast<std::size_t>(-static_cast<long>(column)));
        text.remove_prefix(cut);
        column += static_cast<int>(cut);
    }
    if (text.empty() || column > lastColumn) return;
    text = text.substr(0, static_cast<std::size_t>(lastColumn - column) + 1);
    std::string& target = LineAt(line, column + static_cast<int>(text.size()));
    target.replace(static_cast<std::size_t>(column), text.size(), text);
}

void TTextCanvas::Fill(int line, int column, int count, char c) {
    if (column < 0) {
        count += column;
        column = 0;
    }
    if (line < 0 || count <= 0) return;
    std::string& target = LineAt(line, column + count);
    target.replace(static_cast<std::size_t>(column), static_cast<std::size_t>(count), static_cast<std::size_t>(count), c);
}

std::string& TTextCanvas::LineAt(int line, int width) {
    Extend(line + 1);
    std::string& text = lines_[static_cast<std::size_t>(line)];
    if (text.size() < static_cast<std::size_t>(width)) text.resize(static_cast<std::size_t>(width), ' ');
    return text;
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

int LayoutBandWith(const TTextBand& band, const TColumnIndexes& columns, const data::TDataSet* rows, int row,
                   TTextCanvas& canvas, int top, const TCurrencyFormat& currency) {
    struct TPlaced {
        const TTextElement* element;
        std::vector<std::string> lines;
        int height;
    };
    std::vector<TPlaced> placed;
    placed.reserve(band.Elements().size());
    int height = band.Height();
    std::string value;
    for (std::size_t i = 0; i < band.Elements().size(); ++i) {
        const TTextElement& element = band.Elements()[i];
        if (element.Hidden()) continue;
        std::string_view text = element.Text();
        if (element.IsBound()) {
            value = FormatValue(FieldValue(rows, row, columns[i]), element.Format(), currency);
            text = value;
        }
        std::vector<std::string> lines = element.LinesOf(text);
        const int elementHeight =
            element.AutoHeight() ? static_cast<int>(lines.size()) + element.Frame().Lines() : element.Height();
        // A growing band reaches below every auto-height element, and below
        // that still its own bottom frame line.
        if (band.Grows() && element.AutoHeight())
            height = std::max(height, element.Line() + elementHeight + (band.Frame().bottom ? 1 : 0));
        placed.push_back({&element, std::move(lines), elementHeight});
    }
    if (height <= 0) return 0;
    canvas.Extend(top + height);

    const TClip inner = InnerClip(band.Frame(), height);
    for (const TPlaced& p : placed) {
        const TTextElement& e = *p.element;
        const TFrame frame = e.Frame();
        const int areaLeft = e.Column() + (frame.left ? 1 : 0);
        const int areaTop = e.Line() + (frame.top ? 1 : 0);
        const int areaLines = p.height - frame.Lines();
        const int lastColumn = std::min(inner.right, areaLeft + e.TextWidth() - 1);
        for (int i = 0; i < areaLines && i < static_cast<int>(p.lines.size()); ++i) {
            const int y = areaTop + i;
            if (y < 0 || y >= height) continue;
            PutAligned(canvas, top + y, areaLeft, p.lines[static_cast<std::size_t>(i)], e.TextWidth(), e.Alignment(),
                       lastColumn);
        }
        DrawFrame(canvas, top, e.Column(), e.Line(), e.Width(), p.height, frame, inner);
    }
    DrawFrame(canvas, top, 0, 0, kDocumentWidth, height, band.Frame(), TClip{0, kDocumentWidth - 1, 0, height - 1});
    return height;
}

}  // namespace

int LayoutBand(const TTextBand& band, const data::TDataSet* rows, int row, TTextCanvas& canvas, int top,
               const TCurrencyFormat& currency) {
    return LayoutBandWith(band, ResolveColumns(band, rows), rows, row, canvas, top, currency);
}

int LayoutTemplate(const TTextTemplate& textTemplate, TTextCanvas& canvas, int top, const TCurrencyFormat& currency) {
    const data::TDataSet* rows = textTemplate.Data();
    const int current = CurrentRow(rows);
    const std::vector<TTextBand>& bands = textTemplate.Bands();
    std::vector<TColumnIndexes> columns;
    columns.reserve(bands.size());
    for (const TTextBand& band : bands) columns.push_back(ResolveColumns(band, rows));
    int y = top;
    const auto layoutKind = [&](TBandKind kind, int row) {
        for (std::size_t b = 0; b < bands.size(); ++b)
            if (bands[b].Kind() == kind) y += LayoutBandWith(bands[b], columns[b], rows, row, canvas, y, currency);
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

TTextCanvas TTextDocument::LaidOut() const {
    TTextCanvas canvas;
    int y = 0;
    for (const TTextTemplate* t : templates_) y = LayoutTemplate(*t, canvas, y, currency_);
    canvas.Extend(y);
    return canvas;
}

namespace {

// The lines of a canvas without the blank lines at its start and its end.
std::pair<std::vector<std::string>::const_iterator, std::vector<std::string>::const_iterator> PrintedLines(
    const TTextCanvas& canvas) {
    const std::vector<std::string>& lines = canvas.Lines();
    auto first = std::find_if_not(lines.begin(), lines.end(), [](const std::string& l) { return IsBlankLine(l); });
    if (first == lines.end()) return {lines.end(), lines.end()};
    auto last = std::find_if_not(lines.rbegin(), lines.rend(), [](const std::string& l) { return IsBlankLine(l); });
    return {first, last.base()};
}

}  // namespace

std::vector<std::string> TTextDocument::Lines() const {
    const TTextCanvas canvas = LaidOut();
    const auto [first, last] = PrintedLines(canvas);
    return {first, last};
}

std::string TTextDocument::Text() const {
    const TTextCanvas canvas = LaidOut();
    const auto [first, last] = PrintedLines(canvas);
    std::size_t size = 0;
    for (auto line = first; line != last; ++line) size += line->size() + 2;
    std::string text;
    text.reserve(size);
    for (auto line = first; line != last; ++line) {
        text += *line;
        text += "\r\n";
    }
    return text;
}

}  // namespace plexa::rendering
