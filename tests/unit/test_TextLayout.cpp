/*
 * Checks how bands of framed text elements become plain character lines, and how column values
 * become text. It goes from the small steps to the whole: breaking and aligning a text, drawing
 * one band on a canvas, growing bands, then templates with data and the finished document text.
 * Small helpers build elements and bands and draw a single band, so the expected pictures can be
 * written out as strings. Values are formatted in separate tables at the end, where malformed
 * masks and frames must be refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataSet.h"
#include "platform/Cp1251.h"
#include "rendering/TextLayout.h"
#include "rendering/ValueFormat.h"
#include "support/DataSetRows.h"

namespace {

using namespace plexa::rendering;
using plexa::data::TDataSet;
using plexa::data::TVariant;
using Lines = std::vector<std::string>;

// A line of the given characters: L("|", 3, ' ') is "|   ".
std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// The defaults describe the plainest element, left aligned with no frame and no options, so a case
// names only what it is about. Column and line count from 0 within the band.
TTextElement El(const char* name, int column, int line, int width, int height, TElementContent content,
                TAlignment align = TAlignment::Left, TFrame frame = "", unsigned options = eoNone) {
    return TTextElement(name, column, line, width, height, std::move(content), align, frame, options);
}

// The height is the designed one: a fixed band keeps it and a growing band uses it as its minimum.
TTextBand Band(int height, TFrame frame, std::vector<TTextElement> elements, TBandSizing sizing = TBandSizing::Fixed,
               TBandKind kind = TBandKind::Header) {
    return TTextBand("band", kind, height, frame, sizing, std::move(elements));
}

// The lines of one band drawn alone, with the band's height.
Lines Draw(const TTextBand& band, const TDataSet* rows = nullptr, int row = -1, int* height = nullptr) {
    TTextCanvas canvas;
    const int h = LayoutBand(band, rows, row, canvas, 0, TCurrencyFormat{});
    if (height) *height = h;
    return canvas.Lines();
}

// --- Text lines: line breaks and the wrap rule

struct LinesCase {
    std::string_view text;
    int width;
    bool wrap;
    Lines expected;
    const char* why;
};

// To wrap, the text takes up to width characters and looks at the next one. For "abc def ghi" in 7
// the next is a blank, so "abc def" stays whole. For "abc defgh" it is "g", so the piece goes back
// to its last blank and gives "abc". With no blank to go back to, the cut is at the width. Blanks
// around a cut are dropped. A width of 0 must give no lines, as no piece could ever take a
// character.
TEST(TextLayout, TextLinesFollowLineBreaksAndTheWrapRule) {
    const LinesCase cases[] = {
        {"", 10, false, {}, "an empty text has no lines"},
        {"", 10, true, {}, "also with wrap"},
        {"one\r\ntwo\rthree\nfour", 10, false, {"one", "two", "three", "four"}, "CR LF, CR and LF all break"},
        {"one\r\n", 10, false, {"one"}, "a break at the very end starts no line"},
        {"a\r\n\r\nb", 10, false, {"a", "", "b"}, "an empty line between stays without wrap"},
        {"a\r\n\r\nb", 10, true, {"a", "b"}, "with wrap an empty line has no piece"},
        {"abcdefgh", 4, false, {"abcdefgh"}, "without wrap a long line stays whole (alignment cuts it)"},
        {"abc def ghi", 7, true, {"abc def", "ghi"}, "the character after the piece is a blank: no cut"},
        {"abc defgh", 7, true, {"abc", "defgh"}, "a word would be split: the piece ends at its last blank"},
        {"abc def", 5, true, {"abc", "def"}, "the blank at the cut is dropped"},
        {"abcdefghij", 4, true, {"abcd", "efgh", "ij"}, "a word longer than the width is cut at the width"},
        {"a bcdef", 4, true, {"a", "bcde", "f"}, "a blank as the second character still cuts; the rest is cut at the width"},
        {"   lead", 10, true, {"lead"}, "blanks in front of a piece are skipped"},
        {"   lead", 10, false, {"   lead"}, "without wrap they stay"},
        {"word1    word2", 7, true, {"word1", "word2"}, "blanks at a break vanish on both sides"},
        {"ab cd", 2, true, {"ab", "cd"}, "exact fit followed by a blank"},
        {"ab    ЕИК 1"_w, 6, true, {"ab", std::string("ЕИК 1"_w)}, "fill blanks up to the width and the leading blank go"},
        {"abcdef ЕИК 1"_w, 6, true, {"abcdef", std::string("ЕИК 1"_w)}, "no fill: the identifier follows after its own blank"},
        {"x y", 0, true, {}, "no text area, no lines"},
    };
    for (const LinesCase& c : cases) EXPECT_EQ(TextLines(c.text, c.width, c.wrap), c.expected) << c.why;
}

struct AlignCase {
    std::string_view line;
    int width;
    TAlignment align;
    std::string_view expected;
};

// Right and centred lines are filled to the full width, and left ones are not, which matters when
// elements overlap. Right alignment of "ab" in 5 puts 5 - 2 = 3 blanks in front. A line that is
// too long loses its end under each alignment, so the beginning stays readable.
TEST(TextLayout, AlignmentPadsRightAndCentreToTheWidth) {
    const AlignCase cases[] = {
        {"ab", 5, TAlignment::Left, "ab"},
        {"ab", 5, TAlignment::Right, "   ab"},
        {"ab", 5, TAlignment::Centre, " ab  "},   // (5 - 2) / 2 = 1 in front, the odd blank behind
        {"abc", 6, TAlignment::Centre, " abc  "},
        {"abc", 7, TAlignment::Centre, "  abc  "},
        {"", 3, TAlignment::Right, "   "},
        {"", 3, TAlignment::Centre, "   "},
        {"abcdef", 4, TAlignment::Left, "abcd"},
        {"abcdef", 4, TAlignment::Right, "abcd"},
        {"abcdef", 4, TAlignment::Centre, "abcd"},
    };
    for (const AlignCase& c : cases)
        EXPECT_EQ(AlignLine(c.line, c.width, c.align), c.expected) << '"' << c.line << "\" in " << c.width;
}

// --- Frames, text area, drawing order

struct BandCase {
    // Printed on failure, where it names the rule that was broken.
    const char* why;
    TTextBand band;
    Lines expected;
};

// Elements are drawn in the order they are listed, so a later one overwrites an earlier one, and
// the band's own frame is drawn after them. In the case of three neighbours the right side of the
// first is column 2 and the left side of the third is column 6; the bottom run covers columns 0 to
// 8 and gets "+" at those two. In the case cut at the inner edge, columns 70 to 78 leave room for
// the left side and eight characters, and the element's right side is lost.
TEST(TextLayout, FramesTextAreaAndDrawingOrder) {
    const std::string blank78 = Repeat(' ', 78);
    const BandCase cases[] = {
        {"a frame on all sides: + at the corners, | on the lines between",
         Band(3, "", {El("e", 0, 0, 4, 3, Text("ab"), TAlignment::Left, "LRTB")}),
         {"+--+", "|ab|", "+--+"}},
        {"runs meet the framed sides of neighbours at +",
         Band(2, "", {El("a", 0, 0, 3, 2, Text(""), TAlignment::Left, "RB"),
                      El("b", 3, 0, 3, 2, Text(""), TAlignment::Left, "B"),
                      El("c", 6, 0, 3, 2, Text(""), TAlignment::Left, "LB")}),
         {"  |   |", "--+---+--"}},
        {"the band's frame comes last: | on the lines without a band run, also over an element's run",
         Band(3, "LRT", {El("e", 1, 1, 78, 2, Text("x"), TAlignment::Left, "B")}),
         {"+" + Repeat('-', 78) + "+", "|x" + Repeat(' ', 77) + "|", "|" + Repeat('-', 78) + "|"}},
        {"a band framed at the bottom only is one run across the 80 columns",
         Band(1, "B", {}), {Repeat('-', 80)}},
        {"text area less the frame: centred in width - L - R",
         Band(1, "", {El("e", 0, 0, 7, 1, Text("abc"), TAlignment::Centre, "LR")}), {"| abc |"}},
        {"text area starts one line lower under a top frame; lines beyond it are not shown",
         Band(3, "", {El("e", 0, 0, 3, 3, Text("a\nb\nc"), TAlignment::Left, "TB")}), {"---", "a", "---"}},
        {"right alignment writes blanks that replace what was drawn before",
         Band(1, "", {El("a", 0, 0, 6, 1, Text("xxxxxx")), El("b", 0, 0, 6, 1, Text("ab"), TAlignment::Right)}),
         {"    ab"}},
        {"left alignment writes only its characters; an empty text draws nothing",
         Band(1, "", {El("a", 0, 0, 6, 1, Text("xxxxxx")), El("b", 0, 0, 6, 1, Text("ab")),
                      El("c", 0, 0, 6, 1, Text(""), TAlignment::Right)}),
         {"abxxxx"}},
        {"a hidden element takes no part",
         Band(1, "", {El("a", 0, 0, 6, 1, Text("shown")), El("b", 0, 0, 6, 1, Text("HIDDEN"), TAlignment::Left, "",
                                                               eoHidden)}),
         {"shown"}},
        {"an element's frame and text are cut at the band's inner edge (column 78 under R)",
         Band(3, "LR", {El("e", 70, 0, 15, 3, Text("abcdefghijklm"), TAlignment::Left, "LRTB")}),
         {"|" + Repeat(' ', 69) + "+" + Repeat('-', 8) + "|", "|" + Repeat(' ', 69) + "|abcdefgh|",
          "|" + Repeat(' ', 69) + "+" + Repeat('-', 8) + "|"}},
        {"text never passes column 79",
         Band(1, "", {El("e", 75, 0, 10, 1, Text("abcdefghij"))}), {Repeat(' ', 75) + "abcde"}},
        {"a band line nothing is drawn on stays empty",
         Band(3, "", {El("e", 0, 2, 3, 1, Text("end"))}), {"", "", "end"}},
    };
    // Lines are compared without padding: a line ends at the last character drawn on it, so blanks
    // at its end mean that something wrote them.
    for (const BandCase& c : cases) EXPECT_EQ(Draw(c.band), c.expected) << c.why;
}

// The first three lines of a cash receipt order: elements cut by the
// band's inner edges, runs meeting at "+", centred title.
TEST(TextLayout, OrderHeadLinesLikeTheDocument) {
    TTextBand band("head", TBandKind::Header, 3, "LRT", TBandSizing::Fixed,
                   {El("title", 1, 1, 34, 2, Text("ПРИХОДЕН КАСОВ ОРДЕР"_w), TAlignment::Centre, "RB"),
                    El("number", 35, 1, 20, 2, Text(" номер:0000000012"_w), TAlignment::Left, "B"),
                    El("date", 55, 1, 24, 2, Text(" дата:05.03.2024 г."_w), TAlignment::Left, "LB")});
    const std::string_view expected[] = {
        "+------------------------------------------------------------------------------+",
        "|      ПРИХОДЕН КАСОВ ОРДЕР       | номер:0000000012   | дата:05.03.2024 г.    |"_w,
        "|---------------------------------+--------------------+-----------------------|",
    };
    EXPECT_EQ(Draw(band), Lines(std::begin(expected), std::end(expected)));
}

// --- Heights

TEST(TextLayout, AutoHeightGrowsABandAndAFixedBandKeepsItsHeight) {
    struct HeightCase {
        const char* why;
        TTextBand band;
        int height;
        Lines lines;
    };
    // One element designed a single line high but with three lines of text, so the cases differ
    // only in sizing and frames. With a top frame on the element the band needs 1 + 3 = 4 lines,
    // and with a bottom frame on the band 3 + 1 = 4.
    const auto tall = [](TBandSizing sizing, TFrame bandFrame, TFrame elementFrame) {
        return Band(1, bandFrame, {El("e", 0, 0, 3, 1, Text("a\nb\nc"), TAlignment::Left, elementFrame, eoAutoHeight)},
                    sizing);
    };
    // Growth needs both sides: the element must have eoAutoHeight and the band must be allowed to
    // grow. In the wrapped case "ab cd ef" in a width of 4 breaks into three pieces, so the band
    // of one line becomes three, and the pieces start at the element's column 2.
    const HeightCase cases[] = {
        {"the band grows to the element's three lines", tall(TBandSizing::Grows, "", ""), 3, {"a", "b", "c"}},
        {"and one more for its own bottom frame", tall(TBandSizing::Grows, "B", ""), 4,
         {"a", "b", "c", Repeat('-', 80)}},
        {"an element's own frame lines add to its height", tall(TBandSizing::Grows, "", "T"), 4,
         {"---", "a", "b", "c"}},
        {"a fixed band keeps its one line", tall(TBandSizing::Fixed, "", ""), 1, {"a"}},
        {"a growing band never shrinks below its designed height",
         Band(3, "", {El("e", 0, 0, 3, 1, Text("a"), TAlignment::Left, "", eoAutoHeight)}, TBandSizing::Grows), 3,
         {"a", "", ""}},
        {"a hidden auto-height element does not grow the band",
         Band(1, "", {El("e", 0, 0, 3, 1, Text("a\nb"), TAlignment::Left, "", eoAutoHeight | eoHidden)},
              TBandSizing::Grows),
         1, {""}},
        {"wrapped lines count for the height",
         Band(1, "", {El("e", 2, 0, 4, 1, Text("ab cd ef"), TAlignment::Left, "", eoWrap | eoAutoHeight)},
              TBandSizing::Grows),
         3, {"  ab", "  cd", "  ef"}},
    };
    for (const HeightCase& c : cases) {
        int height = 0;
        // Height and lines come from the same drawing, so a height that does not fit the picture
        // would be noticed.
        const Lines lines = Draw(c.band, nullptr, -1, &height);
        EXPECT_EQ(height, c.height) << c.why;
        EXPECT_EQ(lines, c.lines) << c.why;
    }
}

// --- Templates with data

using plexa::test::Rows;

TEST(TextLayout, ATemplateLaysOutItsBandsInOrderAndGrowsEachRowAfresh) {
    // The text column is 5 wide, so the first row wraps into "one", "two" and "three", while
    // "four" fits on one line. The second row has to return to the designed height of 1; otherwise
    // blank lines would follow it.
    const TDataSet rows = Rows({{"NO"}, {"TEXT"}, {"HEAD"}},
                               {{TVariant(1), TVariant("one two three"), TVariant("H")},
                                {TVariant(2), TVariant("four"), TVariant("H")}});
    // The bands are listed out of order on purpose: their kind decides where they are printed,
    // with the detail band repeated for each row. Column names are matched without regard to case,
    // and a column the data does not have prints as nothing.
    TTextTemplate t("t", {
        TTextBand("footer", TBandKind::Footer, 1, "", TBandSizing::Fixed, {El("f", 0, 0, 10, 1, Text("footer"))}),
        TTextBand("detail", TBandKind::Detail, 1, "", TBandSizing::Grows,
                  {El("no", 0, 0, 2, 1, Column("no")),
                   El("text", 2, 0, 5, 1, Column("TEXT"), TAlignment::Left, "", eoWrap | eoAutoHeight),
                   El("missing", 8, 0, 5, 1, Column("NO_SUCH_COLUMN"))}),
        TTextBand("dfoot", TBandKind::DetailFooter, 1, "", TBandSizing::Fixed, {El("s", 0, 0, 10, 1, Text("sum"))}),
        TTextBand("dhead", TBandKind::DetailHeader, 1, "", TBandSizing::Fixed, {El("c", 0, 0, 10, 1, Text("caption"))}),
        TTextBand("header", TBandKind::Header, 1, "", TBandSizing::Fixed, {El("h", 0, 0, 10, 1, Column("head"))}),
    });
    // The template is given the address of the rows, so they must stay alive until the document
    // has been read or other data is set.
    t.SetData(&rows);
    TTextDocument document{&t};
    const Lines expected = {"H", "caption", "1 one", "  two", "  three", "2 four", "sum", "footer"};
    EXPECT_EQ(document.Lines(), expected);

    // Without data only the header and the footer are laid out; the column
    // of the header then prints empty.
    t.SetData(nullptr);
    // The header does take a line, but it is blank, and the document drops blank lines at its
    // start. The next case loses its header line for the same reason.
    EXPECT_EQ(document.Lines(), (Lines{"footer"}));

    // With data but no rows: header, detail header, detail footer, footer.
    const TDataSet empty = Rows({{"NO"}, {"TEXT"}, {"HEAD"}}, {});
    t.SetData(&empty);
    EXPECT_EQ(document.Lines(), (Lines{"caption", "sum", "footer"}));
}

TEST(TextLayout, TheDocumentIsLaidOutInTheTemplatesStateWhenItsTextIsAsked) {
    TTextTemplate a("a", {TTextBand("b", TBandKind::Header, 2, "", TBandSizing::Fixed,
                                    {El("title", 0, 0, 20, 1, Text("")), El("x", 0, 1, 20, 1, Text("x"))})});
    // The document refers to the template and does not copy it, so the same one may be listed
    // twice and prints twice.
    TTextDocument document{&a, &a};
    a.Element("title").SetText("first");
    EXPECT_EQ(document.Lines(), (Lines{"first", "x", "first", "x"}));
    a.Element("title").SetText("second");
    a.Element("x").SetHidden(true);
    // A hidden element leaves its line in the band empty. That gives "second", "", "second", "",
    // and only the last blank line is dropped, because the other stands between texts.
    EXPECT_EQ(document.Lines(), (Lines{"second", "", "second"}));
    // An unknown name throws, so a misspelt element or band is noticed at the lookup.
    EXPECT_THROW(a.Element("nothing"), ETextLayoutError);
    EXPECT_THROW(a.Band("nothing"), ETextLayoutError);
}

TEST(TextLayout, TheFileDropsBlankLinesAtBothEndsAndEndsEveryLineWithCrLf) {
    TTextTemplate t("t", {TTextBand("b", TBandKind::Header, 6, "", TBandSizing::Fixed,
                                    {El("top", 0, 0, 5, 1, Text("   ")), El("one", 0, 1, 10, 1, Text("Сума"_w)),
                                     El("two", 0, 3, 10, 1, Text("two")), El("end", 0, 4, 5, 1, Text("  "))})});
    TTextDocument document{&t};
    EXPECT_EQ(document.Text(), std::string("Сума"_w) + "\r\n\r\ntwo\r\n");
    // The Cyrillic letters are single Windows-1251 bytes.
    EXPECT_EQ(document.Text().substr(0, 4), "\xD1\xF3\xEC\xE0");
    // A document without templates gives an empty text and not a single line break.
    TTextDocument nothing;
    EXPECT_EQ(nothing.Text(), "");
}

// --- Column values

struct ValueCase {
    TVariant value;
    TValueFormat format;
    std::string_view expected;
    const char* why;
};

// The kind of value is settled before its format: null and unassigned values give nothing, and
// texts pass through without the mask. In a mask "0" always shows a digit and "#" only a needed
// one, so 0.5 is ".50" under "#.00" and 5 is "05.0" under "00.0". The sign is decided after
// rounding, so -0.001 with two decimals prints as "0.00".
TEST(ValueFormat, ColumnValuesFollowTheirFormat) {
    const auto mask = [](const char* m) { return TValueFormat::Mask(m); };
    // The argument is the number of significant digits, not of decimals: ten digits turn
    // 123456789012.5 into 123456789000. The default of 16 hides the binary error of 0.1 + 0.2,
    // which would otherwise show in the 17th digit.
    const auto general = [](int digits) { return TValueFormat::General(digits); };
    // Constant, so the blank-if-zero case works on a result of its own and leaves this format as
    // it is.
    const TValueFormat cur = TValueFormat::Currency();
    const ValueCase cases[] = {
        {TVariant::null(), {}, "", "null is empty"},
        {TVariant(), mask("#0.00"), "", "an unassigned value too"},
        {TVariant(0.0), mask("#0.00").BlankIfZero(), "", "blank if zero"},
        {TVariant(0.0), mask("#0.00"), "0.00", "zero without the note"},
        {TVariant(0), TValueFormat().BlankIfZero(), "", "an integer zero"},
        {TVariant("  "), TValueFormat().BlankIfZero(), "", "a text of blanks"},
        {TVariant(""), TValueFormat().BlankIfZero(), "", "an empty text"},
        {TVariant("0"), TValueFormat().BlankIfZero(), "0", "a text is no number"},
        {TVariant("abc"), mask("#0.00"), "abc", "texts are shown as they are"},
        {TVariant(12.346), mask("#0.00"), "12.35", "two decimals"},
        {TVariant(1.5), mask("#0.000"), "1.500", "zeros are always shown"},
        {TVariant(2.71828), mask("#0.0000"), "2.7183", "four decimals"},
        {TVariant(7), mask("#0.00"), "7.00", "integers take the mask"},
        {TVariant(0.5), mask("#.00"), ".50", "# in front shows no zero"},
        {TVariant(5.0), mask("00.0"), "05.0", "0 in front always shows"},
        {TVariant(3.1), mask("#0.0#"), "3.1", "# behind only when needed"},
        {TVariant(3.14159), mask("#0.0#"), "3.14", "# behind when needed"},
        {TVariant(-3.5), mask("#0.00"), "-3.50", "negative"},
        {TVariant(-0.001), mask("#0.00"), "0.00", "rounds to zero: no sign"},
        {TVariant(1234567.0), mask("#0.00"), "1234567.00", "no grouping"},
        {TVariant(0.1 + 0.2), {}, "0.3", "general: 16 significant digits"},
        {TVariant(1.0 / 3.0), {}, "0.3333333333333333", "16 digits, no more"},
        {TVariant(100.0), {}, "100", "no trailing zeros, no point"},
        {TVariant(-2.5), {}, "-2.5", "negative"},
        {TVariant(1e20), {}, "100000000000000000000", "no exponent"},
        {TVariant(1.5e-7), {}, "0.00000015", "no exponent below one either"},
        {TVariant(42), {}, "42", "integers as they are"},
        {TVariant(plexa::data::TCurrency::fromDouble(12.5)), {}, "12.5", "a fixed-point column"},
        {TVariant(123456789012.5), general(10), "123456789000", "ten digits"},
        {TVariant(1234.5678), general(10), "1234.5678", "ten digits are enough"},
        {TVariant(0.0), {}, "0", "zero"},
        {TVariant(1234.5), cur, "1 234.50 лв."_w, "currency: grouping, decimals, symbol"},
        {TVariant(1234567.891), cur, "1 234 567.89 лв."_w, "several groups"},
        {TVariant(-12.0), cur, "-12.00 лв."_w, "negative"},
        {TVariant(-0.004), cur, "0.00 лв."_w, "rounds to zero: no sign"},
        {TVariant(0.0), cur.BlankIfZero(), "", "blank if zero"},
    };
    // The default currency format is what the expected texts rely on: a blank between groups, two
    // decimals and the symbol behind the number.
    for (const ValueCase& c : cases)
        EXPECT_EQ(FormatValue(c.value, c.format, TCurrencyFormat{}), c.expected) << c.why;
}

TEST(ValueFormat, CurrencyFollowsTheRegionalFormatAndMasksAreChecked) {
    // Each field differs from the default in turn: the symbol moves to the front but keeps a blank
    // between, the grouping disappears and three decimals are written, so 1234.5 becomes "EUR
    // 1234.500".
    TCurrencyFormat euro;
    euro.symbol = "EUR";
    euro.symbolAfter = false;
    euro.groupSeparator = "";
    euro.decimals = 3;
    EXPECT_EQ(FormatCurrency(1234.5, euro), "EUR 1234.500");
    // A value that is not a number has no digits to lay out, so it is written as a word.
    EXPECT_EQ(FormatGeneral(NAN), "NAN");
    // Masks and frames are checked when they are made, so a wrong one fails while the template is
    // built and not when a document is printed. A comma for grouping and a second point are both
    // refused, and so is a frame letter outside L, R, T and B.
    EXPECT_THROW(TValueFormat::Mask("#,##0.00"), ETextLayoutError);
    EXPECT_THROW(TValueFormat::Mask("0.0.0"), ETextLayoutError);
    EXPECT_THROW(TFrame("LX"), ETextLayoutError);
}

}  // namespace
