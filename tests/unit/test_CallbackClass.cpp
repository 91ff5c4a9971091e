#include <gtest/gtest.h>

#include <functional>

#include "api/CallbackClass.h"
#include "platform/LastError.h"
#include "plexanoui.h"

using plexa::api::TCallbackClass;

TEST(CallbackClass, EachCallbackRaisesWithItsPrefixAndSetsTheLastError) {
    const std::vector<std::tuple<std::function<void(const std::string&)>, std::string>> cases = {
        {TCallbackClass::TaxOrderCreationError, "TaxOrder creation error: no tax"},
        {TCallbackClass::PreparePaymentError, "PreparePaymentError: no tax"},
    };
    for (const auto& [callback, expected] : cases) {
        plexa::ClearLastErrorText();
        try {
            callback("no tax");
            ADD_FAILURE() << "did not raise";
        } catch (const EPlexaNoUIException& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        EXPECT_EQ(plexa::LastErrorText(), expected);
    }
}
