#pragma once
// The templates of the invoice documents as designed: the head and the
// foot of the invoice, the bank appendices (account and IBAN form) and the
// voucher to the invoice. The head adjustments that the print settings and
// the document's style make are the fill step's: it moves, hides and
// shortens by the element names of these tables. As with the cash
// templates, each function gives the design, which the fill step copies.
#include "rendering/TextLayout.h"

namespace plexa::rendering {

// zrInvoice: band ZRBand1 (22 lines, grows).
const TTextTemplate& InvoiceTemplate();
// zrInvoiceFooter: band zrInvoiceFooterHeader (15 lines, fixed).
const TTextTemplate& InvoiceFooterTemplate();
// zrBankAcc: header, one detail per bank row, a closing line of "-".
const TTextTemplate& BankAccTemplate();
// zrBankIBAN: the same in IBAN form, two lines per bank row.
const TTextTemplate& BankIBANTemplate();
// zrInvVoucher: the voucher to the invoice.
const TTextTemplate& InvVoucherTemplate();

}  // namespace plexa::rendering
