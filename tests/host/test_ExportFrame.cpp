// The exports as a host calls them: buffers, the session guard and the
// exception that crosses the boundary.
#include <functional>
#include <vector>

#include "HostLibrary.h"
#include "support/ErrorOf.h"

using plexa::host::HostLibrary;

namespace {

// Compared with both the exception's text and the last error text, so a change of wording in the
// library must be made here too.
constexpr const char* kNotInitialised = "PlexaNoUI: Someone must initialize me!";

// The size is in and out: with a null buffer the export sets it, with a buffer it limits the copy.
// The text "1" and its zero byte give 2.
TEST(ExportFrame, VersionSizingCallAndCopy) {
    HostLibrary lib;
    auto* version = lib.fn<decltype(PlexaNoUIVersion)>("PlexaNoUIVersion");
    int32_t size = 0;
    version(&size, nullptr);
    EXPECT_EQ(size, 2);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    version(&size, buffer);
    EXPECT_EQ(size, 2);
    // The explicit length 4 keeps the comparison from stopping at the zero byte, so the two
    // untouched x bytes are compared as well.
    EXPECT_EQ(std::string(buffer, 4), std::string("1\0xx", 4)) << "never a byte past ASize";
    // One byte has room for the zero byte alone, so the "1" is dropped. buffer[1] is still zero
    // from the copy before.
    size = 1;
    buffer[0] = 'x';
    version(&size, buffer);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], '\0');
    version(nullptr, buffer);  // harmless
}

// With no error the size is 0, not 1 for an empty text, and HostLibrary::lastError relies on that
// to return early. A buffer of one byte still receives a zero byte.
TEST(ExportFrame, LastErrorSizingWithoutAnError) {
    HostLibrary lib;
    auto* get = lib.fn<decltype(PlexaNoUIGetLastError)>("PlexaNoUIGetLastError");
    int32_t size = 0;
    get(&size, nullptr);
    EXPECT_EQ(size, 0);
    char buffer[2] = {'x', 'x'};
    size = 1;
    get(&size, buffer);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');
}

TEST(ExportFrame, EveryGuardedExportRefusesBeforeInitialisation) {
    HostLibrary lib;
    int32_t i = 0;
    double d = 0;
    PlexaBoolean b = 0;
    char text[16];
    // The calls are kept as lambdas so that each runs inside ExpectRaised. Their arguments are
    // mostly zeros and nulls: the guard has to refuse before an export looks at them.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"InsertPayer", [&] { lib.fn<decltype(InsertPayer)>("InsertPayer")("a", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }},
        {"InsertTaxOrder", [&] {
             lib.fn<decltype(InsertTaxOrder)>("InsertTaxOrder")(1, 1, 1, 1, 0, 0, 0, 2024, 1, 1, 1, 16, text);
         }},
        {"InsertTaxOrder2", [&] {
             lib.fn<decltype(InsertTaxOrder2)>("InsertTaxOrder2")(1, 1, 1, 1, 0, 0, 0, 2024, 1, 1, 1, 16, text, 0);
         }},
        {"PayTaxOrders", [&] { lib.fn<decltype(PayTaxOrders)>("PayTaxOrders")("1", 'B', 0, 16, text, &d, &i); }},
        {"EnumPayDocs", [&] { lib.fn<decltype(EnumPayDocs)>("EnumPayDocs")(1, &b, &b, &b, &b); }},
        {"EnumPayDocsAdd", [&] { lib.fn<decltype(EnumPayDocsAdd)>("EnumPayDocsAdd")(&b, &b); }},
        {"PayDocGetTextStepOne", [&] { lib.fn<decltype(PayDocGetTextStepOne)>("PayDocGetTextStepOne")(1, 1, &i); }},
        {"AnulInvoice", [&] { lib.fn<decltype(AnulInvoice)>("AnulInvoice")(1, "x"); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.first);
        plexa::test::ExpectRaised<EPlexaNoUIException>(c.second, [](const EPlexaNoUIException& e) {
            EXPECT_STREQ(e.what(), kNotInitialised);
            EXPECT_STREQ(e.className(), "EPlexaNoUIException");
        });
        // The same text must also be there for a host that asks afterwards instead of reading the
        // exception.
        EXPECT_EQ(lib.lastError(), kNotInitialised);
    }
}

TEST(ExportFrame, NullTextsAndOddSizesNeverCrash) {
    HostLibrary lib;
    auto* step2 = lib.fn<decltype(PayDocGetTextStepTwo)>("PayDocGetTextStepTwo");
    step2(nullptr);  // before initialisation, with no text and no buffer
    // Starts with a non-zero byte, so even a lone zero byte written by step two would show.
    char buffer[4] = {'x', 0, 0, 0};
    step2(buffer);
    EXPECT_EQ(buffer[0], 'x') << "an empty document text writes nothing";

    // A null name is refused by the guard first; before initialisation that is the guard's message.
    EXPECT_THROW(lib.fn<decltype(InsertPayer)>("InsertPayer")(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                 EPlexaNoUIException);
    // Neither 64 KiB of text nor a null one may matter here, as the session guard answers before
    // the reason is used.
    const std::string huge(std::size_t{64} * 1024, 'A');
    EXPECT_THROW(lib.fn<decltype(AnulInvoice)>("AnulInvoice")(1, huge.c_str()), EPlexaNoUIException);
    EXPECT_THROW(lib.fn<decltype(AnulInvoice)>("AnulInvoice")(1, nullptr), EPlexaNoUIException);

    // A long last error text is sized and copied whole, and cut at a small size.
    auto* get = lib.fn<decltype(PlexaNoUIGetLastError)>("PlexaNoUIGetLastError");
    int32_t size = 0;
    get(&size, nullptr);
    // The last error is now the guard's refusal of the AnulInvoice call just above: 38 characters
    // and the zero byte, 39 in all.
    ASSERT_EQ(size, static_cast<int32_t>(std::string(kNotInitialised).size() + 1));
    char small[5];
    // Five bytes hold four characters and the zero byte, so the cut text is still terminated.
    size = 5;
    get(&size, small);
    EXPECT_EQ(std::string(small), "Plex");
}

TEST(ExportFrame, GetTaxPricesBeforeInitialisationFailsClearly) {
    HostLibrary lib;
    double a = 0, b = 0, c = 0;
    PlexaBoolean f = 0;
    EXPECT_THROW(lib.fn<decltype(GetTaxPrices)>("GetTaxPrices")(1, &a, &b, &c, &f), EPlexaNoUIException);
    // Only the presence of a text is checked here, not its wording.
    EXPECT_FALSE(lib.lastError().empty());
}

TEST(ExportFrame, ConnectionFailureReachesTheHostWrapped) {
    HostLibrary lib;
    auto* init = lib.fn<decltype(InitPlexaNoUI)>("InitPlexaNoUI");
    // Three ways to have no database: no connection text, a text without the colon that
    // Connection() puts before the path, and a path that does not exist.
    const std::vector<const char*> connections = {nullptr, "no-colon-here", ":/nonexistent/folder/x.fdb"};
    for (const char* connection : connections) {
        // Never initialised without a database.
        const std::string message =
            plexa::test::ErrorOf<EPlexaNoUIException>([&] { init(0, "SYSDBA", "x", connection, nullptr); });
        const std::string prefix = "Exception: Failed to establish new connection to the db.\r\n";
        // Only the beginning is fixed, since the rest depends on the cause. A message shorter than
        // the prefix fails the comparison, as substr returns what there is.
        EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
        EXPECT_EQ(lib.lastError(), message);
    }
    // Still not initialised: guarded exports refuse.
    PlexaBoolean b = 0;
    EXPECT_THROW(lib.fn<decltype(EnumPayDocsAdd)>("EnumPayDocsAdd")(&b, &b), EPlexaNoUIException);
    EXPECT_EQ(lib.lastError(), kNotInitialised);
}

// The login answers with a message of its own that names the user id, not with the guard's text.
// Deinitialising without a session must raise nothing.
TEST(ExportFrame, UserLoginBeforeInitialisationIsRefused) {
    HostLibrary lib;
    EXPECT_EQ(plexa::test::ErrorOf<EPlexaNoUIException>(
                  [&] { lib.fn<decltype(InitPlexaNoUIUser)>("InitPlexaNoUIUser")(7, "op", nullptr); }),
              "User with id 7 cannot logon to Vistrel Plexa!");
    lib.fn<decltype(DeinitPlexaNoUI)>("DeinitPlexaNoUI")();  // harmless
}

}  // namespace
