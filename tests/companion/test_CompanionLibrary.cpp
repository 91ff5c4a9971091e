// The C interface as a host in C uses it: linked with libplexanoui-c, every
// failure a status and a message, never an exception. These tests need no
// database: they run before any successful initialisation.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <type_traits>

#include "plexanoui_c.h"
#include "support/ErrorOf.h"

namespace {

// Each function of the C interface takes the arguments of its export in the
// same order, then a place for the export's result when it has one, and
// returns a status. The names are the export's with the prefix PlexaC_.
template <typename F>
struct Mirror;
template <typename... A>
struct Mirror<void(A...)> {
    using type = PlexaStatus(A...);
};
template <typename R, typename... A>
struct Mirror<R(A...)> {
    using type = PlexaStatus(A..., R*);
};
#if defined(__i386__)
template <typename... A>
struct Mirror<void PLEXA_STDCALL(A...)> {
    using type = PlexaStatus(A...);
};
template <typename R, typename... A>
struct Mirror<R PLEXA_STDCALL(A...)> {
    using type = PlexaStatus(A..., R*);
};
#endif

#define PLEXA_MIRRORS(name)                                                                 \
    static_assert(std::is_same_v<Mirror<std::remove_pointer_t<decltype(&(name))>>::type,   \
                                 std::remove_pointer_t<decltype(&PlexaC_##name)>>,         \
                  "PlexaC_" #name " does not mirror " #name)
PLEXA_MIRRORS(InitPlexaNoUI);
PLEXA_MIRRORS(InitPlexaNoUIUser);
PLEXA_MIRRORS(DeinitPlexaNoUI);
PLEXA_MIRRORS(InsertPayer);
PLEXA_MIRRORS(PlexaNoUIVersion);
PLEXA_MIRRORS(PlexaNoUIGetLastError);
PLEXA_MIRRORS(InsertTaxOrder);
PLEXA_MIRRORS(InsertTaxOrder2);
PLEXA_MIRRORS(PayTaxOrders);
PLEXA_MIRRORS(EnumPayDocs);
PLEXA_MIRRORS(EnumPayDocsAdd);
PLEXA_MIRRORS(PayDocGetTextStepOne);
PLEXA_MIRRORS(PayDocGetTextStepTwo);
PLEXA_MIRRORS(AnulInvoice);
PLEXA_MIRRORS(GetTaxPrices);

// The message of this thread's last failed call, through the sizing call.
std::string CMessage() {
    PlexaInteger size = 0;
    EXPECT_EQ(PlexaC_PlexaNoUIGetLastError(&size, nullptr), PLEXA_C_OK);
    if (size == 0) return {};
    std::string text(static_cast<std::size_t>(size), '\x7f');
    EXPECT_EQ(PlexaC_PlexaNoUIGetLastError(&size, text.data()), PLEXA_C_OK);
    EXPECT_EQ(text.back(), '\0');
    text.pop_back();
    return text;
}

// The main library's own last error text.
std::string LibraryLastError() {
    PlexaInteger size = 0;
    PlexaNoUIGetLastError(&size, nullptr);
    if (size == 0) return {};
    std::string text(static_cast<std::size_t>(size), '\x7f');
    PlexaNoUIGetLastError(&size, text.data());
    text.pop_back();
    return text;
}

struct TRefusedCall {
    const char* what;
    PlexaStatus (*call)();
    const char* message;
};

TEST(CompanionLibrary, EveryFailureIsAStatusWithTheLibrarysMessage) {
    static char buffer[64];
    static PlexaInteger result, size;
    static PlexaBoolean flag;
    static double price;
    const TRefusedCall cases[] = {
        {"InsertPayer",
         [] { return PlexaC_InsertPayer("A", "", "", "", "", "", "", "", "", "", "", &result); },
         "PlexaNoUI: Someone must initialize me!"},
        {"InsertTaxOrder2",
         [] {
             return PlexaC_InsertTaxOrder2(0, 0, 7, 0, "", "", 0, 0, 1, 0, 0, sizeof buffer, buffer, 0, &result);
         },
         "PlexaNoUI: Someone must initialize me!"},
        {"PayTaxOrders",
         [] {
             double date = 0;
             return PlexaC_PayTaxOrders("1", 'C', 0, sizeof buffer, buffer, &date, &result);
         },
         "PlexaNoUI: Someone must initialize me!"},
        {"EnumPayDocs", [] { return PlexaC_EnumPayDocs(1, &flag, &flag, &flag, &flag); },
         "PlexaNoUI: Someone must initialize me!"},
        {"PayDocGetTextStepOne", [] { return PlexaC_PayDocGetTextStepOne(1, 2, &size); },
         "PlexaNoUI: Someone must initialize me!"},
        {"AnulInvoice", [] { return PlexaC_AnulInvoice(1, "why"); }, "PlexaNoUI: Someone must initialize me!"},
        {"InitPlexaNoUIUser", [] { return PlexaC_InitPlexaNoUIUser(1, "op", nullptr); },
         "User with id 1 cannot logon to Vistrel Plexa!"},
        {"GetTaxPrices", [] { return PlexaC_GetTaxPrices(7, &price, &price, &price, &flag); },
         "GetTaxPrices: the library is not initialised."},
    };
    for (const TRefusedCall& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), PLEXA_C_FAILED);
        EXPECT_EQ(CMessage(), c.message);
        EXPECT_EQ(LibraryLastError(), c.message);
        // A call that is done clears the message; reading it changes nothing.
        PlexaInteger versionSize = 0;
        EXPECT_EQ(PlexaC_PlexaNoUIVersion(&versionSize, nullptr), PLEXA_C_OK);
        EXPECT_EQ(versionSize, 2);
        EXPECT_EQ(CMessage(), "");
        EXPECT_EQ(CMessage(), "");
    }
}

TEST(CompanionLibrary, AResultIsRequiredAndNothingIsCalledWithoutIt) {
    char buffer[8];
    const struct {
        const char* what;
        PlexaStatus status;
    } cases[] = {
        {"PlexaC_InsertPayer", PlexaC_InsertPayer("A", "", "", "", "", "", "", "", "", "", "", nullptr)},
        {"PlexaC_InsertTaxOrder", PlexaC_InsertTaxOrder(0, 0, 7, 0, "", "", 0, 0, 1, 0, 0, 8, buffer, nullptr)},
        {"PlexaC_InsertTaxOrder2",
         PlexaC_InsertTaxOrder2(0, 0, 7, 0, "", "", 0, 0, 1, 0, 0, 8, buffer, 0, nullptr)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.status, PLEXA_C_FAILED);
    }
    EXPECT_EQ(CMessage(), "PlexaC_InsertTaxOrder2: AResult must not be a null pointer.");
}

TEST(CompanionLibrary, TheMessageFollowsTheSizingRule) {
    EXPECT_EQ(PlexaC_AnulInvoice(1, "why"), PLEXA_C_FAILED);
    const std::string message = "PlexaNoUI: Someone must initialize me!";
    PlexaInteger size = 0;
    PlexaC_PlexaNoUIGetLastError(&size, nullptr);
    EXPECT_EQ(size, static_cast<PlexaInteger>(message.size() + 1));
    char cut[8] = "xxxxxxx";
    size = 5;
    PlexaC_PlexaNoUIGetLastError(&size, cut);
    EXPECT_EQ(size, 5);  // left as it was
    EXPECT_STREQ(cut, "Plex");
    EXPECT_EQ(cut[5], 'x');

    PlexaC_DeinitPlexaNoUI();
    size = 0;
    PlexaC_PlexaNoUIGetLastError(&size, nullptr);
    EXPECT_EQ(size, 0);
    char one = 'x';
    size = 1;
    PlexaC_PlexaNoUIGetLastError(&size, &one);
    EXPECT_EQ(one, '\0');
}

TEST(CompanionLibrary, AFailedConnectionIsSurvivedWithItsMessage) {
    EXPECT_EQ(PlexaC_InitPlexaNoUI(0, "u", "p", ":/nonexistent-plexa-folder/desk.fdb", ""), PLEXA_C_FAILED);
    const std::string message = CMessage();
    EXPECT_EQ(message.rfind("Exception: Failed to establish new connection to the db.", 0), 0u) << message;
    EXPECT_EQ(LibraryLastError(), message);
}

// A server that accepts a connection and never answers: a client that
// connects to it stays inside its call until the server closes.
class TSilentServer {
public:
    TSilentServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no listening socket";
        port_ = ntohs(address.sin_port);
    }
    ~TSilentServer() { Close(); }
    int Port() const { return port_; }
    // Waits (at most 30 s) until a client has connected.
    bool AwaitClient() {
        pollfd ready{listener_, POLLIN, 0};
        if (poll(&ready, 1, 30000) != 1) return false;
        client_ = accept(listener_, nullptr, nullptr);
        return client_ >= 0;
    }
    void Close() {
        if (client_ >= 0) close(client_);
        if (listener_ >= 0) close(listener_);
        client_ = listener_ = -1;
    }

private:
    int listener_ = -1, client_ = -1, port_ = 0;
};

TEST(CompanionLibrary, ACallWhileAnotherThreadIsInsideIsRefused) {
    TSilentServer server;
    const std::string connection = "127.0.0.1/" + std::to_string(server.Port()) + ":/plexa/desk.fdb";
    PlexaStatus initStatus = PLEXA_C_OK;
    std::string initMessage;
    std::thread inside([&] {
        initStatus = PlexaC_InitPlexaNoUI(0, "u", "p", connection.c_str(), "");
        initMessage = CMessage();
    });
    ASSERT_TRUE(server.AwaitClient());

    const std::string refusal = "PlexaNoUI: Another thread is inside the library; call it from one thread at a time.";
    PlexaInteger size = 0;
    EXPECT_EQ(PlexaC_PlexaNoUIVersion(&size, nullptr), PLEXA_C_FAILED);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(CMessage(), refusal);
    // Called directly, the export throws the refusal.
    EXPECT_EQ(plexa::test::ErrorOf<EPlexaNoUIException>([&] { PlexaNoUIVersion(&size, nullptr); }), refusal);

    server.Close();
    inside.join();
    EXPECT_EQ(initStatus, PLEXA_C_FAILED);
    EXPECT_NE(initMessage.find("Failed to establish new connection to the db."), std::string::npos) << initMessage;
    // The refusal left the last error text to the call that was inside.
    EXPECT_EQ(LibraryLastError(), initMessage);
    EXPECT_EQ(CMessage(), refusal);
    EXPECT_EQ(PlexaC_PlexaNoUIVersion(&size, nullptr), PLEXA_C_OK);
    EXPECT_EQ(size, 2);
}

}  // namespace
