/*
 * Plays a short cash-desk session from start to end on a database it creates itself, printing each
 * step. The ids are the thread: registered payers feed the orders, the created orders feed the
 * payments, and the first payment's document is printed as a cash receipt order. The order of the
 * steps is therefore fixed, and the database, the users file and the login must exist before the
 * first of them. A refused order is reported and passed over, while a library exception from
 * another step ends the demo with code 1.
 */
#include "DemoCommand.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "DeskCommand.h"
#include "DeskInput.h"
#include "DeskSession.h"
#include "InitDbCommand.h"
#include "OrderCommand.h"
#include "PayCommand.h"
#include "PayerCommand.h"
#include "PrintCommand.h"
#include "TakingsView.h"

namespace desk {
namespace {

// An empty variable counts as unset: with PLEXA_DB_USER="" the demo still logs in as SYSDBA.
std::string environmentOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

struct DemoPayer {
    const char* what;
    PayerFields fields;
};

// The ids come back in the order of the table, and DemoCommand relies on its ends: front() is used
// as the person and back() as the firm. A payer added after the firm would take over the firm's
// orders.
std::vector<int> registerPayers(Library& lib) {
    const DemoPayer payers[] = {
        {"a person with a valid EGN",
         {.name = "Иван Петров Иванов", .egn = "7501010010", .place = "гр. Бяло поле", .address = "ул. Витоша 12"}},
        {"the same EGN typed again with a new phone",
         {.name = "Иван Петров Иванов", .egn = "7501010010", .phone = "0888123456"}},
        {"a person without EGN", {.name = "Мария Георгиева"}},
        {"the same name in other letters and punctuation", {.name = "мария  георгиева."}},
        {"a firm with a valid BULSTAT and its representative",
         {.name = "\"Строй Инвест\" ООД", .egn = "131456782", .vatNumber = "BG131456782", .place = "гр. Бяло поле",
          .address = "ул. Индустриална 5", .representative = "Петър Колев"}},
    };
    std::printf("Registering payers:\n");
    std::vector<int> ids;
    for (const DemoPayer& payer : payers) {
        ids.push_back(RegisterPayer(lib, payer.fields));
        std::printf("  %-52s -> payer %d (%s)\n", payer.what, ids.back(), payer.fields.name.c_str());
    }
    return ids;
}

struct DemoOrder {
    const char* what;
    OrderFields fields;
};

// The ids of the orders in the table's order; 0 for a refused one.
std::vector<int> createOrders(Library& lib, int person, int firm) {
    // Parsed before the table is built, because its rows copy the two doubles by value.
    double actDate = 0, rentDue = 0;
    ParseDay("15.03.2026", actDate);
    ParseDay("31.12.2099", rentDue);
    // Members a row does not name keep the defaults of OrderFields, which is how the certificate
    // asks for the catalogue price. payOrders picks rows by position (1, 3 and 5), so a new order
    // belongs at the end.
    const DemoOrder orders[] = {
        {"yearly property tax 2026", {.payerId = person, .taxId = 1, .year = 2026, .price = 124.6}},
        {"a certificate at the catalogue price", {.payerId = person, .taxId = 6}},
        {"12 photocopies by measure", {.payerId = firm, .taxId = 8, .quantity = 12, .singlePrice = 0.1}},
        {"an act due since 15.03.2026",
         {.payerId = firm, .taxId = 4, .price = 80, .toDate = actDate, .extNumber = "АУАН 17/2026"}},
        {"a yearly tax without its year", {.payerId = person, .taxId = 2, .price = 30}},
        {"rent with VAT, due 31.12.2099", {.payerId = firm, .taxId = 5, .toDate = rentDue}},
    };
    std::printf("Creating tax orders:\n");
    std::vector<int> ids;
    for (const DemoOrder& order : orders) {
        // The try stands inside the loop, so one refusal leaves the remaining orders to be
        // created.
        try {
            const CreatedOrder created = CreateOrder(lib, order.fields);
            std::printf("  %-40s -> order %d for payer %d: %s\n", order.what, created.id, order.fields.payerId,
                        created.text.c_str());
            ids.push_back(created.id);
        } catch (const EPlexaNoUIException& e) {
            std::printf("  %-40s -> refused: %s\n", order.what, FromLibrary(e.what()).c_str());
            // The 0 holds the place of the refused order. If the fifth row is refused, ids[4] is 0
            // and the rent is still found at ids[5].
            ids.push_back(0);
        }
    }
    return ids;
}

struct DemoPayment {
    const char* what;
    int order;
    char way;
};

// Pays the certificate in cash (no VAT), the rent (VAT) and the overdue act
// (with its interest line); returns the document of the first.
int payOrders(Library& lib, const std::vector<int>& orders) {
    // The indexes are those of the table in createOrders; orders must hold at least six ids, since
    // operator[] does not check.
    const DemoPayment payments[] = {
        {"the certificate in cash, without VAT", orders[1], 'C'},
        {"the rent with VAT", orders[5], 'C'},
        {"the act overdue since 15.03.2026", orders[3], 'C'},
    };
    std::printf("Paying tax orders:\n");
    int first = 0;
    for (const DemoPayment& payment : payments) {
        // One call for each order gives each its own document. PayOrders takes the orders as text,
        // so a single id is passed as its decimal digits.
        const PaidDocument paid = PayOrders(lib, std::to_string(payment.order), payment.way, 0);
        std::printf("  %-40s -> document %d: %s\n", payment.what, paid.invoiceId, paid.designation.c_str());
        // Zero means that no document has been kept yet, so later payments do not replace the
        // first one.
        if (first == 0) first = paid.invoiceId;
    }
    return first;
}

// Type 2 is the same number that "print --type" lists for the cash receipt order. The text comes
// in the library's encoding and passes through FromLibrary before it is printed as UTF-8.
void printCashOrder(Library& lib, int documentId) {
    constexpr int kCashReceiptOrder = 2;
    std::printf("The cash receipt order of document %d:\n%s\n", documentId,
                FromLibrary(DocumentText(lib, documentId, kCashReceiptOrder)).c_str());
}

void printPrices(Library& lib, int taxId) {
    double price = 0, price2 = 0, price3 = 0;
    PlexaBoolean floating = 0;
    // The function is looked up by name and typed by its own declaration through decltype, so the
    // arguments are checked by the compiler. The results arrive through the pointers.
    lib.fn<decltype(GetTaxPrices)>("GetTaxPrices")(taxId, &price, &price2, &price3, &floating);
    std::printf("Catalogue prices of tax %d: %.2f / %.2f / %.2f, floating price %s.\n", taxId, price, price2,
                price3, floating ? "yes" : "no");
}

void printVouchers(Library& lib) {
    PlexaBoolean order = 0, invoice = 0;
    lib.fn<decltype(EnumPayDocsAdd)>("EnumPayDocsAdd")(&order, &invoice);
    std::printf("Print settings: a voucher with cash orders %s, with invoices %s.\n", order ? "yes" : "no",
                invoice ? "yes" : "no");
}

}  // namespace

int DemoCommand(const std::vector<std::string>& args) {
    // Options are refused before the words are counted, so "demo a.fdb b.fdb --x" complains about
    // --x.
    for (const std::string& word : args)
        if (word.rfind("--", 0) == 0) return UsageError("demo", "unknown option " + word);
    if (args.size() > 1) return UsageError("demo", "unexpected argument " + args[1]);
    // The process id in the default name keeps two demos that run at the same time on different
    // files.
    const std::string path = args.empty() ? "/tmp/plexa-demo/desk-" + std::to_string(getpid()) + ".fdb" : args[0];
    std::error_code ec;
    // A file already at the path is deleted, also one the user named, because the database must be
    // created anew. With ec the call does not throw, and a missing file is no error.
    std::filesystem::remove(path, ec);
    std::printf("== A cash desk on an embedded database\n");
    AdminLogin admin;
    std::vector<std::string> none;
    std::string error;
    TakeAdminLogin(none, admin, error);
    if (int rc = InitDb(path, true, admin)) return rc;

    SessionOptions session;
    // The leading colon marks an embedded file, as databaseOf in DeskDatabase.cpp reads it.
    session.connection = ":" + path;
    session.dbUser = environmentOr("PLEXA_DB_USER", "SYSDBA");
    session.dbPassword = environmentOr("PLEXA_DB_PASSWORD", "");
    // The users file lies beside the database: desk-12.fdb gets desk-12.users.
    session.usersFile = std::filesystem::path(path).replace_extension(".users").string();
    // The temporary stream is closed at the end of the statement, so the lines are written out
    // before OpenSession runs. User 1 in this list is the one the session logs in as.
    std::ofstream(session.usersFile) << "# who may work at this desk: id;login;name;applications\n"
                                        "1;maria;Maria Petrova;Plexa\n2;georgi;Georgi Stoyanov;Plexa\n";
    session.userId = 1;
    session.operatorName = "Мария Петрова";

    Library lib;
    std::printf("Loaded libplexanoui.so, interface version %s.\n", lib.version().c_str());
    if (!OpenSession(lib, session)) return 1;
    std::printf("Initialised on %s; operator %s (user %d) logged in.\n", session.connection.c_str(),
                session.operatorName.c_str(), session.userId);
    try {
        printVouchers(lib);
        const std::vector<int> payers = registerPayers(lib);
        printPrices(lib, 7);
        const std::vector<int> orders = createOrders(lib, payers.front(), payers.back());
        // payOrders runs first, as the argument, so the payments are listed before the receipt
        // order is printed.
        printCashOrder(lib, payOrders(lib, orders));
        // A taking through its order, payment and annulment.
        DemoTakings(lib, session, payers.front());
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("the demo", e);
        return 1;
    }
    lib.fn<decltype(DeinitPlexaNoUI)>("DeinitPlexaNoUI")();
    std::printf("Session closed; the database stays at %s.\n", path.c_str());
    return 0;
}

}  // namespace desk
