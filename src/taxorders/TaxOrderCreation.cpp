/*
 * Creates one tax order from the host's arguments: checks them against the payer and the tax
 * catalogue, derives dates, price and text, and writes the row. Prepare does the checks and only
 * reads; Write passes its result to a TNewTaxOrderList, which inserts the order and calls the
 * handlers. InsertTaxOrder runs both in one transaction and hands out the text between them. A
 * refusal is raised as an exception, which is what makes the surrounding transaction roll back.
 * GetTaxPrices stands apart and only looks up a tax's prices.
 */
#include "taxorders/TaxOrderCreation.h"

#include <cmath>

#include "data/ConnectionFactory.h"
#include "data/TransactionScope.h"
#include "data/strAndcode.h"
#include "plexanoui.h"
#include "taxorders/TaxOrderLimits.h"
#include "taxorders/uTaxOrders.h"

namespace plexa::taxorders {
namespace {

constexpr const char* kCountPayerSql = "select count(*) from Persons where PER_ID = :PER_ID";
constexpr const char* kSelectActiveTaxSql =
    "select taxi.* from taxi inner join TaxiGroups on (TAX_TGID = TG_ID) where (tax_id = :tax_id) and "
    "(TAX_ACTIVE = :tactive) and (TG_ACTIVE = :tactive)";
constexpr const char* kSelectTaxPricesSql =
    "select TAX_ID, TAX_PRICE, TAX_PRICE2, TAX_PRICE3, TAX_FLOATPRICE from taxi where taxi.tax_id = :tax_id";

constexpr const char* kPayerQueryName = "TaxOrderCreation.Payer";
constexpr const char* kTaxQueryName = "TaxOrderCreation.Tax";
constexpr const char* kPricesQueryName = "TaxOrderCreation.GetTaxPrices";

// The days an order of a tax without interest kind stays payable.
constexpr int kDefaultLifeDays = 10000;
// Prices below this count as not given.
constexpr double kLeastPrice = 0.01;
// No application character of its own: one character of code 0.
const std::string kNoApplicationChar(1, '\0');

// What creation needs of the tax's catalogue row.
struct TTaxRow {
    std::string Text;
    double Price = 0;
    bool WithMeasure = false;
    char InterestKind = '\0';
    int32_t DTStop = 0;
    int32_t Life = 0;
};

struct TOrderDates {
    dates::TDateTime Due = 0;
    dates::TDateTime Valid = 0;
};

bool FirstCharIn(const std::string& text, std::string_view set) {
    return !text.empty() && set.find(text.front()) != std::string_view::npos;
}

void CheckPayer(int32_t perId) {
    data::TPooledQuery query(data::DataManager(), kPayerQueryName);
    query->reset();
    query->paramByName("PER_ID").setAsInteger(perId);
    // count(*) gives one row even for an unknown payer, so the count is tested and not the
    // emptiness of the result.
    if (query->run(kCountPayerSql, true)->field(0).asLargeInt() == 0)
        throw EPlexaNoUIException("InsertTaxOrder: There is no person with Per_ID = %d.", perId);
}

TTaxRow ReadActiveTax(int32_t taxId) {
    data::TPooledQuery query(data::DataManager(), kTaxQueryName);
    query->reset();
    query->paramByName("tax_id").setAsInteger(taxId);
    // One value serves both places of :tactive, so an active tax in an inactive group is refused
    // too.
    query->paramByName("tactive").setAsString("A");
    data::TDataSet& rows = *query->run(kSelectActiveTaxSql, true);
    if (rows.isEmpty()) throw EPlexaNoUIException("InsertTaxOrder: There is no active tax with Tax_ID = %d.", taxId);
    TTaxRow tax;
    tax.Text = rows.fieldByName("TAX_TEXT").asString();
    tax.Price = rows.fieldByName("TAX_PRICE").asFloat();
    tax.WithMeasure = rows.fieldByName("TAX_WITHMEASURE").asString() == "T";
    const std::string kind = rows.fieldByName("TAX_LIHVA").asString();
    tax.InterestKind = kind.empty() ? '\0' : kind.front();
    tax.DTStop = rows.fieldByName("TAX_DTStop").asInteger();
    tax.Life = rows.fieldByName("TAX_LIFE").asInteger();
    return tax;
}

void CheckMeasure(const TTaxRow& tax, const TInsertTaxOrderArgs& args) {
    // The product is only a test and does not become the price: 2 at 0.004 gives 0.008 and is
    // refused, 2 at 0.25 passes, and OrderPrice looks at neither number.
    if (tax.WithMeasure && args.Quantity * args.SinglePrice < kLeastPrice)
        throw EPlexaNoUIException(std::string("InsertTaxOrder: Please define Quantity and SinglePrice!!!!!"));
}

dates::TDateTime YearlyDueDate(int32_t dtStop, int32_t year) {
    const int month = dtStop / 100, day = dtStop % 100;
    // 1031 splits into month 10 and day 31. The year matters: 229 is a due date in 2024 but raises
    // in 2023.
    if (const auto due = dates::tryEncodeDate(year, month, day)) return *due;
    throw EPlexaNoUIException(
        "InsertTaxOrder: The due day %d of the tax (month * 100 + day) is not a valid date in the year %d.", dtStop,
        year);
}

dates::TDateTime ValidFromNow(int32_t days) {
    const dates::TDateTime valid = dates::workstationNow() + days;
    // The sum is checked because the days can come from the catalogue and may push the date out of
    // the range that can be stored.
    CheckStoredDate("The valid date (now and the tax's days of life)", valid);
    return valid;
}

TOrderDates OrderDates(const TTaxRow& tax, const TInsertTaxOrderArgs& args) {
    switch (tax.InterestKind) {
        case kYearlyTax:
            // Year 0 counts as not given, and only this kind of tax needs it; the other cases
            // ignore args.Year.
            if (args.Year == 0) throw EPlexaNoUIException(std::string("InsertTaxOrder: Please define AYear."));
            return {YearlyDueDate(tax.DTStop, args.Year), LatestValidDate()};
        case kInterestFromDate:
            // A NaN compares false with everything: it must not pass as a
            // date after 1995.
            if (!std::isfinite(args.ToDate)) CheckStoredDate("AToDate", args.ToDate);
            // A zero date ends here as not given, while 1 January 1995 itself passes. The range
            // check follows, so this plainer message comes first.
            if (args.ToDate < EarliestDueDate())
                throw EPlexaNoUIException(std::string("InsertTaxOrder: Please define AToDate."));
            CheckStoredDate("AToDate", args.ToDate);
            return {args.ToDate, LatestValidDate()};
        case kPayableForDays: return {0, ValidFromNow(tax.Life)};
        default: return {0, ValidFromNow(kDefaultLifeDays)};
    }
}

// The numbers of the host's call reach money columns as they are (the
// price unless the catalogue's replaces it): refused before any reading.
void CheckNumberArguments(const TInsertTaxOrderArgs& args) {
    // APrice is only tested for being finite here, since a price below 0.01 is allowed and means
    // the catalogue's; minus infinity would otherwise slip into that case. OrderPrice checks the
    // range.
    CheckFiniteArgument("APrice", args.Price);
    CheckStoredAmount("AQuantity", args.Quantity, kFourDecimalsLimit);
    CheckStoredAmount("ASinglePrice", args.SinglePrice, kFourDecimalsLimit);
}

double OrderPrice(const TTaxRow& tax, const TInsertTaxOrderArgs& args) {
    // 0, 0.009 and negative prices fall back to TAX_PRICE, while 0.01 is kept. Whichever price is
    // chosen gets the same limit, as both end in the same column.
    if (args.Price < kLeastPrice) {
        CheckStoredAmount("The catalogue price TAX_PRICE", tax.Price, kPriceLimit);
        return tax.Price;
    }
    CheckStoredAmount("APrice", args.Price, kPriceLimit);
    return args.Price;
}

std::string OrderText(const TTaxRow& tax, const TInsertTaxOrderArgs& args) {
    // The host's own text wins. Without one, tax text "Rent" and number "15" give "Rent - 15"; a
    // blank number leaves "Rent".
    std::string text = strAndcode::trimmed(args.Text);
    if (!text.empty()) return text;
    const std::string extNumber = strAndcode::trimmed(args.ExtNumber);
    return extNumber.empty() ? tax.Text : tax.Text + " - " + extNumber;
}

void FillOrder(TNewTaxOrder& order, const TInsertTaxOrderArgs& args, double price, const TOrderDates& dates,
               const std::string& text) {
    // Fields not set here keep the defaults of TNewTaxOrder, such as Type 1 and LeadTaxID -1. The
    // payer is not among them because CreateOrders passes it on to the order.
    order.TaxID = args.TaxID;
    order.Price = price;
    order.ValidDate = dates.Valid;
    order.DueDate = dates.Due;
    order.Text = text;
    order.Group = args.Group;
    order.DocID = args.DocID;
    order.ExtNumber = args.ExtNumber;
    order.SinglePrice = args.SinglePrice;
    order.Quantity = args.Quantity;
    order.NewID = -1;
    order.PriceType = args.PriceType;
}

int32_t WriteOrder(const TInsertTaxOrderArgs& args, double price, const TOrderDates& dates, const std::string& text,
                   TNewTaxOrderList::ErrorHandler onError, TNewTaxOrderList::OrderCreatedHandler onCreated) {
    // Everything up to the order-created handler runs inside the transaction, so an exception from
    // that handler undoes the insert as well.
    return data::RunInTransaction(data::DataManager().database(), [&] {
        TNewTaxOrderList list;
        TNewTaxOrder& order = list.Add();
        list.OnError = std::move(onError);
        list.OnOrderCreated = std::move(onCreated);
        FillOrder(order, args, price, dates, text);
        // A handler that does not raise must not turn a failed write into
        // a success.
        if (!list.CreateOrders(args.PerID, kNoApplicationChar)) throw Exception(list.LastErrorText());
        return order.NewID;
    });
}

}  // namespace

TPreparedTaxOrder TaxOrderCreation::Prepare(const TInsertTaxOrderArgs& args) {
    // The order of steps is also the order of refusals. Numbers are tested before the first query,
    // and the tax row must be read before measure, dates, text and price, which depend on it.
    CheckNumberArguments(args);
    CheckPayer(args.PerID);
    const TTaxRow tax = ReadActiveTax(args.TaxID);
    CheckMeasure(tax, args);
    const TOrderDates dates = OrderDates(tax, args);
    std::string text = OrderText(tax, args);
    return {OrderPrice(tax, args), dates.Due, dates.Valid, std::move(text)};
}

int32_t TaxOrderCreation::Write(const TInsertTaxOrderArgs& args, const TPreparedTaxOrder& order,
                                TNewTaxOrderList::ErrorHandler onError,
                                TNewTaxOrderList::OrderCreatedHandler onCreated) {
    return WriteOrder(args, order.Price, {order.DueDate, order.ValidDate}, order.Text, std::move(onError),
                      std::move(onCreated));
}

int32_t TaxOrderCreation::InsertTaxOrder(const TInsertTaxOrderArgs& args, const TextHandler& onText,
                                         TNewTaxOrderList::ErrorHandler onError,
                                         TNewTaxOrderList::OrderCreatedHandler onCreated) {
    // One transaction per order: a refusal of the checks rolls back what
    // only read, and the order costs one commit.
    return data::RunInTransaction(data::DataManager().database(), [&] {
        const TPreparedTaxOrder order = Prepare(args);
        // The text goes out after the checks and before the insert, so the host has it even when
        // the write fails.
        if (onText) onText(order.Text);
        return Write(args, order, std::move(onError), std::move(onCreated));
    });
}

int32_t TaxOrderCreation::InsertTaxOrder(const TInsertTaxOrderArgs& args, std::string& textOut,
                                         TNewTaxOrderList::ErrorHandler onError,
                                         TNewTaxOrderList::OrderCreatedHandler onCreated) {
    // textOut stays untouched when Prepare refuses the order.
    return InsertTaxOrder(args, [&textOut](const std::string& text) { textOut = text; }, std::move(onError),
                          std::move(onCreated));
}

TTaxPrices TaxOrderCreation::GetTaxPrices(int32_t taxId) {
    data::TPooledQuery query(data::DataManager(), kPricesQueryName);
    query->reset();
    query->paramByName("tax_id").setAsInteger(taxId);
    data::TDataSet& rows = *query->run(kSelectTaxPricesSql, true);
    // Unlike ReadActiveTax, this statement does not ask whether the tax or its group is active.
    if (rows.isEmpty()) throw EPlexaNoUIException("Tax with id %d does not exist!", taxId);
    TTaxPrices prices;
    prices.Price = rows.fieldByName("TAX_PRICE").asFloat();
    prices.Price2 = rows.fieldByName("TAX_PRICE2").asFloat();
    prices.Price3 = rows.fieldByName("TAX_PRICE3").asFloat();
    // T or Y in either case at the start means true; an empty column means false.
    prices.FloatPrice = FirstCharIn(rows.fieldByName("TAX_FLOATPRICE").asString(), "TtYy");
    return prices;
}

}  // namespace plexa::taxorders
