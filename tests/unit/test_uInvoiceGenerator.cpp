// The kind of a payment document for every work mode, VAT and pay way, and
// the refusal of an undefined work mode.
#include <gtest/gtest.h>

#include <string>

#include "payments/uInvoiceGenerator.h"
#include "platform/Cp1251.h"
#include "session/SessionState.h"
#include "support/ErrorOf.h"

namespace {

using namespace plexa;
using namespace plexa::payments;

struct TKindCase {
    int workMode;
    bool hasVat;
    char payWay;
    TInvoiceGenNumber kind;
};

// Cash is 'C'; every other pay way ('V' bank, 'A' card, anything) is not.
const TKindCase kKinds[] = {
    {1, true, 'C', ignInvoice},  {1, true, 'V', ignInvoice},  {1, false, 'C', ignPKO},
    {1, false, 'V', ignRBP},     {1, false, 'A', ignRBP},     {2, true, 'C', ignInvoice},
    {2, true, 'A', ignInvoice},  {2, false, 'C', ignPKO},     {2, false, 'V', ignRBP},
    {3, true, 'C', ignInvoice},  {3, true, 'V', ignInvoice},  {3, false, 'C', ignInvoice},
    {3, false, 'V', ignInvoice}, {3, false, 'A', ignInvoice}, {4, true, 'C', ignInvoice},
    {4, true, 'V', ignInvoice},  {4, false, 'C', ignPKW},     {4, false, 'V', ignRBP},
    {4, false, 'A', ignRBP},     {5, true, 'C', ignInvoice},  {5, true, 'A', ignInvoice},
    {5, false, 'C', ignPKW},     {5, false, 'V', ignRBP},     {1, false, 'c', ignRBP},
};

TEST(InvoiceKind, EveryWorkModeVatAndPayWay) {
    for (const TKindCase& c : kKinds) {
        InstallationSettings().workMode = c.workMode;
        EXPECT_EQ(InvoiceNumberer::ChooseDocumentKind(c.hasVat, c.payWay), c.kind)
            << "work mode " << c.workMode << (c.hasVat ? ", VAT" : ", no VAT") << ", pay way " << c.payWay;
    }
}

TEST(InvoiceKind, EachKindTakesTheNumberOfItsCounter) {
    EXPECT_EQ(DocCountTypeOf(ignPKO), 1);
    EXPECT_EQ(DocCountTypeOf(ignInvoice), 3);
    EXPECT_EQ(DocCountTypeOf(ignPKW), 4);
    EXPECT_EQ(DocCountTypeOf(ignRBP), 7);
}

TEST(InvoiceKind, AnUndefinedWorkModeIsRefused) {
    // -1 is what a missing or non-numeric system string reads as.
    for (int mode : {-1, 0, 6, 32767}) {
        SCOPED_TRACE(mode);
        InstallationSettings().workMode = mode;
        test::ExpectRaised<EVistrelWorkModel>(
            [] { InvoiceNumberer::ChooseDocumentKind(false, 'C'); },
            [](const EVistrelWorkModel& e) {
                EXPECT_EQ(std::string(e.what()), std::string("Не е дефиниран режим на работа."_w));
                EXPECT_STREQ(e.className(), "EVistrelWorkModel");
            });
    }
}

}  // namespace
