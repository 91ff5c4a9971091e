#include <gtest/gtest.h>

#include <vector>

#include "data/SimpleDatabase.h"

using namespace plexa::data;

// A dialect without its client library in this build refuses to connect
// with a message naming the dialect, and its statements refuse to run.
TEST(UnavailableDialects, ConnectingIsRefusedClearly) {
    struct Case {
        TDialect dialect;
        const char* refusal;
    };
    std::vector<Case> cases{{dtOracle, "Cannot connect in the Oracle dialect"}};
#ifndef PLEXA_WITH_POSTGRES
    cases.push_back({dtPostgre, "Cannot connect in the PostgreSQL dialect"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        TSimpleDatabase db(c.dialect);
        db.setDatabase("plexa");
        EXPECT_FALSE(db.connect());
        EXPECT_FALSE(db.connected());
        EXPECT_NE(db.lastError().find(c.refusal), std::string::npos) << db.lastError();
        EXPECT_THROW(db.startTransaction(), std::exception);
    }
}

TEST(CurrentTimestampExpression, ByDialect) {
    EXPECT_EQ(currentTimestampExpression(dtFirebird), "CURRENT_TIMESTAMP");
    EXPECT_EQ(currentTimestampExpression(dtPostgre), "LOCALTIMESTAMP");
    EXPECT_EQ(currentTimestampExpression(dtOracle), "CURRENT_TIMESTAMP");
}
