// Every test starts from the state the library has when it is loaded, so
// that a test binary gives the same results run whole in one process as run
// one test per process.
#include <gtest/gtest.h>

#include "platform/ModuleState.h"

namespace {

class FreshModuleState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { plexa::ModuleState::Instance().Reset(); }
    void OnTestEnd(const testing::TestInfo&) override { plexa::ModuleState::Instance().Reset(); }
};

const bool kInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshModuleState);
    return true;
}();

}  // namespace
