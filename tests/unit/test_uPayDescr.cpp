// The designation of a payment document: every invoice prefix of both
// designation eras, the preference among the cash documents, the leading
// comma, the comment fallback and the mark of a document that is not active;
// and the short form of a loaded document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DataSet.h"
#include "payments/uPayDescr.h"
#include "platform/Cp1251.h"

namespace {

using namespace plexa;
using namespace plexa::payments;

// Fills just the invoice side and marks the document active. The cash document numbers keep their
// defaults, which count as none, so a test that wants one sets it on the result.
TDesignationParts Invoice(double number, char secondType, char flag2007, char invoiceType) {
    TDesignationParts parts;
    parts.InvoiceNum = number;
    parts.SecondInvType = secondType;
    parts.Flag2007 = flag2007;
    parts.InvoiceType = invoiceType;
    parts.Anul = 'A';
    return parts;
}

// With flag 'F' the full form keeps the letter that tells 'D' from 'O'; with 'T' both collapse
// into one prefix. The short form ignores the flag: type 'B', 'T', 'D' gives "ДИ 125 " in full but
// "ДДИ 125 " in short. A flag of '\0' behaves like 'T', and an unknown second type leaves the bare
// number.
TEST(PayDescr, EveryInvoicePrefixByKindAndDesignationEra) {
    const struct {
        char secondType, flag2007, invoiceType;
        std::string full, shortForm;
    } cases[] = {
        {'A', 'F', 'D', std::string("ДФ 125 "_w), std::string("ДФ 125 "_w)},
        {'A', 'F', 'O', std::string("ОФ 125 "_w), std::string("ОФ 125 "_w)},
        {'A', 'T', 'D', std::string("Ф 125 "_w), std::string("ДФ 125 "_w)},
        {'A', 'T', 'O', std::string("Ф 125 "_w), std::string("ОФ 125 "_w)},
        {'B', 'F', 'D', std::string("ДДИ 125 "_w), std::string("ДДИ 125 "_w)},
        {'B', 'F', 'O', std::string("ДИ 125 "_w), std::string("ДИ 125 "_w)},
        {'B', 'T', 'D', std::string("ДИ 125 "_w), std::string("ДДИ 125 "_w)},
        {'C', 'F', 'D', std::string("ДКИ 125 "_w), std::string("ДКИ 125 "_w)},
        {'C', 'F', 'O', std::string("КИ 125 "_w), std::string("КИ 125 "_w)},
        {'C', '\0', 'D', std::string("КИ 125 "_w), std::string("ДКИ 125 "_w)},
        {'X', 'F', 'D', "125 ", "125 "},
        {'\0', 'T', 'D', "125 ", "125 "},
    };
    for (const auto& c : cases) {
        const TDesignationParts parts = Invoice(125, c.secondType, c.flag2007, c.invoiceType);
        // The blank after the number belongs to the expected text even when no cash document
        // follows, so the result is not trimmed at its end.
        EXPECT_EQ(Designation(parts, TDesignationStyle::Full), c.full)
            << c.secondType << c.flag2007 << c.invoiceType;
        EXPECT_EQ(Designation(parts, TDesignationStyle::Short), c.shortForm)
            << c.secondType << c.flag2007 << c.invoiceType;
    }
}

// A document shows at most one cash number, the first in this order that counts. The short form
// knows no РКО, so a document with nothing but that number comes out empty there.
TEST(PayDescr, OneCashDocumentByPreference) {
    // Receipt, cash receipt order, receipt for a non-cash payment, cash
    // payment order; -1 is none, and the last two count only above 0.
    const struct {
        // The fields stand in order of preference. To reach a later one, a case must rule out
        // those before it, which is why 0 in the third place falls through to РКО 8 while 0 in the
        // second place gives a number.
        double pkw, pko, bo, rko;
        std::string full, shortForm;
    } cases[] = {
        {5, 6, 7, 8, std::string("ПКВ 5"_w), std::string("ПКВ 5"_w)},
        {-1, 6, 7, 8, std::string("ПК"_w) + "O 6", std::string("ПК"_w) + "O 6"},
        {-1, 0, 7, 8, std::string("ПК"_w) + "O 0", std::string("ПК"_w) + "O 0"},
        {-1, -1, 7, 8, std::string("РБП 7"_w), std::string("РБП 7"_w)},
        {-1, -1, 0, 8, std::string("РКО 8"_w), ""},
        {-1, -1, -1, 8, std::string("РКО 8"_w), ""},
        {-1, -1, -1, 0, "", ""},
        {0, -1, -1, -1, std::string("ПКВ 0"_w), std::string("ПКВ 0"_w)},
    };
    for (const auto& c : cases) {
        // New parts for each case, with the invoice number left at its default of none. The
        // expected texts therefore start at the cash prefix, without the comma that would follow
        // an invoice.
        TDesignationParts parts;
        parts.PKWNum = c.pkw, parts.PKONum = c.pko, parts.BONum = c.bo, parts.RKONum = c.rko;
        // Any other value would put the mark "А " before the text.
        parts.Anul = 'A';
        EXPECT_EQ(Designation(parts, TDesignationStyle::Full), c.full) << c.pkw << c.pko << c.bo << c.rko;
        EXPECT_EQ(Designation(parts, TDesignationStyle::Short), c.shortForm) << c.pkw << c.pko << c.bo << c.rko;
    }
}

// Compares raw cp1251 bytes, because a Latin O and a Cyrillic О look the same in source text and a
// mix-up would go unnoticed. The blank after each escape also ends it: a hex digit in that place
// would be read as part of the escape.
TEST(PayDescr, TheLettersAreTheOnesTheOtherProgramsWrite) {
    TDesignationParts parts = Invoice(125, 'A', 'T', 'D');
    parts.PKONum = 77;
    // "Ф 125 , ПКO 77" with a Latin O (0x4F) after ПК; ПКВ, РБП and РКО
    // are Cyrillic throughout.
    EXPECT_EQ(Designation(parts, TDesignationStyle::Full), "\xD4 125 , \xCF\xCA\x4F 77");
    // From here the document has no invoice and is not active, so each result is the mark, a blank
    // and one cash document.
    parts.Anul = 'B';
    parts.InvoiceNum = -1;
    parts.PKONum = -1;
    parts.PKWNum = 3;
    EXPECT_EQ(Designation(parts, TDesignationStyle::Full), "\xC0 \xCF\xCA\xC2 3") << "Cyrillic А, then ПКВ";
    // The number just tested must be cleared before the next is set, or it would still win by
    // preference.
    parts.PKWNum = -1;
    parts.BONum = 4;
    EXPECT_EQ(Designation(parts, TDesignationStyle::Full), "\xC0 \xD0\xC1\xCF 4");
    parts.BONum = -1;
    parts.RKONum = 9;
    EXPECT_EQ(Designation(parts, TDesignationStyle::Full), "\xC0 \xD0\xCA\xCE 9");
}

// The mark stands before whatever else the designation holds, and the comment is used when no
// document number is present. The second half changes one object step by step, so each expectation
// depends on the assignments above it.
TEST(PayDescr, MarkCommentAndEmptyDocuments) {
    TDesignationParts cancelled;
    cancelled.PKONum = 78;
    cancelled.Anul = 'B';
    EXPECT_EQ(Designation(cancelled, TDesignationStyle::Full), std::string("А ПК"_w) + "O 78")
        << "the leading comma became a blank and was trimmed away";

    // No number, no comment and an active document: there is nothing to designate, and the result
    // is empty rather than an error.
    TDesignationParts nothing;
    nothing.Anul = 'A';
    EXPECT_EQ(Designation(nothing, TDesignationStyle::Full), "");
    nothing.HasComment = true;
    EXPECT_EQ(Designation(nothing, TDesignationStyle::Full), "") << "an empty comment";
    nothing.Comment = "Анулиран документ - грешка"_w;
    EXPECT_EQ(Designation(nothing, TDesignationStyle::Full), nothing.Comment);
    EXPECT_EQ(Designation(nothing, TDesignationStyle::Short), "") << "no comment in the short form";
    // 'C' is marked just as 'B' is; the mark does not tell the inactive states apart.
    nothing.Anul = 'C';
    EXPECT_EQ(Designation(nothing, TDesignationStyle::Full), std::string("А "_w) + nothing.Comment);
    nothing.Comment.clear();
    EXPECT_EQ(Designation(nothing, TDesignationStyle::Full), "А "_w);
    EXPECT_EQ(Designation(nothing, TDesignationStyle::Short), "А "_w);
    nothing.Anul = '\0';
    EXPECT_EQ(Designation(nothing, TDesignationStyle::Short), "А "_w) << "only 'A' is active";
}

// The full form writes the number as it stands, 12.5 included, while the short form prints no
// decimals, so 12.5 becomes 12 and 13.5 would become 14. The seven-digit numbers guard against a
// format with six significant digits, which would switch to an exponent.
TEST(PayDescr, NumbersAsTheColumnOrWithNoDecimals) {
    TDesignationParts parts = Invoice(1000125, 'A', 'T', 'D');
    parts.PKONum = 2000077;
    EXPECT_EQ(Designation(parts, TDesignationStyle::Full), std::string("Ф 1000125 , ПК"_w) + "O 2000077");
    parts.InvoiceNum = 12.5;
    EXPECT_EQ(Designation(parts, TDesignationStyle::Full), std::string("Ф 12.5 , ПК"_w) + "O 2000077");
    EXPECT_EQ(Designation(parts, TDesignationStyle::Short), std::string("ДФ 12 , ПК"_w) + "O 2000077")
        << "%.0f rounds half to even";
}

// A row of Invoices in memory with the given columns.
data::TDataSet Row(const std::vector<std::pair<std::string, data::TVariant>>& columns) {
    data::TDataSet row;
    std::vector<data::TFieldDef> defs;
    std::vector<data::TVariant> values;
    for (const auto& [name, value] : columns) {
        // Names and values are pushed in step, so the value at an index belongs to the definition
        // at the same index. Only the name is given here; the type travels with the value.
        defs.push_back({name});
        values.push_back(value);
    }
    row.setFieldDefs(std::move(defs));
    row.appendRow(std::move(values));
    // Leaves the data set active and on its single row, ready for the reader.
    row.first();
    row.setActive(true);
    return row;
}

// Goes through the column names instead of ready parts, and so covers what the row adds: NULL
// numbers, absent columns, letter case and a row that holds no document.
TEST(PayDescr, DocumentDesignationOfARow) {
    const data::TVariant null = data::TVariant::null();
    const data::TDataSet invoice = Row({{"IN_ID", int32_t{7}},
                                        {"IN_INVOICENUM", 125.0},
                                        {"IN_PKWNUM", -1.0},
                                        {"IN_PKONUM", 77.0},
                                        {"IN_BONUM", -1.0},
                                        {"IN_RKONUM", -1.0},
                                        {"IN_FLAG2007", "T"},
                                        {"IN_SECONDINVTYPE", "A"},
                                        {"IN_INVOICETYPE", "D"},
                                        {"IN_ANUL", "A"},
                                        {"IN_COMMENT", ""}});
    EXPECT_EQ(DocumentDesignation(invoice), std::string("Ф 125 , ПК"_w) + "O 77");

    // Were NULL read as 0, "ПКВ 0" would win here, since that number counts from 0. The comment
    // "x" stays out because a number was found.
    const data::TDataSet nulls = Row({{"IN_ID", int32_t{8}},
                                      {"IN_INVOICENUM", null},
                                      {"IN_PKWNUM", null},
                                      {"IN_PKONUM", null},
                                      {"IN_BONUM", null},
                                      {"IN_RKONUM", 3.0},
                                      {"IN_ANUL", "A"},
                                      {"IN_COMMENT", "x"}});
    EXPECT_EQ(DocumentDesignation(nulls), std::string("РКО 3"_w)) << "a NULL number counts as -1";

    const std::string reason{"Причина"_w};
    // The number columns are absent altogether, which counts as none, and the comment is found
    // although its column name is in another letter case.
    const data::TDataSet commentOnly = Row({{"IN_ID", int32_t{9}}, {"IN_ANUL", "B"}, {"In_Comment", reason}});
    EXPECT_EQ(DocumentDesignation(commentOnly), std::string("А Причина"_w));
    const data::TDataSet noComment = Row({{"IN_ID", int32_t{9}}, {"IN_ANUL", "A"}});
    EXPECT_EQ(DocumentDesignation(noComment), "");

    // Without an id there is no document, so neither the number 5 nor the mark for 'B' may appear.
    EXPECT_EQ(DocumentDesignation(Row({{"IN_ID", null}, {"IN_PKONUM", 5.0}, {"IN_ANUL", "B"}})), "")
        << "a NULL IN_ID";
    // Has columns but no appended row, unlike what Row builds.
    data::TDataSet empty;
    empty.setFieldDefs({{"IN_ID"}, {"IN_PKONUM"}});
    empty.setActive(true);
    EXPECT_EQ(DocumentDesignation(empty), "") << "an empty row";
}

}  // namespace
