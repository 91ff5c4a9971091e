// EnumPayDocs and the two-step text retrieval as a host calls them, on
// documents written into a fresh cash desk's database.
#include <dirent.h>

#include <cstring>

#include "host/HostSession.h"

namespace plexa::host {
namespace {

// A cash payment without VAT in work mode 1: a cash receipt order only.
const char* const kCashPayment =
    "INSERT INTO INVOICES (IN_ID, IN_PERID, IN_PAYTYPE, IN_PAYSUM, IN_PAYNODDSSUM, IN_PAYWAY, IN_PAYTEXT, "
    "IN_OPERATORNAME, IN_PERPAYFROM, IN_PERNAME, IN_PEREGN, IN_PAYDATE, IN_PKONUM, IN_INVOICETYPE) "
    "VALUES (%d, 1, 'T', 12.5, 12.5, 'C', 'Данък сгради', 'Мария Петрова', 'Иван Иванов', 'Иван Иванов', "
    "'7501010010', '2024-03-05 10:20:00', 12, '%s');\n"
    "INSERT INTO INDETAIL (ID_ID, ID_NO, ID_TEXT, ID_SUM, ID_ACCNO, ID_PARTNO, ID_BIN) "
    "VALUES (%d, 1, 'Данък сгради 2024', 12.5, '7000', '441400', '1001');\n";

// The id is used twice, as IN_ID and as ID_ID, which ties the line to its document. snprintf cuts
// at 1023 bytes, so a longer template needs a larger buffer.
std::string Payment(int id, const char* kind) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, kCashPayment, id, kind, id);
    return buffer;
}

class PayDocExports : public HostSession {
protected:
    // The rows are written before Init, because isql cannot open the embedded database while the
    // library holds its connection.
    void SetUp() override {
        HostSession::SetUp();
        // Document 7 and its cancellation 8, which carries the same numbers.
        RunSql(database_, Payment(7, "N") + Payment(8, "C"));
        Init();
        Login(1);
    }
    std::string Folder() const { return SessionFolder(); }
    // Counts what the library has rendered in this session. Names starting with a dot are skipped,
    // which drops "." and ".."; without a session folder the count is 0.
    int FileCount() const {
        int count = 0;
        if (DIR* dir = opendir(Folder().c_str())) {
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.') ++count;
            closedir(dir);
        }
        return count;
    }
    // The 9 is neither of the expected answers 0 and 1, so a flag the export fails to set shows
    // up.
    struct Docs {
        PlexaBoolean pkw = 9, pko = 9, bo = 9, invoice = 9;
    };
    Docs Enum(int id) {
        Docs d;
        Lib().fn<decltype(EnumPayDocs)>("EnumPayDocs")(id, &d.pkw, &d.pko, &d.bo, &d.invoice);
        return d;
    }
    // Returns the size that step two needs, zero byte included. It stays -1 if the export returns
    // without setting it.
    int StepOne(int id, int type) {
        int32_t size = -1;
        Lib().fn<decltype(PayDocGetTextStepOne)>("PayDocGetTextStepOne")(id, type, &size);
        return size;
    }
    // No size is passed, so the buffer must hold at least what the last StepOne reported.
    void StepTwo(char* buffer) { Lib().fn<decltype(PayDocGetTextStepTwo)>("PayDocGetTextStepTwo")(buffer); }
};

// The payment and its cancellation must answer alike. An unknown id is an error rather than four
// zeros, and a single null result pointer is enough to refuse the call.
TEST_F(PayDocExports, ACashPaymentHasACashReceiptOrderOnly) {
    for (int id : {7, 8}) {
        const Docs d = Enum(id);
        EXPECT_EQ(d.pkw, 0) << id;
        EXPECT_EQ(d.pko, 1) << id;
        EXPECT_EQ(d.bo, 0) << id;
        EXPECT_EQ(d.invoice, 0) << id;
    }
    EXPECT_EQ(FailureOf([&] { Enum(99); }), "Exception Invoice with id 99 was not found.");
    PlexaBoolean b = 0;
    EXPECT_EQ(FailureOf([&] { Lib().fn<decltype(EnumPayDocs)>("EnumPayDocs")(7, &b, nullptr, &b, &b); }),
              "EnumPayDocs: a result argument is a null pointer.");
}

TEST_F(PayDocExports, TheCashReceiptOrderByteForByteInTwoSteps) {
    const int size = StepOne(7, 2);
    ASSERT_GT(size, 1);
    // Four bytes more than reported, all x, so that a write past the zero byte can be seen.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 4, 'x');
    StepTwo(buffer.data());
    const std::string text(buffer.data(), static_cast<std::size_t>(size) - 1);
    EXPECT_EQ(buffer[static_cast<std::size_t>(size) - 1], '\0');
    EXPECT_EQ(buffer[static_cast<std::size_t>(size)], 'x') << "nothing past the zero byte";
    // The first zero byte must be the last of the reported bytes, so the text has none inside it.
    EXPECT_EQ(std::strlen(buffer.data()), static_cast<std::size_t>(size) - 1);
    // The top border: a plus, 78 dashes, a plus and the line break make 82 bytes.
    EXPECT_EQ(text.substr(0, 82), "+" + std::string(78, '-') + "+\r\n");
    // "ПРИХОДЕН КАСОВ ОРДЕР" in Windows-1251, never converted.
    EXPECT_NE(text.find("\xCF\xD0\xC8\xD5\xCE\xC4\xC5\xCD \xCA\xC0\xD1\xCE\xC2 \xCE\xD0\xC4\xC5\xD0"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Step two may be called again and hands out the same text.
    std::vector<char> again(static_cast<std::size_t>(size));
    // This buffer has exactly the reported size, with no spare bytes.
    StepTwo(again.data());
    EXPECT_EQ(std::string(again.data()), text);
    StepTwo(nullptr);  // harmless
    // The cancellation offers the same document.
    EXPECT_GT(StepOne(8, 2), 1);
}

// Starts with a successful step one so that there is a text to lose; the failing call that follows
// must clear it.
TEST_F(PayDocExports, FailuresInTheirOrderAndTheTextCleared) {
    ASSERT_GT(StepOne(7, 2), 1);
    EXPECT_EQ(FailureOf([&] { StepOne(7, 4); }), "Exception Invoice with id 7 has no Invoice.");
    char buffer[4] = {'x', 'x', 0, 0};
    StepTwo(buffer);
    EXPECT_EQ(buffer[0], 'x') << "a failing step one leaves no text";
    EXPECT_EQ(FailureOf([&] { StepOne(7, 1); }), "Exception Invoice with id 7 has no PKW.");
    EXPECT_EQ(FailureOf([&] { StepOne(7, 3); }), "Exception Invoice with id 7 has no RBP.");
    // Type 6 is refused with the same words as type 4.
    EXPECT_EQ(FailureOf([&] { StepOne(7, 6); }), "Exception Invoice with id 7 has no Invoice.");
    // The sample installation prints a voucher with a cash receipt order.
    EXPECT_GT(StepOne(7, 5), 1);
    EXPECT_EQ(FailureOf([&] { StepOne(99, 2); }), "Exception Invoice with id 99 was not found.");
    EXPECT_EQ(FailureOf([&] { Lib().fn<decltype(PayDocGetTextStepOne)>("PayDocGetTextStepOne")(7, 2, nullptr); }),
              "PayDocGetTextStepOne: ATextSize is a null pointer.");

    // Type 7 is refused only after the documents were rendered.
    const int before = FileCount();
    // Types 1, 3, 4 and 6 name the document that is absent, while 7 is no known type. The two new
    // files prove that rendering came before the refusal.
    EXPECT_EQ(FailureOf([&] { StepOne(7, 7); }), "Exception Document type is not recognized?!?!?! Is it possible?");
    EXPECT_EQ(FileCount(), before + 2) << "the order and its voucher";
}

// The temporary folder belongs to this test alone, so the count starts at zero: two calls with two
// files each give 4.
TEST_F(PayDocExports, EveryCallMakesItsOwnFiles) {
    StepOne(7, 2);
    StepOne(7, 2);
    EXPECT_EQ(FileCount(), 4) << "two renderings, two sets of the order and its voucher; none overwritten";
}

}  // namespace
}  // namespace plexa::host
