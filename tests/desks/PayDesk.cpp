// One cash desk of the several-desks tests: a process of its own on the
// database server that creates tax orders or pays them through the exports.
//
//   plexa_pay_desk create LIBRARY CONNECTION USERS_FILE HOME COUNT
//       creates COUNT open orders for the sample payer, cycling through a
//       certificate (no VAT), rent not yet due (VAT 20 %), photocopies by measure and an
//       act overdue since 15.03.2026 (an interest line); prints their ids.
//   plexa_pay_desk pay LIBRARY CONNECTION USERS_FILE HOME USER SEED PAYMENTS ORDERS_FILE
//       pays random sets of one to three of the orders of ORDERS_FILE (one id
//       a line) that this desk has not tried yet, in cash or by card, until
//       PAYMENTS payments stood (0: until the orders run out or the desk is
//       killed). Prints per attempt "PAID <document> <ms> <ids>" or
//       "REFUSED <ms> <ids> <message>", flushed at once, then
//       "DONE <paid> <refused> <worst ms>".
//
// The database login comes from PLEXA_FB_USER and PLEXA_FB_PASSWORD. The
// form built with the static library (PLEXA_DESK_STATIC) takes
// PLEXA_DESK_COUNTER_WAIT_MS: a short wait between lock attempts and the
// question after four waits, for a survivor that recovers a dead desk's
// counter lock through the operator question (PLEXA_CONFIRMATION=yes). It
// also takes PLEXA_DESK_BEFORE_SETTLEMENT, a fault between every
// PLEXA_DESK_FAULT_EVERY-th (default 1) payment's commit and its settlement:
// "kill" (SIGKILL) or "end-attachment" (the administrator, SYSDBA with
// PLEXA_FB_ADMIN_PASSWORD, deletes the desk's attachment from
// mon$attachments while the settlement's transaction is open on it); it
// prints "FAULT <document>" first.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "plexanoui.h"
#ifdef PLEXA_DESK_STATIC
#include "data/ConnectionFactory.h"
#include "data/SimpleQuery.h"
#include "payments/uDocCountLocker.h"
#include "payments/PaymentPosting.h"
#include "session/SessionState.h"
#endif

namespace {

struct TExports {
    decltype(&InitPlexaNoUI) init = nullptr;
    decltype(&InitPlexaNoUIUser) login = nullptr;
    decltype(&InsertTaxOrder2) insertOrder = nullptr;
    decltype(&PayTaxOrders) pay = nullptr;
    decltype(&DeinitPlexaNoUI) deinit = nullptr;
};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

TExports LoadExports([[maybe_unused]] const std::string& library) {
    TExports e;
#ifdef PLEXA_DESK_STATIC
    e = {&InitPlexaNoUI, &InitPlexaNoUIUser, &InsertTaxOrder2, &PayTaxOrders, &DeinitPlexaNoUI};
#else
    void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "loading %s: %s\n", library.c_str(), dlerror());
        std::exit(3);
    }
    e.init = reinterpret_cast<decltype(e.init)>(dlsym(lib, "InitPlexaNoUI"));
    e.login = reinterpret_cast<decltype(e.login)>(dlsym(lib, "InitPlexaNoUIUser"));
    e.insertOrder = reinterpret_cast<decltype(e.insertOrder)>(dlsym(lib, "InsertTaxOrder2"));
    e.pay = reinterpret_cast<decltype(e.pay)>(dlsym(lib, "PayTaxOrders"));
    e.deinit = reinterpret_cast<decltype(e.deinit)>(dlsym(lib, "DeinitPlexaNoUI"));
#endif
    return e;
}

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

#ifdef PLEXA_DESK_STATIC
// The administrator ends the desk's attachment, as from another computer.
void EndOwnAttachment() {
    plexa::data::TSimpleQuery own(&plexa::data::DataManager().database());
    const int64_t id = own.run("select current_connection from rdb$database", true)->field(0).asLargeInt();
    const plexa::TSessionState& session = plexa::Session();
    plexa::data::TSimpleDatabase admin(plexa::data::dtFirebird);
    admin.setUserName("SYSDBA");
    admin.setPassword(Env("PLEXA_FB_ADMIN_PASSWORD"));
    admin.setDatabase(session.databasePath);
    admin.setHost(session.serverHost);
    admin.setPort(session.serverPort);
    if (!admin.connect()) {
        std::fprintf(stderr, "the administrator's connection failed: %s\n", admin.lastError().c_str());
        std::exit(4);
    }
    plexa::data::TSimpleQuery end(&admin);
    end.paramByName("ID").setAsLargeInt(id);
    end.run("delete from mon$attachments where mon$attachment_id = :ID", false);
}

void InstallSettlementFault() {
    const std::string fault = Env("PLEXA_DESK_BEFORE_SETTLEMENT");
    if (fault.empty()) return;
    const int every = std::max(1, std::atoi(Env("PLEXA_DESK_FAULT_EVERY").c_str()));
    const plexa::payments::TPaymentPostedHandler settle = plexa::payments::PaymentPostedHandler();
    plexa::payments::SetPaymentPostedHandler([=, count = 0](const plexa::payments::TPaymentResult& payment,
                                                           const plexa::taxorders::TInvoiceHeader& document) mutable {
        if (++count % every != 0) {
            if (settle) settle(payment, document);
            return;
        }
        std::printf("FAULT %d\n", payment.InvoiceID);
        std::fflush(stdout);
        if (fault == "kill") raise(SIGKILL);
        // The attachment ends once the settlement's transaction has begun on
        // it (a loss found before the start would only reconnect): the
        // settlement joins the transaction begun here and meets the loss.
        plexa::data::TSimpleDatabase& db = plexa::data::DataManager().database();
        db.startTransaction();
        EndOwnAttachment();
        if (settle) settle(payment, document);
        try {
            db.rollback();
        } catch (const std::exception&) {
            // The loss again; the connection is closed on this side.
        }
    });
}
#endif

// Starts the library for a desk of its own home folder and logs the user in.
TExports OpenDesk(const std::string& library, const std::string& connection, const std::string& usersFile,
                  const std::string& home, int user) {
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", home.c_str(), 1);
    setenv("PLEXA_CASHREG_FALLBACK", (home + "/Properties.ini").c_str(), 1);
    const TExports e = LoadExports(library);
    try {
        e.init(0, Env("PLEXA_FB_USER").c_str(), Env("PLEXA_FB_PASSWORD").c_str(), connection.c_str(),
               usersFile.c_str());
        e.login(user, ("desk of user " + std::to_string(user)).c_str(), "");
    } catch (const EPlexaNoUIException& ex) {
        std::fprintf(stderr, "INIT %s\n", OneLine(ex.what()).c_str());
        std::exit(3);
    }
#ifdef PLEXA_DESK_STATIC
    if (const std::string wait = Env("PLEXA_DESK_COUNTER_WAIT_MS"); !wait.empty()) {
        plexa::payments::TCounterWaitTiming& timing = plexa::payments::CounterWaitTiming();
        timing.AttemptWait = std::chrono::milliseconds(std::atoi(wait.c_str()));
        timing.WaitsBeforeQuestion = 4;
        timing.WaitsAfterNo = 2;
    }
    InstallSettlementFault();
#endif
    return e;
}

// The OLE day count of 15.03.2026.
constexpr double kOverdueSince = 46096;

int Create(const TExports& e, int count) {
    constexpr int kCertificate = 6, kRent = 5, kCopies = 8, kFromDate = 4, kPayer = 2;
    for (int i = 0; i < count; ++i) {
        int id = 0;
        try {
            switch (i % 4) {
                case 0: id = e.insertOrder(0, 0, kCertificate, 0, "", "", 0, 0, kPayer, 0, 0, 0, nullptr, 0); break;
                case 1: id = e.insertOrder(0, 0, kRent, 0, "", "", kOverdueSince + 730, 0, kPayer, 0, 0, 0, nullptr, 0); break;
                case 2: id = e.insertOrder(0, 0, kCopies, 0, "", "", 0, 0, kPayer, 3, 0.1, 0, nullptr, 0); break;
                default:
                    id = e.insertOrder(0, 0, kFromDate, 80, "", "", kOverdueSince, 0, kPayer, 0, 0, 0, nullptr, 0);
            }
        } catch (const EPlexaNoUIException& ex) {
            std::fprintf(stderr, "creating order %d: %s\n", i, OneLine(ex.what()).c_str());
            return 1;
        }
        std::printf("%d\n", id);
    }
    return 0;
}

std::vector<int> ReadIds(const std::string& file) {
    std::vector<int> ids;
    std::ifstream in(file);
    int id = 0;
    while (in >> id) ids.push_back(id);
    return ids;
}

int Pay(const TExports& e, unsigned seed, int payments, std::vector<int> orders) {
    std::mt19937 random(seed);
    std::shuffle(orders.begin(), orders.end(), random);
    int paid = 0, refused = 0;
    double worst = 0;
    std::size_t next = 0;
    while ((payments == 0 || paid < payments) && next < orders.size()) {
        const std::size_t take = std::min<std::size_t>(1 + random() % 3, orders.size() - next);
        std::string ids;
        for (std::size_t i = 0; i < take; ++i) ids += (ids.empty() ? "" : ",") + std::to_string(orders[next++]);
        const char way = random() % 3 == 0 ? 'V' : 'C';
        char text[256] = {};
        double payDate = 0;
        PlexaInteger invoice = 0;
        const auto started = std::chrono::steady_clock::now();
        std::string refusal;
        try {
            e.pay(ids.c_str(), way, 0, sizeof text, text, &payDate, &invoice);
        } catch (const EPlexaNoUIException& ex) {
            refusal = OneLine(ex.what());
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        worst = std::max(worst, ms);
        if (refusal.empty()) {
            ++paid;
            std::printf("PAID %d %.1f %s\n", invoice, ms, ids.c_str());
        } else {
            ++refused;
            std::printf("REFUSED %.1f %s %s\n", ms, ids.c_str(), refusal.c_str());
        }
        std::fflush(stdout);
    }
    std::printf("DONE %d %d %.1f\n", paid, refused, worst);
    e.deinit();
    return payments == 0 || paid == payments ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "create" && argc == 7) {
        const TExports e = OpenDesk(argv[2], argv[3], argv[4], argv[5], 1);
        const int rc = Create(e, std::atoi(argv[6]));
        e.deinit();
        return rc;
    }
    if (command == "pay" && argc == 10) {
        const TExports e = OpenDesk(argv[2], argv[3], argv[4], argv[5], std::atoi(argv[6]));
        return Pay(e, static_cast<unsigned>(std::strtoul(argv[7], nullptr, 10)), std::atoi(argv[8]), ReadIds(argv[9]));
    }
    std::fprintf(stderr,
                 "usage: %s create LIBRARY CONNECTION USERS_FILE HOME COUNT\n"
                 "       %s pay LIBRARY CONNECTION USERS_FILE HOME USER SEED PAYMENTS ORDERS_FILE\n",
                 argv[0], argv[0]);
    return 2;
}
