#include "OrderCommand.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "DeskCommand.h"
#include "DeskSession.h"

namespace desk {
namespace {

// Days from 1.1.1970 of a civil date (proleptic Gregorian).
long daysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

bool number(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

bool integer(const std::string& text, int& value) {
    double parsed = 0;
    if (!number(text, parsed) || parsed != static_cast<int>(parsed)) return false;
    value = static_cast<int>(parsed);
    return true;
}

bool orderFromValues(const std::map<std::string, std::string>& values, OrderFields& order, std::string& error) {
    const std::map<std::string, int OrderFields::*> integers = {
        {"payer", &OrderFields::payerId}, {"tax", &OrderFields::taxId},   {"year", &OrderFields::year},
        {"doc-id", &OrderFields::docId},  {"group", &OrderFields::group}, {"price-type", &OrderFields::priceType}};
    const std::map<std::string, double OrderFields::*> numbers = {
        {"price", &OrderFields::price}, {"quantity", &OrderFields::quantity},
        {"single-price", &OrderFields::singlePrice}};
    for (const auto& [name, value] : values) {
        bool ok = true;
        if (auto i = integers.find(name); i != integers.end()) ok = integer(value, order.*(i->second));
        else if (auto n = numbers.find(name); n != numbers.end()) ok = number(value, order.*(n->second));
        else if (name == "to-date") ok = ParseDay(value, order.toDate);
        else if (name == "text") order.text = value;
        else if (name == "ext-number") order.extNumber = value;
        else {
            error = "unknown option --" + name;
            return false;
        }
        if (!ok) {
            error = "--" + name + " " + value + " is not valid";
            return false;
        }
    }
    if (order.payerId == 0 || order.taxId == 0) {
        error = "an order needs --payer and --tax";
        return false;
    }
    return true;
}

}  // namespace

bool ParseDay(const std::string& text, double& day) {
    unsigned d = 0, m = 0;
    long y = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%2u.%2u.%4ld%c", &d, &m, &y, &tail) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    day = static_cast<double>(daysFromCivil(y, m, d) - daysFromCivil(1899, 12, 30));
    return true;
}

CreatedOrder CreateOrder(Library& lib, const OrderFields& o) {
    const std::string text = ToLibrary(o.text), extNumber = ToLibrary(o.extNumber);
    std::string out(251, '\0');
    const int id = lib.fn<decltype(InsertTaxOrder2)>("InsertTaxOrder2")(
        o.docId, o.group, o.taxId, o.price, text.c_str(), extNumber.c_str(), o.toDate, o.year, o.payerId,
        o.quantity, o.singlePrice, static_cast<PlexaInteger>(out.size()), out.data(),
        static_cast<PlexaSmallInt>(o.priceType));
    return {id, FromLibrary(out.c_str())};
}

int OrderCommand(const std::vector<std::string>& arguments) {
    OrderFields order;
    return RunAddCommand(
        arguments, "order",
        "creating the tax order",
        [&](const NamedValues& values, std::string& error) { return orderFromValues(values, order, error); },
        [&](Library& lib) {
            const CreatedOrder created = CreateOrder(lib, order);
            std::printf("Tax order %d for payer %d: %s\n", created.id, order.payerId, created.text.c_str());
        });
}

int PricesCommand(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    SessionOptions session;
    std::string error;
    int taxId = 0;
    if (!TakeSessionOptions(args, session, error)) return UsageError("prices", error);
    for (const std::string& word : args)
        if (word.rfind("--", 0) == 0) return UsageError("prices", "unknown option " + word);
    if (args.size() != 1) return UsageError("prices", args.empty() ? "the TAX_ID is missing" : "unexpected argument " + args[1]);
    if (!integer(args[0], taxId)) return UsageError("prices", "the tax id " + args[0] + " is not an integer");
    Library lib;
    try {
        lib.fn<decltype(InitPlexaNoUI)>("InitPlexaNoUI")(0, session.dbUser.c_str(), session.dbPassword.c_str(),
                                                         session.connection.c_str(), session.usersFile.c_str());
        double price = 0, price2 = 0, price3 = 0;
        PlexaBoolean floating = 0;
        lib.fn<decltype(GetTaxPrices)>("GetTaxPrices")(taxId, &price, &price2, &price3, &floating);
        std::printf("Tax %d: price %.2f, price 2 %.2f, price 3 %.2f, floating price %s\n", taxId, price, price2,
                    price3, floating ? "yes" : "no");
        return 0;
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("reading the prices", e);
        return 1;
    }
}

}  // namespace desk
