/*
 * Lays out and writes an invoice, its bank appendix and its voucher. The constructor starts the
 * templates from their designs, Prepare binds the data and takes unwanted lines out of the head,
 * and Produce fills the texts, joins the parts into one document and writes it. Hidden elements
 * leave their lines behind, so each removal also moves what lies below and shrinks the band by the
 * same count. The voucher comes last because it copies signature texts already filled in the
 * invoice's foot.
 */
#include "rendering/InvoiceForm.h"

#include <cstdio>

#include "data/strAndcode.h"
#include "platform/Cp1251.h"
#include "rendering/DocumentFile.h"
#include "rendering/InvoiceTemplates.h"
#include "rendering/slovom.h"
#include "rendering/zrep_u.h"

namespace plexa::rendering {

namespace {

constexpr const char* kMolElements[] = {"zrl_INMolNameCap", "zrl_INMolName", "zrl_ObMolNameCap", "zrlObMolName"};
constexpr const char* kAddInfoElements[] = {
    "zrl_Per_Addr_Coresp", "zrl_Per_Addr_CorespLab", "zrl_Per_TDNap",     "zrl_Per_TDNapLab",
    "zrl_Per_TDNapAddr",   "zrl_Per_TDNapAddrLab",   "zrl_Ob_AddrCoresp", "zrl_Ob_AddrCorespLab",
    "zrl_Ob_TDNap",        "zrl_Ob_TDNapLab",        "zrl_Ob_TDNapAddr",  "zrl_Ob_TDNapAddrLab"};
constexpr const char* kBankElements[] = {"zrlObBankD", "zrlObBank", "zrlObSmetkaD", "zrlObSmetka", "zrlObKodBIN"};
constexpr const char* kTaxNumberElements[] = {"zrl_InDanNomCap", "zrl_InDanNom", "zrl_ObDanNomCap", "zrlObDanN2"};
// The design line of the tax number elements; what stands below it moves up when they are hidden.
constexpr int kTaxNumberLine = 11;
constexpr int kLeadLine = 2;

// Hiding does not close the gap: the caller moves the lower elements up and shrinks the band
// itself.
template <std::size_t N>
void Hide(TTextTemplate& t, const char* const (&names)[N]) {
    for (const char* name : names) t.Element(name).SetHidden(true);
}

template <std::size_t N>
void MoveUp(TTextTemplate& t, const char* const (&names)[N], int lines) {
    for (const char* name : names) t.Element(name).MoveBy(0, -lines);
}

}  // namespace

// Everything taken from the form is held by reference, so later changes, such as flags or the lead
// text, are seen here, and the form must outlive this object. Rendered() reads values_ in the body
// below, so the form's values must be usable by then.
TInvoiceForm::TInvoiceForm(TZRepFrm& form, TFormTemplates& templates)
    : form_(form),
      data_(form.data_),
      reg_(form.reg_),
      settings_(form.settings_),
      values_(form.values_),
      flags_(form.flags_),
      files_(form.files_),
      leadText_(form.leadText_),
      invoice_(templates.invoice),
      invoiceFooter_(templates.invoiceFooter),
      bankAcc_(templates.bankAcc),
      bankIban_(templates.bankIban),
      invVoucher_(templates.invVoucher) {
    if (!Rendered()) return;
    // The templates may still carry the hidden elements, shifts and texts of the last rendering;
    // assigning the designs undoes them all. Without this the head would shrink again with each
    // invoice.
    invoice_ = InvoiceTemplate();
    invoiceFooter_ = InvoiceFooterTemplate();
    bankAcc_ = BankAccTemplate();
    bankIban_ = BankIBANTemplate();
    invVoucher_ = InvVoucherTemplate();
}

void TInvoiceForm::Prepare() {
    if (!Rendered()) return;
    // The voucher is not bound: its design has no column elements, and ProduceVoucher sets its
    // texts itself.
    for (TTextTemplate* t : {&invoice_, &invoiceFooter_}) t->SetData(&data_.LineSource());
    bankAcc_.SetData(&data_.Bank());
    bankIban_.SetData(&data_.Bank());
    AdjustHead();
    AdjustLeadLine();
}

// --- Head adjustments, before any text is filled

void TInvoiceForm::AdjustHead() {
    const TPrintSettings& print = settings_.print;
    TTextBand& head = invoice_.Band("ZRBand1");
    const bool qStyle = values_.Text("IN_QSTYLE") == "T";
    const bool earlier = values_.Text("IN_FLAG2007") == "F";

    // The current form: the captions change and the payer's number comes from IN_PERINDDS instead
    // of the design's IN_PERDANN.
    if (qStyle && !earlier) {
        if (!print.PrintMOLtoInvoice) Hide(invoice_, kMolElements);
        for (const char* name : {"zrl_InDanNomCap", "zrl_ObDanNomCap"}) {
            TTextElement& caption = invoice_.Element(name);
            caption.SetText("ИН по ЗДДС  "_ws);
            // The longer caption needs 12 columns instead of 8 or 9. The payer's then covers
            // columns 1 to 12 and the supplier's 40 to 51, which is why the values start at 13 and
            // 52 below.
            caption.SetWidth(12);
        }
        invoice_.Element("zrl_InDanNom").SetColumn(13);
        invoice_.Element("zrlObDanN2").SetColumn(52);
        invoice_.Element("zrl_InDanNom").SetField("IN_PERINDDS");
        if (!print.PrintMOLtoInvoice) {
            MoveUp(invoice_, kAddInfoElements, 1);
            MoveUp(invoice_, kBankElements, 1);
            invoice_.Element("zrlPayText").MoveBy(0, -1);
            head.Grow(-1);
        }
    }
    if (qStyle && earlier) {
        Hide(invoice_, kTaxNumberElements);
        for (TTextElement& element : head.Elements())
            if (element.Line() > kTaxNumberLine) element.MoveBy(0, -1);
        head.Grow(-1);
    }
    // The bank lines are printed when asked for, except when they are limited to documents not
    // paid in cash and this one is paid in cash.
    const bool bankLines = print.PrintBankDddsAccToInvoice && !(print.PrintBankInfoOnlyNotCash && !flags_.notCash);
    if (!bankLines) {
        Hide(invoice_, kBankElements);
        // Only the payment text lies below the three bank lines, so it alone has to move.
        invoice_.Element("zrlPayText").MoveBy(0, -3);
        head.Grow(-3);
    }
    if (!print.PrintAddInfoOnInvoices) {
        Hide(invoice_, kAddInfoElements);
        MoveUp(invoice_, kBankElements, 3);
        invoice_.Element("zrlPayText").MoveBy(0, -3);
        head.Grow(-3);
    }
    // The height is measured from the text itself, because the element wraps and grows with it: a
    // text of two lines under its top frame line takes three lines off the head.
    if (form_.PayTextHidden()) {
        TTextElement& payText = invoice_.Element("zrlPayText");
        payText.SetHidden(true);
        // The element as it would have shown: its top frame line and the
        // lines of the payment text.
        const int lines = static_cast<int>(payText.LinesOf(values_.Text("IN_PAYTEXT")).size());
        head.Grow(-(lines + payText.Frame().Lines()));
    }
}

void TInvoiceForm::AdjustLeadLine() {
    if (values_.Number("IN_LEADINID") != 0) return;
    TTextBand& head = invoice_.Band("ZRBand1");
    for (TTextElement& element : head.Elements())
        if (element.Line() > kLeadLine) element.MoveBy(0, -1);
    invoice_.Element("zrlLeadInv").SetHidden(true);
    head.Grow(-1);
}

// --- The invoice

void TInvoiceForm::Produce() {
    Fill();
    FillTotalsAndFoot();
    const TPrintSettings& print = settings_.print;
    // The order of the templates is the order on paper: head, lines, foot, then the appendices the
    // settings ask for.
    TTextDocument document = form_.Document({&invoice_, &form_.LinesTemplate(), &invoiceFooter_});
    if (print.AddAccApp && !data_.Acc().isEmpty()) document.Add(form_.accApp_);
    // The same cash rule as for the bank lines of the head, applied to the full list of bank rows.
    if (print.PrintFullBankInfo && (!print.PrintBankInfoOnlyNotCash || flags_.notCash)) AddBankAppendix(document);
    if (print.PrintAppAboutInInv) {
        form_.appAbout_.Element("zrlAppAbout").SetText("Отпечатано с Vistrel Plexa - Консорциум \"Vistrel\""_ws);
        document.Add(form_.appAbout_);
    }
    files_.invoiceFile = form_.Write(document);
    // Cleared first, since ProduceVoucher may not run or may return early; otherwise the name of
    // an earlier voucher could remain.
    files_.invoiceVoucherFile.clear();
    if (print.PrintInvVoucher) ProduceVoucher();
}

void TInvoiceForm::Fill() {
    const TPrintSettings& print = settings_.print;
    const bool earlier = values_.Text("IN_FLAG2007") == "F";
    invoice_.Element("zrlObName2").SetText(reg_.Name);
    // Matches the caption chosen in AdjustHead: the tax number for the earlier form, else the
    // number under the VAT law.
    invoice_.Element("zrlObDanN2").SetText(earlier ? reg_.DanN : reg_.InDDS);
    invoice_.Element("zrlObAddr2").SetText(reg_.Addr);
    invoice_.Element("zrlObEGN2").SetText(reg_.EGN + reg_.BulstatSuffix);
    invoice_.Element("zrlObNm2").SetText(reg_.NM);
    invoice_.Element("zrlObMolName").SetText(values_.Text("IN_OBMOL"));
    invoice_.Element("zrlObBank").SetText(FormatCaption("%s,кл. %s"_ws, {reg_.Bank, reg_.ToKlon}));
    invoice_.Element("zrl_Ob_AddrCorespLab").SetText(reg_.AddrCoresp);
    invoice_.Element("zrl_Ob_TDNapLab").SetText(reg_.TDNap);
    invoice_.Element("zrl_Ob_TDNapAddrLab").SetText(reg_.TDNapAddr);

    TTextElement& kodBin = invoice_.Element("zrlObKodBIN");
    if (print.PrintIBANInfo) {
        invoice_.Element("zrlObSmetka").SetText(reg_.IBAN);
        // The IBAN form replaces the design's caption altogether; the other form completes the
        // "%s" marks that the design holds.
        kodBin.SetText(FormatCaption("BIC %s, Вид плащане %s"_ws, {reg_.BIC, reg_.PayCode}));
    } else {
        invoice_.Element("zrlObSmetka").SetText(reg_.Account);
        kodBin.SetText(FormatCaption(kodBin.Text(), {reg_.BankCode, reg_.BIN}));
    }

    TTextElement& title = invoice_.Element("zrlInvoiceTitle");
    // The design's text serves as the format and is overwritten by the result, so this works once
    // per fresh copy of the design. The invoice title must have been set in files_ before.
    title.SetText(FormatCaption(title.Text(), {cp1251::upper(files_.invoiceTitle),
                                               form_.NumberWithPrefix("IN_INVOICENUM"),
                                               values_.DisplayDateOf("IN_PAYDATE")}));
    invoice_.Element("zrlLeadInv").SetText(leadText_);
    invoiceFooter_.Element("zrlSlovom2")
        .SetText("Всичко за плащане словом: "_ws + AmountInWords(values_.Number("IN_PAYSUM")));
    invoice_.Element("zrlDealLocation")
        .SetText(FormatCaption("Място на изд.: %s, %s, %s"_ws, {reg_.Name, reg_.NM, reg_.Addr}));

    std::string comment = form_.PayWayText();
    const std::string ownComment = values_.Text("IN_COMMENT");
    // The document's own comment follows the way of payment in brackets; an empty or null one adds
    // no brackets.
    if (!ownComment.empty()) comment += " (" + ownComment + ")";
    invoiceFooter_.Element("zrlComment").SetText(comment);

    TTextElement& platenoOt = invoiceFooter_.Element("zrlPlatenoOt");
    platenoOt.SetText(FormatCaption(platenoOt.Text(), {values_.Text("IN_PERPAYFROM")}));
    TTextElement& operator2 = invoiceFooter_.Element("zrlOperator2");
    std::string operatorText = FormatCaption(operator2.Text(), {values_.Text("IN_OPERATORNAME")});
    // Adds a third line to a signature designed for two; FillTotalsAndFoot makes the room for it
    // under the same setting.
    if (print.PrintUnitName) operatorText += "\r" + values_.Text("IN_UNITNAME");
    operator2.SetText(operatorText);
}

void TInvoiceForm::FillTotalsAndFoot() {
    TTextTemplate& foot = invoiceFooter_;
    if (flags_.hasVat) {
        foot.Element("zrlDdsOsnowaT").SetText("ДДС основа"_ws);
        foot.Element("zrlNoDDST").SetText("Суми без ДДС"_ws);
        foot.Element("zrlDDSOsnowaV").SetField("IN_PAYDDSSUM", TValueFormat::Currency());
        foot.Element("zrlNoDDSV").SetField("IN_PAYNODDSSUM", TValueFormat::Currency().BlankIfZero());
    } else {
        foot.Element("zrlDdsOsnowaT").SetText("Стойност"_ws);
        foot.Element("zrlNoDDST").SetText("");
        foot.Element("zrlDDSOsnowaV").SetField("IN_PAYNODDSSUM", TValueFormat::Currency().BlankIfZero());
        foot.Element("zrlNoDDSV").SetField("IN_PAYDDSSUM", TValueFormat::Currency());
    }

    TTextBand& band = foot.Band("zrInvoiceFooterHeader");
    TTextElement& platenoOt = foot.Element("zrlPlatenoOt");
    // Any flag other than "T", a null included, leaves both lines empty and keeps the foot's
    // earlier signatures.
    if (values_.Text("IN_FLAG2007") != "T") {
        foot.Element("zrlNODDSDescr").SetText("");
        foot.Element("zrl_DDSEventDate").SetText("");
    } else {
        std::string reason = "Основание за неначисляване на ДДС: "_ws;
        // The ground is given only when no VAT is charged; with VAT the caption stands alone.
        if (!flags_.hasVat) reason += values_.Text("IN_NODDSDESCR");
        foot.Element("zrlNODDSDescr").SetText(reason);
        foot.Element("zrl_DDSEventDate")
            .SetText("Дата на възникване на дан. събитие: "_ws + dates::formatDate(values_.Date("IN_DDSEVENTDATE")));
        std::string text = platenoOt.Text();
        const std::string paidBy = "Платено от: "_ws;
        // The blank after "Платено от:" is part of what is replaced, so 12 characters give way to
        // 12 and the signature line keeps its length. If the caption is not found the text stays
        // as it is.
        if (const auto at = text.find(paidBy); at != std::string::npos) text.replace(at, paidBy.size(), "Получено от:"_ws);
        platenoOt.SetText(text);
        foot.Element("zrlLOOSO1").SetHidden(true);
        foot.Element("zrlLOOSO2").SetHidden(true);
        band.Grow(-1);
    }
    if (settings_.print.PrintUnitName) {
        band.Grow(1);
        platenoOt.Grow(1);
        foot.Element("zrlOperator2").Grow(1);
        // The grown signatures take the line of the ЛООСО lines; those move
        // to the line the band has gained, so that nothing is drawn over.
        for (const char* name : {"zrlLOOSO1", "zrlLOOSO2"}) foot.Element(name).MoveBy(0, 1);
    }
}

// --- The voucher to the invoice

void TInvoiceForm::ProduceVoucher() {
    // Without a title there is no voucher, and its file name stays empty as Produce left it.
    if (strAndcode::trimmed(cp1251::upper(files_.invoiceTitle)).empty()) return;
    const bool current = values_.Text("IN_FLAG2007") == "T";
    const std::string word = current ? std::string("ФАКТУРА"_ws)
                                     : std::string(flags_.hasVat ? "ДАНЪЧНА ФАКТУРА"_ws : "ОПРОСТЕНА ФАКТУРА"_ws);
    TTextTemplate& v = invVoucher_;
    v.Element("zrlVoucher").SetText(FormatCaption(v.Element("zrlVoucher").Text(), {word}));
    v.Element("zrlVNum").SetText(" номер:"_ws + values_.DisplayNumberOf("IN_INVOICENUM"));
    v.Element("zrlVDate").SetText(values_.DisplayDateOf("IN_PAYDATE"));
    const std::string bulstat = ", БУЛСТАТ "_ws + reg_.EGN + reg_.BulstatSuffix;
    v.Element("zrlVObName").SetText(current ? reg_.Name + bulstat : reg_.Name + ", ДАН.НОМ. "_ws + reg_.DanN + bulstat);

    std::string payer = "получена от "_ws + values_.Text("IN_PERNAME");
    // A filled IN_PERMOLNAME decides how the payer is identified: by ЕИК or tax number, depending
    // on the form, else by ЕГН.
    if (!values_.Text("IN_PERMOLNAME").empty())
        payer += current ? ", ЕИК "_ws + values_.DisplayPerEGN() : ", ДАН.НОМЕР "_ws + values_.DisplayPerDanN();
    else
        payer += ", ЕГН  "_ws + values_.DisplayPerEGN();
    v.Element("zrlVPayer").SetText(payer);

    const data::TDataSet& lines = data_.LineSource();
    // A negative index, for rows without the column, keeps the loop from running and leaves the
    // list empty. Rows are read by number, so the current row, which the header values depend on,
    // does not move.
    const int textColumn = lines.fieldIndex("ID_TEXT");
    std::string list;
    for (std::size_t row = 0; textColumn >= 0 && row < lines.recordCount(); ++row)
        list += lines.valueAt(row, static_cast<std::size_t>(textColumn)).asString() + ", ";
    list = strAndcode::trimmed(list);
    // Two lines give "A, B, ", trimmed to "A, B,", and the last comma becomes a blank: "A, B ".
    // The check is needed because back() on an empty string is undefined.
    if (!list.empty()) list.back() = ' ';
    v.Element("zrlVText").SetText("За/срещу "_ws + " " + list);

    v.Element("zrlVSlovom").SetText(" словом: "_ws + AmountInWords(values_.Number("IN_PAYSUM")));
    v.Element("zrlVPaySum").SetText("сумата. лв: "_ws + FixedPoint(values_.Number("IN_PAYSUM"), 2) + " лв."_ws);
    // Both signatures are copied as finished in the invoice's foot, with the names, the changed
    // caption and the unit name, so the foot has to be filled first.
    v.Element("zrlVPayFrom").SetText(invoiceFooter_.Element("zrlPlatenoOt").Text());
    v.Element("zrlVOperator").SetText(invoiceFooter_.Element("zrlOperator2").Text());
    files_.invoiceVoucherFile = form_.Write(form_.Document({&invVoucher_}));
}

// --- Bank appendices

// The appendix in IBAN form is laid out a bank row at a time: a bank name
// that wraps pushes the IBAN of its row down, instead of being drawn under it.
void TInvoiceForm::AddBankAppendix(TTextDocument& document) {
    const data::TDataSet& bank = data_.Bank();
    // An appendix without rows lists nothing: it is left out.
    if (bank.isEmpty()) return;
    // Without IBAN a bank row has nothing under its bank name, so one template, bound to all rows
    // in Prepare, is enough.
    if (!settings_.print.PrintIBANInfo) {
        document.Add(bankAcc_);
        return;
    }
    // The parts go before the rows, because each detail part was given the address of its row.
    bankIbanParts_.clear();
    bankIbanRows_.clear();
    const TTextBand& header = bankIban_.Band("ZRBand4");
    const TTextBand& detail = bankIban_.Band("ZRBand7");
    const TTextBand& footer = bankIban_.Band("ZRBand9");

    // The header holds captions only and needs no data set.
    document.Add(bankIbanParts_.emplace_back("zrBankIBAN", std::vector<TTextBand>{header}));
    for (std::size_t row = 0; row < bank.recordCount(); ++row) {
        // A set of one row, active and placed on it, makes the detail band print just that bank.
        // The deque leaves earlier elements in place as it grows, so the address given to SetData
        // below stays good.
        data::TDataSet& one = bankIbanRows_.emplace_back();
        one.setFields(bank.fields());
        std::vector<data::TVariant> values;
        for (std::size_t field = 0; field < bank.fieldCount(); ++field) values.push_back(bank.valueAt(row, field));
        one.appendRow(std::move(values));
        one.setActive(true);
        one.first();

        // A copy of the detail band for each row, so that a shift for one long bank name does not
        // carry over to the next row.
        TTextTemplate& part = bankIbanParts_.emplace_back("zrBankIBAN", std::vector<TTextBand>{detail});
        TTextElement& bankName = part.Element("ZRLabel55");
        const int bankLines = static_cast<int>(bankName.LinesOf(one.fieldByName("BI_BANK").asString()).size());
        if (bankLines > 1) part.Element("ZRLabel74").MoveBy(0, bankLines - 1);
        part.SetData(&one);
        document.Add(part);
    }
    // The closing band comes once, after all rows, and draws the bottom frame of the table.
    TTextTemplate& closing = bankIbanParts_.emplace_back("zrBankIBAN", std::vector<TTextBand>{footer});
    closing.SetData(&bank);
    document.Add(closing);
}

}  // namespace plexa::rendering
