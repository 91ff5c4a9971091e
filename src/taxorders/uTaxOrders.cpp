#include "taxorders/uTaxOrders.h"
#include "platform/ModuleState.h"

#include <cmath>

#include "data/RoundCents.h"
#include "interest/Lixvpersent.h"
#include "reference/uDDSValues.h"
#include "reference/uSystemString.h"

namespace plexa::taxorders {
namespace {

constexpr int16_t kAddOnRateId = 4004;

TTaxOrderSettings& ProcessSettings() noexcept {
    return ModuleSlot<TTaxOrderSettings>();
}

char FirstChar(const std::string& text) { return text.empty() ? '\0' : text.front(); }

bool BearsInterest(char kind) { return kind == kYearlyTax || kind == kInterestFromDate; }

}  // namespace

TTaxOrderSettings& TaxOrderSettings() noexcept { return ProcessSettings(); }

void SetVATOnInterest(bool on) noexcept { ProcessSettings().vatOnInterest = on; }

void ReadAddOnRate() {
    double rate = 0;
    if (!reference::SystemString::TextToFloat(reference::SystemString::ReadStr(kAddOnRateId), rate) ||
        !std::isfinite(rate)) {
        rate = 0;
        reference::SystemString::WriteStr(kAddOnRateId, "0");
    }
    ProcessSettings().addOnRate = rate;
}

void TTaxOrder::LoadFromDataSet(const data::TDataSet& row) {
    OrderID = row.fieldByName("TO_ID").asInteger();
    TaxID = row.fieldByName("TAX_ID").asInteger();
    Text = row.fieldByName("TO_TEXT").asString();
    Price = row.fieldByName("TO_Price").asFloat();
    Type = static_cast<int16_t>(row.fieldByName("to_type").asInteger());
    if (Type == kTaxOrderType) {
        VATRate = reference::DDSRate(row.fieldByName("TAX_DDS").asInteger());
        InterestKind = FirstChar(row.fieldByName("TAX_LIHVA").asString());
    } else {
        VATRate = 0;
        InterestKind = kPayableForDays;
    }
    DueDate = row.fieldByName("TO_MustPayDate").asDateTime();
    DiscountPercent = row.fieldByName("TAX_BonusPercent").asFloat();
    NoVATReason = row.fieldByName("TAX_NODDSDESCR").asString();
    if (NoVATReason.empty()) NoVATReason = row.fieldByName("TG_NODDSDESCR").asString();
    ObUnit = row.fieldByName("TAX_ObUnit").asInteger();
    ObUnitL = row.fieldByName("TAX_ObUnit_L").asInteger();
    ObUnitD = row.fieldByName("TAX_ObUnit_D").asInteger();
    SinglePrice = row.fieldByName("TO_SinglePrice").asFloat();
    Quantity = row.fieldByName("TO_Quantity").asFloat();
    Measure = row.fieldByName("TO_MEASURE").asString();
    IncludeInVATLedger = row.fieldByName("TAX_INCLUDEINVOICEINDDS").asString() == "T";
    Recalculate();
}

void TTaxOrder::Recalculate() {
    Interest = 0;
    VATOnInterest = 0;
    Discount = 0;
    InterestText.clear();
    if (BearsInterest(InterestKind)) {
        const dates::TDateTime today = dates::workstationToday();
        const dates::TDateTime dueDay = dates::dateOf(DueDate);
        const TTaxOrderSettings& settings = ProcessSettings();
        if (today > dueDay) {
            Interest = RoundCents(CalcLihva(lmPeriods, InterestText, Price, dueDay + 1, today, settings.addOnRate, 0, 0));
            if (settings.vatOnInterest && VATRate != 0) {
                VATOnInterest = RoundCents(VATRate * Interest / 100);
                Interest = RoundCents(Interest + VATOnInterest);
            }
        } else if (InterestKind == kYearlyTax && today < dueDay && DiscountPercent > 0) {
            Discount = RoundCents(DiscountPercent * Price / 100);
        }
    }
    VATAmount = (Price - Discount) * VATRate / 100;
}

}  // namespace plexa::taxorders
