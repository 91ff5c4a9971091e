/*
 * Looks up one Invoices row by its id and hands it to DocumentDesignation, so an id without a row
 * gives an empty text.
 */
#include "payments/uInvoiceActions.h"

#include "data/ConnectionFactory.h"
#include "payments/uPayDescr.h"

namespace plexa::payments {

std::string InvoiceActions::GetInvoiceNumber(int32_t documentId) {
    data::TPooledQuery query(data::DataManager(), "GetInvoiceNumber");
    query->reset();
    query->paramByName("in_id").setAsInteger(documentId);
    return DocumentDesignation(*query->run("select * from invoices where in_id = :in_id", true));
}

}  // namespace plexa::payments
