#pragma once
// What an action raised, for tests of failures. The test fails, at the line
// that asked, when the action raises nothing or something other than an E;
// a test that expects an E and gets another exception says which.
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <typeinfo>
#include <utility>

namespace plexa::test {

// Runs the action and hands the E it raised to check.
template <typename E, typename Action, typename Check>
void ExpectRaised(Action&& action, Check&& check, const char* file = __builtin_FILE(),
                  int line = __builtin_LINE()) {
    try {
        try {
            std::forward<Action>(action)();
        } catch (const E& e) {
            std::forward<Check>(check)(e);
            return;
        }
    } catch (const std::exception& other) {
        ADD_FAILURE_AT(file, line) << "raised " << typeid(other).name() << " instead of " << typeid(E).name()
                                   << ": " << other.what();
        return;
    } catch (...) {
        ADD_FAILURE_AT(file, line) << "raised something that is no exception instead of " << typeid(E).name();
        return;
    }
    ADD_FAILURE_AT(file, line) << "nothing raised, " << typeid(E).name() << " expected";
}

// Only that the action raised an E.
template <typename E, typename Action>
void ExpectRaised(Action&& action, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    ExpectRaised<E>(std::forward<Action>(action), [](const E&) {}, file, line);
}

// The message (what()) of the E the action raised; empty when it raised
// nothing or another type, which fails the test.
template <typename E, typename Action>
std::string ErrorOf(Action&& action, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    std::string message;
    ExpectRaised<E>(std::forward<Action>(action), [&](const E& e) { message = e.what(); }, file, line);
    return message;
}

}  // namespace plexa::test
