#pragma once
// The designation of a payment document: the text that names it on screen,
// in a payment's result and in the document texts, made of its invoice
// number with the invoice's kind and the number of its cash document, and
// marked when the document is not active.
#include <string>

#include "data/DataSet.h"

namespace plexa::payments {

// The numbers and marks a designation is made of. A number of -1 means no
// such document.
struct TDesignationParts {
    double InvoiceNum = -1;
    double PKWNum = -1;  // receipt
    double PKONum = -1;  // cash receipt order
    double BONum = -1;   // receipt for a non-cash payment
    double RKONum = -1;  // cash payment order
    char Flag2007 = '\0';       // 'F': the earlier designations of invoices
    char SecondInvType = '\0';  // 'A' invoice, 'B' debit note, 'C' credit note
    char InvoiceType = '\0';    // 'D' with VAT, 'O' without, 'N' no invoice
    char Anul = '\0';           // 'A' active
    bool HasComment = false;
    std::string Comment;
};

enum class TDesignationStyle {
    // The designation of a document row: the invoice's kind by its
    // designation era, every cash document, the comment when nothing else.
    Full,
    // The short form of a loaded document: the earlier invoice kinds, the
    // numbers with no decimals, no cash payment order, no comment.
    Short,
};

std::string Designation(const TDesignationParts& parts, TDesignationStyle style);

// The designation of the current row of Invoices: empty for an empty row or
// a row without IN_ID. A NULL number counts as -1.
std::string DocumentDesignation(const data::TDataSet& row);

}  // namespace plexa::payments
