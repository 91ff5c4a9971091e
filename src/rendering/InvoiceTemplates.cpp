/*
 * Describes the printed pages of the invoice as tables of bands and named elements on a character
 * grid, and keeps one finished set of them for the process. The first call of an accessor builds
 * the set; later calls return references into it, from which TInvoiceForm copies before each
 * rendering. The form finds bands and elements by name and counts on their design lines and
 * widths, so a change of a name, line or caption here may need a matching change there.
 */
#include "rendering/InvoiceTemplates.h"

#include "platform/ModuleState.h"
#include "rendering/TemplateNotation.h"

namespace plexa::rendering {

using namespace notation;

namespace {

TTextTemplate DesignInvoice() {
    // Elements with a column read the bound line source; those with an empty text are filled by
    // TInvoiceForm. The "%s" captions, the title and the bank code, are formats completed once per
    // copy. The "L" frames at column 40 form the divider between the two sides. The payment text
    // grows with its content and therefore stands lowest, where it has nothing to run into;
    // whoever takes lines out above it has to move it as well. Its top frame belongs to the
    // element, so hiding it takes that line off too.
    return TTextTemplate("zrInvoice", {
        TTextBand("ZRBand1", header, 22, "LRT", grows, {
            // element                col line width height content                          align   frame options
            {"ZRLabel56",              40,  5,   9,  1, Text("Име"_w),                         left,   "L", none},
            {"ZRLabel5",                1,  5,   8,  1, Text("Име"_w),                         left,   "",  none},
            {"ZRLabel3",                1,  5,  39,  1, Text("ПОЛУЧАТЕЛ"_w),                   left,   "",  none},
            {"ZRLabel4",               40,  5,  39,  1, Text("ДОСТАВЧИК"_w),                   left,   "L", none},
            {"ZRLabel6",                1,  8,   8,  1, Text("гр./с."_w),                      left,   "",  none},
            {"ZRLabel7",                1,  9,   8,  1, Text("адрес"_w),                       left,   "",  none},
            {"zrl_InDanNomCap",         1, 11,   8,  1, Text("Дан. N  "_w),                    left,   "",  none},
            {"zrl_InEGNCap",            1, 12,   8,  1, Text("ЕИК"_w),                         left,   "",  none},
            {"zrl_INMolNameCap",        1, 13,   8,  1, Text("МОЛ"_w),                         left,   "",  none},
            {"ZRLabel11",               1,  6,  39,  2, Column("IN_PERNAME"),                  left,   "",  wrap},
            {"ZRLabel51",               9,  8,  31,  1, Column("IN_PERNM"),                    left,   "",  none},
            {"ZRLabel52",               9,  9,  31,  2, Column("IN_PERADDR"),                  left,   "",  wrap},
            {"zrl_InDanNom",            9, 11,  31,  1, Column("IN_PERDANN"),                  left,   "",  none},
            {"zrl_INEGN",               9, 12,  31,  1, Column("IN_PEREGN"),                   left,   "",  none},
            {"zrl_INMolName",           9, 13,  31,  1, Column("IN_PERMOLNAME"),               left,   "",  none},
            {"ZRLabel57",              40,  8,   9,  1, Text("гр./с."_w),                      left,   "L", none},
            {"ZRLabel58",              40,  9,   9,  1, Text("адрес"_w),                       left,   "L", none},
            {"zrl_ObDanNomCap",        40, 11,   9,  1, Text("Дан. N  "_w),                    left,   "L", none},
            {"zrl_ObEGNCap",           40, 12,   9,  1, Text("ЕИК"_w),                         left,   "L", none},
            {"zrl_ObMolNameCap",       40, 13,   9,  1, Text("МОЛ"_w),                         left,   "L", none},
            {"zrlObName2",             40,  6,  39,  2, Text(""),                              left,   "L", none},
            {"zrlObNm2",               49,  8,  30,  1, Text(""),                              left,   "",  none},
            {"zrlObAddr2",             49,  9,  30,  1, Text(""),                              left,   "",  none},
            {"zrlObDanN2",             49, 11,  30,  1, Text(""),                              left,   "",  none},
            {"zrlObEGN2",              49, 12,  30,  1, Text(""),                              left,   "",  none},
            {"zrlObMolName",           49, 13,  30,  1, Text(""),                              left,   "",  none},
            {"zrlDealLocation",         1,  3,  78,  2, Text(""),                              centre, "B", none},
            {"zrlObBankD",             40, 17,   9,  1, Text("Банка"_w),                       left,   "L", none},
            {"zrlObBank",              49, 17,  30,  1, Text(""),                              left,   "",  none},
            {"zrlObSmetkaD",           40, 18,   9,  1, Text("Б. с/ка"_w),                     left,   "L", none},
            {"zrlObSmetka",            49, 18,  30,  1, Text(""),                              left,   "",  none},
            {"zrlObKodBIN",            40, 19,  39,  1, Text("Код %s, БИН %s"_w),              left,   "L", none},
            {"zrlPayText",              1, 20,  78,  2, Column("IN_PAYTEXT"),                  left,   "T", wrap | autoHeight},
            {"zrlLeadInv",              1,  2,  78,  1, Text(""),                              centre, "",  none},
            {"zrlInvoiceTitle",         1,  1,  78,  1, Text("%s Номер %s / Дата %s"_w),       centre, "",  none},
            {"zrl_Per_Addr_Coresp",     1, 14,  14,  1, Text("адрес коресп."_w),               left,   "",  none},
            {"zrl_Per_Addr_CorespLab", 15, 14,  25,  1, Column("IN_PER_ADDR_CORESP"),          left,   "",  none},
            {"zrl_Per_TDNap",           1, 15,  14,  1, Text("ТД на НАП"_w),                   left,   "",  none},
            {"zrl_Per_TDNapLab",       15, 15,  25,  1, Column("IN_PER_TDNAP"),                left,   "",  none},
            {"zrl_Per_TDNapAddr",       1, 16,  15,  1, Text("адр. ТД на НАП"_w),              left,   "",  none},
            {"zrl_Per_TDNapAddrLab",   16, 16,  24,  1, Column("IN_PER_TDNAP_Addr"),           left,   "",  none},
            {"zrl_Ob_AddrCoresp",      40, 14,  15,  1, Text("адрес коресп."_w),               left,   "L", none},
            {"zrl_Ob_AddrCorespLab",   55, 14,  24,  1, Text(""),                              left,   "",  none},
            {"zrl_Ob_TDNap",           40, 15,  15,  1, Text("ТД на НАП"_w),                   left,   "L", none},
            {"zrl_Ob_TDNapLab",        55, 15,  24,  1, Text(""),                              left,   "",  none},
            {"zrl_Ob_TDNapAddr",       40, 16,  16,  1, Text("адр. ТД на НАП"_w),              left,   "L", none},
            {"zrl_Ob_TDNapAddrLab",    56, 16,  23,  1, Text(""),                              left,   "",  none},
        }),
    });
}

TTextTemplate DesignInvoiceFooter() {
    return TTextTemplate("zrInvoiceFooter", {
        TTextBand("zrInvoiceFooterHeader", header, 15, "LRTB", fixed, {
            // element           col line width height content                                                    align  frame options
            {"zrlSlovom2",         1,  1,  50,  3, Text("Всичко за плащане словом: "_w),                         left,  "R",  wrap},
            {"zrlDdsOsnowaT",     51,  1,  13,  1, Text("ДДС основа"_w),                                         right, "R",  none},
            {"zrlDDS",            51,  2,  13,  1, Text("ДДС"_w),                                                right, "R",  none},
            {"zrlNoDDST",         51,  3,  13,  1, Text("Суми без ДДС"_w),                                       right, "R",  none},
            {"ZRLabel83",         51,  4,  13,  2, Text("Всичко"_w),                                             right, "RB", none},
            {"zrlDDSOsnowaV",     64,  1,  15,  1, Column("IN_PayDDSSum", Currency()),                          right, "",   none},
            {"ZRLabel76",         64,  2,  15,  1, Column("IN_PAYDDS", Currency().BlankIfZero()),               right, "",   none},
            {"zrlNoDDSV",         64,  3,  15,  1, Column("IN_PayNoDDSSum", Currency().BlankIfZero()),          right, "",   none},
            {"ZRLabel78",         64,  4,  15,  2, Column("IN_PAYSUM", Currency()),                             right, "B",  none},
            {"zrlComment",         1,  6,  78,  3, Text(""),                                                    left,  "",   wrap},
            {"frameLine1",         1, 10,  78,  1, Text(""),                                                    left,  "T",  none},
            {"zrlPlatenoOt",       1, 11,  39,  2, Text("Платено от: __________________________\r\n/%s/"_w),    right, "R",  none},
            {"zrlOperator2",      40, 11,  39,  2, Text("Съставил: ____________________________\r\n/%s/"_w),    right, "",   none},
            {"zrlLOOSO1",          1, 13,  39,  1, Text("ЛООСО: __________________________"_w),                 right, "R",  none},
            {"zrlLOOSO2",         40, 13,  39,  1, Text("ЛООСО: ____________________________"_w),               right, "",   none},
            {"zrlNODDSDescr",      1,  9,  78,  1, Text(""),                                                    left,  "",   none},
            {"zrl_DDSEventDate",   1,  4,  50,  2, Text(""),                                                    left,  "RB", wrap},
        }),
    });
}

// The bank list without IBAN, 80 columns wide: 31, 14, 10, 12 and 13. Header and detail repeat the
// same starting columns, 0, 31, 45, 55 and 67, and must be changed together.
TTextTemplate DesignBankAcc() {
    // The sum is 13 columns wide in the header, where the caption carries the right frame itself,
    // but 12 in the detail, where the band draws the frame in column 79. A long bank name may wrap
    // and grow freely, as no element stands under it. The footer band has no elements and only
    // closes the table with its bottom frame.
    return TTextTemplate("zrBankAcc", {
        TTextBand("zrBankAccHeader", header, 1, "", fixed, {
            // element     col line width height content                 align  frame options
            {"ZRLabel37",    0,  0,  31,  1, Text("Банка"_w),            left,  "L", none},
            {"ZRLabel38",   31,  0,  14,  1, Text("Сметка"_w),           left,  "",  none},
            {"ZRLabel40",   45,  0,  10,  1, Text("Код"_w),              left,  "",  none},
            {"ZRLabel42",   67,  0,  13,  1, Text("Сума"_w),             left,  "R", none},
            {"ZRLabel43",   55,  0,  12,  1, Text("БИН"_w),              left,  "",  none},
        }),
        TTextBand("ZRBand8", detail, 1, "R", grows, {
            {"ZRLabel46",    0,  0,  31,  1, Column("BI_BANK"),          left,  "L", wrap | autoHeight},
            {"ZRLabel47",   31,  0,  14,  1, Column("BI_ACCOUNT"),       left,  "",  autoHeight},
            {"ZRLabel48",   45,  0,  10,  1, Column("BI_BankCode"),      left,  "",  autoHeight},
            {"ZRLabel50",   55,  0,  12,  1, Column("DP_BIN"),           left,  "",  autoHeight},
            {"ZRLabel62",   67,  0,  12,  1, Column("BINSUM"),           right, "",  autoHeight},
        }),
        TTextBand("zrBankAccDetailFooter", detailFooter, 1, "B", fixed, {}),
    });
}

TTextTemplate DesignBankIBAN() {
    // The bands ZRBand4, ZRBand7 and ZRBand9 and the elements ZRLabel55 and ZRLabel74 are looked
    // up by these names. The shift of the IBAN supposes that the name is one line high here and
    // the IBAN directly below it.
    return TTextTemplate("zrBankIBAN", {
        TTextBand("ZRBand4", header, 1, "", fixed, {
            // element     col line width height content                 align  frame options
            {"ZRLabel8",     0,  0,  45,  1, Text("Банка, IBAN"_w),      left,  "L", none},
            {"ZRLabel10",   45,  0,  10,  1, Text("BIC"),                left,  "",  none},
            {"ZRLabel53",   67,  0,  13,  1, Text("Сума"_w),             left,  "R", none},
            {"ZRLabel54",   55,  0,  12,  1, Text("Вид плащане"_w),      left,  "",  none},
        }),
        TTextBand("ZRBand7", detail, 2, "R", grows, {
            {"ZRLabel55",    0,  0,  45,  1, Column("BI_BANK"),          left,  "L", wrap | autoHeight},
            {"ZRLabel60",   45,  0,  10,  1, Column("BAI_BIC"),          left,  "",  autoHeight},
            {"ZRLabel61",   55,  0,  12,  1, Column("BIN_PAYCODE"),      left,  "",  autoHeight},
            {"ZRLabel73",   67,  0,  12,  1, Column("BINSUM"),           right, "",  autoHeight},
            {"ZRLabel74",    0,  1,  79,  1, Column("BAI_IBAN"),         left,  "L", wrap | autoHeight},
        }),
        TTextBand("ZRBand9", detailFooter, 1, "B", fixed, {}),
    });
}

// The voucher reads no columns: ProduceVoucher sets every element, which is why the template is
// never bound to data. Only the caption of zrlVoucher is used as a format; the other texts here
// are replaced whole, the signatures by those of the invoice's foot, so rewording them changes
// nothing in print.
TTextTemplate DesignInvVoucher() {
    return TTextTemplate("zrInvVoucher", {
        TTextBand("ZRBand6", header, 9, "LRT", fixed, {
            // element      col line width height content                                                    align   frame options
            {"zrlVoucher",    1,  1,  34,  2, Text("КВИТАНЦИЯ КЪМ %s"_w),                                    centre, "RB", none},
            {"zrlVNum",      35,  1,  20,  2, Text(" номер:"_w),                                             left,   "B",  none},
            {"zrlVDate",     55,  1,  24,  2, Text(" дата:"_w),                                              left,   "LB", none},
            {"zrlVObName",    1,  3,  78,  2, Text("Организация: "_w),                                       left,   "B",  none},
            {"zrlVPayer",     1,  5,  78,  2, Text("получена от "_w),                                        left,   "B",  none},
            {"zrlVText",      1,  7,  78,  2, Text("За/срещу "_w),                                           left,   "",   wrap},
        }),
        TTextBand("zrInvVoucherFooter", footer, 7, "LRTB", fixed, {
            {"zrlVSlovom",    1,  1,  55,  3, Text(" словом: "_w),                                           left,   "RB", wrap},
            {"zrlVPayFrom",   1,  4,  39,  2, Text("Платено от: __________________________\r\n/%s/"_w),       right,  "R",  none},
            {"zrlVOperator", 40,  4,  39,  2, Text("Съставил: ____________________________\r\n/%s/"_w),       right,  "",   none},
            {"zrlVPaySum",   56,  1,  23,  3, Text("сумата. лв:"_w),                                         left,   "B",  none},
        }),
    });
}

// The templates as designed, made once per process: every rendering starts
// from copies of them, which costs less than building them anew.
struct TInvoiceTemplateDesigns {
    // A further template needs a member here, an accessor below and an assignment in the
    // constructor of TInvoiceForm. Without that assignment a kept template would start with the
    // texts and shifts of the rendering before.
    TTextTemplate invoice = DesignInvoice();
    TTextTemplate invoiceFooter = DesignInvoiceFooter();
    TTextTemplate bankAcc = DesignBankAcc();
    TTextTemplate bankIBAN = DesignBankIBAN();
    TTextTemplate invVoucher = DesignInvVoucher();
};

// The slot is chosen by the type alone, so this set stays apart from the working templates that
// FormTemplates.cpp keeps in a slot of its own. The const result keeps a rendering from changing a
// design in place, which would carry over into all later invoices.
const TInvoiceTemplateDesigns& Designs() { return ModuleSlot<TInvoiceTemplateDesigns>(); }

}  // namespace

// The assignment in TInvoiceForm makes the copy; hiding, moving and filling then touch that copy
// alone.
const TTextTemplate& InvoiceTemplate() { return Designs().invoice; }
const TTextTemplate& InvoiceFooterTemplate() { return Designs().invoiceFooter; }
const TTextTemplate& BankAccTemplate() { return Designs().bankAcc; }
const TTextTemplate& BankIBANTemplate() { return Designs().bankIBAN; }
const TTextTemplate& InvVoucherTemplate() { return Designs().invVoucher; }

}  // namespace plexa::rendering
