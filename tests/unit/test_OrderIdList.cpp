// The host's list of tax orders: what counts as an identifier, the commas
// at both ends, and the refusal of anything else before any statement runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ConnectionFactory.h"
#include "taxorders/OrderIdList.h"
#include "taxorders/TaxOrdersList.h"
#include "support/ErrorOf.h"

namespace {

using namespace plexa;
using namespace plexa::taxorders;

// Runs identifier lists through the parser alone, then through the step that prepares a host's
// list, then through the list object. PayableOrderList comes before ParseOrderIdList: it turns the
// outer commas into blanks and refuses a blank list, and the parser then judges each item. The
// last test checks that the parser's refusal reaches the caller of InitListFromList. Messages are
// compared in full, so a change of wording breaks these tests.
TEST(OrderIdList, ReadsDecimalIntegersWithBlanksAroundThem) {
    const struct {
        const char* list;
        std::vector<int32_t> ids;
    } cases[] = {
        {"12", {12}},
        {" 12 , 13\r\n", {12, 13}},
        {"12,12,7", {12, 12, 7}},
        {"-5,0", {-5, 0}},
        {"2147483647", {2147483647}},
        {"", {}},
        {" \r\n ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseOrderIdList(c.list), c.ids) << '"' << c.list << '"';
}

// Items are counted from 1, and blanks alone make an item empty: "12, ,13" names item 2.
// 2147483648 is one more than an int32_t can hold and is refused like any other bad text, never
// wrapped.
TEST(OrderIdList, RefusesAnItemThatIsNotAnIdentifierAndNamesIt) {
    const struct {
        const char* list;
        const char* message;
    } cases[] = {
        {"12,,13", "PayTaxOrders: Item 2 of the tax order list is empty."},
        {",12", "PayTaxOrders: Item 1 of the tax order list is empty."},
        {"12,", "PayTaxOrders: Item 2 of the tax order list is empty."},
        {"12, ,13", "PayTaxOrders: Item 2 of the tax order list is empty."},
        {"12,abc", "PayTaxOrders: \"abc\" in the tax order list is not a tax order identifier."},
        {"12;13", "PayTaxOrders: \"12;13\" in the tax order list is not a tax order identifier."},
        {"1 2", "PayTaxOrders: \"1 2\" in the tax order list is not a tax order identifier."},
        {"12.0", "PayTaxOrders: \"12.0\" in the tax order list is not a tax order identifier."},
        {"+12", "PayTaxOrders: \"+12\" in the tax order list is not a tax order identifier."},
        {"0x1F", "PayTaxOrders: \"0x1F\" in the tax order list is not a tax order identifier."},
        {"2147483648", "PayTaxOrders: \"2147483648\" in the tax order list is not a tax order identifier."},
        {"1) or (1=1", "PayTaxOrders: \"1) or (1=1\" in the tax order list is not a tax order identifier."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::ErrorOf<EPlexaNoUIException>([&] { ParseOrderIdList(c.list); }), c.message)
            << '"' << c.list << '"';
}

TEST(OrderIdList, CommasAtBothEndsOfTheHostListCountAsBlanks) {
    EXPECT_EQ(ParseOrderIdList(PayableOrderList(",12,13,")), (std::vector<int32_t>{12, 13}));
    EXPECT_EQ(ParseOrderIdList(PayableOrderList("  ,12,13,  ")), (std::vector<int32_t>{12, 13}));
    // A lone comma is not a blank list, so PayableOrderList lets it through, and the parser reads
    // the remaining blanks as no identifiers.
    EXPECT_EQ(ParseOrderIdList(PayableOrderList(",")), std::vector<int32_t>{}) << "nothing to load, no refusal";
    // One of the two leading commas becomes a blank; the other still ends an empty first item.
    EXPECT_EQ(test::ErrorOf<EPlexaNoUIException>([] { ParseOrderIdList(PayableOrderList(",,12")); }),
              "PayTaxOrders: Item 1 of the tax order list is empty.")
        << "only one comma at each end stands for a blank";
    // This refusal is PayableOrderList's own: ParseOrderIdList accepts the same blank texts as an
    // empty list.
    for (const char* empty : {"", "   ", "\r\n"})
        EXPECT_EQ(test::ErrorOf<EPlexaNoUIException>([&] { PayableOrderList(empty); }), "PayTaxOrders: No tax orders!")
            << '"' << empty << '"';
}

// Without any connection a statement would fail with another message: the
// refusal comes first.
TEST(OrderIdList, TheListRefusesBeforeAnyStatementRuns) {
    data::SetDataManager(nullptr);
    TTaxOrdersList list;
    EXPECT_EQ(test::ErrorOf<EPlexaNoUIException>([&] { list.InitListFromList("12,,13", true); }),
              "PayTaxOrders: Item 2 of the tax order list is empty.");
    // The valid 12 before the empty item must not stay behind: a refused list loads nothing.
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.PerID(), -1);
}

}  // namespace
