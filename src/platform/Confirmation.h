#pragma once
// Yes/No questions to the operator without windows. A question goes to the
// confirmation provider in place: the host's or the one the installation's
// settings chose. Every question and its answer go to the debug trace.
//
// Providers:
//   "trace"    (default) answers No; the question is only traced
//   "terminal" asks on the controlling terminal; No when there is none
//   "yes"      answers Yes, for a supervised recovery
#include <functional>
#include <memory>
#include <string>

namespace plexa::platform {

class IConfirmationProvider {
public:
    virtual ~IConfirmationProvider() = default;
    // The question is Windows-1251 text; true for Yes.
    virtual bool confirm(const std::string& question) = 0;
};

// The provider of a setting's name: "trace" (also empty), "terminal" or
// "yes", in any letter case; nullptr for any other name.
std::unique_ptr<IConfirmationProvider> MakeConfirmationProvider(const std::string& name);
// The names MakeConfirmationProvider knows, for messages.
const char* ConfirmationProviderNames();

// Installs the provider for the rest of the process (nullptr: the default).
void SetConfirmationProvider(std::unique_ptr<IConfirmationProvider> provider);

// Asks the provider in place; traces the question and the answer.
bool AskConfirmation(const std::string& question);

// A provider that answers with a function (hosts and tests).
class TFunctionConfirmation final : public IConfirmationProvider {
public:
    explicit TFunctionConfirmation(std::function<bool(const std::string&)> answer) : answer_(std::move(answer)) {}
    bool confirm(const std::string& question) override { return answer_(question); }

private:
    std::function<bool(const std::string&)> answer_;
};

}  // namespace plexa::platform
