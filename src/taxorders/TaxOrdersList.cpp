/*
 * Turns a list of tax order identifiers into one payment document in memory; the statements here
 * only read. InitListFromList loads the payable orders with their tax's accounting and can set the
 * payer. BuildDocument reads that payer's data unless it is already loaded, fills the header and
 * hands the entries in turn to TDocumentBuilder, which adds lines until a check fails. Totals are
 * worked out after that pass. The list lives in a module slot, so CreateTaxOrdersList has to run
 * before TaxOrdersList returns anything but null.
 */
#include "taxorders/TaxOrdersList.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_set>

#include "data/ConnectionFactory.h"
#include "data/RoundCents.h"
#include "data/strAndcode.h"
#include "platform/Cp1251.h"
#include "platform/ModuleState.h"
#include "reference/uObUnits.h"
#include "reference/uRegInfo.h"
#include "session/OperatingDate.h"
#include "session/SessionState.h"
#include "taxorders/OrderIdList.h"

namespace plexa::taxorders {

// Both halves are filled from the same result row, so the accounting is that of the order's own
// tax as it stood at loading; later changes to the tax do not reach it.
struct TTaxOrdersList::TEntry {
    TTaxOrder Order;
    TTaxAccounting Accounting;
};

namespace {

constexpr const char* kOrdersQueryName = "TaxOrdersList.InitListFromList";
constexpr const char* kPayerQueryName = "TaxOrdersList.FillPersonRec";
constexpr const char* kAccountQueryName = "TaxOrdersList.GetTaxAccData";

// Amounts below a cent count as none.
constexpr double kLeastAmount = 0.01;
// The unit of a tax that stands for the unit of the operator who posts.
constexpr int32_t kOperatorUnit = -100;
// The unit of an operator whose unit was not found.
constexpr int32_t kMissingUnit = -1;
// Stands for no payer in perId_ and loadedPerId_, whose initial values in the header must stay
// equal to it, and for an order without an identifier in TDocumentBuilder::Add.
constexpr int32_t kCleared = -1;
constexpr char kFirm = 'F';
constexpr char CR = '\r';

// The payment query, for a given number of identifier parameters (:ID0,
// :ID1, ...). The accounts' budget codes and the deal kind come with each
// row, so that building the document needs no statement per line.
// The listed orders are found by their key and their tax and group by
// theirs, whatever the statistics of the moment of preparing say: the
// "+ 0" keeps the joins from reaching the orders through their tax (every
// order of every active tax) or the taxes through their group. The
// statement stays prepared for the connection's life, while the tables
// grow.
std::string OrdersSelect(std::size_t idCount, data::TDialect dialect) {
    const std::string ids = IdParameters(idCount);
    const std::string now = data::currentTimestampExpression(dialect);
    // The inner joins drop an order whose tax or group is missing, while the left joins keep one
    // whose tax has no partition or deal kind. The dates are compared with a strict "greater
    // than", so an order whose valid date equals today after AStripTime is left out. A null
    // TO_GROUP fails its comparison and drops the row too.
    return "select taxorders.*, taxi.*, taxigroups.TG_NODDSDESCR, "
           "pa.P_BIN as ACC_BIN, pl.P_BIN as ACC_BIN_L, pd.P_BIN as ACC_BIN_D, pld.P_BIN as ACC_BIN_LD, "
           "dk.DK_CODE, dk.DK_TEXT "
           "from taxigroups "
           "inner join taxi on (taxi.TAX_TGID + 0 = taxigroups.TG_ID) "
           "inner join taxorders on (taxorders.TO_TAXID + 0 = taxi.TAX_ID) "
           "left join Partitions pa on (pa.P_NO = taxi.TAX_PARTNO) "
           "left join Partitions pl on (pl.P_NO = taxi.TAX_PARTNO_L) "
           "left join Partitions pd on (pd.P_NO = taxi.TAX_PARTNO_D) "
           "left join Partitions pld on (pld.P_NO = taxi.TAX_PARTNO_LD) "
           "left join DEALKIND dk on (dk.DK_ID = taxi.TAX_DK_ID) "
           "where (taxorders.TO_ID in (" + ids + ")) "
           "and (taxigroups.TG_ACTIVE = :TG_ACTIVE) and (taxi.TAX_ACTIVE = :TAX_ACTIVE) "
           "and (taxorders.TO_PAID = :TO_PAID) and (taxorders.TO_ANUL = :TO_ANUL) "
           "and ((taxorders.TO_WPID = 0) or (taxorders.TO_WPID is null)) "
           "and (AStripTime(taxorders.TO_VALIDDATE) > AStripTime(" + now + ")) "
           "and (taxorders.TO_GROUP < 1000000) "
           "order by taxorders.TO_NO, taxorders.TO_ID";
}

// The left join keeps a payer without a representative; PER_MOLNAME is then null.
constexpr const char* kPayerSql =
    "select p.PER_NAME, p.PER_FLAG, m.PER_NAME as PER_MOLNAME from Persons p "
    "left join Persons m on (m.PER_ID = p.PER_MOL) where p.PER_ID = :PER_ID";

struct TAccountColumns {
    const char* accNo;
    const char* partNo;
    const char* bin;  // the alias of P_BIN in the payment query
};

// GetTaxAccData puts these column names straight into its statement, so they must remain fixed
// literals. The bin aliases exist only in the result of OrdersSelect and must match the names
// given there.
TAccountColumns ColumnsOf(TTaxAccountKind kind) {
    switch (kind) {
        case TTaxAccountKind::Amount: return {"TAX_ACCNO", "TAX_PARTNO", "ACC_BIN"};
        case TTaxAccountKind::Interest: return {"TAX_ACCNO_L", "TAX_PARTNO_L", "ACC_BIN_L"};
        case TTaxAccountKind::VAT: return {"TAX_ACCNO_D", "TAX_PARTNO_D", "ACC_BIN_D"};
        case TTaxAccountKind::VATOnInterest: return {"TAX_ACCNO_LD", "TAX_PARTNO_LD", "ACC_BIN_LD"};
    }
    // Reached by a number cast to the enumeration that is none of its four values.
    throw Exception("GetTaxAccData: unknown kind of account " + std::to_string(static_cast<int>(kind)));
}

std::string Text(const data::TDataSet& row, const char* column) { return row.fieldByName(column).asString(); }

TTaxAccount AccountOf(const data::TDataSet& row, TTaxAccountKind kind) {
    const TAccountColumns columns = ColumnsOf(kind);
    return {Text(row, columns.accNo), Text(row, columns.partNo), Text(row, columns.bin)};
}

TTaxAccounting AccountingOf(const data::TDataSet& row) {
    return {AccountOf(row, TTaxAccountKind::Amount),
            AccountOf(row, TTaxAccountKind::Interest),
            AccountOf(row, TTaxAccountKind::VAT),
            AccountOf(row, TTaxAccountKind::VATOnInterest),
            Text(row, "DK_CODE"),
            Text(row, "DK_TEXT")};
}

// The identifiers once each, in their first order.
std::vector<int32_t> Distinct(const std::vector<int32_t>& ids) {
    std::vector<int32_t> distinct;
    // insert reports true just for a value not seen before, so 7, 3, 7 becomes 7, 3.
    std::unordered_set<int32_t> seen;
    for (int32_t id : ids)
        if (seen.insert(id).second) distinct.push_back(id);
    return distinct;
}

// A loaded row with what orders the rows: TO_NO (nulls first, as the server
// sorts them), then TO_ID.
struct TLoadedRow {
    // Kept apart from number, which is 0 for a null: a null must sort before a real 0.
    bool numberIsNull = false;
    double number = 0;
    int32_t perId = 0;
    std::unique_ptr<TTaxOrdersList::TEntry> entry;
};

}  // namespace

// Defined here, where TEntry is complete: the header only declares it, and destroying the
// unique_ptr elements needs the full type.
TTaxOrdersList::TTaxOrdersList() = default;
TTaxOrdersList::~TTaxOrdersList() = default;

const TTaxOrder& TTaxOrdersList::Order(std::size_t index) const { return orders_.at(index)->Order; }

const TTaxAccounting& TTaxOrdersList::Accounting(std::size_t index) const { return orders_.at(index)->Accounting; }

bool TTaxOrdersList::Contains(int32_t orderId) const {
    return std::any_of(orders_.begin(), orders_.end(),
                       [orderId](const auto& entry) { return entry->Order.OrderID == orderId; });
}

// Leaves OnError in place, so the list can be loaded again without setting the handler anew.
void TTaxOrdersList::Clear() {
    orders_.clear();
    perId_ = kCleared;
    loadedPerId_ = kCleared;
    payer_ = {};
}

void TTaxOrdersList::InitListFromList(const std::string& orderList, bool takePayer) {
    const std::vector<int32_t> ids = Distinct(ParseOrderIdList(orderList));
    // A list without identifiers leaves both the loaded orders and the payer as they were.
    if (ids.empty()) return;

    std::vector<TLoadedRow> rows;
    data::TPooledQuery query(data::DataManager(), kOrdersQueryName);
    const data::TDialect dialect = query->database().dialect();
    // Takes the identifiers in slices: with 2 * kIdsPerStatement + 1 of them the loop runs three
    // times, the last time with a count of 1.
    for (std::size_t first = 0; first < ids.size(); first += kIdsPerStatement) {
        const std::size_t count = std::min(kIdsPerStatement, ids.size() - first);
        // The same padded count must go to the binding and to OrdersSelect, or the statement's
        // text and its bound identifiers would not match.
        const std::size_t padded = PaddedIdCount(count);
        query->reset();
        BindIdParameters(*query, ids, first, count, padded);
        query->paramByName("TG_ACTIVE").setAsString("A");
        query->paramByName("TAX_ACTIVE").setAsString("A");
        query->paramByName("TO_PAID").setAsString("F");
        query->paramByName("TO_ANUL").setAsString("F");
        data::TDataSet& result = *query->run(OrdersSelect(padded, dialect), true);
        for (result.first(); !result.eof(); result.next()) {
            TLoadedRow row;
            const data::TField number = result.fieldByName("TO_NO");
            row.numberIsNull = number.isNull();
            row.number = row.numberIsNull ? 0 : number.asFloat();
            // Kept beside the entry because the payer is chosen only after the rows of all
            // statements are sorted.
            row.perId = result.fieldByName("TO_PERID").asInteger();
            row.entry = std::make_unique<TEntry>();
            row.entry->Order.LoadFromDataSet(result);
            row.entry->Accounting = AccountingOf(result);
            rows.push_back(std::move(row));
        }
    }
    // One statement returns its rows in this order already; the sort makes
    // the rows of several statements one sequence.
    std::stable_sort(rows.begin(), rows.end(), [](const TLoadedRow& a, const TLoadedRow& b) {
        // Rows with numbers null, 5 and 5 and identifiers 9, 4 and 2 come out as 9, 2, 4.
        if (a.numberIsNull != b.numberIsNull) return a.numberIsNull;
        if (a.number != b.number) return a.number < b.number;
        return a.entry->Order.OrderID < b.entry->Order.OrderID;
    });

    // Must follow the sort, so that the payer does not depend on how the identifiers were split
    // into statements. The first row counts even when its order is already in the list; without
    // rows the earlier payer stays.
    if (takePayer && !rows.empty()) perId_ = rows.front().perId;
    // New orders go behind those of earlier calls; the order by TO_NO holds within one call, not
    // across calls.
    for (TLoadedRow& row : rows)
        if (!Contains(row.entry->Order.OrderID)) orders_.push_back(std::move(row.entry));
}

void TTaxOrdersList::FillPersonRec() {
    if (orders_.empty()) return;
    // Cleared before the query, so that a failing read or a missing row leaves no data of an
    // earlier payer behind.
    loadedPerId_ = kCleared;
    payer_ = {};
    data::TPooledQuery query(data::DataManager(), kPayerQueryName);
    query->reset();
    query->paramByName("PER_ID").setAsInteger(perId_);
    data::TDataSet& row = *query->run(kPayerSql, true);
    if (row.isEmpty()) return;
    row.first();
    payer_.Name = Text(row, "PER_NAME");
    payer_.MolName = Text(row, "PER_MOLNAME");
    const std::string flag = Text(row, "PER_FLAG");
    // A payer without a flag counts as a firm, which makes FillHeader name the representative as
    // the one who pays.
    payer_.Kind = flag.empty() ? kFirm : flag.front();
    // Set last: the identifier vouches for payer_ only once all of its fields are read.
    loadedPerId_ = perId_;
}

TTaxAccount TTaxOrdersList::GetTaxAccData(int32_t taxId, TTaxAccountKind kind) {
    // Raises for an unknown kind before any query runs.
    const TAccountColumns columns = ColumnsOf(kind);
    const std::string accNo = columns.accNo, partNo = columns.partNo;
    data::TPooledQuery query(data::DataManager(), kAccountQueryName);
    query->reset();
    query->paramByName("TAX_ID").setAsInteger(taxId);
    // Column names cannot be bound as parameters, so they are joined into the text; the tax
    // identifier is bound. The left join still returns the account when its partition has no row
    // in Partitions.
    data::TDataSet& row = *query->run("select taxi." + accNo + " as ACCNO, taxi." + partNo +
                                          " as PARTNO, Partitions.P_BIN from taxi left join Partitions on "
                                          "(Partitions.P_NO = taxi." + partNo + ") where taxi.TAX_ID = :TAX_ID",
                                      true);
    if (row.isEmpty()) return {};
    row.first();
    return {Text(row, "ACCNO"), Text(row, "PARTNO"), Text(row, "P_BIN")};
}

namespace {

// Builds the lines and totals of one document from the loaded orders, and
// keeps the text of the first check that fails.
class TDocumentBuilder {
public:
    // Keeps a reference to the header, which must outlive the builder. Its lines should be empty
    // at the start, since line numbers are counted from them.
    TDocumentBuilder(TInvoiceHeader& header, bool byUnits, int32_t operatorUnit)
        : header_(header), byUnits_(byUnits), operatorUnit_(operatorUnit) {}

    // False when a check failed; the pass over the orders ends there.
    bool Add(const TTaxOrder& order, const TTaxAccounting& accounting) {
        // An order skipped here leaves no trace: neither its ledger flag nor its reason reaches
        // the document. The absolute value lets negative prices through, so -5.00 is handled and
        // 0.004 is not.
        if (order.OrderID == kCleared || std::fabs(order.Price) < kLeastAmount) return true;
        (order.IncludeInVATLedger ? seenIncluded_ : seenNotIncluded_) = true;
        if (!order.NoVATReason.empty()) AddReason(order.NoVATReason);
        // One order can give two lines, the tax first and then its interest. A failure in either
        // ends the order at once, so a tax line already added stays in the header.
        if (order.Type == kTaxOrderType && !AddTaxLine(order, accounting)) return false;
        if (HasInterestLine(order) && !AddInterestLine(order, accounting)) return false;
        // The same refusal as at a line with VAT, for a tax of the other
        // kind that comes after that line: the refusal must not depend on
        // the order of the rows.
        if (vatPartition_ && seenIncluded_ && seenNotIncluded_) return FailForMixedLedger();
        return true;
    }

    // Runs after the last Add, also when a check failed, because the sums need the complete set of
    // lines.
    void Finish() {
        SumLines();
        // One counted order outside the ledger takes the whole document out of it; with no counted
        // order the flag stays true.
        header_.IncludeInVATLedger = !seenNotIncluded_;
        header_.NoVATReasons = JoinedReasons();
    }

    const std::string& ErrorText() const noexcept { return error_; }

private:
    // An order of the interest type carries its interest in Price, other orders carry it in
    // Interest. An amount of 0.009 gives no line, and neither does a negative one.
    static bool HasInterestLine(const TTaxOrder& order) {
        return order.Interest >= kLeastAmount || (order.Type == kInterestOrderType && order.Price >= kLeastAmount);
    }

    // Returns false so that a check can record its text and leave in one statement.
    bool Fail(const std::string& text) {
        error_ += text;
        return false;
    }

    bool FailForUnit() {
        return Fail(CR + std::string("Потребителят няма коркенто поделение за регистрирания потребител."_w));
    }

    bool FailForMixedLedger() {
        return Fail(std::string(
            "Фактура, съдържащата такса, която не се включва в ДДС дневника трябва да се плати самостоятелно."_w));
    }

    int32_t Unit(int32_t taxUnit) const {
        // Zero when the installation does not work by units, so the missing-unit test in the
        // callers cannot refuse the line.
        if (!byUnits_) return 0;
        return taxUnit == kOperatorUnit ? operatorUnit_ : taxUnit;
    }

    TInvoiceDetail NewLine(const TTaxOrder& order, const TTaxAccounting& accounting) const {
        TInvoiceDetail line;
        // Counts the lines already added. The interest line of an order is created after its tax
        // line was pushed, so it gets the next number.
        line.LineNo = static_cast<int32_t>(header_.Lines.size()) + 1;
        line.PaidOrderID = order.OrderID;
        line.DealKindCode = accounting.DealKindCode;
        line.DealKindText = accounting.DealKindText;
        return line;
    }

    bool AddTaxLine(const TTaxOrder& order, const TTaxAccounting& accounting) {
        TInvoiceDetail line = NewLine(order, accounting);
        line.OrderID = order.OrderID;
        // With a price of 100, a discount of 10 and VAT of 18 the amount is 90 and the total 108.
        line.Amount = order.Price - order.Discount;
        line.VAT = order.VATAmount;
        line.VATRate = order.VATRate;
        line.Total = RoundCents(line.Amount + line.VAT);
        line.Text = order.Text;
        line.Account = accounting.Amount;
        line.VATAccount = accounting.VAT;
        line.TaxID = order.TaxID;
        line.SinglePrice = order.SinglePrice;
        line.Quantity = order.Quantity;
        line.Measure = order.Measure;
        line.UnitID = Unit(order.ObUnit);
        // A line without VAT gets unit 0, so a missing VAT unit does not refuse it.
        line.VATUnitID = line.VAT != 0 ? Unit(order.ObUnitD) : 0;
        if (line.UnitID == kMissingUnit || line.VATUnitID == kMissingUnit) return FailForUnit();
        // Checked before the line is pushed, so a refused line never enters the header.
        if (line.VAT > 0 && !CheckVATLine(order, accounting)) return false;
        header_.Lines.push_back(std::move(line));
        return true;
    }

    bool CheckVATLine(const TTaxOrder& order, const TTaxAccounting& accounting) {
        // A partition of blanks counts as none.
        const std::string partition = strAndcode::trimmed(accounting.VAT.PartNo);
        if (partition.empty()) return Fail(std::string("Няма посочени сметки ДДС за такса "_w) + order.Text + CR);
        // The first line with positive VAT sets the partition for the document; later ones must
        // match it exactly after trimming.
        if (!vatPartition_) vatPartition_ = partition;
        else if (*vatPartition_ != partition)
            return Fail(std::string(
                "Една фактура не може да съдържа такси, чието ДДС се осчетоводява по различни сметка и партида."_w));
        // Add sets both flags before it calls AddTaxLine, so the current order is already counted
        // here.
        if (seenIncluded_ && seenNotIncluded_) return FailForMixedLedger();
        return true;
    }

    bool AddInterestLine(const TTaxOrder& order, const TTaxAccounting& accounting) {
        TInvoiceDetail line = NewLine(order, accounting);
        // Decides where amount and text come from: an interest order gives its own Price and Text,
        // another order its Interest under a prefixed text. Amount is not set on this line, and
        // SumLines relies on that to take Interest as its base.
        const bool interestOrder = order.Type == kInterestOrderType;
        line.Interest = interestOrder ? order.Price : order.Interest;
        line.Total = RoundCents(line.Interest);
        line.Text = interestOrder ? order.Text : std::string("Лихви към "_w) + order.Text;
        line.InterestAccount = accounting.Interest;
        line.VATAccount = accounting.VATOnInterest;
        line.InterestUnitID = Unit(order.ObUnitL);
        if (line.InterestUnitID == kMissingUnit) return FailForUnit();
        if (line.Interest > 0 && strAndcode::trimmed(accounting.Interest.PartNo).empty())
            return Fail(std::string("Няма посочени сметки Лихви за такса "_w) + order.Text + CR);
        header_.Lines.push_back(std::move(line));
        return true;
    }

    // The VAT is worked out per rate from that rate's base and summed: with
    // one rate this is the rate applied to the document's VAT base.
    void SumLines() {
        double sumWithoutVAT = 0, interest = 0, vatBase = 0, baseWithoutVAT = 0;
        std::map<double, double> baseByRate;
        for (TInvoiceDetail& line : header_.Lines) {
            line.Total = RoundCents(line.Total);
            sumWithoutVAT += line.Amount;
            interest += line.Interest;
            // A tax line counts with its amount, an interest line with its interest.
            const double base = std::fabs(line.Amount) < kLeastAmount ? line.Interest : line.Amount;
            if (line.VAT != 0) {
                vatBase += base;
                // Rates are compared as exact doubles; two that differ in the last bit would be
                // rounded as separate groups.
                baseByRate[line.VATRate] += base;
            } else {
                baseWithoutVAT += base;
            }
        }
        header_.VATBase = RoundCents(vatBase);
        header_.BaseWithoutVAT = RoundCents(baseWithoutVAT);
        header_.SumWithoutVAT = RoundCents(sumWithoutVAT);
        double vat = 0;
        // Two lines of 10.03 at 20 percent have a base of 20.06 and give 4.01. Rounding per line
        // would give 2.01 twice, or 4.02. The rounding therefore belongs after the summing of each
        // rate's base.
        for (const auto& [rate, base] : baseByRate) vat += RoundCents(rate / 100 * RoundCents(base));
        header_.VAT = vat;
        header_.Interest = RoundCents(interest);
        // Added from the rounded parts, so that the total agrees with the figures stored beside
        // it.
        header_.Total = header_.SumWithoutVAT + header_.VAT + header_.Interest;
    }

    // Texts that differ only in letter case count as one: the first seen.
    void AddReason(const std::string& reason) { reasons_.emplace(cp1251::upper(reason), reason); }

    std::string JoinedReasons() const {
        std::string joined;
        // The map walks its upper-case keys in sorted order, so the reasons are not listed in the
        // order of the orders.
        for (const auto& [key, reason] : reasons_) joined += (joined.empty() ? "" : ", ") + reason;
        return joined;
    }

    TInvoiceHeader& header_;
    bool byUnits_;
    int32_t operatorUnit_;
    bool seenIncluded_ = false;
    bool seenNotIncluded_ = false;
    // Stays unset until a line with positive VAT names a partition; Add also reads it as the sign
    // that the document carries such VAT.
    std::optional<std::string> vatPartition_;
    std::map<std::string, std::string> reasons_;
    std::string error_;
};

// The representative a document issued in the name of the operator's unit
// carries. The registration record is switched to the unit only to read it
// and is then put back exactly as it was, also when the switch fails.
std::string UnitRepresentative() {
    reference::TRegInfo& info = reference::RegInfo();
    const int unit = Session().userUnit;
    // An operator without a unit gets the representative of the record as it stands, with no
    // switch.
    if (unit <= 0) return info.MolName;
    // info refers to the shared record itself, so a full copy is needed to restore it.
    const reference::TRegInfo saved = info;
    std::string representative;
    try {
        reference::ReadUnitRegInfo(unit);
        // Copied out before the record is restored, which overwrites info.
        representative = info.MolName;
    } catch (...) {
        info = saved;
        throw;
    }
    info = saved;
    return representative;
}

void FillHeader(TInvoiceHeader& header, int32_t perId, const TPayerData& payer) {
    const TSessionState& session = Session();
    // Read once, so that the three dates of the header agree.
    const dates::TDateTime date = session::OperatingDate::Query();
    // Drops the lines and totals of an earlier build; line numbers and sums would otherwise
    // continue from them.
    header = TInvoiceHeader{};
    header.PerID = perId;
    header.PayText = std::string("Плащане на такси"_w);
    header.OperatorID = session.currentUserId;
    if (InstallationSettings().issueInUnitName) header.MunicipalityMol = UnitRepresentative();
    // For a firm the representative is named, for other payers the payer.
    header.PaidBy = payer.Kind == kFirm ? payer.MolName : payer.Name;
    header.RealPayDate = date;
    header.VATEventDate = date;
    header.PayDate = date;
    header.Prefix = session.unitPrefix;
    header.OperatorUnitID = session.userUnit;
}

}  // namespace

bool TTaxOrdersList::BuildDocument(TInvoiceHeader& header) {
    // Payer data is reused while it belongs to the current payer; a later load with takePayer can
    // change perId_ and make it stale.
    if (loadedPerId_ == kCleared || loadedPerId_ != perId_) FillPersonRec();
    // Still not loaded after the attempt: the list is empty or the payer has no row. The header is
    // left untouched and the error handler is not called.
    if (loadedPerId_ == kCleared || loadedPerId_ != perId_) return false;
    const bool byUnits = reference::ObUnitWork();
    FillHeader(header, perId_, payer_);

    TDocumentBuilder builder(header, byUnits, Session().userUnit);
    // After a failed check the header still holds the lines added so far with their sums, so
    // callers must go by the return value and not by the header.
    for (const auto& entry : orders_)
        if (!builder.Add(entry->Order, entry->Accounting)) break;
    builder.Finish();

    if (!strAndcode::trimmed(builder.ErrorText()).empty()) {
        // A handler that raises leaves the function here; one that returns, or none at all, leads
        // to false.
        if (OnError) OnError(builder.ErrorText());
        return false;
    }
    // False when all orders were skipped, for instance because their prices are below a cent.
    return !header.Lines.empty();
}

namespace {
// A fresh slot holds a null pointer, which is what TaxOrdersList returns before the list is
// created.
struct TTaxOrdersListSlot {
    std::unique_ptr<TTaxOrdersList> list;
};
}  // namespace

TTaxOrdersList* TaxOrdersList() { return ModuleSlot<TTaxOrdersListSlot>().list.get(); }

TTaxOrdersList& CreateTaxOrdersList(TTaxOrdersList::ErrorHandler onError) {
    auto list = std::make_unique<TTaxOrdersList>();
    list->OnError = std::move(onError);
    // Replaces and destroys an earlier list, so pointers and references to it must not be used
    // afterwards. The handler is already set when the new list becomes reachable.
    return *(ModuleSlot<TTaxOrdersListSlot>().list = std::move(list));
}

// Does nothing when no list exists, so it can be called more than once.
void ReleaseTaxOrdersList() { ModuleSlot<TTaxOrdersListSlot>().list.reset(); }

}  // namespace plexa::taxorders
