// Paying tax orders through the export, as a host does: what a payment
// writes and hands back, the refusals before anything is written, and
// failures while posting that must leave no document, no paid order and no
// locked counter behind.
#include <string>
#include <vector>

#include "host/HostOrders.h"
#include "host/HostSession.h"
#include "platform/Cp1251.h"

using namespace plexa::host;

namespace {

// A money column in whole cents: "1250" for 12.50 (dialect 1 keeps
// numerics as doubles, printed with all their digits).
std::string M(const std::string& column) { return "CAST(" + column + " * 100 AS INTEGER)"; }

// What one payment hands back. The text is the whole 64-byte buffer, filler included, so c_str()
// is needed to read it up to its zero byte.
struct TPayment {
    int32_t invoiceId = 0;
    double payDate = 0;
    std::string text;
};

class PayTaxOrdersExport : public HostSession {
protected:
    // Not part of SetUp, because a test may have to change the database before the library
    // connects. It is also needed again after Query, One or Footprint, which unload the library.
    void Start() {
        Init();
        Login(1);
    }
    int32_t Order(const TOrder& order) { return InsertOrder(Lib(), order); }

    // The buffer has 64 bytes, so textSize must not exceed 64. The '#' filler shows which bytes
    // the export left alone.
    TPayment Pay(const std::string& ids, char way = 'C', int32_t textSize = 64) {
        TPayment paid;
        std::string out(64, '#');
        Lib().fn<decltype(PayTaxOrders)>("PayTaxOrders")(ids.c_str(), way, 0, textSize, out.data(), &paid.payDate,
                                                         &paid.invoiceId);
        paid.text = out;
        return paid;
    }
    // The default arguments are evaluated at the caller, so a failure is reported at the test's
    // own line and not in this helper.
    std::string PayFailure(const std::string& ids, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return FailureOf([&] { Pay(ids); }, file, line);
    }

    // Reading rows needs the library's connection closed.
    std::vector<std::string> Query(const std::string& select) {
        // Function pointers taken from Lib() before this call must not be used after it.
        Unload();
        return QuerySql(database_, select);
    }
    std::string One(const std::string& select) {
        const auto values = Query(select);
        return values.empty() ? std::string("<none>") : values[0];
    }
    // Documents, lines, paid orders and the cash-order counter of set 1, with
    // its lock: what a payment leaves behind.
    std::vector<std::string> Footprint() {
        // For example "1/2/2/1/0" is one document, two lines, two paid orders, the counter at 1
        // and no lock. Without the counter row the select has no rows and the result is empty.
        return Query(
            "SELECT (SELECT COUNT(*) FROM INVOICES) || '/' || (SELECT COUNT(*) FROM INDETAIL) || '/' || "
            "(SELECT COUNT(*) FROM TAXORDERS WHERE TO_PAID = 'T') || '/' || CAST(DC_COUNT AS INTEGER) || '/' || "
            "DC_LOCKED "
            "FROM DOCCOUNTS WHERE DC_ID = 1 AND DC_DOCTYPE = 1");
    }
};

TEST_F(PayTaxOrdersExport, CommasAtBothEndsPayBothOrdersIntoOneNumberedCashOrder) {
    Start();
    const int32_t first = Order({.taxId = kCertificate, .price = 5});
    const int32_t second = Order({.taxId = kCertificate, .price = 7.5});
    // Gives a list such as ",1,2,". Commas at the ends are ignored, whereas an empty item between
    // two others is refused, as a later test shows.
    const TPayment paid = Pay("," + std::to_string(first) + "," + std::to_string(second) + ",");
    EXPECT_GT(paid.invoiceId, 0);
    // The payment date is the current time, so it is compared within a minute.
    EXPECT_NEAR(paid.payDate, LocalNow(), 60 * kSecond);
    EXPECT_EQ(std::string(paid.text.c_str()), "ПКO 1"_w);
    const std::string id = std::to_string(paid.invoiceId);
    // 5 and 7.50 make 12.50, or 1250 in cents. The cash order takes number 1, and the invoice
    // number is -1.
    EXPECT_EQ(One("SELECT " + M("IN_PAYSUM") + " || '/' || CAST(IN_PKONUM AS INTEGER) || '/' || "
                  "CAST(IN_INVOICENUM AS INTEGER) || '/' || IN_PRINTORIGINAL || '/' || IN_PAYWAY || '/' || IN_ANUL "
                  "FROM INVOICES WHERE IN_ID = " + id),
              "1250/1/-1/T/C/A");
    // Each line carries its order's id in ID_VID, and the lines keep the order of the list.
    EXPECT_EQ(Query("SELECT ID_NO || ':' || ID_VID || ':' || " + M("ID_ALL") + " FROM INDETAIL WHERE ID_ID = " + id +
                    " ORDER BY ID_NO"),
              (std::vector<std::string>{"1:" + std::to_string(first) + ":500",
                                        "2:" + std::to_string(second) + ":750"}));
    EXPECT_EQ(Footprint(), std::vector<std::string>{"1/2/2/1/0"});
}

TEST_F(PayTaxOrdersExport, AnOverdueOrderGivesItsInterestLineAndOnlyItIsPaid) {
    Start();
    // Ninety days past its date, so interest is due when it is paid.
    const int32_t overdue = Order({.taxId = kFromDate, .price = 100, .toDate = LocalNow() - 90});
    const int32_t other = Order({.taxId = kCertificate, .price = 5});
    const TPayment paid = Pay(std::to_string(overdue));
    const std::string id = std::to_string(paid.invoiceId);
    const auto lines = Query("SELECT ID_VID || ':' || " + M("ID_SUM") +
                             " || ':' || TRIM(IIF(ID_LIHVI > 0, 'interest', 'none')) FROM INDETAIL WHERE ID_ID = " + id +
                             " ORDER BY ID_NO");
    // The tax line holds 100.00 as 10000 and no interest. The interest line refers to no order and
    // has a sum of 0, its amount being in ID_LIHVI; only its sign is checked.
    EXPECT_EQ(lines, (std::vector<std::string>{std::to_string(overdue) + ":10000:none", "0:0:interest"}));
    EXPECT_EQ(Query("SELECT TO_ID || TO_PAID FROM TAXORDERS ORDER BY TO_ID"),
              (std::vector<std::string>{std::to_string(overdue) + "T", std::to_string(other) + "F"}));
}

TEST_F(PayTaxOrdersExport, ASizeOfZeroWritesNoTextButSetsTheDocumentAndItsDate) {
    Start();
    const TPayment paid = Pay(std::to_string(Order({.taxId = kCertificate, .price = 5})), 'C', 0);
    // With size 0 not even a zero byte is written, so all 64 filler bytes remain.
    EXPECT_EQ(paid.text, std::string(64, '#'));
    EXPECT_GT(paid.invoiceId, 0);
    EXPECT_GT(paid.payDate, 0);
}

TEST_F(PayTaxOrdersExport, RefusalsBeforeWritingKeepTheirTextAndLeaveNothing) {
    Start();
    const int32_t order = Order({.taxId = kCertificate, .price = 5});
    // This payment supplies the paid order for the cases below, and is the only one the final
    // footprint may show.
    Pay(std::to_string(order));
    const struct {
        const char* name;
        std::string ids;
        std::string message;
    } cases[] = {
        {"blanks only", "   ", "PayTaxOrders: No tax orders!"},
        {"an empty item", "12,,13", "PayTaxOrders: Item 2 of the tax order list is empty."},
        {"an order already paid", std::to_string(order), "PayTaxOrders: There is something corrupt here!"},
        {"no such order", "999999", "PayTaxOrders: There is something corrupt here!"},
    };
    // Items are counted from 1, so the gap in "12,,13" is item 2. A paid order and an unknown one
    // get the same message.
    for (const auto& c : cases) EXPECT_EQ(PayFailure(c.ids), c.message) << c.name;
    // Everything here comes from the first payment. The counter still stands at 1, so the refusals
    // used up no number.
    EXPECT_EQ(Footprint(), std::vector<std::string>{"1/1/1/1/0"});
}

TEST_F(PayTaxOrdersExport, NullResultPointersAreAClearError) {
    Start();
    const std::string ids = std::to_string(Order({.taxId = kCertificate, .price = 5}));
    auto* pay = Lib().fn<decltype(PayTaxOrders)>("PayTaxOrders");
    double date = 0;
    int32_t id = 0;
    const std::string expected = "PayTaxOrders: APayDate and AInvoiceID must not be null pointers.";
    // One null result pointer is enough for the refusal, whichever of the two it is. The order
    // stays unpaid and the counter at 0.
    EXPECT_EQ(FailureOf([&] { pay(ids.c_str(), 'C', 0, 0, nullptr, nullptr, &id); }), expected);
    EXPECT_EQ(FailureOf([&] { pay(ids.c_str(), 'C', 0, 0, nullptr, &date, nullptr); }), expected);
    EXPECT_EQ(Footprint(), std::vector<std::string>{"0/0/0/0/0"});
}

// Failures while posting roll everything back, the counter lock included.
TEST_F(PayTaxOrdersExport, AFailureWhilePostingLeavesNoDocumentNoPaidOrderAndNoLockedCounter) {
    const struct {
        const char* name;
        std::string setUp;
        std::string message;
    } cases[] = {
        {"the second line refused",
         "CREATE EXCEPTION E_REFUSED 'refused'; COMMIT; SET TERM ^ ; CREATE TRIGGER REFUSE_SECOND FOR INDETAIL "
         "BEFORE INSERT AS BEGIN IF (NEW.ID_NO = 2) THEN EXCEPTION E_REFUSED 'second line refused'; END^ "
         "SET TERM ; ^",
         "second line refused"},
        {"no work mode", "UPDATE SYSTEM_STRINGS SET SYS_STR = '0' WHERE SYS_ID = 3000;",
         "EVistrelWorkModel: " + std::string("Не е дефиниран режим на работа."_w)},
        {"no counter row", "DELETE FROM DOCCOUNTS WHERE DC_ID = 1 AND DC_DOCTYPE = 1;",
         "EInvoiceException: " + std::string("Броячът не е открит!"_w)},
        // Another desk pays the order while this one posts it.
        {"paid meanwhile",
         "SET TERM ^ ; CREATE TRIGGER PAID_MEANWHILE FOR INVOICES AFTER INSERT AS BEGIN "
         "UPDATE TAXORDERS SET TO_PAID = 'T' WHERE TO_TYPE = 1 AND TO_PAID = 'F' ROWS 1; END^ SET TERM ; ^",
         "PayTaxOrders: Some of the tax orders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases need separate databases, so the fixture is set up again for each. That deletes
        // the folder, which is possible because the Footprint call ending the previous round has
        // unloaded the library.
        SetUp();
        Start();
        const int32_t overdue = Order({.taxId = kFromDate, .price = 100, .toDate = LocalNow() - 90});
        const int32_t plain = Order({.taxId = kCertificate, .price = 5});
        // isql needs the embedded database to itself, so the library is closed for the change and
        // started again afterwards.
        Unload();
        RunSql(database_, c.setUp);
        // Taken after the change and before the payment. It is "none" in the case that deletes the
        // counter row.
        const std::string footprint = Footprint().empty() ? "none" : Footprint()[0];
        Start();
        const std::string failure = PayFailure(std::to_string(overdue) + "," + std::to_string(plain));
        // The expected text is looked for anywhere in the message, as the library or the database
        // may put more around it.
        EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
        // Selecting from RDB$DATABASE, which has a single row, gives a result even without the
        // counter row. Locks are counted over all counters, not just the one in the footprint.
        const auto after = Query("SELECT (SELECT COUNT(*) FROM INVOICES) || '/' || (SELECT COUNT(*) FROM INDETAIL) || "
                                 "'/' || (SELECT COUNT(*) FROM DOCCOUNTS WHERE DC_LOCKED <> 0) FROM RDB$DATABASE");
        EXPECT_EQ(after, std::vector<std::string>{"0/0/0"});
        // The paid orders must match too. In the last case the trigger's own update ran inside the
        // payment's transaction, so it has to be gone as well.
        EXPECT_EQ(Footprint().empty() ? "none" : Footprint()[0], footprint);
    }
}

}  // namespace
