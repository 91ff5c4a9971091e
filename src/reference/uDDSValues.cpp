/*
 * Keeps the VAT rates of the groups in one table in memory and answers lookups by group code.
 * InitDDS reads the stored texts and passes them to FillDDSFromRows, which converts them and
 * writes the table that DDSRate and DDSRates read. The lookups never go to the database, so a
 * changed system string shows only after another load.
 */
#include "reference/uDDSValues.h"
#include "platform/ModuleState.h"

#include <cmath>

#include "data/ConnectionFactory.h"
#include "data/Variant.h"
#include "platform/Exceptions.h"

namespace plexa::reference {
namespace {

constexpr const char* kSelectRatesSql =
    "select * from system_strings where (sys_id >= 1200) and (sys_id <=1205)";
// The rate of a group whose stored text is not a number.
constexpr double kUnreadableRate = 20;

TDDSRates& ProcessRates() noexcept {
    return ModuleSlot<TDDSRates>();
}

double RateOfText(int index, std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    double rate = 0;
    // The finite test keeps an infinity or a NaN out of the table; such a text gets the fallback
    // rate.
    if (data::TryStrToFloat(text, rate) && std::isfinite(rate)) return rate;
    return index == 0 ? 0 : kUnreadableRate;
}

}  // namespace

void FillDDSFromRows(const std::vector<TDDSRow>& rows) {
    TDDSRates& rates = ProcessRates();
    for (const auto& [id, text] : rows) {
        // Code 1203 gives index 3, while 1199 gives -1 and 1206 gives 6, which are both skipped.
        // If a code comes twice, the later row wins.
        const int index = id - kDDSFirstCode;
        if (index < 0 || index >= kDDSGroupCount) continue;
        rates[static_cast<std::size_t>(index)] = RateOfText(index, text);
    }
    rates[0] = 0;
}

void InitDDS() {
    // Numbers are read with "." whatever the process locale says, so the
    // decimal separator needs no setting here.
    std::vector<TDDSRow> rows;
    {
        data::TTemporary<data::TSimpleQuery> query(data::DataManager().newQuery());
        data::TDataSet& result = *query->run(kSelectRatesSql, true);
        for (result.first(); !result.eof(); result.next())
            rows.emplace_back(result.fieldByName("sys_id").asInteger(), result.fieldByName("sys_str").asString());
    }
    // The table is touched only after all rows have been read, so a query that fails half-way
    // leaves the old rates whole.
    FillDDSFromRows(rows);
}

double DDSRate(int code) {
    const int index = code - kDDSFirstCode;
    if (index < 0 || index >= kDDSGroupCount)
        throw Exception("Unknown VAT group code " + std::to_string(code) + ".");
    return ProcessRates()[static_cast<std::size_t>(index)];
}

const TDDSRates& DDSRates() noexcept { return ProcessRates(); }


}  // namespace plexa::reference
