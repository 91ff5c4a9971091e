#pragma once
// TTaking: a receivable of the shared takings tables, with the operations
// that read and write them. None of the operations begins or ends a
// transaction: each runs inside whatever transaction its caller holds.
#include <cstdint>
#include <string>
#include <vector>

#include "data/DateUtils.h"
#include "platform/Exceptions.h"

namespace plexa::data {
class TDataSet;
}

namespace plexa::takings {

// The column values of a new taking.
struct TNewTaking {
    int16_t TypeID = 0;
    dates::TDateTime ReasonDate = 0;
    std::string ReasonNum;
    std::string Reason;
    dates::TDateTime ValidToDate = 0;
    dates::TDateTime MustPayDate = 0;
    double DutySum = 0;
    double DDSPercent = 0;
    int32_t DDSPercentID = 0;
    std::string Comment;
    int32_t PersonID = 0;
    std::string SecondType;
    int32_t IsTax = 0;
    bool OnlySign = false;
    dates::TDateTime ActDate = 0;
    std::string ActNomTxt;
};

// The values of one new row of a taking's payment history.
struct TNewPayment {
    std::string DocNum;
    dates::TDateTime PayDate = 0;
    int16_t PayWay = 0;
    double ExpectedSum = 0;
    double ExpectedDDS = 0;
    double PaySum = 0;
    double PayDDS = 0;
    double PayDDSPercent = 0;
    double RealPaySum = 0;
    double RealDDSSum = 0;
    int32_t InvoiceID = 0;
    int32_t OperatorID = 0;
    std::string OperatorName;  // registered as income user when not empty
    std::string Text;
    int32_t ExternalID1 = 0;
    int32_t ExternalID2 = 0;
};

// One payment row of a payment document, with what its annulment needs.
struct TPaymentIdentifier {
    int32_t TakingID = 0;
    int16_t PaymentNum = 0;
    char AppCode = ' ';
    int16_t TakingType = 0;
    int16_t IsTax = 0;
    std::string DocNum;
    double PaySum = 0;
    double PayDDS = 0;
    int32_t AppID1 = 0;
};
using TPaymentIdentifierList = std::vector<TPaymentIdentifier>;

class TTaking {
public:
    int32_t ID = 0;
    int16_t TypeID = 0;
    dates::TDateTime GenerateDate = 0;
    char AppCode = ' ';
    std::string AppName;
    int32_t AppID[4] = {0, 0, 0, 0};
    int32_t OperatorID = 0;
    std::string OperatorName;
    int32_t SectionID = 0;
    std::string SectionName;
    dates::TDateTime ReasonDate = 0;
    std::string ReasonNum;
    std::string Reason;
    dates::TDateTime ValidToDate = 0;
    dates::TDateTime MustPayDate = 0;
    double DutySum = 0;
    int32_t DDSPercentID = 0;
    double DDSPercent = 0;
    double DutyDDS = 0;
    std::string Comment;
    int16_t State = 0;
    dates::TDateTime AnulDate = 0;
    int32_t AnulOperatorID = 0;
    std::string AnulOperatorName;
    std::string AnulReason;
    int32_t PersonID = 0;
    int32_t IsTax = 0;
    bool OnlySign = false;
    dates::TDateTime ActDate = 0;
    std::string ActNomTxt;
    bool HasValidPayments = false;
    double ExpectedTotal = 0;
    double PaidTotal = 0;
    int32_t TaxOrderID = 0;  // the first linked tax order; 0 when none

    // Registers the operator as income user (a failure there is only
    // traced), inserts the taking and its expected row, and returns the
    // new T_ID. A failure of either insert passes on, so no taking is
    // left without its expected row.
    static int32_t DBCreateTaking(char appCode, int32_t appID1, int32_t appID2, int32_t appID3, int32_t appID4,
                                  const TNewTaking& values, int32_t operatorID, const std::string& operatorName);
    // Adds a row to the payment history of a taking; returns the number the
    // database gave the row, or -1 when the row could not be written (the
    // cause goes to the debug trace).
    static int32_t DBCreateNewPaymentId(int32_t takingID, const TNewPayment& payment);
    // The same, raising the cause instead of answering -1.
    static int16_t InsertPayment(int32_t takingID, const TNewPayment& payment);

    // Fills the object from the taking's row and what hangs on it; a
    // missing row leaves the object as it was. True when the row exists.
    bool DBLoad(int32_t takingID);
    // Links the loaded taking to a tax order; a link that exists already
    // counts as made.
    bool DBConnectTakingToTaxOrder(int32_t taxOrderID);

    // The taking linked to a tax order, annulled or not; -1 when none.
    static int32_t DBGetTakingIDByTaxOrderID(int32_t taxOrderID);
    // Every payment row that names the payment document, whatever its state.
    static bool DBGetPaymentIdentByInvoiceID(int32_t invoiceID, TPaymentIdentifierList& list);
    // Marks a payment row annulled and adds its annulment entry with the
    // amounts negated. A payment row that does not exist is refused.
    static bool DBAnulTakingPayment(int32_t takingID, int16_t paymentNum, int32_t operatorID,
                                    const std::string& text, dates::TDateTime moment);
    static bool DBAnulTaking(int32_t takingID, int32_t operatorID, const std::string& reason);
    // Removes every link of the taking to tax orders.
    static bool DBRemoveTaxOrder(int32_t takingID);

private:
    void DBLoadFromDataSet(const data::TDataSet& row);
};

// Whether a failure is the server's refusal of a duplicate primary or
// unique key.
bool IsUniqueKeyViolation(const std::exception& failure);

}  // namespace plexa::takings
