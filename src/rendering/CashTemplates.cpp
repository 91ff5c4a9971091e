/*
 * Lays out the cash documents as grids of characters and hands out shared, read-only designs of
 * them. Each Design function builds one template from bands of elements, placed by column, line,
 * width and height within columns 0 to 79. TCashTemplateDesigns holds the results, and the
 * accessors return references into it. The functions at the end adjust a caller's own copy and
 * find elements by name, so an element renamed or moved in a design has to be changed there too.
 * Literals with Cyrillic letters carry _w, plain ASCII ones do not.
 */
#include "rendering/CashTemplates.h"

#include "data/strAndcode.h"
#include "platform/ModuleState.h"
#include "rendering/TemplateNotation.h"

namespace plexa::rendering {

using namespace notation;

namespace {

TTextTemplate DesignKasowOrder() {
    return TTextTemplate("zrKasowOrder", {
        TTextBand("zrKasowOrderHeader", header, 10, "LRT", fixed, {
            // element        col line width height content                        align   frame options
            {"zrlOrder",        1,  1,  34,  2, Text(""),                          centre, "RB", none},
            {"zrlPKONum",      35,  1,  20,  2, Text(" номер:"_w),                 left,   "B",  none},
            {"zrlDate",        55,  1,  24,  2, Text(" дата:"_w),                  left,   "LB", none},
            {"zrlObName",       1,  3,  78,  3, Text(" Организация: "_w),          left,   "B",  none},
            {"zrlPerName",      1,  6,  78,  3, Text(" да се приеме от: "_w),      left,   "B",  wrap},
            {"zrlOrderText",    1,  9,  78,  1, Text(""),                          left,   "",   wrap | autoHeight},
        }),
    });
}

TTextTemplate DesignDetailInfoOld() {
    return TTextTemplate("zrDetailInfoOld", {
        TTextBand("zrDetailInfoOldDetailHeader", detailHeader, 3, "LRTB", fixed, {
            // element          col line width height content                                            align   frame options
            {"zrl_IDCap",         1,  1,   3,  1, Text(" No"),                                          left,   "R", none},
            {"zrl_IDTextCap",     4,  1,  48,  1, Text("Наименование на стоката/услугата."_w),          left,   "R", none},
            {"zrl_IDSumCap",     52,  1,  12,  1, Text("Стойност"_w),                                   centre, "",  none},
            {"zrl_IDDDSCap",     64,  1,   5,  1, Text("ДДС%"_w),                                       centre, "L", none},
            {"zrl_IDLihvaCap",   69,  1,  10,  1, Text("Лихва"_w),                                      centre, "L", none},
        }),
        TTextBand("zrDetailInfoOldDetail", detail, 1, "LR", fixed, {
            {"zrl_ID",            1,  0,   3,  1, Column("ID_No"),                                      right,  "R", none},
            {"zrl_IDText",        4,  0,  48,  1, Column("ID_TEXT"),                                    left,   "R", wrap | autoHeight},
            {"zrl_IDSUM",        52,  0,  12,  1, Column("ID_SUM"),                                     right,  "",  none},
            {"zrl_IDDDS",        64,  0,   5,  1, Column("ID_DDSPercent"),                              right,  "L", none},
            {"zrl_IDLihva",      69,  0,  10,  1, Column("ID_Lihvi"),                                   right,  "L", none},
        }),
    });
}

// Several detail elements occupy the same cells: the ID_ columns and their IDF_ counterparts share
// each place, and column 63 holds three, ID_Lihvi, ID_SUM and IDF_SUM. This design hides none of
// them, so the choice of what a line shows has to be made on the copy. The element order does not
// follow the columns; the positions do: 4, 40, 46, 54, 63 and 75, ending at 78. The header band
// has no left edge of its own, so ZRLabel13 starts at column 0 and brings it, while the detail
// band draws its own and the number cells start at 1.
TTextTemplate DesignDetailInfoNew() {
    return TTextTemplate("zrDetailInfoNew", {
        TTextBand("ZRBand2", detailHeader, 3, "RTB", fixed, {
            // element     col line width height content                                       align   frame options
            {"ZRLabel13",    0,  1,   4,  1, Text(" No"),                                     left,   "LR", none},
            {"ZRLabel19",    4,  1,  36,  1, Text("Наименование на стоката/услугата."_w),     left,   "R",  none},
            {"ZRLabel20",   63,  1,  12,  1, Text("Стойност"_w),                              centre, "R",  none},
            {"ZRLabel25",   75,  1,   4,  1, Text("ДДС%"_w),                                  centre, "",   none},
            {"ZRLabel63",   54,  1,   9,  1, Text("Ед.цена"_w),                               centre, "R",  none},
            {"ZRLabel68",   46,  1,   8,  1, Text("Кол."_w),                                  right,  "R",  none},
            {"ZRLabel69",   40,  1,   6,  1, Text("Мярка"_w),                                 centre, "R",  none},
        }),
        TTextBand("ZRBand3", detail, 1, "LR", grows, {
            {"ZRLabel12",   63,  0,  12,  1, Column("ID_Lihvi", Currency()),                      right,  "R",  wrap},
            {"ZRLabel64",    1,  0,   3,  1, Column("ID_No"),                                     right,  "R",  none},
            {"ZRLabel65",    4,  0,  36,  1, Column("ID_TEXT"),                                   left,   "R",  wrap | autoHeight},
            {"ZRLabel66",   63,  0,  12,  1, Column("ID_SUM", Mask("#0.00").BlankIfZero()),       right,  "R",  wrap},
            {"ZRLabel67",   75,  0,   4,  1, Column("ID_DDSPercent", BlankIfZero()),              right,  "",   none},
            {"ZRLabel70",   40,  0,   6,  1, Column("ID_Measure"),                                left,   "R",  none},
            {"ZRLabel71",   46,  0,   8,  1, Column("ID_Quantity", Mask("#0.000").BlankIfZero()), right,  "R",  none},
            {"ZRLabel72",   54,  0,   9,  1, Column("ID_SinglePrice", Mask("#0.0000").BlankIfZero()), right, "R", none},
            {"ZRLabel59",    4,  0,  36,  1, Column("IDF_ARTICLE"),                               left,   "R",  wrap | autoHeight},
            {"ZRLabel77",   46,  0,   8,  1, Column("IDF_QUANTITY", Mask("#0.00").BlankIfZero()), right,  "R",  none},
            {"ZRLabel79",   54,  0,   9,  1, Column("IDF_SINGLEPRICE", Mask("#0.0000").BlankIfZero()), right, "R", none},
            {"ZRLabel80",   63,  0,  12,  1, Column("IDF_SUM", Mask("#0.00").BlankIfZero()),      right,  "R",  wrap},
            {"ZRLabel81",   75,  0,   4,  1, Column("IDF_DDS"),                                   right,  "",   none},
            {"ZRLabel82",    1,  0,   3,  1, Column("ID_No"),                                     right,  "R",  none},
            {"ZRLabel75",   40,  0,   6,  1, Column("IDF_MEASURE"),                               left,   "R",  none},
        }),
    });
}

TTextTemplate DesignOrderFooter() {
    return TTextTemplate("zrOrderFooter", {
        TTextBand("zrOrderFooterHeader", header, 10, "LRTB", fixed, {
            // element          col line width height content                                                    align  frame options
            {"zrlSlovom",         1,  1,  55,  2, Text(" словом: "_w),                                          left,  "R",  wrap},
            {"zrlOrderPayWay",    1,  5,  78,  2, Text("Начин на плащане: "_w),                                 left,  "B",  none},
            {"zrlPayPodpis",      1,  7,  39,  2, Text("Платено от: __________________________\r\n/%s/"_w),     right, "R",  none},
            {"zrlOperator",      40,  7,  39,  2, Text("Съставил: ____________________________\r\n/%s/"_w),     right, "",   none},
            {"zrlPaySum",        56,  3,  23,  2, Text("всичко:"_w),                                           left,  "B",  none},
            {"zrlDDS_EventRBP",   1,  3,  55,  2, Text(""),                                                    left,  "RB", wrap},
        }),
    });
}

TTextTemplate DesignAccApp() {
    return TTextTemplate("zrAccApp", {
        TTextBand("zrAccAppDetailHeader", detailHeader, 4, "", fixed, {
            // element       col line width height content                     align   frame  options
            {"ZRLabel1",       0,  2,  18,  2, Text("Дебит с/ка"_w),          left,   "LRB", none},
            {"ZRLabel39",     18,  2,  20,  2, Text("Кредитна с/ка"_w),       left,   "RB",  none},
            {"ZRLabel41",     38,  2,  21,  2, Text("Кр. ан с/ка"_w),         left,   "RB",  none},
            {"ZRLabel44",     59,  2,  21,  2, Text("Сума"_w),                left,   "RB",  none},
            {"zrlAppHeader",   0,  0,  80,  2, Text(""),                      centre, "LRB", none},
        }),
        TTextBand("zrAccAppDetail", detail, 1, "", fixed, {
            {"ZRLabel45",      0,  0,  18,  1, Text(""),                      left,   "LR",  none},
            {"zrlDPAccNo",    18,  0,  20,  1, Column("DP_ACCNO"),            right,  "R",   none},
            {"zrlDPPartNo",   38,  0,  21,  1, Column("DP_PARTNO"),           right,  "R",   none},
            {"zrlDPCredit",   59,  0,  21,  1, Column("DP_CREDIT", General(10)), right, "R",  none},
        }),
        TTextBand("zrAccAppDetailFooter", detailFooter, 3, "", fixed, {
            {"ZRLabel49",      0,  0,  59,  3, Text("Всичко "_w),             right,  "LRTB", none},
            {"zrlDPSum",      59,  0,  21,  3, Column("IN_PAYSUM", General(10)), right, "RTB", none},
        }),
    });
}

// One element across all 80 columns, empty until its text is set on the copy.
TTextTemplate DesignAppAbout() {
    return TTextTemplate("zrpAppAbout", {
        TTextBand("zrpAppAboutHeader", header, 1, "", fixed, {
            // element      col line width height content   align frame options
            {"zrlAppAbout",   0,  0,  80,  1, Text(""),    left, "",   none},
        }),
    });
}

TTextTemplate DesignRazhodenOrder() {
    return TTextTemplate("zrRazhodenOrder", {
        TTextBand("ZRBand10", header, 8, "LRT", fixed, {
            // element                col line width height content                              align   frame options
            {"zrlRazhodenDocName",      1,  1,  34,  2, Text("РАЗХОДЕН КАСОВ ОРДЕР"_w),         centre, "RB", none},
            {"zrlRazhodNomer",         35,  1,  20,  2, Text(" номер:"_w),                      left,   "B",  none},
            {"zrlRazhodenDate",        55,  1,  24,  2, Text(" дата:"_w),                       left,   "LB", none},
            {"zrlRazhodOrganisation",   1,  3,  78,  3, Text(" Организация: "_w),               left,   "B",  none},
            {"zrlRazhodPayer",          1,  6,  78,  2, Text("да се брои на: "_w),              left,   "",   wrap},
        }),
    });
}

TTextTemplate DesignRazhodenFooter() {
    return TTextTemplate("zrRazhodenFooter", {
        TTextBand("ZRBand11", header, 10, "LRTB", fixed, {
            // element          col line width height content                                                  align  frame options
            {"zrlRazhodSlovom",   1,  1,  55,  4, Text(" словом: "_w),                                        left,  "RB", wrap},
            {"zrlOperatorName",   1,  5,  39,  2, Text("Съставил: ____________________________\r\n/%s/"_w),   right, "",   none},
            {"zrlRazhodPaySum",  56,  1,  23,  4, Text("всичко:"_w),                                         left,  "B",  none},
            {"ZRLabel2",         40,  5,  39,  2, Text(" Ръководител: _______________________ "_w),          right, "L",  none},
            {"ZRLabel9",         40,  7,  39,  2, Text(" Гл. счетоводител: __________________ "_w),          right, "L",  none},
        }),
    });
}

// The templates as designed, made once per process: every rendering starts
// from copies of them, which costs less than building them anew.
struct TCashTemplateDesigns {
    // Each member is built by its initialiser, so the first use of any template builds all eight.
    TTextTemplate kasowOrder = DesignKasowOrder();
    TTextTemplate detailInfoOld = DesignDetailInfoOld();
    TTextTemplate detailInfoNew = DesignDetailInfoNew();
    TTextTemplate orderFooter = DesignOrderFooter();
    TTextTemplate accApp = DesignAccApp();
    TTextTemplate appAbout = DesignAppAbout();
    TTextTemplate razhodenOrder = DesignRazhodenOrder();
    TTextTemplate razhodenFooter = DesignRazhodenFooter();
};

// Const, because every caller shares these objects: a change made through one reference would show
// up in all later renderings.
const TCashTemplateDesigns& Designs() { return ModuleSlot<TCashTemplateDesigns>(); }

}  // namespace

const TTextTemplate& KasowOrderTemplate() { return Designs().kasowOrder; }
const TTextTemplate& DetailInfoOldTemplate() { return Designs().detailInfoOld; }
const TTextTemplate& DetailInfoNewTemplate() { return Designs().detailInfoNew; }
const TTextTemplate& OrderFooterTemplate() { return Designs().orderFooter; }
const TTextTemplate& AccAppTemplate() { return Designs().accApp; }
const TTextTemplate& AppAboutTemplate() { return Designs().appAbout; }
const TTextTemplate& RazhodenOrderTemplate() { return Designs().razhodenOrder; }
const TTextTemplate& RazhodenFooterTemplate() { return Designs().razhodenFooter; }

// The shift of 10 is the width of the interest column. Shown, the text takes columns 4-51, the
// amount starts at 52 and the VAT at 64; hidden, the text takes 4-61 and the others start at 62
// and 74. Either way the line ends at column 78, so the band's right edge still fits.
void ShowDetailInfoOldInterest(TTextTemplate& detailInfoOld, bool shown) {
    const int shift = shown ? 0 : 10;
    for (const char* name : {"zrl_IDLihvaCap", "zrl_IDLihva"}) detailInfoOld.Element(name).SetHidden(!shown);
    for (const char* name : {"zrl_IDTextCap", "zrl_IDText"}) detailInfoOld.Element(name).SetWidth(48 + shift);
    for (const char* name : {"zrl_IDSumCap", "zrl_IDSUM"}) detailInfoOld.Element(name).SetColumn(52 + shift);
    for (const char* name : {"zrl_IDDDSCap", "zrl_IDDDS"}) detailInfoOld.Element(name).SetColumn(64 + shift);
}

// Blanks around the setting are ignored, so " 2 " counts as "2", but the comparison is by text and
// "02" gives four decimals, as does an empty setting. The returned views point at literals, not at
// the local string, and so stay valid after the return.
std::string_view SinglePriceMask(std::string_view decimalsSetting) {
    const std::string setting = strAndcode::trimmed(decimalsSetting);
    if (setting == "2") return "#0.00";
    if (setting == "3") return "#0.000";
    return "#0.0000";
}

// SetFormat is given a whole new format, so the blank for zero has to be asked for again here.
// With "#0.00" a price of 1.5 shows as 1.50 and a price of 0 as nothing.
void SetSinglePriceMask(TTextTemplate& detailInfoNew, std::string_view mask) {
    for (const char* name : {"ZRLabel72", "ZRLabel79"})
        detailInfoNew.Element(name).SetFormat(TValueFormat::Mask(std::string(mask)).BlankIfZero());
}

}  // namespace plexa::rendering
