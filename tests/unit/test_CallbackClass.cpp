/*
 * Checks that two error callbacks raise EPlexaNoUIException with their own prefix before the
 * caller's text, and leave the same text as the last error.
 */
#include <gtest/gtest.h>

#include <functional>

#include "api/CallbackClass.h"
#include "platform/LastError.h"
#include "plexanoui.h"
#include "support/ErrorOf.h"

using plexa::api::TCallbackClass;

TEST(CallbackClass, EachCallbackRaisesWithItsPrefixAndSetsTheLastError) {
    const std::vector<std::tuple<std::function<void(const std::string&)>, std::string>> cases = {
        {TCallbackClass::TaxOrderCreationError, "TaxOrder creation error: no tax"},
        {TCallbackClass::PreparePaymentError, "PreparePaymentError: no tax"},
    };
    for (const auto& c : cases) {
        const auto& callback = std::get<0>(c);
        const std::string& expected = std::get<1>(c);
        // Cleared for each case, so the text read below was set by this callback.
        plexa::ClearLastErrorText();
        EXPECT_EQ(plexa::test::ErrorOf<EPlexaNoUIException>([&] { callback("no tax"); }), expected);
        EXPECT_EQ(plexa::LastErrorText(), expected);
    }
}
