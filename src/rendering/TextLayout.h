#pragma once
// The text layout of printed documents: a document is a list of templates,
// a template a list of bands, a band an 80-column rectangle of text
// elements. Laid out, a document is plain text: lines of at most 80
// characters, CR LF after each, Windows-1251, no page breaks.
//
// A template is plain data. The code that fills a document sets the texts
// of its elements by name (or binds them to columns of a data set), moves,
// hides and grows them, and then lays the templates out; the layout knows
// nothing of what the document means.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataSet.h"
#include "rendering/ValueFormat.h"

namespace plexa::rendering {

inline constexpr int kDocumentWidth = 80;

enum class TAlignment : std::uint8_t { Left, Centre, Right };

// The framed sides of an element or a band, written as in "LRTB".
struct TFrame {
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;

    constexpr TFrame() = default;
    // "" or "-" for none; any other letter than L, R, T, B raises ETextLayoutError.
    TFrame(const char* sides);  // NOLINT: the tables write frames as texts

    int Columns() const { return int{left} + int{right}; }
    int Lines() const { return int{top} + int{bottom}; }
    bool operator==(const TFrame&) const = default;
};

// The options of an element; combined with "|".
enum TElementOption : unsigned {
    eoNone = 0,
    eoWrap = 1,        // word wrap within the text area
    eoAutoHeight = 2,  // the height follows the number of text lines
    eoHidden = 4,      // takes no part in the layout
};

// What an element shows: a literal text, or a column of the current row of
// its template's data with a format.
struct TElementContent {
    std::string text;
    std::string field;
    TValueFormat format;
};

// A literal text ("(set when rendering)" is Text("") or a caption the fill
// step completes).
TElementContent Text(std::string_view text);
// A column of the data.
TElementContent Column(std::string_view field, TValueFormat format = {});

// The text lines of a text in an area `width` characters wide: split at
// CR, LF and CR LF (a line break at the very end starts no line); with wrap
// each line is broken at blanks into pieces of at most `width` characters.
// An empty text has no lines.
std::vector<std::string> TextLines(std::string_view text, int width, bool wrap);
// How many lines TextLines gives, without making them.
int TextLineCount(std::string_view text, int width, bool wrap);
// One line aligned in `width` characters: left as it is, right and centre
// padded with blanks to the width; a longer line keeps its first `width`.
std::string AlignLine(std::string_view line, int width, TAlignment alignment);

class TTextElement {
public:
    TTextElement(std::string name, int column, int line, int width, int height, TElementContent content,
                 TAlignment alignment, TFrame frame, unsigned options);

    const std::string& Name() const { return name_; }

    int Column() const { return column_; }
    int Line() const { return line_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetColumn(int column) { column_ = column; }
    void SetLine(int line) { line_ = line; }
    void SetWidth(int width) { width_ = width; }
    void SetHeight(int height) { height_ = height; }
    void MoveBy(int columns, int lines) {
        column_ += columns;
        line_ += lines;
    }
    void Grow(int lines) { height_ += lines; }

    // The literal text; setting it also ends a column binding, so the
    // element shows this text from now on.
    const std::string& Text() const { return content_.text; }
    void SetText(std::string text);
    // The column shown instead of the literal text; empty when none.
    const std::string& Field() const { return content_.field; }
    const TValueFormat& Format() const { return content_.format; }
    bool IsBound() const { return !content_.field.empty(); }
    void SetField(std::string field, TValueFormat format = {});
    void SetFormat(TValueFormat format) { content_.format = std::move(format); }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { alignment_ = alignment; }
    TFrame Frame() const { return frame_; }
    void SetFrame(TFrame frame) { frame_ = frame; }
    bool Wrap() const { return (options_ & eoWrap) != 0; }
    bool AutoHeight() const { return (options_ & eoAutoHeight) != 0; }
    bool Hidden() const { return (options_ & eoHidden) != 0; }
    void SetWrap(bool on) { SetOption(eoWrap, on); }
    void SetAutoHeight(bool on) { SetOption(eoAutoHeight, on); }
    void SetHidden(bool on) { SetOption(eoHidden, on); }

    // The width of the text area: the width less the framed sides.
    int TextWidth() const { return width_ - frame_.Columns(); }
    // The lines a text takes in this element (its text area's width, its wrap).
    std::vector<std::string> LinesOf(std::string_view text) const;
    // How many lines a text takes in this element, and the literal text.
    int LineCountOf(std::string_view text) const { return rendering::TextLineCount(text, TextWidth(), Wrap()); }
    int TextLineCount() const { return LineCountOf(content_.text); }

private:
    void SetOption(TElementOption option, bool on) { options_ = on ? (options_ | option) : (options_ & ~unsigned{option}); }

    std::string name_;
    int column_;
    int line_;
    int width_;
    int height_;
    TElementContent content_;
    TAlignment alignment_;
    TFrame frame_;
    unsigned options_;
};

enum class TBandKind : std::uint8_t { Header, DetailHeader, Detail, DetailFooter, Footer };
// A fixed band keeps its height; a growing one becomes tall enough for its
// auto-height elements.
enum class TBandSizing : std::uint8_t { Fixed, Grows };

class TTextBand {
public:
    TTextBand(std::string name, TBandKind kind, int height, TFrame frame, TBandSizing sizing,
              std::vector<TTextElement> elements);

    const std::string& Name() const { return name_; }
    TBandKind Kind() const { return kind_; }
    // The designed height; a growing band starts from it at every layout.
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }
    void Grow(int lines) { height_ += lines; }
    TFrame Frame() const { return frame_; }
    void SetFrame(TFrame frame) { frame_ = frame; }
    bool Grows() const { return sizing_ == TBandSizing::Grows; }

    const std::vector<TTextElement>& Elements() const { return elements_; }
    std::vector<TTextElement>& Elements() { return elements_; }
    TTextElement* FindElement(std::string_view name);
    const TTextElement* FindElement(std::string_view name) const;

private:
    std::string name_;
    TBandKind kind_;
    int height_;
    TFrame frame_;
    TBandSizing sizing_;
    std::vector<TTextElement> elements_;
};

class TTextTemplate {
public:
    // An empty template without a name: nothing to lay out.
    TTextTemplate() = default;
    TTextTemplate(std::string name, std::vector<TTextBand> bands);

    const std::string& Name() const { return name_; }
    const std::vector<TTextBand>& Bands() const { return bands_; }
    // A band or an element by name; an unknown name raises ETextLayoutError.
    TTextBand& Band(std::string_view name);
    const TTextBand& Band(std::string_view name) const;
    TTextElement& Element(std::string_view name);
    const TTextElement& Element(std::string_view name) const;
    TTextElement* FindElement(std::string_view name);
    const TTextElement* FindElement(std::string_view name) const;

    // The rows the template reads; not owned. Without data the template
    // lays out its header and footer bands only. With data: the header,
    // the detail header, the detail band once per row, the detail footer,
    // the footer. The other bands read the data's current row (its first
    // once the data has been read to its end).
    void SetData(const data::TDataSet* rows) { data_ = rows; }
    const data::TDataSet* Data() const { return data_; }

private:
    const TTextElement* Placed(std::string_view name) const;

    std::string name_;
    std::vector<TTextBand> bands_;
    // Where each element stood when the template was made, found by the
    // hash of its name (open addressing: the band in the high half, the
    // element in the low half, plus one; 0 for a free slot). A place is
    // checked against the name at every look-up, and a name not found at a
    // place is looked for in every band, so a band changed since is still
    // searched as a whole.
    std::vector<std::uint32_t> places_;
    const data::TDataSet* data_ = nullptr;
};

// The lines of a text document being laid out: at most kDocumentWidth
// characters each, blanks where nothing was drawn, each as long as the
// rightmost character drawn on it.
class TTextCanvas {
public:
    int LineCount() const { return static_cast<int>(lengths_.size()); }
    std::string_view Line(int line) const;
    std::vector<std::string> Lines() const;
    // Makes sure the canvas has at least `count` lines.
    void Extend(int count);
    // Writes text at (line, column), replacing what is there and extending
    // the line with blanks; characters right of lastColumn (and of the
    // document's last column) are cut.
    void Put(int line, int column, std::string_view text, int lastColumn = kDocumentWidth - 1);
    void PutChar(int line, int column, char c);
    // Writes `count` times c from (line, column) on, as Put does.
    void Fill(int line, int column, int count, char c);

private:
    // The `count` characters of the line from `column` on (0 <= column,
    // column + count <= kDocumentWidth), the line extended to them.
    char* Span(int line, int column, int count);

    std::string cells_;  // LineCount() rows of kDocumentWidth characters
    std::vector<std::uint8_t> lengths_;
};

// Draws one band with its top at `top` and returns its height: the
// designed one, or more for a growing band. `row` is the data row the
// column elements read, or -1 for none.
int LayoutBand(const TTextBand& band, const data::TDataSet* rows, int row, TTextCanvas& canvas, int top,
               const TCurrencyFormat& currency);
// Lays out a template from line `top` on and returns the line below it.
int LayoutTemplate(const TTextTemplate& textTemplate, TTextCanvas& canvas, int top, const TCurrencyFormat& currency);

// A document: templates laid out one after the other. The templates are
// referenced, not copied: they are laid out in the state they have when
// the text is asked for.
class TTextDocument {
public:
    TTextDocument() = default;
    TTextDocument(std::initializer_list<const TTextTemplate*> templates) : templates_(templates) {}

    void Add(const TTextTemplate& textTemplate) { templates_.push_back(&textTemplate); }
    void SetCurrencyFormat(TCurrencyFormat currency) { currency_ = std::move(currency); }

    // The laid-out lines without the blank lines at the start and at the end.
    std::vector<std::string> Lines() const;
    // The lines, each followed by CR LF: the bytes of the document's file.
    std::string Text() const;

private:
    TTextCanvas LaidOut() const;

    std::vector<const TTextTemplate*> templates_;
    TCurrencyFormat currency_;
};

}  // namespace plexa::rendering
