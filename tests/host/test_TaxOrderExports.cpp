// Creating tax orders and reading catalogue prices through the exports, as a
// host does: the refusals and what they leave behind, the values written,
// the text handed back, the dates of each interest kind, and a failing write.
#include <time.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "host/HostOrders.h"
#include "host/HostSession.h"
#include "platform/Cp1251.h"

using namespace plexa::host;

namespace {

// Orders with this document id are refused by a trigger some tests add.
constexpr int kRefusedDocId = -13;

// A stored timestamp as an OLE day count, to the millisecond.
std::string OleDays(const char* column) {
    // Yields an SQL expression for a select list, not a value. Day zero of OLE dates is
    // 30.12.1899, so noon on 31.12.1899 comes back as 129600000 milliseconds, which ParseDays
    // turns into 1.5.
    return std::string("DATEDIFF(MILLISECOND FROM TIMESTAMP '1899-12-30 00:00:00' TO ") + column + ")";
}

// A null becomes NaN rather than 0, because 0 is a date some tests expect. NaN fails the near,
// at-least and at-most checks alike, so a missing date cannot pass unnoticed.
double ParseDays(const std::string& milliseconds) {
    if (milliseconds == "<null>") return std::numeric_limits<double>::quiet_NaN();
    return std::stod(milliseconds) / 86400000.0;
}

// Every column the library writes or the table fills, TO_ID aside; the
// creation time is the server's own default and differs by nature.
const std::string kRowColumns =
    "TO_TAXID, TO_PERID, TO_PRICE, TO_ORDEROPID, " + OleDays("TO_VALIDDATE") + ", " + OleDays("TO_MUSTPAYDATE") +
    ", TO_NO, TO_TEXT, TO_GROUP, TO_DOCID, TO_EXTNUMBER, TO_APPCHAR, TO_INCLUDEINVOICEINDDS, TO_MEASURE, "
    "TO_SINGLEPRICE, TO_QUANTITY, TO_LEADTAXID, TO_TYPE, TO_INTEREST_LEADTAXID, TO_PAID, TO_ANUL, TO_WPID";

// Calls to the exports and reads of the table must take turns: Start opens a session, while
// OrderCount and Row close it. Tests therefore count before Start, make their calls, keep the ids
// and read the rows at the end.
class TaxOrderExports : public HostSession {
protected:
    void Start() {
        Init();
        Login(1);
    }

    // With the default size 0 and null buffer no text is handed back, which suits tests that look
    // just at the stored row.
    int32_t Insert2(const TOrder& o, int16_t priceType = 0, int32_t textSize = 0, char* textOut = nullptr) {
        return InsertOrder(Lib(), o, priceType, textSize, textOut);
    }
    // Unlike Insert2 it has no price type to pass, since the older export lacks that parameter.
    // Everything else comes from the same TOrder, so one order can go through both exports and be
    // compared.
    int32_t Insert(const TOrder& o, int32_t textSize = 0, char* textOut = nullptr) {
        return Lib().fn<decltype(InsertTaxOrder)>("InsertTaxOrder")(o.docId, o.group, o.taxId, o.price, o.text,
                                                                      o.extNumber, o.toDate, o.year, o.perId,
                                                                      o.quantity, o.singlePrice, textSize, textOut);
    }

    // Reading rows needs the library's connection closed.
    int OrderCount() {
        // The -1 keeps a query without a result apart from an empty table, which gives 0.
        Unload();
        const auto values = QuerySql(database_, "SELECT COUNT(*) FROM TAXORDERS");
        return values.empty() ? -1 : std::stoi(values[0]);
    }
    // Gives one string per selected column, in the order asked for. Tests check the size before
    // indexing, so an id without a row fails cleanly instead of reading past the end.
    std::vector<std::string> Row(int32_t id, const std::string& columns) {
        Unload();
        return QuerySql(database_, "SELECT " + columns + " FROM TAXORDERS WHERE TO_ID = " + std::to_string(id));
    }
};

// Each refusal is checked in four ways: the message thrown, the same message as last error, an
// untouched text buffer, and finally the number of stored orders.
TEST_F(TaxOrderExports, EveryCheckRefusesWithItsMessageAndLeavesNothingBehind) {
    const int before = OrderCount();
    Start();
    struct Case {
        const char* name;
        TOrder order;
        std::string message;
    };
    // An unknown tax, an inactive one and an active one in an inactive group share one message, so
    // a host cannot tell them apart. The date 31.12.1994 is the last one refused; the test of due
    // dates shows 01.01.1995 being accepted.
    const Case cases[] = {
        {"unknown payer", {.perId = 999}, "InsertTaxOrder: There is no person with Per_ID = 999."},
        {"unknown tax", {.taxId = 999}, "InsertTaxOrder: There is no active tax with Tax_ID = 999."},
        {"inactive tax", {.taxId = kInactive}, "InsertTaxOrder: There is no active tax with Tax_ID = 13."},
        {"active tax of an inactive group", {.taxId = kInactiveGroup, .year = 2024},
         "InsertTaxOrder: There is no active tax with Tax_ID = 14."},
        {"by measure without quantity", {.taxId = kCopies, .singlePrice = 0.1},
         "InsertTaxOrder: Please define Quantity and SinglePrice!!!!!"},
        {"by measure below a cent", {.taxId = kCopies, .quantity = 2, .singlePrice = 0.004},
         "InsertTaxOrder: Please define Quantity and SinglePrice!!!!!"},
        {"yearly tax without a year", {.taxId = kYearly, .toDate = D(1, 6, 2024)},
         "InsertTaxOrder: Please define AYear."},
        {"interest from 31.12.1994", {.taxId = kFromDate, .toDate = D(31, 12, 1994), .year = 2024},
         "InsertTaxOrder: Please define AToDate."},
        {"interest from no date", {.taxId = kRent}, "InsertTaxOrder: Please define AToDate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is real and has room, so any text written before the refusal would show up
        // among the x characters.
        std::string out(16, 'x');
        EXPECT_EQ(FailureOf([&] { Insert2(c.order, 0, static_cast<int32_t>(out.size()), out.data()); }), c.message);
        EXPECT_EQ(Lib().lastError(), c.message);
        EXPECT_EQ(out, std::string(16, 'x')) << "no text handed back";
    }
    // One good order afterwards commits itself alone: no refused order was
    // left pending in an open transaction.
    EXPECT_GT(Insert2({}), 0);
    EXPECT_EQ(Lib().lastError(), "") << "a successful call clears the last error";
    // One more than before means the good order alone: a refused order committed along with it
    // would raise the count further.
    EXPECT_EQ(OrderCount(), before + 1);
}

// Covers numbers that are not finite, numbers just past a column's limit, and limits broken by the
// catalogue rather than by the host.
TEST_F(TaxOrderExports, AbsurdNumbersAreRefusedAndNothingIsWritten) {
    // A catalogue whose price and days of life reach beyond what an order
    // row holds.
    RunSql(database_, "UPDATE TAXI SET TAX_PRICE = 1e20 WHERE TAX_ID = 9; "
                      "UPDATE TAXI SET TAX_LIFE = 3000000 WHERE TAX_ID = 8;");
    const int before = OrderCount();
    Start();
    // NaN compares false with any limit, so a plain range comparison cannot catch it; hence the
    // separate message for values that are not finite.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::string price = "InsertTaxOrder: APrice is not a finite number.";
    // Prices keep two decimals, quantities and single prices four. The limits are the largest such
    // values: 1e13 lies one cent above the first and 1e11 one ten-thousandth above the second.
    const std::string priceRange = " is out of range: at most 9999999999999.99 either side of zero.";
    const std::string fourDecimals = " is out of range: at most 99999999999.9999 either side of zero.";
    const std::string toDate = "InsertTaxOrder: AToDate is not a finite date.";
    struct Case {
        const char* name;
        TOrder order;
        std::string message;
    };
    // Quantity and single price are checked even for a tax not charged by measure, as the infinite
    // quantity shows. The last case gives acceptable arguments, but 3000000 days is over 8200
    // years, which carries the valid date past 9999.
    const Case cases[] = {
        {"NaN price", {.price = nan}, price},
        {"infinite price", {.price = inf}, price},
        {"minus infinite price", {.price = -inf}, price},
        {"price of 10^13", {.price = 1e13}, "InsertTaxOrder: APrice" + priceRange},
        {"price beyond a double's cents", {.price = 1e300}, "InsertTaxOrder: APrice" + priceRange},
        {"catalogue price beyond the column", {.taxId = kBrochure, .quantity = 1, .singlePrice = 1},
         "InsertTaxOrder: The catalogue price TAX_PRICE" + priceRange},
        {"NaN quantity by measure", {.taxId = kCopies, .quantity = nan, .singlePrice = 1},
         "InsertTaxOrder: AQuantity is not a finite number."},
        {"infinite quantity", {.quantity = inf}, "InsertTaxOrder: AQuantity is not a finite number."},
        {"quantity of 10^11", {.quantity = 1e11}, "InsertTaxOrder: AQuantity" + fourDecimals},
        {"NaN single price", {.singlePrice = nan}, "InsertTaxOrder: ASinglePrice is not a finite number."},
        {"minus infinite single price", {.singlePrice = -inf},
         "InsertTaxOrder: ASinglePrice is not a finite number."},
        {"single price of -10^11", {.singlePrice = -1e11}, "InsertTaxOrder: ASinglePrice" + fourDecimals},
        {"NaN date", {.taxId = kFromDate, .toDate = nan}, toDate},
        {"infinite date", {.taxId = kFromDate, .toDate = inf}, toDate},
        {"minus infinite date", {.taxId = kFromDate, .toDate = -inf}, toDate},
        {"date after 31.12.9999", {.taxId = kFromDate, .toDate = D(31, 12, 9999) + 1},
         "InsertTaxOrder: AToDate lies outside 01.01.0001 to 31.12.9999."},
        {"date of 10^300 days", {.taxId = kFromDate, .toDate = 1e300},
         "InsertTaxOrder: AToDate lies outside 01.01.0001 to 31.12.9999."},
        {"payable for 3000000 days", {.taxId = kCopies, .quantity = 1, .singlePrice = 1},
         "InsertTaxOrder: The valid date (now and the tax's days of life) lies outside 01.01.0001 to 31.12.9999."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out(16, 'x');
        EXPECT_EQ(FailureOf([&] { Insert2(c.order, 0, static_cast<int32_t>(out.size()), out.data()); }), c.message);
        EXPECT_EQ(Lib().lastError(), c.message);
        EXPECT_EQ(out, std::string(16, 'x')) << "no text handed back";
    }
    // The largest values that fit are stored.
    EXPECT_GT(Insert2({.price = 9999999999999.99, .quantity = 99999999999.9999, .singlePrice = -99999999999.9999}),
              0);
    // Noon on the last day is still inside the range, whereas midnight one day after it is refused
    // above.
    EXPECT_GT(Insert2({.taxId = kFromDate, .toDate = D(31, 12, 9999) + 0.5, .year = 2024}), 0);
    EXPECT_EQ(OrderCount(), before + 2);
}

// Follows two results of each order that may differ: the text handed to the host and the values in
// the row.
TEST_F(TaxOrderExports, PricesAndTextsAreStoredByTheirRules) {
    Start();
    const std::string tax{"Удостоверение за наследници"_w};
    // Doubling the quotes belongs to the stored text alone; the host gets its text back with
    // single ones.
    const std::string quoted{"Копие на \"Акт 5\""_w}, quotedStored{"Копие на \"\"Акт 5\"\""_w};
    struct Case {
        const char* name;
        TOrder order;
        double price, singlePrice;
        std::string handedBack, stored;
    };
    // The price is rounded to cents before it counts as given: 0.004 becomes 0.00 and the
    // catalogue price 5 steps in, while 0.01 stands. In the first row 3 times 1.2346 plays no
    // part, since this tax keeps the given price, 12.3456 rounded to 12.35.
    const Case cases[] = {
        {"prices rounded", {.price = 12.3456, .quantity = 3, .singlePrice = 1.234567}, 12.35, 1.2346, tax, tax},
        {"no price takes the catalogue price", {.price = 0}, 5, 0, tax, tax},
        {"a price below a cent too", {.price = 0.004}, 5, 0, tax, tax},
        {"a cent is a price", {.price = 0.01}, 0.01, 0, tax, tax},
        {"double quotes doubled when stored", {.price = 1, .text = quoted.c_str()}, 1, 0, quoted, quotedStored},
        {"blank text: the tax and the external number", {.text = "  ", .extNumber = " 123 "}, 5, 0,
         tax + " - 123", tax + " - 123"},
        {"null texts", {.text = nullptr, .extNumber = nullptr}, 5, 0, tax, tax},
    };
    // All orders are created before the first row is read, because reading closes the session that
    // the next insert would need.
    std::vector<int32_t> ids;
    for (const Case& c : cases) {
        // Filling with x instead of zeros means the end of the string must come from the library's
        // own terminator.
        std::vector<char> out(256, 'x');
        ids.push_back(Insert2(c.order, 0, static_cast<int32_t>(out.size()), out.data()));
        EXPECT_EQ(std::string(out.data()), c.handedBack) << c.name;
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Case& c = cases[i];
        const auto row = Row(ids[i], "TO_PRICE, TO_SINGLEPRICE, TO_TEXT");
        ASSERT_EQ(row.size(), 3u) << c.name;
        EXPECT_EQ(std::stod(row[0]), c.price) << c.name;
        EXPECT_EQ(std::stod(row[1]), c.singlePrice) << c.name;
        EXPECT_EQ(row[2], c.stored) << c.name;
    }
}

// The size counts the terminating zero. With five bytes of text, size 6 fits it all, size 5 leaves
// four bytes and the zero, and size 1 leaves just the zero.
TEST_F(TaxOrderExports, TheTextIsHandedBackWithinTheGivenSizeOnly) {
    Start();
    const std::string text{"Копие"_w};  // five bytes in the host's code page
    const std::string untouched(12, 'x');
    const std::string nul(1, '\0');
    struct Case {
        const char* name;
        int32_t size;
        bool withBuffer;
        std::string buffer;  // the 12 bytes afterwards
    };
    // Each expected buffer adds up to 12 bytes, so the x characters behind the zero prove that
    // nothing is padded or written past the end of the text.
    const Case cases[] = {
        {"room to spare", 12, true, text + nul + std::string(6, 'x')},
        {"exactly the text and its zero", 6, true, text + nul + std::string(6, 'x')},
        {"one byte short: cut", 5, true, text.substr(0, 4) + nul + std::string(7, 'x')},
        {"room for the zero only", 1, true, nul + std::string(11, 'x')},
        {"size 0", 0, true, untouched},
        {"negative size", -5, true, untouched},
        {"null buffer", 12, false, untouched},
    };
    for (const Case& c : cases) {
        std::string buffer = untouched;
        // The id must be positive in each case: a cut text, a size of zero or less, or a null
        // buffer does not stop the order from being created.
        EXPECT_GT(Insert2({.text = text.c_str()}, 0, c.size, c.withBuffer ? buffer.data() : nullptr), 0) << c.name;
        EXPECT_EQ(buffer, c.buffer) << c.name;
    }
}

TEST_F(TaxOrderExports, AnEmptyOrderTextIsHandedBackAsAnEmptyText) {
    // A catalogue entry without a name gives an order without a text; the
    // host's buffer must still end up holding that empty text.
    RunSql(database_, "UPDATE TAXI SET TAX_TEXT = '' WHERE TAX_ID = 7;");
    Start();
    std::string buffer(4, 'x');
    EXPECT_GT(Insert2({.taxId = 7}, 0, 4, buffer.data()), 0);
    // The leading zero tells an empty text handed back from a buffer that was never written, which
    // would still hold four x characters.
    EXPECT_EQ(buffer, std::string(1, '\0') + "xxx");
}

// Taxes with interest have a due date and a fixed valid date; the others have due date 0 and stay
// valid for a number of days from the moment of the call.
TEST_F(TaxOrderExports, DueAndValidDatesFollowTheInterestKind) {
    Start();
    // The orders that bear interest share this valid date, whatever their due date is.
    const double latest = D(1, 1, 2050);
    struct Case {
        const char* name;
        TOrder order;
        double due;
        std::optional<double> valid;  // fixed; otherwise lifeDays from now
        int lifeDays;
    };
    // A due date of 0 is a stored 30.12.1899, not a null, which would be read as NaN and fail. The
    // certificate row passes a date and a year on purpose: neither changes its due date.
    const Case cases[] = {
        {"yearly: AYear and the due day, AToDate ignored", {.taxId = kYearly, .toDate = D(1, 2, 2023), .year = 2024},
         D(30, 6, 2024), latest, 0},
        {"from a date: AToDate as given, AYear ignored", {.taxId = kFromDate, .toDate = D(15, 3, 2023) + 0.5},
         D(15, 3, 2023) + 0.5, latest, 0},
        {"from a date: 01.01.1995 is accepted", {.taxId = kRent, .toDate = D(1, 1, 1995), .year = 2030},
         D(1, 1, 1995), latest, 0},
        {"payable 30 days", {.taxId = kCertificate, .toDate = D(1, 1, 2024), .year = 2024}, 0, std::nullopt, 30},
        {"payable 10 days", {.taxId = kCopies, .quantity = 2, .singlePrice = 0.1}, 0, std::nullopt, 10},
        {"other kind N", {.taxId = kBrochure, .quantity = 1, .singlePrice = 2.5}, 0, std::nullopt, 10000},
        {"other kind X", {.taxId = kNight, .quantity = 2, .singlePrice = 25}, 0, std::nullopt, 10000},
    };
    std::vector<int32_t> ids;
    std::vector<std::pair<double, double>> calledBetween;
    for (const Case& c : cases) {
        // The clock is read on both sides of the call because the library takes its own time in
        // between. For a tax payable 30 days, the valid date must lie between the two readings
        // plus 30, give or take a second.
        const double from = LocalNow();
        ids.push_back(Insert2(c.order));
        calledBetween.emplace_back(from, LocalNow());
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto row = Row(ids[i], OleDays("TO_MUSTPAYDATE") + ", " + OleDays("TO_VALIDDATE"));
        ASSERT_EQ(row.size(), 2u);
        // The allowance of a thousandth of kSecond matches OleDays, which counts whole
        // milliseconds.
        EXPECT_NEAR(ParseDays(row[0]), c.due, 0.001 * kSecond) << "due date";
        const double valid = ParseDays(row[1]);
        if (c.valid) {
            EXPECT_NEAR(valid, *c.valid, 0.001 * kSecond) << "valid date";
        } else {
            EXPECT_GE(valid, calledBetween[i].first + c.lifeDays - kSecond) << "valid date";
            EXPECT_LE(valid, calledBetween[i].second + c.lifeDays + kSecond) << "valid date";
        }
    }
}

// Also pins down how odd catalogue values are read: a null price becomes 0 and a lower-case 'y'
// counts as a floating price.
TEST_F(TaxOrderExports, GetTaxPricesReadsInactiveTaxesAndNamesAnUnknownOne) {
    RunSql(database_, "UPDATE TAXI SET TAX_PRICE2 = NULL, TAX_FLOATPRICE = 'y' WHERE TAX_ID = 13;");
    Init();  // no user: the prices need none
    auto* prices = Lib().fn<decltype(GetTaxPrices)>("GetTaxPrices");
    struct Case {
        int taxId;
        double price, price2, price3;
        bool floating;
    };
    const Case cases[] = {
        {kInactive, 3, 0, 0, true},
        {kInactiveGroup, 10, 0, 0, false},
        {kRent, 120, 240, 0, true},
        {kCertificate, 5, 10, 15, false},
    };
    for (const Case& c : cases) {
        // The starting values of -1 and 7 are not valid answers, so an output the export leaves
        // unset fails the comparison. A floating price must be exactly 1, not merely nonzero.
        double p = -1, p2 = -1, p3 = -1;
        PlexaBoolean floating = 7;
        prices(c.taxId, &p, &p2, &p3, &floating);
        EXPECT_EQ(p, c.price) << c.taxId;
        EXPECT_EQ(p2, c.price2) << c.taxId;
        EXPECT_EQ(p3, c.price3) << c.taxId;
        EXPECT_EQ(floating, c.floating ? 1 : 0) << c.taxId;
    }
    double p = 0;
    PlexaBoolean floating = 0;
    // One variable serves for three outputs here, as these calls are made for the error text and
    // not for the prices.
    EXPECT_EQ(FailureOf([&] { prices(999, &p, &p, &p, &floating); }), "Tax with id 999 does not exist!");
    EXPECT_EQ(Lib().lastError(), "Tax with id 999 does not exist!");
    // This call succeeds, yet the earlier message stays. A successful order insert behaves
    // differently and empties the last error.
    prices(kCertificate, &p, &p, &p, &floating);
    EXPECT_EQ(Lib().lastError(), "Tax with id 999 does not exist!") << "GetTaxPrices does not clear the last error";
}

// Sends one order through both exports, and a third time with price type 7, then compares the rows
// column by column.
TEST_F(TaxOrderExports, InsertTaxOrderWritesWhatInsertTaxOrder2WritesWithPriceTypeZero) {
    Start();
    // The values are picked to exercise the conversions in both exports: a missing price, a blank
    // text, an external number with spaces and quotes, a date with a time of day, and a single
    // price with too many decimals.
    const TOrder order{.docId = 77,
                       .group = 1000001,
                       .taxId = kRent,
                       .price = 0,
                       .text = "",
                       .extNumber = " N-5 \"a\" ",
                       .toDate = D(10, 1, 2024) + 0.25,
                       .year = 2024,
                       .quantity = 3,
                       .singlePrice = 1.234567};
    std::string outFirst(64, 'x'), outSecond(64, 'x');
    const int32_t first = Insert(order, 64, outFirst.data());
    const int32_t second = Insert2(order, 0, 64, outSecond.data());
    const int32_t typed = Insert2(order, 7);
    EXPECT_NE(first, second);
    EXPECT_EQ(outFirst, outSecond);

    // kRowColumns leaves out TO_PRICETYPE, which is why the order with type 7 can match too; the
    // type is then compared on its own.
    const auto firstRow = Row(first, kRowColumns);
    ASSERT_FALSE(firstRow.empty()) << "the returned id is the row's TO_ID";
    EXPECT_EQ(Row(second, kRowColumns), firstRow);
    EXPECT_EQ(Row(typed, kRowColumns), firstRow) << "only the price type may differ";
    const std::string types = "TO_PRICETYPE";
    EXPECT_EQ(Row(first, types), std::vector<std::string>{"0"});
    EXPECT_EQ(Row(second, types), std::vector<std::string>{"0"});
    EXPECT_EQ(Row(typed, types), std::vector<std::string>{"7"});
}

// The refusal comes from the database after the library's own checks have passed, so it tests the
// error path of the write itself.
TEST_F(TaxOrderExports, AFailingWriteReachesTheHostAndIsRolledBack) {
    // Orders with the document id -13 are refused and others pass, so the same trigger can stay in
    // place for the good order. The doubled apostrophe is SQL quoting and reaches the host as one.
    RunSql(database_,
           "CREATE EXCEPTION E_ORDER_REFUSED 'refused by the desk''s trigger';\n"
           "SET TERM ^ ;\n"
           "CREATE TRIGGER TAXORDERS_BI_REFUSE FOR TAXORDERS ACTIVE BEFORE INSERT POSITION 5 AS BEGIN\n"
           "  IF (NEW.TO_DOCID = " +
               std::to_string(kRefusedDocId) +
               ") THEN EXCEPTION E_ORDER_REFUSED;\n"
               "END^\n"
               "SET TERM ; ^");
    const int before = OrderCount();
    Start();
    std::string out(64, 'x');
    const std::string failure =
        FailureOf([&] { Insert2({.docId = kRefusedDocId, .text = "Refused"}, 0, 64, out.data()); });
    const std::string head =
        "TaxOrder creation error: " + "Грешка при запис в БД."_ws + "\rSource: CreateOrders\r";
    EXPECT_EQ(failure.substr(0, head.size()), head) << failure;
    // The search starts behind the expected head, so the engine's own message has to follow the
    // library's part of the text.
    EXPECT_NE(failure.find("refused by the desk's trigger", head.size()), std::string::npos) << failure;
    EXPECT_EQ(Lib().lastError(), failure);
    // Unlike the refusals by the library's checks, a failed write leaves the text in the host's
    // buffer, so a filled buffer does not prove that an order exists.
    EXPECT_EQ(std::string(out.c_str()), "Refused") << "the text was worked out before the write";

    // The connection is usable afterwards, and only the good order is stored.
    const int32_t good = Insert2({.docId = 1});
    // Had the failed insert stayed pending in the connection's transaction, the good order's
    // commit would have stored it too and the count would be higher.
    EXPECT_EQ(OrderCount(), before + 1);
    EXPECT_EQ(Row(good, "TO_DOCID"), std::vector<std::string>{"1"});
}

}  // namespace
