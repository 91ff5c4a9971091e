// Takings as a host meets them: a tax order created through the exports on
// the sample installation (income connection on) gets its taking, its
// expected row and its link; with the second switch off nothing is written.
#include <string>
#include <vector>

#include "host/HostSession.h"
#include "platform/Cp1251.h"

using namespace plexa::host;

namespace {

// The certificate's catalogue price is 5, and the payer's id comes back as T_PERSONID in the first
// test's expected row.
constexpr int kCertificate = 6, kPayer = 2;

class TakingExports : public HostSession {
protected:
    // Passes 0 as the price, so the order takes the catalogue price. The text handed back goes
    // into a local buffer and is dropped; callers use just the order id.
    int32_t insertOrder(const char* text) {
        char out[300] = {};
        return Lib().fn<decltype(InsertTaxOrder2)>("InsertTaxOrder2")(0, 0, kCertificate, 0, text, "", 0, 0, kPayer,
                                                                      0, 0, sizeof out, out, 0);
    }
    // Ends the library's session as a side effect: a test that calls another export after a query
    // must run Init and Login again.
    std::vector<std::string> query(const std::string& select) {
        Unload();  // the embedded file is opened by one program at a time
        return QuerySql(database_, select);
    }
};

// The expected row mixes values from three sources: operator 3 is the user logged in, the reason
// is the tax's name because the order text is blank, and both sums are the catalogue price of 5.
// Comparing with a one-element vector also fails if a second taking or link appears.
TEST_F(TakingExports, AnOrderCreatedThroughTheExportsGetsItsTaking) {
    Init();
    Login(3);
    const int32_t order = insertOrder("");
    ASSERT_GT(order, 0);
    const std::string id = std::to_string(order);
    EXPECT_EQ(query("select T_APPCODE || '|' || T_TTID || '|' || T_OPERATORID || '|' || T_REASON || '|' || "
                    "T_DUTYSUM || '|' || T_PERSONID || '|' || P.PT_NUM || '|' || P.PT_EXPECTEDSUM || '|' || "
                    "P.PT_TEXT from TAKING join TAKINGTAXORDER on (TTO_TID = T_ID) join PAYTAKING P on "
                    "(P.PT_ID = T_ID) where TTO_TOID = " + id + " and T_APPID1 = " + id),
              std::vector<std::string>{"P|1|3|" + std::string("Удостоверение за наследници"_w) +
                                       "|5.000000000000000|2|0|5.000000000000000|" +
                                       std::string("СЛУЖЕБНО ГЕНЕРИРАНО"_w)});
}

// The order count matters as much as the taking count: it shows that the order itself was stored
// and that just the taking was left out.
TEST_F(TakingExports, WithTheSecondSwitchOffNoTakingIsCreated) {
    RunSql(database_, "update SYSTEM_STRINGS set SYS_STR = '0' where SYS_ID = 14002;");
    Init();
    Login(3);
    ASSERT_GT(insertOrder("no taking"), 0);
    EXPECT_EQ(query("select count(*) from TAKING"), std::vector<std::string>{"0"});
    EXPECT_EQ(query("select count(*) from TAXORDERS"), std::vector<std::string>{"1"});
}

}  // namespace

namespace {

// Deriving from the fixture shares its helpers without running its tests a second time.
class TakingSettlement : public TakingExports {
protected:
    // The export takes the order ids as text, here a single one. The invoice id starts at 0, so
    // callers can tell from a positive result that a payment document was made.
    int32_t pay(int32_t order) {
        const std::string ids = std::to_string(order);
        double date = 0;
        int32_t invoice = 0;
        Lib().fn<decltype(PayTaxOrders)>("PayTaxOrders")(ids.c_str(), 'C', 0, 0, nullptr, &date, &invoice);
        return invoice;
    }
    // The payment rows of the order's taking: status and document.
    std::vector<std::string> paymentRows(int32_t order) {
        // PT_NUM 0 is the expected row written with the order, so the filter leaves the rows that
        // payments add.
        return query("select P.PT_NUM || ':' || P.PT_PAYSTATUS || ':' || P.PT_INID from TAKINGTAXORDER join "
                     "PAYTAKING P on (P.PT_ID = TTO_TID) where TTO_TOID = " + std::to_string(order) +
                     " and P.PT_NUM > 0 order by P.PT_NUM");
    }
};

TEST_F(TakingSettlement, APaymentSettlesItsOrdersTakingAndAnAnnulmentReversesIt) {
    Init();
    Login(3);
    const int32_t order = insertOrder("");
    const int32_t invoice = pay(order);
    ASSERT_GT(invoice, 0);
    const std::string doc = std::to_string(invoice);
    EXPECT_EQ(paymentRows(order), std::vector<std::string>{"1:0:" + doc});
    // paymentRows has unloaded the library, so the annulment needs a new session.
    Init();
    Login(3);
    Lib().fn<decltype(AnulInvoice)>("AnulInvoice")(invoice, "mistake");
    // The payment row is marked annulled and a reversing entry follows it.
    EXPECT_EQ(paymentRows(order), (std::vector<std::string>{"1:1:" + doc, "2:2:" + doc}));
}

TEST_F(TakingSettlement, AFailedSettlementLeavesThePaymentStandingAndNoneOfItsRows) {
    Unload();
    // The trigger refuses a PAYTAKING row just when it carries a positive document id. SET TERM
    // changes the terminator so that the semicolons inside the trigger body do not end the
    // statement early.
    RunSql(database_,
           "CREATE EXCEPTION E_REFUSED 'refused'; COMMIT; SET TERM ^ ; CREATE TRIGGER REFUSE_PAYMENT FOR PAYTAKING "
           "BEFORE INSERT AS BEGIN IF (NEW.PT_INID > 0) THEN EXCEPTION E_REFUSED; END^ SET TERM ; ^");
    Init();
    Login(3);
    const int32_t order = insertOrder("");
    const int32_t invoice = pay(order);
    ASSERT_GT(invoice, 0);
    // Read together, the two checks separate the steps: the settlement left no payment row, yet
    // the order stays marked paid.
    EXPECT_TRUE(paymentRows(order).empty());
    EXPECT_EQ(query("select TO_PAID from TAXORDERS where TO_ID = " + std::to_string(order)),
              std::vector<std::string>{"T"});
}

}  // namespace
