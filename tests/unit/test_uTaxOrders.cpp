// TTaxOrder: loading from a row of the payment query and the derived
// amounts (discount, VAT, interest) against the workstation's today.
#include <gtest/gtest.h>
#include "platform/ModuleState.h"

#include <string>
#include <utility>
#include <vector>

#include "data/DataSet.h"
#include "data/DateUtils.h"
#include "interest/Lixvpersent.h"
#include "platform/Cp1251.h"
#include "reference/uDDSValues.h"
#include "support/TestDates.h"
#include "taxorders/uTaxOrders.h"

namespace {

using namespace plexa;
using namespace plexa::taxorders;
using dates::TDateTime;

using plexa::test::D;

// Moves the workstation's clock so that today is the given day.
void SetToday(TDateTime day) { dates::setClockShift(day - dates::dateOf(dates::systemNow())); }

// A base rate of 0 from 2024 on and an add-on rate of 36 % a year: one day
// of interest on 1000.00 is exactly 1.00.
class TaxOrderFixture : public ::testing::Test {
protected:
    // Recalculate takes its rates from this shared state, not from the order. The 36 % of 1000.00
    // is 360.00 a year, and over 360 days that makes the 1.00 a day on which the expected amounts
    // rest.
    void SetUp() override {
        FillLihPercentFromRows({{D(1, 1, 2024), 0, 0}});
        TaxOrderSettings().addOnRate = 36;
        reference::FillDDSFromRows({{1201, "20"}, {1202, "9"}});
    }
    // The clock shift and the module state outlive the fixture object, so tests change them freely
    // and this puts them back.
    void TearDown() override {
        dates::setClockShift(0);
        plexa::ModuleState::Instance().Reset();
    }

    // Sets the inputs directly, without a data row. The derived amounts mean nothing until
    // Recalculate has run.
    static TTaxOrder Order(char kind, TDateTime due, double price, double discountPercent, double vatRate) {
        TTaxOrder order;
        order.InterestKind = kind;
        order.DueDate = due;
        order.Price = price;
        order.DiscountPercent = discountPercent;
        order.VATRate = vatRate;
        return order;
    }
};

struct RecalcCase {
    const char* name;
    char kind;
    TDateTime today;
    double interest, discount;
};

// The due day is a sharp border: the discount ends before it and interest starts after it. A
// yearly tax can have either, 5 % of 1000 being 50 a day early and ten days costing 10.00 by 10
// July. Interest from a date never brings a discount, and the remaining kinds get neither, however
// late they are.
TEST_F(TaxOrderFixture, InterestAndDiscountAroundTheDueDayByInterestKind) {
    const TDateTime due = D(30, 6, 2024);
    const RecalcCase cases[] = {
        {"yearly tax a day early: discount", kYearlyTax, D(29, 6, 2024), 0, 50},
        {"yearly tax on its due day: neither", kYearlyTax, due, 0, 0},
        {"yearly tax a day late: one day of interest", kYearlyTax, D(1, 7, 2024), 1.00, 0},
        {"yearly tax ten days late", kYearlyTax, D(10, 7, 2024), 10.00, 0},
        {"interest from a date, early: no discount", kInterestFromDate, D(29, 6, 2024), 0, 0},
        {"interest from a date, on the day", kInterestFromDate, due, 0, 0},
        {"interest from a date, a day late", kInterestFromDate, D(1, 7, 2024), 1.00, 0},
        {"payable for days, years late", kPayableForDays, D(1, 7, 2030), 0, 0},
        {"payable for days, early", kPayableForDays, D(1, 6, 2024), 0, 0},
        {"any other kind, late", 'N', D(1, 7, 2030), 0, 0},
    };
    for (const RecalcCase& c : cases) {
        // The clock must be set before Recalculate, which measures the due date against today.
        SetToday(c.today);
        TTaxOrder order = Order(c.kind, due, 1000, 5, 0);
        order.Recalculate();
        EXPECT_EQ(order.Interest, c.interest) << c.name;
        EXPECT_EQ(order.Discount, c.discount) << c.name;
        EXPECT_EQ(order.VATOnInterest, 0) << c.name;
        // The interest text is filled exactly when there is interest to explain.
        EXPECT_EQ(order.InterestText.empty(), c.interest == 0) << c.name;
    }
}

// The 0.75 is 18:00 on the due day. If the time counted, midnight of 30 June would still lie
// before it and earn a discount of 50, and 1 July would be less than a full day late.
TEST_F(TaxOrderFixture, ADueDateWithATimeOfDayStillMeansItsWholeDay) {
    SetToday(D(30, 6, 2024));
    TTaxOrder order = Order(kYearlyTax, D(30, 6, 2024) + 0.75, 1000, 5, 0);
    order.Recalculate();
    EXPECT_EQ(order.Discount, 0) << "the due day itself has no discount";
    SetToday(D(1, 7, 2024));
    order.Recalculate();
    EXPECT_EQ(order.Interest, 1.00);
}

// The discount is rounded but the VAT is not: 5 % of 100.01 is 5.0005 and becomes 5.00, then 20 %
// of 95.01 gives 19.002, which must not turn into 19.00.
TEST_F(TaxOrderFixture, VATIsTakenFromThePriceLessTheDiscountAndNotRounded) {
    SetToday(D(1, 6, 2024));
    TTaxOrder order = Order(kYearlyTax, D(30, 6, 2024), 100.01, 5, 20);
    order.Recalculate();
    EXPECT_EQ(order.Discount, 5.00);
    EXPECT_DOUBLE_EQ(order.VATAmount, (100.01 - 5.00) * 20 / 100);
    EXPECT_NE(order.VATAmount, 19.00) << "not rounded to cents";
}

// Interest already contains VATOnInterest, so adding the two would count the VAT twice. Ten days
// give 10.00, its 20 % is 2.00, and the order then shows 12.00.
TEST_F(TaxOrderFixture, VATOnInterestIsAddedToTheInterestWhenSwitchedOn) {
    SetToday(D(10, 7, 2024));
    TTaxOrder order = Order(kInterestFromDate, D(30, 6, 2024), 1000, 0, 20);

    order.Recalculate();
    EXPECT_EQ(order.Interest, 10.00) << "switched off";
    EXPECT_EQ(order.VATOnInterest, 0);

    SetVATOnInterest(true);
    order.Recalculate();
    EXPECT_EQ(order.Interest, 12.00);
    EXPECT_EQ(order.VATOnInterest, 2.00);
    EXPECT_DOUBLE_EQ(order.VATAmount, 200.0) << "the order's own VAT is unchanged";

    // The switch is still on here; the rate of 0 is what keeps the VAT away.
    TTaxOrder noVat = Order(kInterestFromDate, D(30, 6, 2024), 1000, 0, 0);
    noVat.Recalculate();
    EXPECT_EQ(noVat.Interest, 10.00) << "an order without VAT has none on its interest";
    EXPECT_EQ(noVat.VATOnInterest, 0);
}

// Uses one object on two days. The discount of 50 from the first run must be cleared on the due
// day, where no branch sets a new one.
TEST_F(TaxOrderFixture, RecalculatingStartsFromZero) {
    SetToday(D(1, 6, 2024));
    TTaxOrder order = Order(kYearlyTax, D(30, 6, 2024), 1000, 5, 0);
    order.Recalculate();
    ASSERT_EQ(order.Discount, 50);
    SetToday(D(30, 6, 2024));
    order.Recalculate();
    EXPECT_EQ(order.Discount, 0);
    EXPECT_EQ(order.Interest, 0);
}

TEST_F(TaxOrderFixture, AnOverdueOrderWithoutRatePeriodsIsRefused) {
    // Drops the rate periods that SetUp filled in.
    plexa::ModuleState::Instance().Reset();
    SetToday(D(10, 7, 2024));
    TTaxOrder order = Order(kInterestFromDate, D(30, 6, 2024), 1000, 0, 0);
    EXPECT_THROW(order.Recalculate(), ELihPercentException);
    // Due on 30 July, twenty days ahead, so no interest is worked out and the absent rates are not
    // missed.
    TTaxOrder early = Order(kInterestFromDate, D(30, 7, 2024), 1000, 0, 0);
    EXPECT_NO_THROW(early.Recalculate()) << "an order not yet due needs no rates";
}

// --- Loading from a row of the payment query

struct TRowValues {
    // The defaults describe an order of a tax, with VAT, yearly interest and a place in the VAT
    // ledger; a test changes just the values it is about.
    int toType = 1;
    int taxDDS = 1201;
    std::string lihva = "T";
    std::string taxNoVAT;
    std::string groupNoVAT = "group reason";
    std::string includeInLedger = "T";
    TDateTime due = D(30, 6, 2024);
};

// A row with the columns of the joined tables, some in another letter case
// than the loader asks for.
data::TDataSet PaymentRow(const TRowValues& v) {
    // TO_TYPE goes in as a 16-bit value and the other whole numbers as 32-bit ones, so the loader
    // has to accept both widths.
    data::TDataSet row;
    const std::string text{"Наем"_w}, measure{"бр."_w};
    const std::vector<std::pair<std::string, data::TVariant>> columns = {
        {"TO_ID", int32_t{41}},
        {"TO_TAXID", int32_t{5}},
        {"TO_TEXT", text},
        {"TO_PRICE", 1000.0},
        {"TO_MUSTPAYDATE", data::TVariant::fromDate(v.due)},
        {"TO_SINGLEPRICE", 2.5},
        {"TO_QUANTITY", 4.0},
        {"TO_MEASURE", measure},
        {"TO_TYPE", int16_t(v.toType)},
        {"TAX_ID", int32_t{5}},
        {"TAX_DDS", int32_t(v.taxDDS)},
        {"TAX_LIHVA", v.lihva},
        {"TAX_BONUSPERCENT", 5.0},
        {"TAX_NODDSDESCR", v.taxNoVAT},
        {"TAX_INCLUDEINVOICEINDDS", v.includeInLedger},
        {"TAX_OBUNIT", int32_t{-100}},
        {"TAX_OBUNIT_L", int32_t{1}},
        {"TAX_OBUNIT_D", int32_t{2}},
        {"TG_NODDSDESCR", v.groupNoVAT},
    };
    std::vector<data::TFieldDef> defs;
    std::vector<data::TVariant> values;
    // Names and values are split in step, which keeps each value under its own column.
    for (const auto& [name, value] : columns) {
        defs.push_back({name});
        values.push_back(value);
    }
    row.setFieldDefs(std::move(defs));
    row.appendRow(std::move(values));
    return row;
}

TEST_F(TaxOrderFixture, LoadsAnOrderOfATaxAndRecalculates) {
    // Must come before the load, because loading already recalculates against today.
    SetToday(D(10, 7, 2024));
    TTaxOrder order;
    order.LoadFromDataSet(PaymentRow({}));
    EXPECT_EQ(order.OrderID, 41);
    EXPECT_EQ(order.TaxID, 5);
    EXPECT_EQ(order.Text, "Наем"_w);
    EXPECT_EQ(order.Price, 1000.0);
    EXPECT_EQ(order.VATRate, 20) << "the rate of group 1201";
    EXPECT_EQ(order.InterestKind, kYearlyTax);
    EXPECT_EQ(order.Type, 1);
    EXPECT_EQ(order.DueDate, D(30, 6, 2024));
    EXPECT_EQ(order.DiscountPercent, 5.0);
    EXPECT_EQ(order.NoVATReason, "group reason") << "the group's reason when the tax has none";
    EXPECT_EQ(order.ObUnit, -100);
    EXPECT_EQ(order.ObUnitL, 1);
    EXPECT_EQ(order.ObUnitD, 2);
    EXPECT_EQ(order.SinglePrice, 2.5);
    EXPECT_EQ(order.Quantity, 4.0);
    EXPECT_EQ(order.Measure, "бр."_w);
    EXPECT_TRUE(order.IncludeInVATLedger);
    // Ten days late at 1.00 a day. No discount remains by then, so the VAT is 20 % of the full
    // 1000.
    EXPECT_EQ(order.Interest, 10.00) << "recalculated at loading";
    EXPECT_DOUBLE_EQ(order.VATAmount, 200.0);
}

// The row still says "T" for interest and lies six years past its due date, so any interest or VAT
// would show at once. The order's type overrides both the tax's interest kind and its VAT group.
TEST_F(TaxOrderFixture, AnOrderThatIsNotOfATaxHasNoVATAndNoInterestOfItsOwn) {
    SetToday(D(10, 7, 2030));
    TRowValues v;
    v.toType = 2;
    v.taxDDS = 1299;  // not even a VAT group: an interest order never looks it up
    TTaxOrder order;
    order.LoadFromDataSet(PaymentRow(v));
    EXPECT_EQ(order.Type, 2);
    EXPECT_EQ(order.VATRate, 0);
    EXPECT_EQ(order.InterestKind, kPayableForDays);
    EXPECT_EQ(order.Interest, 0);
    EXPECT_EQ(order.VATAmount, 0);
    EXPECT_EQ(order.Price, 1000.0) << "its price is the interest amount";
}

// Sets no clock: "F" makes the order payable for days, a kind without interest or discount, so the
// real date cannot affect the result.
TEST_F(TaxOrderFixture, TheTaxsOwnNoVATReasonWinsAndOnlyTMeansTheVATLedger) {
    TRowValues v;
    v.taxNoVAT = "tax reason";
    v.includeInLedger = "F";
    v.lihva = "F";
    TTaxOrder order;
    order.LoadFromDataSet(PaymentRow(v));
    EXPECT_EQ(order.NoVATReason, "tax reason");
    EXPECT_FALSE(order.IncludeInVATLedger);
    EXPECT_EQ(order.InterestKind, kPayableForDays);
}

// Runs without the fixture, so it clears the module state itself before and after.
TEST(DDSRates, RowsGiveTheirRatesAndGroupZeroNeverHasOne) {
    plexa::ModuleState::Instance().Reset();
    reference::FillDDSFromRows({{1200, "20"}, {1201, "20"}, {1202, "9,5"}, {1203, "x"}, {1204, ""}, {1199, "7"}});
    // The position is the group less 1200. Group 1200 stays 0 although its row says 20, "9,5" is
    // read with a decimal comma, and the unreadable "x" of 1203 gives 20. Group 1205 has no row
    // and stays 0, while 1199 lies outside the table and is ignored.
    EXPECT_EQ(reference::DDSRates(), (reference::TDDSRates{0, 20, 9.5, 20, 20, 0}));
    EXPECT_EQ(reference::DDSRate(1202), 9.5);
    // Both numbers lie just outside the six groups, one on each side; asking for such a rate
    // raises an exception instead of returning 0.
    EXPECT_THROW(reference::DDSRate(1199), Exception);
    EXPECT_THROW(reference::DDSRate(1206), Exception);
    plexa::ModuleState::Instance().Reset();
}

}  // namespace
