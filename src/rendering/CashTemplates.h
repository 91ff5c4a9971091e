#pragma once
// The templates of the cash documents as designed: the head of the cash
// receipt order, receipt and receipt for a non-cash payment (one template
// for all three), the lines in the earlier and the current style, the foot
// of the cash documents, the accounts appendix, the about line, and the
// head and foot of the expense order.
//
// Each function gives the template in its designed state, made once per
// process: the fill step works on a copy of it (or assigns it to its copy
// to start again, which reuses the copy's room). It finds the elements by
// their names (TTextTemplate::Element), sets their texts, binds the data
// and lays the templates out with a TTextDocument.
#include <string_view>

#include "rendering/TextLayout.h"

namespace plexa::rendering {

// zrKasowOrder: band zrKasowOrderHeader (10 lines, fixed).
const TTextTemplate& KasowOrderTemplate();
// zrDetailInfoOld, as designed: with the interest column shown.
const TTextTemplate& DetailInfoOldTemplate();
// zrDetailInfoNew: also the lines of the expense order.
const TTextTemplate& DetailInfoNewTemplate();
// zrOrderFooter: band zrOrderFooterHeader (10 lines, fixed).
const TTextTemplate& OrderFooterTemplate();
// zrAccApp: the accounts appendix; its data are the payment's account rows.
const TTextTemplate& AccAppTemplate();
// zrpAppAbout: the about line.
const TTextTemplate& AppAboutTemplate();
// zrRazhodenOrder: band ZRBand10 (8 lines, fixed).
const TTextTemplate& RazhodenOrderTemplate();
// zrRazhodenFooter: band ZRBand11 (10 lines, fixed).
const TTextTemplate& RazhodenFooterTemplate();

// Shows or hides the interest column of zrDetailInfoOld. Without it the
// text column is 10 columns wider and the amount and VAT columns stand 10
// columns further right. Sets the positions outright, so it may be called
// any number of times.
void ShowDetailInfoOldInterest(TTextTemplate& detailInfoOld, bool shown);

// The mask of the single prices for the setting of their decimals: "2"
// gives "#0.00", "3" "#0.000", anything else "#0.0000".
std::string_view SinglePriceMask(std::string_view decimalsSetting);
// Sets that mask on both single-price elements of zrDetailInfoNew (the
// real and the substitute line), keeping their blank-if-zero note.
void SetSinglePriceMask(TTextTemplate& detailInfoNew, std::string_view mask);

}  // namespace plexa::rendering
