#pragma once
// The cases of plexa-bench render. Each writes its documents into the
// benchmark's sample database, checks that its floor builds the bytes the
// library hands the host, and then compares the two sides for 1, 10 and
// 100 lines.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AbbaRunner.h"

namespace plexa::bench {

using TRenderParts = std::vector<std::pair<std::string, TComparison>>;

struct TRenderRun {
    const TBenchOptions& options;
    std::string database;     // the sample database the library's session is open on
    std::string floorFolder;  // a folder of the case's own for the floor's files
    int calls = 1000;         // calls per sample; a tenth of them for 100 lines
    std::vector<int> measured;  // the line counts compared (--lines N: one of them)
};

// Every case has a document of each line count.
inline constexpr int kRenderLineCounts[] = {1, 10, 100};

inline int CallsFor(const TRenderRun& run, int lines) { return lines == 100 ? std::max(1, run.calls / 10) : run.calls; }

// The cash receipt order and its voucher; parts "cash_lines<N>".
void RunCashRender(const TRenderRun& run, TRenderParts& parts);
// The invoice with its voucher and bank appendix; parts "invoice_lines<N>".
void RunInvoiceRender(const TRenderRun& run, TRenderParts& parts);

// A case's document and its floor for another benchmark (growth): the
// document of `lines` lines written into the database under `id`, and the
// floor's rendering of it as one StepOne + StepTwo, its bytes checked
// against the library's first. The library's session must be open on the
// database; the floor writes its files into `folder`.
using TFloorRender = std::function<void(std::vector<char>& buffer)>;
TFloorRender CashFloorFor(const std::string& database, const std::string& folder, int id, int lines);
TFloorRender InvoiceFloorFor(const std::string& database, const std::string& folder, int id, int lines);

// PayDocGetTextStepOne and PayDocGetTextStepTwo of one document type
// through the exports: the text as the host gets it.
void LibraryRender(int id, int docType, std::vector<char>& buffer);

}  // namespace plexa::bench
