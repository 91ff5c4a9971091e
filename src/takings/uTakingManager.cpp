/*
 * Stores takings and their payment history in the shared tables and reads them back through pooled
 * tables and queries. Creating a taking draws its number from a sequence, inserts the Taking row
 * and then one expected row in PayTaking; later payments go through the same insert, which repeats
 * itself when another desk has taken the row's number. Loading reads the Taking row first, and the
 * ids in it drive the queries for names, totals and the linked tax order. Annulment adds and marks
 * rows without deleting payments. Failures leave as exceptions, except where a method turns one
 * into a return value or a trace line.
 */
#include "takings/uTakingManager.h"

#include <chrono>
#include <random>
#include <thread>

#include "data/ConnectionFactory.h"
#include "platform/Cp1251.h"
#include "platform/DebugTrace.h"
#include "reference/uUserManager.h"
#include "takings/uTakingType.h"

namespace plexa::takings {
namespace {

constexpr const char* kTakingGenerator = "takingid_gen";
constexpr std::size_t kMaxPaymentText = 200;
constexpr std::size_t kMaxReason = 500;
// A desk that numbers a row of the same taking at the same moment makes the
// insert fail on the key once that desk commits; the next attempt sees its
// row and takes the number after it. A desk that keeps numbering rows of
// that taking can win again and again, so the attempts are many and apart
// by a short pause of a random length, which breaks the step of the two.
constexpr int kNumberingAttempts = 50;
// Upper end of the pause. Fifty attempts have at most 49 pauses between them, so one insert asks
// for at most 49 * 8 = 392 ms of sleep in total.
constexpr int kLongestPauseMs = 8;

// Each thread owns its generator, seeded once on its first call, so no lock is needed and two
// desks are unlikely to draw the same pauses.
void PauseBeforeNumberingAgain() {
    thread_local std::minstd_rand random(std::random_device{}());
    // The remainder runs from 0 to 7, so the pause is 1 to 8 ms: a draw of 15 gives 8 ms and a
    // draw of 16 gives 1 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % kLongestPauseMs));
}

constexpr const char* kSelectTakingSql = "select * from Taking where T_ID = :T_ID";
// The left join keeps an operator who has no section; an inner join would return no row and lose
// the name too.
constexpr const char* kSelectOperatorSql =
    "select U_NAME , SECT_ID, SECT_NAME from IncUsers left join Sections on (U_SECTID = SECT_ID) where U_ID = :U_ID";
constexpr const char* kSelectUserNameSql = "select U_NAME from IncUsers where U_ID = :U_ID";
// A count without group by yields one row even when nothing matches, so DBLoadFromDataSet reads
// field 0 without testing for an empty result.
constexpr const char* kCountValidPaymentsSql =
    "select count(PT_ID) from PayTaking where PT_ID = :PT_ID and PT_NUM > 0 and PT_PayStatus = :PT_PS";
// Sums over rows of every status. An annulled payment keeps its amount and its annulment entry
// carries the opposite one, so 120 and -120 add up to 0; a filter on status would have to drop
// both rows.
constexpr const char* kSelectTotalsSql =
    "select PT_ID, sum(PT_ExpectedSum) TakingExpectedSum, sum(PT_PaySum) TakingPaySum  from PayTaking where pt_id "
    "= :pt_id group by PT_ID";
constexpr const char* kSelectLinkedOrderSql = "select TTO_TOID from TakingTaxOrder where TTO_TID = :TTO_TID";
constexpr const char* kInsertLinkSql = "insert into TakingTaxOrder (TTO_TID, TTO_TOID) values (:TTO_TID, :TTO_TOID)";
constexpr const char* kSelectTakingOfOrderSql =
    "SELECT T_ID FROM TakingTaxOrder INNER JOIN Taking ON (T_ID = TTO_TID) WHERE TTO_TOID = :TTO_TOID";
constexpr const char* kSelectPaymentIdentsSql =
    "select PT_ID, PT_NUM, PT_PayDocNum, PT_PaySum, PT_PayDDS, T_AppCode, T_AppID1, T_TTID, T_IsTax from PayTaking "
    "inner join Taking on (T_ID = PT_ID) where PT_InID = :PT_InID";
constexpr const char* kSelectPaymentSql = "select * from PayTaking where PT_ID = :PT_ID and PT_NUM = :PT_NUM";
constexpr const char* kInsertAnnulmentEntrySql =
    "insert into PayTaking (PT_ID, PT_PayDate, PT_PayWay, PT_PayDocNum, PT_ExpectedSum, PT_ExpectedDDS, PT_PaySum, "
    "PT_PayDDS, PT_PayDDSPercent, PT_RealPaySum, PT_RealDDSSum, PT_INID, PT_OperatorID, PT_Text, PT_PayStatus, "
    "PT_ANULNUM) values (:PT_ID, :PT_PayDate, :PT_PayWay, :PT_PayDocNum, :PT_ExpectedSum, :PT_ExpectedDDS, "
    ":PT_PaySum, :PT_PayDDS, :PT_PayDDSPercent, :PT_RealPaySum, :PT_RealDDSSum, :PT_INID, :PT_OperatorID, "
    ":PT_Text, :PT_PayStatus, :PT_ANULNUM)";
constexpr const char* kMarkPaymentSql =
    "update PayTaking set PT_PayStatus = :PT_PayStatus where PT_ID = :PT_ID and PT_NUM = :PT_NUM";
constexpr const char* kRemoveLinksSql = "delete from TakingTaxOrder where TTO_TID = :TID";

// The reversing amount; a zero stays a plain zero, not a negative one.
double Negated(double amount) { return amount == 0 ? 0.0 : -amount; }

std::string MessageOf(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->message();
    return e.what();
}

// Registering the operator only lets other applications show its name; a
// failure there must not stop the taking.
void AddIncomeUser(int32_t operatorID, const std::string& operatorName) {
    try {
        reference::AddIncUser(operatorID, operatorName);
    } catch (const std::exception& e) {
        DebugTrace("Failed to add income user. " + MessageOf(e));
    }
}

// PT_NUM is left out of the parameters, since the database sets it; a refused insert can therefore
// be repeated unchanged and still get a new number.
int16_t InsertPaymentRow(int32_t takingID, const TNewPayment& payment) {
    data::TPooledTable table(data::DataManager(), "PayTaking");
    table->reset();
    table->param("PT_ID").setAsInteger(takingID);
    table->param("PT_PayDate").setAsDateTime(payment.PayDate);
    table->param("PT_PayWay").setAsInteger(payment.PayWay);
    table->param("PT_PayDocNum").setAsString(payment.DocNum);
    table->param("PT_ExpectedSum").setAsFloat(payment.ExpectedSum);
    table->param("PT_ExpectedDDS").setAsFloat(payment.ExpectedDDS);
    table->param("PT_PaySum").setAsFloat(payment.PaySum);
    table->param("PT_PayDDS").setAsFloat(payment.PayDDS);
    table->param("PT_PayDDSPercent").setAsFloat(payment.PayDDSPercent);
    table->param("PT_RealPaySum").setAsFloat(payment.RealPaySum);
    table->param("PT_RealDDSSum").setAsFloat(payment.RealDDSSum);
    table->param("PT_INID").setAsInteger(payment.InvoiceID);
    table->param("PT_OperatorID").setAsInteger(payment.OperatorID);
    table->param("PT_Text").setAsString(payment.Text.substr(0, kMaxPaymentText));
    // The expected row written by DBCreateTaking gets this status as well, so the status alone
    // does not tell it from a payment.
    table->param("PT_PayStatus").setAsInteger(kPaymentValid);
    table->param("PT_ExternalID1").setAsInteger(payment.ExternalID1);
    table->param("PT_ExternalID2").setAsInteger(payment.ExternalID2);
    // The number is the one the database gave this very row; reading the
    // highest number afterwards could return another desk's row.
    const std::string statement = table->postStatementText() + " returning PT_NUM";
    for (int attempt = 1;; ++attempt) {
        try {
            data::TDataSet& inserted = *table->run(statement, true);
            return static_cast<int16_t>(inserted.fieldByName("PT_NUM").asInteger());
        } catch (const std::exception& e) {
            // Failures other than a duplicate key go out at once, because only a clash of numbers
            // can clear by itself. The bare throw keeps the type of the original exception.
            if (attempt == kNumberingAttempts || !IsUniqueKeyViolation(e)) throw;
        }
        PauseBeforeNumberingAgain();
    }
}

}  // namespace

bool IsUniqueKeyViolation(const std::exception& failure) {
    // Decided by the server's codes (the driver maps Firebird's
    // unique_key_violation and no_dup and PostgreSQL's 23505 to this kind):
    // the wording of the message differs between server versions.
    const auto* database = dynamic_cast<const EDatabaseError*>(&failure);
    return database != nullptr && database->isUniqueViolation();
}

// The two inserts belong together, and no transaction is opened here. When the expected row fails,
// the Taking row has already been sent, so the caller must let the exception undo its transaction
// rather than catch it and commit.
int32_t TTaking::DBCreateTaking(char appCode, int32_t appID1, int32_t appID2, int32_t appID3, int32_t appID4,
                                const TNewTaking& values, int32_t operatorID, const std::string& operatorName) {
    AddIncomeUser(operatorID, operatorName);
    data::TSimpleManager& manager = data::DataManager();
    const auto takingID =
        static_cast<int32_t>(data::TPooledQuery(manager, "TTaking.DBCreateTaking")->nextSequenceValue(kTakingGenerator));
    // The percentage is taken on top of DutySum, not out of it: 150 at 20 percent gives 150 * 20 /
    // 100 = 30. The same value goes to T_DutyDDS and to the expected row, so the two agree.
    const double dutyDDS = values.DutySum * values.DDSPercent / 100;
    {
        data::TPooledTable table(manager, "Taking");
        table->reset();
        table->param("T_ID").setAsInteger(takingID);
        table->param("T_TTID").setAsInteger(values.TypeID);
        table->param("T_AppCode").setAsString(std::string(1, appCode));
        table->param("T_AppID1").setAsInteger(appID1);
        table->param("T_AppID2").setAsInteger(appID2);
        table->param("T_AppID3").setAsInteger(appID3);
        table->param("T_AppID4").setAsInteger(appID4);
        table->param("T_OperatorID").setAsInteger(operatorID);
        table->param("T_ReasonDate").setAsDateTime(dates::dateOf(values.ReasonDate));
        table->param("T_ValidToDate").setAsDateTime(dates::dateOf(values.ValidToDate));
        table->param("T_MustPayDate").setAsDateTime(dates::dateOf(values.MustPayDate));
        table->param("T_ReasonNum").setAsString(values.ReasonNum);
        table->param("T_Reason").setAsString(values.Reason.substr(0, kMaxReason));
        table->param("T_DutySum").setAsFloat(values.DutySum);
        table->param("T_DDSPercent").setAsFloat(values.DDSPercent);
        table->param("T_DutyDDS").setAsFloat(dutyDDS);
        table->param("T_Comment").setAsString(values.Comment);
        table->param("T_State").setAsInteger(kTakingActive);
        table->param("T_DDSPercentID").setAsInteger(values.DDSPercentID);
        table->param("T_PersonID").setAsInteger(values.PersonID);
        table->param("T_SecondType").setAsString(values.SecondType);
        table->param("T_IsTax").setAsInteger(values.IsTax);
        // Stored as a letter; DBLoadFromDataSet takes exactly T as true and anything else as
        // false, so both places must change together.
        table->param("T_OnlySign").setAsString(values.OnlySign ? "T" : "F");
        table->param("T_ActDate").setAsDateTime(values.ActDate);
        table->param("T_ActNomTxt").setAsString(values.ActNomTxt);
        table->post();
    }
    // Only the expected amounts are filled. The paid ones stay 0, so a new taking of 150 loads
    // with ExpectedTotal 150 and PaidTotal 0.
    TNewPayment expected;
    expected.PayDate = values.ReasonDate;
    expected.PayWay = kPayWayExpected;
    expected.ExpectedSum = values.DutySum;
    expected.ExpectedDDS = dutyDDS;
    expected.PayDDSPercent = values.DDSPercent;
    // OperatorName stays empty: the operator was registered at the start, and a name here would
    // make InsertPayment do it again.
    expected.OperatorID = operatorID;
    expected.Text = "СЛУЖЕБНО ГЕНЕРИРАНО"_w;
    // InsertPayment is used rather than DBCreateNewPaymentId because a failure has to raise; a -1
    // could pass unnoticed and leave the taking without this row.
    InsertPayment(takingID, expected);
    return takingID;
}

int16_t TTaking::InsertPayment(int32_t takingID, const TNewPayment& payment) {
    if (!payment.OperatorName.empty()) AddIncomeUser(payment.OperatorID, payment.OperatorName);
    return InsertPaymentRow(takingID, payment);
}

// Answers -1 for any standard exception, including a number clash that outlasted all the attempts.
// The caller must test the result, since only the trace reports the loss otherwise.
int32_t TTaking::DBCreateNewPaymentId(int32_t takingID, const TNewPayment& payment) {
    try {
        return InsertPayment(takingID, payment);
    } catch (const std::exception& e) {
        DebugTrace("DBCreateNewPaymentId: taking " + std::to_string(takingID) + ": " + MessageOf(e));
        return -1;
    }
}

bool TTaking::DBLoad(int32_t takingID) {
    data::TPooledQuery query(data::DataManager(), "TTaking.DBLoad");
    query->reset();
    query->paramByName("T_ID").setAsInteger(takingID);
    // The row belongs to this query, so the query stays alive until DBLoadFromDataSet has
    // finished; the further reads there use pooled queries of their own.
    data::TDataSet& row = *query->run(kSelectTakingSql, true);
    if (row.isEmpty()) return false;
    DBLoadFromDataSet(row);
    return true;
}

// Works in two steps. The columns of the Taking row are copied first, because the lookups after
// them take OperatorID, AnulOperatorID and ID from the object. Each lookup also sets its members
// when it finds nothing, so an object loaded a second time keeps no values of the earlier taking.
void TTaking::DBLoadFromDataSet(const data::TDataSet& row) {
    ID = row.fieldByName("T_ID").asInteger();
    TypeID = static_cast<int16_t>(row.fieldByName("T_TTID").asInteger());
    GenerateDate = row.fieldByName("T_GenerateDate").asDateTime();
    const std::string appCode = row.fieldByName("T_AppCode").asString();
    // A missing code becomes a space, the default of AppCode; appCode[0] on an empty string would
    // give a null character instead.
    AppCode = appCode.empty() ? ' ' : appCode[0];
    AppName = AppCodeName(AppCode);
    for (int i = 0; i < 4; ++i) AppID[i] = row.fieldByName("T_AppID" + std::to_string(i + 1)).asInteger();
    OperatorID = row.fieldByName("T_OperatorID").asInteger();
    ReasonDate = row.fieldByName("T_ReasonDate").asDateTime();
    ReasonNum = row.fieldByName("T_ReasonNum").asString();
    Reason = row.fieldByName("T_Reason").asString();
    ValidToDate = row.fieldByName("T_ValidToDate").asDateTime();
    MustPayDate = row.fieldByName("T_MustPayDate").asDateTime();
    DutySum = row.fieldByName("T_DutySum").asFloat();
    DDSPercentID = row.fieldByName("T_DDSPercentID").asInteger();
    DDSPercent = row.fieldByName("T_DDSPercent").asFloat();
    DutyDDS = row.fieldByName("T_DutyDDS").asFloat();
    Comment = row.fieldByName("T_Comment").asString();
    State = static_cast<int16_t>(row.fieldByName("T_State").asInteger());
    AnulDate = row.fieldByName("T_AnulDate").asDateTime();
    AnulOperatorID = row.fieldByName("T_AnulOperatorID").asInteger();
    AnulReason = row.fieldByName("T_AnulReason").asString();
    PersonID = row.fieldByName("T_PersonID").asInteger();
    IsTax = row.fieldByName("T_IsTax").asInteger();
    OnlySign = row.fieldByName("T_OnlySign").asString() == "T";
    ActDate = row.fieldByName("T_ActDate").asDateTime();
    ActNomTxt = row.fieldByName("T_ActNomTxt").asString();

    data::TSimpleManager& manager = data::DataManager();
    {
        data::TPooledQuery query(manager, "TTaking.DBLoad.Operator");
        query->reset();
        query->paramByName("U_ID").setAsInteger(OperatorID);
        data::TDataSet& user = *query->run(kSelectOperatorSql, true);
        OperatorName = user.isEmpty() ? std::string() : user.fieldByName("U_NAME").asString();
        SectionID = user.isEmpty() ? 0 : user.fieldByName("SECT_ID").asInteger();
        SectionName = user.isEmpty() ? std::string() : user.fieldByName("SECT_NAME").asString();
    }
    // Cleared first because the lookup runs only when AnulOperatorID is above 0 and may find no
    // user; a reused object would otherwise show the earlier taking's name.
    AnulOperatorName.clear();
    if (AnulOperatorID > 0) {
        data::TPooledQuery query(manager, "TTaking.DBLoad.AnulOperator");
        query->reset();
        query->paramByName("U_ID").setAsInteger(AnulOperatorID);
        data::TDataSet& user = *query->run(kSelectUserNameSql, true);
        if (!user.isEmpty()) AnulOperatorName = user.fieldByName("U_NAME").asString();
    }
    {
        data::TPooledQuery query(manager, "TTaking.DBLoad.ValidPayments");
        query->reset();
        query->paramByName("PT_ID").setAsInteger(ID);
        query->paramByName("PT_PS").setAsInteger(kPaymentValid);
        HasValidPayments = query->run(kCountValidPaymentsSql, true)->field(0).asInteger() > 0;
    }
    {
        data::TPooledQuery query(manager, "TTaking.DBLoad.Totals");
        query->reset();
        query->paramByName("pt_id").setAsInteger(ID);
        data::TDataSet& totals = *query->run(kSelectTotalsSql, true);
        ExpectedTotal = totals.isEmpty() ? 0 : totals.fieldByName("TakingExpectedSum").asFloat();
        PaidTotal = totals.isEmpty() ? 0 : totals.fieldByName("TakingPaySum").asFloat();
    }
    {
        data::TPooledQuery query(manager, "TTaking.DBLoad.TaxOrder");
        query->reset();
        query->paramByName("TTO_TID").setAsInteger(ID);
        data::TDataSet& link = *query->run(kSelectLinkedOrderSql, true);
        TaxOrderID = link.isEmpty() ? 0 : link.fieldByName("TTO_TOID").asInteger();
    }
}

// Uses ID, so DBLoad must have succeeded first; on a fresh object ID is still 0. The answer is
// true or an exception, never false.
bool TTaking::DBConnectTakingToTaxOrder(int32_t taxOrderID) {
    data::TPooledQuery query(data::DataManager(), "TTaking.DBConnectTakingToTaxOrder");
    query->reset();
    query->paramByName("TTO_TID").setAsInteger(ID);
    query->paramByName("TTO_TOID").setAsInteger(taxOrderID);
    try {
        query->run(kInsertLinkSql, false);
    } catch (const std::exception& e) {
        if (!IsUniqueKeyViolation(e)) throw;
    }
    return true;
}

// The inner join passes over a link whose Taking row does not exist. Callers must test for -1
// before using the result as an id.
int32_t TTaking::DBGetTakingIDByTaxOrderID(int32_t taxOrderID) {
    data::TPooledQuery query(data::DataManager(), "TTaking.DBGetTakingIDByTaxOrderID");
    query->reset();
    query->paramByName("TTO_TOID").setAsInteger(taxOrderID);
    data::TDataSet& rows = *query->run(kSelectTakingOfOrderSql, true);
    return rows.isEmpty() ? -1 : rows.fieldByName("T_ID").asInteger();
}

// An empty list with a true result means that no payment names the document; failures raise. The
// rows are copied out completely, so the caller can write to PayTaking without a result set still
// being read.
bool TTaking::DBGetPaymentIdentByInvoiceID(int32_t invoiceID, TPaymentIdentifierList& list) {
    list.clear();
    data::TPooledQuery query(data::DataManager(), "TTaking.DBGetPaymentIdentByInvoiceID");
    query->reset();
    query->paramByName("PT_InID").setAsInteger(invoiceID);
    data::TDataSet& rows = *query->run(kSelectPaymentIdentsSql, true);
    for (rows.first(); !rows.eof(); rows.next()) {
        TPaymentIdentifier ident;
        ident.TakingID = rows.fieldByName("PT_ID").asInteger();
        ident.PaymentNum = static_cast<int16_t>(rows.fieldByName("PT_NUM").asInteger());
        const std::string appCode = rows.fieldByName("T_AppCode").asString();
        ident.AppCode = appCode.empty() ? ' ' : appCode[0];
        ident.TakingType = static_cast<int16_t>(rows.fieldByName("T_TTID").asInteger());
        ident.IsTax = static_cast<int16_t>(rows.fieldByName("T_IsTax").asInteger());
        ident.DocNum = rows.fieldByName("PT_PayDocNum").asString();
        ident.PaySum = rows.fieldByName("PT_PaySum").asFloat();
        ident.PayDDS = rows.fieldByName("PT_PayDDS").asFloat();
        ident.AppID1 = rows.fieldByName("T_AppID1").asInteger();
        list.push_back(std::move(ident));
    }
    return true;
}

// Reads the payment, inserts a counter-entry and then marks the payment. For payment 3 with
// PT_PaySum 120 and PT_PayDDS 24, the new row gets -120 and -24, status 2 and PT_ANULNUM 3, while
// row 3 keeps its amounts and gets status 1. The writes need one transaction: an entry without the
// mark would leave the payment counted as valid though its amount is already taken back.
bool TTaking::DBAnulTakingPayment(int32_t takingID, int16_t paymentNum, int32_t operatorID,
                                  const std::string& text, dates::TDateTime moment) {
    data::TSimpleManager& manager = data::DataManager();
    data::TPooledQuery payment(manager, "TTaking.DBAnulTakingPayment");
    payment->reset();
    payment->paramByName("PT_ID").setAsInteger(takingID);
    payment->paramByName("PT_NUM").setAsInteger(paymentNum);
    data::TDataSet& row = *payment->run(kSelectPaymentSql, true);
    // Tested before the first write, so a wrong number leaves the history untouched.
    if (row.isEmpty())
        throw Exception("Taking " + std::to_string(takingID) + " has no payment number " +
                        std::to_string(paymentNum) + " to annul.");
    {
        data::TPooledQuery entry(manager, "TTaking.DBAnulTakingPayment.Entry");
        entry->reset();
        entry->paramByName("PT_ID").setAsInteger(takingID);
        entry->paramByName("PT_PayDate").setAsDateTime(moment);
        entry->paramByName("PT_PayWay").setValue(row.fieldByName("PT_PayWay").value());
        entry->paramByName("PT_PayDocNum").setValue(row.fieldByName("PT_PayDocNum").value());
        // The entry expects nothing, so annulling takes back only what was paid. A taking of 150
        // paid in full has both totals at 150; afterwards PaidTotal is 0 and ExpectedTotal is
        // still 150.
        entry->paramByName("PT_ExpectedSum").setAsFloat(0);
        entry->paramByName("PT_ExpectedDDS").setAsFloat(0);
        entry->paramByName("PT_PaySum").setAsFloat(Negated(row.fieldByName("PT_PaySum").asFloat()));
        entry->paramByName("PT_PayDDS").setAsFloat(Negated(row.fieldByName("PT_PayDDS").asFloat()));
        entry->paramByName("PT_PayDDSPercent").setValue(row.fieldByName("PT_PayDDSPercent").value());
        entry->paramByName("PT_RealPaySum").setValue(row.fieldByName("PT_RealPaySum").value());
        entry->paramByName("PT_RealDDSSum").setValue(row.fieldByName("PT_RealDDSSum").value());
        entry->paramByName("PT_INID").setValue(row.fieldByName("PT_INID").value());
        entry->paramByName("PT_OperatorID").setAsInteger(operatorID);
        entry->paramByName("PT_Text").setAsString(text);
        entry->paramByName("PT_PayStatus").setAsInteger(kAnnulmentEntry);
        entry->paramByName("PT_ANULNUM").setAsInteger(paymentNum);
        entry->run(kInsertAnnulmentEntrySql, false);
    }
    // Only the status changes. The amounts of the payment must stay, because the totals rely on
    // the two rows cancelling out.
    data::TPooledQuery mark(manager, "TTaking.DBAnulTakingPayment.Mark");
    mark->reset();
    mark->paramByName("PT_PayStatus").setAsInteger(kPaymentAnnulled);
    mark->paramByName("PT_ID").setAsInteger(takingID);
    mark->paramByName("PT_NUM").setAsInteger(paymentNum);
    mark->run(kMarkPaymentSql, false);
    return true;
}

// Changes the Taking row alone: payment rows and links to tax orders stay, so the taking is still
// found through its order afterwards.
bool TTaking::DBAnulTaking(int32_t takingID, int32_t operatorID, const std::string& reason) {
    data::TPooledTable table(data::DataManager(), "Taking");
    table->reset();
    table->param("T_STATE").setAsInteger(kTakingAnnulled);
    table->param("T_AnulOperatorID").setAsInteger(operatorID);
    table->param("T_AnulReason").setAsString(reason);
    table->param("T_AnulDate").setAsDateTime(dates::workstationToday());
    table->param("T_ID", true).setAsInteger(takingID);
    table->post();
    return true;
}

// A taking without links deletes nothing and still answers true. Afterwards
// DBGetTakingIDByTaxOrderID no longer reaches the taking through its former orders, while the
// taking and its payments stay.
bool TTaking::DBRemoveTaxOrder(int32_t takingID) {
    data::TPooledQuery query(data::DataManager(), "TTaking.DBRemoveTaxOrder");
    query->reset();
    query->paramByName("TID").setAsInteger(takingID);
    query->run(kRemoveLinksSql, false);
    return true;
}

}  // namespace plexa::takings
