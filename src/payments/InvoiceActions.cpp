/*
 * Cancels a payment document without deleting it: a copy with negated amounts is inserted and the
 * original is marked cancelled, header and lines alike. CopyAndMark reads the document while it is
 * active, takes a new id, inserts the copies, marks the original and then calls the caller's
 * handler. The copied columns come from the result set itself, so BuildCopyInsert and
 * BindCopiedValues must leave out the same ones. CancelDocument runs all this in one transaction
 * and turns a race lost to another desk into the "already annuled" error.
 */
#include "payments/InvoiceActions.h"

#include <string_view>

#include "data/ConnectionFactory.h"
#include "data/TransactionScope.h"
#include "payments/uPayDescr.h"
#include "platform/Cp1251.h"
#include "session/SessionState.h"

namespace plexa::payments {
namespace {

constexpr const char* kSelectActiveDocumentSql = "select * from Invoices where IN_ID = :in_id and IN_ANUL = :IN_ANUL";
constexpr const char* kSelectLinesSql = "select * from InDetail where ID_ID = :id_id order by ID_NO";
constexpr const char* kMarkLinesSql = "update InDetail set ID_ANUL = :ID_ANUL where ID_ID = :id_id";
// Changes the row only while the document is still active; the returned id
// is NULL (Firebird) or missing (PostgreSQL) when it did not.
constexpr const char* kMarkDocumentSql =
    "update Invoices set IN_ANUL = :IN_ANUL, IN_COMMENT = :reason WHERE IN_ID = :inid and IN_ANUL = :active "
    "returning IN_ID";
constexpr const char* kSelectStateSql = "select IN_ANUL from Invoices where IN_ID = :IN_ID";
constexpr const char* kDocumentGenerator = "in_id_gen";

constexpr const char* kDocumentQueryName = "InvoiceActions.Document";
constexpr const char* kLinesQueryName = "InvoiceActions.Lines";
constexpr const char* kCopyQueryName = "InvoiceActions.Copy";
constexpr const char* kMarkQueryName = "InvoiceActions.Mark";
constexpr const char* kStateQueryName = "InvoiceActions.State";

// Columns listed here change their sign in the copy; a money column that is not listed is copied
// as it stands, so a new one has to be added.
constexpr const char* kHeaderAmounts[] = {"IN_PAYSUM",   "IN_PAYCLEARSUM", "IN_PAYDDS",
                                          "IN_PAYLIHVI", "IN_PAYDDSSUM",   "IN_PAYNODDSSUM"};
constexpr const char* kLineAmounts[] = {"ID_SUM", "ID_DDS", "ID_LIHVI", "ID_ALL"};

// Asked both for the insert text and for the parameters, so that the two cover the same columns.
// Letter case is ignored because Firebird reports unquoted names in upper case and PostgreSQL in
// lower case.
bool LeftOutOfCopy(const std::string& column) {
    return cp1251::equalIgnoringAsciiCase(column, "RecId") || cp1251::equalIgnoringAsciiCase(column, "IN_ClearPayDate");
}

bool IsPayDate(const std::string& column) { return cp1251::equalIgnoringAsciiCase(column, "IN_PayDate"); }

// The operating date as a copy carries it: to the minute.
dates::TDateTime ToTheMinute(dates::TDateTime value) {
    // Cut, not rounded: 14:35:59 becomes 14:35:00.
    dates::DateParts parts = dates::decode(value);
    parts.second = 0;
    parts.millisecond = 0;
    return dates::encodeDateTime(parts);
}

data::TDataSet ReadActiveDocument(int32_t invoiceId) {
    data::TPooledQuery query(data::DataManager(), kDocumentQueryName);
    query->reset();
    query->paramByName("in_id").setAsInteger(invoiceId);
    query->paramByName("IN_ANUL").setAsString(kActiveDocument);
    data::TDataSet header = *query->run(kSelectActiveDocumentSql, true);
    // The filter on IN_ANUL makes a cancelled document look like a missing one, hence one message
    // for both.
    if (header.isEmpty())
        throw EInvoiceException(std::string("Посоченото плащане е анулирано или не съществува."_w));
    return header;
}

data::TDataSet ReadLines(int32_t invoiceId) {
    data::TPooledQuery query(data::DataManager(), kLinesQueryName);
    query->reset();
    query->paramByName("id_id").setAsInteger(invoiceId);
    return *query->run(kSelectLinesSql, true);
}

// Every copied column of the current row as the parameter of its name; a
// NULL stays a NULL of the column's type.
void BindCopiedValues(data::TSimpleQuery& query, const data::TDataSet& row) {
    for (std::size_t i = 0; i < row.fieldCount(); ++i) {
        const data::TFieldDef& column = row.fieldDefs()[i];
        if (LeftOutOfCopy(column.name)) continue;
        const data::TVariant& value = row.currentValue(i);
        data::TSimpleParam& param = query.paramByName(column.name);
        if (value.isClear()) param.setNull(column.type);
        else param.setValue(value);
    }
}

// A money amount of the copy: the copied value times -1 (a zero stays a
// plain zero, a NULL a NULL).
void Negate(data::TSimpleParam& param) {
    if (param.isNull()) return;
    const double value = param.asFloat();
    // 12.50 becomes -12.50 and a negative amount positive. The test for 0 avoids the negative zero
    // that -value would give.
    param.setAsFloat(value == 0 ? 0.0 : -value);
}

void InsertHeaderCopy(const data::TDataSet& header, int32_t invoiceId, int32_t newId, const std::string& reason) {
    data::TPooledQuery query(data::DataManager(), kCopyQueryName);
    query->reset();
    // The copied values go in first and the lines below overwrite those that must differ. In the
    // reverse order the copy would carry the old id and status.
    BindCopiedValues(*query, header);
    query->paramByName("IN_ID").setAsInteger(newId);
    for (const char* amount : kHeaderAmounts) Negate(query->paramByName(amount));
    const TSessionState& session = Session();
    // Tied to BuildCopyInsert, which gives the pay date a parameter just when the operating date
    // is in use and otherwise lets the database write its current time.
    if (session.operatingDateInUse) query->paramByName("IN_PAYDATE").setAsDateTime(ToTheMinute(session.operatingDate));
    query->paramByName("IN_ANULEDID").setAsInteger(invoiceId);
    // Taken from the original row, since IN_OPERATORID of the copy gets the current user.
    query->paramByName("IN_REALOPERATORID").setValue(header.fieldByName("IN_OPERATORID").value());
    query->paramByName("IN_OPERATORID").setAsInteger(session.currentUserId);
    query->paramByName("IN_OPERATORNAME").setAsString(session.operatorName);
    query->paramByName("IN_ANUL").setAsString(kCancellationDocument);
    query->paramByName("IN_PAYTEXT").setAsString(std::string("Анулирано плащане"_w));
    query->paramByName("IN_COMMENT").setAsString(reason);
    query->run(InvoiceActions::BuildCopyInsert("Invoices", header), false);
}

void InsertLineCopies(data::TDataSet& lines, int32_t newId) {
    if (lines.isEmpty()) return;
    data::TPooledQuery query(data::DataManager(), kCopyQueryName);
    // One text serves all the lines, as they share the same columns. ID_NO is copied unchanged, so
    // the copies keep the order of the original lines.
    const std::string insert = InvoiceActions::BuildCopyInsert("InDetail", lines);
    for (lines.first(); !lines.eof(); lines.next()) {
        query->reset();
        BindCopiedValues(*query, lines);
        for (const char* amount : kLineAmounts) Negate(query->paramByName(amount));
        query->paramByName("ID_ID").setAsInteger(newId);
        query->paramByName("ID_REAL").setAsString("T");
        query->paramByName("ID_ANUL").setAsString(kCancellationDocument);
        query->run(insert, false);
    }
    // Back to the first row, because CopyAndMark hands this same set to the afterCopy handler.
    lines.first();
}

void MarkLines(int32_t invoiceId) {
    // Reaches the original lines alone, as the copies already carry the new ID_ID.
    data::TPooledQuery query(data::DataManager(), kMarkQueryName);
    query->reset();
    query->paramByName("ID_ANUL").setAsString(kCancelledDocument);
    query->paramByName("id_id").setAsInteger(invoiceId);
    query->run(kMarkLinesSql, false);
}

[[noreturn]] void RaiseNotActive(int32_t invoiceId) {
    throw EPlexaNoUIException("Invoice with id %d does not exist or is already annuled!", invoiceId);
}

// Marks the document cancelled; another desk that cancelled it first leaves
// no row to change.
void MarkDocument(int32_t invoiceId, const std::string& reason) {
    data::TPooledQuery query(data::DataManager(), kMarkQueryName);
    query->reset();
    query->paramByName("IN_ANUL").setAsString(kCancelledDocument);
    // The original gets the prefixed text and the copy the bare reason: "грешка" is stored here as
    // "Анулиран документ - грешка". It replaces the comment the original had.
    query->paramByName("reason").setAsString(std::string("Анулиран документ - "_w) + reason);
    query->paramByName("inid").setAsInteger(invoiceId);
    // Repeats the test for an active document inside the update, since another desk may have
    // cancelled it after ReadActiveDocument saw it active.
    query->paramByName("active").setAsString(kActiveDocument);
    const data::TDataSet& changed = *query->run(kMarkDocumentSql, true);
    if (changed.recordCount() != 1 || changed.field(0).isNull()) RaiseNotActive(invoiceId);
}

// After a failed cancellation: whether the document is no longer active,
// because another desk cancelled it meanwhile (its commit is what made this
// desk's marking fail). False also when that cannot be read.
bool CancelledMeanwhile(int32_t invoiceId) {
    try {
        data::TPooledQuery query(data::DataManager(), kStateQueryName);
        query->reset();
        query->paramByName("IN_ID").setAsInteger(invoiceId);
        const data::TDataSet& rows = *query->run(kSelectStateSql, true);
        // Any state other than active counts as cancelled. A missing row gives false, so the
        // caller reports the first error instead.
        return !rows.isEmpty() && rows.field(0).asString() != kActiveDocument;
    } catch (const std::exception&) {
        return false;
    }
}

int32_t CopyAndMark(int32_t invoiceId, const std::string& reason, const InvoiceActions::TAfterCopyHandler& afterCopy) {
    // Read before anything is marked, so the handler gets header and lines with the amounts and
    // status they had before the cancellation.
    const data::TDataSet header = ReadActiveDocument(invoiceId);
    data::TDataSet lines = ReadLines(invoiceId);
    int32_t newId = 0;
    {
        data::TPooledQuery query(data::DataManager(), kDocumentQueryName);
        newId = static_cast<int32_t>(query->nextSequenceValue(kDocumentGenerator));
    }
    InsertHeaderCopy(header, invoiceId, newId, reason);
    InsertLineCopies(lines, newId);
    MarkLines(invoiceId);
    MarkDocument(invoiceId, reason);
    // Runs with copies and marks in place but still inside the transaction: an exception from the
    // handler makes the cancellation fail like one from an earlier step.
    if (afterCopy) afterCopy(header, lines, newId);
    return newId;
}

}  // namespace

std::string InvoiceActions::BuildCopyInsert(const std::string& table, const data::TDataSet& row) {
    // With the columns IN_ID, RecId and IN_PayDate and no operating date in use, the column list
    // is "IN_ID, IN_PayDate" and the values are :IN_ID and the dialect's current time expression.
    // Both lists grow together, so they stay aligned.
    std::string columns, values;
    for (const data::TFieldDef& column : row.fieldDefs()) {
        if (LeftOutOfCopy(column.name)) continue;
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns += column.name;
        // The pay date is bound as a timestamp, never written into the text.
        if (IsPayDate(column.name) && !Session().operatingDateInUse)
            values += data::currentTimestampExpression(data::DataManager().database().dialect());
        else values += ":" + column.name;
    }
    return "insert into " + table + " (" + columns + ") values (" + values + ")";
}

int32_t InvoiceActions::CancelDocument(int32_t invoiceId, const std::string& reason,
                                       const TAfterCopyHandler& afterCopy) {
    data::TSimpleDatabase& db = data::DataManager().database();
    try {
        return data::RunInTransaction(db, [&] { return CopyAndMark(invoiceId, reason, afterCopy); });
    } catch (const EPlexaNoUIException&) {
        // This type and the next already carry their final message, so they skip the check for
        // another desk's cancellation below.
        throw;
    } catch (const EInvoiceException&) {
        throw;
    } catch (const std::exception&) {
        // A desk whose marking waited for another desk's cancellation of the
        // same document fails when that one commits: it is told so.
        if (!db.inTransaction() && CancelledMeanwhile(invoiceId)) RaiseNotActive(invoiceId);
        // While a transaction of the caller is still open, the state is not read and the first
        // error goes on unchanged.
        throw;
    }
}

std::string InvoiceActions::GetInvoiceNumber(int32_t documentId) {
    data::TPooledQuery query(data::DataManager(), "GetInvoiceNumber");
    query->reset();
    // IN_ANUL is not tested, so cancelled documents and cancellation copies are found too. An
    // unknown id hands an empty result to DocumentDesignation.
    query->paramByName("in_id").setAsInteger(documentId);
    return DocumentDesignation(*query->run("select * from invoices where in_id = :in_id", true));
}

}  // namespace plexa::payments
