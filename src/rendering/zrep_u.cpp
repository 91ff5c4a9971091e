/*
 * Turns the loaded data into the text files of the cash documents and the expense order, and hands
 * the invoice to TInvoiceForm. The order of calls matters: Prepare binds the data and fixes the
 * flags, Titles uses those flags, and the producing steps use the titles. Each producing step
 * fills templates, joins them into a document and passes it to Write, which stores the file and
 * keeps its text in files_. The file names in files_ describe the latest document of their sort,
 * since a later step replaces them.
 */
#include "rendering/zrep_u.h"

#include "data/strAndcode.h"
#include "platform/Cp1251.h"
#include "rendering/CashTemplates.h"
#include "rendering/DocumentFile.h"
#include "rendering/slovom.h"

namespace plexa::rendering {

namespace {

// The columns of the current-style lines that a substitute line covers.
constexpr const char* kCoveredByASubstitute[] = {"ZRLabel12", "ZRLabel65", "ZRLabel66", "ZRLabel67",
                                                 "ZRLabel70", "ZRLabel71", "ZRLabel72"};

}  // namespace

// The form keeps references to the data and the registration record, so both must outlive it. The
// template members are references into the lease templates_, which therefore has to be declared
// before them. The invoice part comes last because it receives the form itself.
TZRepFrm::TZRepFrm(const TRenderingData& data, const reference::TRegInfo& regInfo, TRenderSettings settings)
    : data_(data),
      reg_(regInfo),
      settings_(std::move(settings)),
      values_(data.LineSource()),
      kasowOrder_(templates_.Templates().kasowOrder),
      detailInfoOld_(templates_.Templates().detailInfoOld),
      detailInfoNew_(templates_.Templates().detailInfoNew),
      orderFooter_(templates_.Templates().orderFooter),
      accApp_(templates_.Templates().accApp),
      appAbout_(templates_.Templates().appAbout),
      razhodenOrder_(templates_.Templates().razhodenOrder),
      razhodenFooter_(templates_.Templates().razhodenFooter),
      invoiceForm_(*this, templates_.Templates()) {
    // The lines and the appendices start from their designs here; the heads
    // and feet of the cash documents and of the expense order each time such
    // a document is produced.
    detailInfoOld_ = DetailInfoOldTemplate();
    detailInfoNew_ = DetailInfoNewTemplate();
    accApp_ = AccAppTemplate();
    appAbout_ = AppAboutTemplate();
    // A fresh form starts with the earlier-style lines without their
    // interest column; Prepare shows it when the document asks for it.
    ShowDetailInfoOldInterest(detailInfoOld_, false);
}

// --- Preparing

void TZRepFrm::Prepare() {
    const data::TDataSet& lines = data_.LineSource();
    // Both line styles are bound to the same rows, since a document may need both: the cash
    // document takes the style the flags choose, the expense order the new one.
    for (TTextTemplate* t : {&detailInfoOld_, &detailInfoNew_}) t->SetData(&lines);
    accApp_.SetData(&data_.Acc());

    const TDocumentValues summary(data_.Summary());
    // Titles reads hasVat and LinesTemplate reads newStyleLines from these flags, so they must be
    // set before either is used.
    flags_ = values_.Flags(summary.Number("SUM_DDSPERCENT"));
    ShowDetailInfoOldInterest(detailInfoOld_, flags_.interestColumn);
    invoiceForm_.Prepare();
    SetSinglePriceMask(detailInfoNew_, SinglePriceMask(std::to_string(settings_.singlePriceDecimals)));
    if (data_.HasSubstituteLines()) ShowSubstituteLines();
}

// A substitute line is printed in place of the real one: the real columns
// it covers are hidden, so that a shorter substitute text leaves nothing of
// the real text showing and a longer real text does not make the line taller.
void TZRepFrm::ShowSubstituteLines() {
    for (const char* name : kCoveredByASubstitute) detailInfoNew_.Element(name).SetHidden(true);
}

// The tests are not exclusive and the last one that holds wins: with both a PKO and a PKW number
// greater than 0, the title is that of the PKW.
void TZRepFrm::Titles() {
    std::string& title = files_.cashDocumentTitle;
    title.clear();
    if (values_.Number("IN_PKONUM") > 0) title = "ПРИХОДЕН КАСОВ ОРДЕР"_ws;
    if (values_.Number("IN_PKWNUM") > 0) title = "ПРИХОДНА КВИТАНЦИЯ"_ws;
    if (values_.Number("IN_BONUM") > 0) title = "РАЗПИСКА ЗА БЕЗКАСОВО ПЛАЩАНЕ"_ws;
    if (values_.Number("IN_RKONUM") > 0) title = "РАЗХОДЕН КАСОВ ОРДЕР"_ws;

    files_.invoiceTitle.clear();
    leadText_.clear();
    // A number of -1 stands for no invoice, and both the invoice title and the lead text stay
    // empty.
    if (static_cast<int>(values_.Number("IN_INVOICENUM")) == -1) return;
    // Only the value "F" selects the earlier wording; any other value, an empty one included,
    // takes the newer one. A kind other than A, B or C leaves the invoice title empty.
    const bool earlier = values_.Text("IN_FLAG2007") == "F";
    const std::string kind = values_.Text("IN_SECONDINVTYPE");
    std::string leadWord;
    if (!earlier) {
        leadWord = "ФАКТУРА"_ws;
        if (kind == "A") files_.invoiceTitle = "ФАКТУРА"_ws;
        else if (kind == "B") files_.invoiceTitle = "ДЕБИТНО ИЗВЕСТИЕ"_ws;
        else if (kind == "C") files_.invoiceTitle = "КРЕДИТНО ИЗВЕСТИЕ"_ws;
    } else if (flags_.hasVat) {
        leadWord = "ДАНЪЧНА ФАКТУРА"_ws;
        if (kind == "A") files_.invoiceTitle = "ДАНЪЧНА ФАКТУРА"_ws;
        else if (kind == "B") files_.invoiceTitle = "ДАНЪЧНО ДЕБИТНО ИЗВЕСТИЕ"_ws;
        else if (kind == "C") files_.invoiceTitle = "ДАНЪЧНО КРЕДИТНО ИЗВЕСТИЕ"_ws;
    } else {
        leadWord = "ОПРОСТЕНА ФАКТУРА"_ws;
        if (kind == "A") files_.invoiceTitle = "ОПРОСТЕНА ФАКТУРА"_ws;
        else if (kind == "B") files_.invoiceTitle = "ДЕБИТНО ИЗВЕСТИЕ"_ws;
        else if (kind == "C") files_.invoiceTitle = "КРЕДИТНО ИЗВЕСТИЕ"_ws;
    }
    // A note refers to the invoice it follows, so it uses leadWord and not its own title: kind "C"
    // with the newer wording gives "към ФАКТУРА", then the lead number and date.
    if (kind != "A")
        leadText_ = FormatCaption("към %s %s / %s"_ws, {leadWord, values_.DisplayNumberOf("IN_LEADINNUM"),
                                                       values_.DisplayDateOf("IN_LEADINDATE")});
}

void TZRepFrm::SetAppendixHeading(const std::string& title, const std::string& numberColumn) {
    // The whole heading is replaced, so it can be set once for each document. It must be set
    // before the document is written, because the text is laid out at that moment.
    accApp_.Element("zrlAppHeader")
        .SetText(FormatCaption("Приложение към %s %s/%s"_ws,
                               {title, values_.DisplayNumberOf(numberColumn), values_.DisplayDateOf("IN_PAYDATE")}));
}

// --- Shared texts

bool TZRepFrm::PayTextHidden() const {
    // Only the types "T" and "R" can lose their text, each through its own setting; for other
    // types the result is false.
    const std::string payType = values_.Text("IN_PAYTYPE");
    return (!settings_.print.PrintPayTextForTaxi && payType == "T") ||
           (!settings_.print.PrintPayTextForRents && payType == "R");
}

std::string TZRepFrm::NumberWithPrefix(const std::string& numberColumn) const {
    std::string text = values_.DisplayNumberOf(numberColumn);
    const std::string prefix = values_.Text("IN_PREFIX");
    // The prefix follows the number in spite of its name: number text "12" with prefix "AB" gives
    // "12-AB".
    if (settings_.print.PrintUnitPrefix && !prefix.empty()) text += "-" + prefix;
    return text;
}

// "*" for a payment of the kind "A"; else the way of payment, then the day
// the money came in when that was another day than the payment's.
std::string TZRepFrm::PayWayText() const {
    const std::string payWay = values_.Text("IN_PAYWAY");
    if (payWay == "A") return "*";
    std::string text = "Начин на плащане: "_ws;
    if (payWay == "C") text += "В брой. "_ws;
    else if (payWay == "V") text += "С платежно нареждане. "_ws;
    // The casts drop the time of day, so only whole days are compared: 45000.25 and 45000.75 are
    // the same day and add nothing, while 45001.5 against 45000.25 adds the note. A real date of 0
    // counts as not given.
    const auto realDay = static_cast<long long>(values_.Date("IN_REALPAYDATE"));
    const auto payDay = static_cast<long long>(values_.Date("IN_PAYDATE"));
    if (realDay != 0 && realDay != payDay)
        text += " Внесено на "_ws + dates::formatDate(values_.Date("IN_REALPAYDATE"));
    return text;
}

TTextDocument TZRepFrm::Document(std::initializer_list<const TTextTemplate*> templates) const {
    TTextDocument document(templates);
    document.SetCurrencyFormat(settings_.currency);
    return document;
}

std::string TZRepFrm::Write(const TTextDocument& document) {
    // The text is laid out once, and the same bytes go to the file and into the map. The move
    // comes last, because the file is written from this string.
    std::string text = document.Text();
    std::string path = WriteNewDocumentFile(settings_.folder, text);
    files_.texts[path] = std::move(text);
    return path;
}

// --- Cash documents

void TZRepFrm::ProduceCashDocument() {
    // The order voucher reuses the head and foot filled here, so filling comes first. The cash
    // document must also be written before the voucher, which changes the heading in the same
    // template.
    FillCashDocument();
    TTextDocument document = Document({&kasowOrder_, &LinesTemplate(), &orderFooter_});
    // An appendix without rows lists nothing: it is left out.
    if (settings_.print.AddAccAppOrder && !data_.Acc().isEmpty()) document.Add(accApp_);
    if (settings_.print.PrintAppAboutInOrder) {
        appAbout_.Element("zrlAppAbout").SetText("Отпечатано с Vistrel Plexa - Консорциум \"Vistrel\""_ws);
        document.Add(appAbout_);
    }
    files_.cashDocumentFile = Write(document);
    // ProduceOrderVoucher may return without writing anything; clearing the name first keeps the
    // voucher of an earlier cash document from passing for this one's.
    files_.orderVoucherFile.clear();
    ProduceOrderVoucher();
}

// The head and foot start from their designed state at every cash document,
// so that a document with more than one cash number does not grow or shrink
// them twice.
void TZRepFrm::FillCashDocument() {
    kasowOrder_ = KasowOrderTemplate();
    orderFooter_ = OrderFooterTemplate();
    const TPrintSettings& print = settings_.print;
    TTextBand& head = kasowOrder_.Band("zrKasowOrderHeader");
    TTextBand& foot = orderFooter_.Band("zrOrderFooterHeader");
    TTextElement& orderText = kasowOrder_.Element("zrlOrderText");
    TTextElement& perName = kasowOrder_.Element("zrlPerName");
    TTextElement& operatorName = orderFooter_.Element("zrlOperator");
    TTextElement& payPodpis = orderFooter_.Element("zrlPayPodpis");

    // The unit's name is printed as a second line under the operator, so the foot and both of its
    // elements get one more line.
    if (print.PrintUnitName) {
        foot.Grow(1);
        payPodpis.Grow(1);
        operatorName.Grow(1);
    }
    // Without the order text the head gives back two lines, and the payer element above its end
    // loses one line and its bottom border.
    if (PayTextHidden()) {
        orderText.SetHidden(true);
        head.Grow(-2);
        perName.Grow(-1);
        TFrame frame = perName.Frame();
        frame.bottom = false;
        perName.SetFrame(frame);
    }
    // Uses the title set by Titles, which must have run before.
    kasowOrder_.Element("zrlOrder").SetText(cp1251::upper(files_.cashDocumentTitle));

    std::string number;
    // The first column that is not -1 supplies the number, in the order PKO, PKW, BO. With none,
    // the designed caption stands alone.
    if (values_.Number("IN_PKONUM") != -1) number = "IN_PKONUM";
    else if (values_.Number("IN_PKWNUM") != -1) number = "IN_PKWNUM";
    else if (values_.Number("IN_BONUM") != -1) number = "IN_BONUM";
    TTextElement& numberElement = kasowOrder_.Element("zrlPKONum");
    // The number is added to the text already in the element. This works only because the template
    // was reset above; otherwise the numbers of successive documents would pile up.
    numberElement.SetText(numberElement.Text() + (number.empty() ? std::string() : NumberWithPrefix(number)));

    kasowOrder_.Element("zrlDate").SetText(" дата:"_ws + values_.DisplayDateOf("IN_PAYDATE"));

    std::string organisation = " Организация: "_ws + reg_.Name + " адрес: "_ws + reg_.Addr + "\r";
    // The tax number is left out when the flag is "T"; the payer's line below follows the same
    // flag.
    if (values_.Text("IN_FLAG2007") != "T") organisation += " Дан N "_ws + reg_.DanN;
    organisation += "   БУЛСТАТ "_ws + reg_.EGN + reg_.BulstatSuffix;
    kasowOrder_.Element("zrlObName").SetText(organisation);

    std::string text = values_.Text("IN_PAYTEXT");
    const std::string comment = values_.Text("IN_COMMENT");
    // Trimming serves the test only: a comment of blanks is skipped, while another is added with
    // its own spaces kept.
    if (!strAndcode::trimmed(comment).empty()) text += " - " + comment;
    orderText.SetText(text);
    // A second line of the order text takes one more line of the head;
    // further lines are cut at the head's bottom.
    if (!orderText.Hidden() && orderText.TextLineCount() >= 2) head.Grow(1);

    std::string payer = " да се приеме от: "_ws + FormatCaption("%s адрес: %s, %s"_ws, {values_.Text("IN_PERNAME"),
                                                                                      values_.Text("IN_PERNM"),
                                                                                      values_.Text("IN_PERADDR")});
    // Short payer texts are filled up to 78 bytes, which are 78 characters in Windows-1251, so
    // that the identification after them starts at the same place: a text of 60 gets 18 spaces. A
    // text of 78 or more is left as it is.
    if (payer.size() < 78) payer.append(78 - payer.size(), ' ');
    // The number itself decides between company and person: a valid company number gets the
    // company labels, anything else the personal one.
    if (strAndcode::isValidCompanyNumber(values_.Text("IN_PEREGN"))) {
        if (values_.Text("IN_FLAG2007") != "T")
            payer += FormatCaption(" Дан N %s БУЛСТАТ %s"_ws, {values_.DisplayPerDanN(), values_.DisplayPerEGN()});
        else
            payer += FormatCaption(" ЕИК %s"_ws, {values_.DisplayPerEGN()});
    } else {
        payer += " " + FormatCaption(" ЕГН %s"_ws, {values_.Text("IN_QSTYLE") != "T" ? values_.DisplayPerDanN()
                                                                                      : values_.DisplayPerEGN()});
    }
    perName.SetText(payer);

    orderFooter_.Element("zrlOrderPayWay").SetText(PayWayText());
    // AmountInWords raises an exception for an amount it cannot express, and then this document is
    // not written. For 2500.50 the words are "две хиляди и петстотин лева и петдесет стотинки".
    orderFooter_.Element("zrlSlovom").SetText(" словом: "_ws + AmountInWords(values_.Number("IN_PAYSUM")));
    orderFooter_.Element("zrlPaySum").SetText("всичко: "_ws + FixedPoint(values_.Number("IN_PAYSUM"), 2, 11) + " лв."_ws);
    // The designed text is a pattern that takes the operator's name, so it has to be read before
    // SetText replaces it. The same holds for the payer's signature below.
    std::string operatorText = FormatCaption(operatorName.Text(), {values_.Text("IN_OPERATORNAME")});
    if (print.PrintUnitName) operatorText += "\r" + values_.Text("IN_UNITNAME");
    operatorName.SetText(operatorText);
    payPodpis.SetText(FormatCaption(payPodpis.Text(), {values_.Text("IN_PERPAYFROM")}));
    orderFooter_.Element("zrlDDS_EventRBP").SetText("");
}

// Only a cash receipt order comes with a voucher.
void TZRepFrm::ProduceOrderVoucher() {
    const std::string title = cp1251::upper(files_.cashDocumentTitle);
    // The word in the title is not enough, since the expense order's title contains it too. The
    // test of the PKO number keeps out a document that has an expense order and a BO number but no
    // PKO.
    if (!settings_.print.PrintOrderVoucher || title.find("ОРДЕР"_ws) == std::string::npos ||
        values_.Number("IN_PKONUM") == -1)
        return;
    // Only the heading changes; the rest of the head and the foot stay as the cash document filled
    // them. The voucher is laid out without the appendices.
    kasowOrder_.Element("zrlOrder").SetText("КВИТАНЦИЯ към Пр. Касов Оредер"_ws);
    files_.orderVoucherFile = Write(Document({&kasowOrder_, &LinesTemplate(), &orderFooter_}));
}

// --- Expense order

void TZRepFrm::ProduceExpenseOrder() {
    // Both templates start from their designs again, because the steps below fill in a pattern and
    // may enlarge the operator element.
    razhodenOrder_ = RazhodenOrderTemplate();
    razhodenFooter_ = RazhodenFooterTemplate();
    razhodenOrder_.Element("zrlRazhodenDocName").SetText("РАЗХОДЕН КАСОВ ОРДЕР"_ws);
    razhodenOrder_.Element("zrlRazhodNomer").SetText(" номер:"_ws + NumberWithPrefix("IN_RKONUM"));
    razhodenOrder_.Element("zrlRazhodenDate").SetText(" дата:"_ws + values_.DisplayDateOf("IN_PAYDATE"));
    razhodenOrder_.Element("zrlRazhodOrganisation")
        .SetText(" Организация: "_ws + reg_.Name + " адрес: "_ws + reg_.Addr + "\r" + "   БУЛСТАТ "_ws + reg_.EGN +
                 reg_.BulstatSuffix);
    razhodenOrder_.Element("zrlRazhodPayer")
        .SetText("да се брои на: "_ws + values_.Text("IN_PERNAME") + ", " + values_.DisplayPerEGN());
    razhodenFooter_.Element("zrlRazhodSlovom").SetText(" словом: "_ws + AmountInWords(values_.Number("IN_PAYSUM")));
    razhodenFooter_.Element("zrlRazhodPaySum").SetText("всичко: "_ws + FixedPoint(values_.Number("IN_PAYSUM"), 2, 14));
    TTextElement& operatorName = razhodenFooter_.Element("zrlOperatorName");
    std::string operatorText = FormatCaption(operatorName.Text(), {values_.Text("IN_OPERATORNAME")});
    if (settings_.print.PrintUnitName) {
        operatorText += "\r" + values_.Text("IN_UNITNAME");
        // Makes room for the unit's name, which the "\r" puts on a second line.
        operatorName.Grow(1);
    }
    operatorName.SetText(operatorText);
    // The lines are in the new style here whatever the flags say. The file takes the place of a
    // cash document produced earlier in the same rendering, and that document's voucher name is
    // cleared with it.
    files_.cashDocumentFile = Write(Document({&razhodenOrder_, &detailInfoNew_, &razhodenFooter_}));
    files_.orderVoucherFile.clear();
}

}  // namespace plexa::rendering
