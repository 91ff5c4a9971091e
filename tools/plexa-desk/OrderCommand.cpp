/*
 * Creates tax orders and shows catalogue prices through the library. For a new order,
 * orderFromValues fills OrderFields from the options, addOrder makes sure there is a price to
 * charge, CreateOrder calls InsertTaxOrder2, and the amount is then read back from the database
 * for the message. "order show" is passed on to OrderShowCommand instead. PricesCommand stands
 * apart: it initialises the library itself and reports the prices of one tax.
 */
#include "OrderCommand.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "DeskCommand.h"
#include "DeskDatabase.h"
#include "DeskInput.h"
#include "DeskSession.h"
#include "ExitCodes.h"
#include "ListCommands.h"
#include "Output.h"

namespace desk {
namespace {

// Accepts a decimal number only if strtol consumes the whole text, so "12a" and an empty text are
// refused. On false, value is left unchanged.
bool integer(const std::string& text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0' || parsed < -2147483647L - 1 || parsed > 2147483647L) return false;
    value = static_cast<int>(parsed);
    return true;
}

// The decimals each amount may have, as the order keeps them.
struct AmountOption {
    // A pointer to member, so that one branch can parse, check and store every amount option.
    double OrderFields::*field;
    int decimals;
};

// Fills order option by option and stops at the first error. error must be empty on entry, since
// the loop takes any text in it for a failure. pricePresent is set only when the loop and the
// check for payer and tax have passed.
bool orderFromValues(const std::map<std::string, std::string>& values, OrderFields& order, bool& pricePresent,
                     std::string& error) {
    // The tables map option names to the fields they fill. Those in ids must be positive, while
    // those in integers may also be 0 or negative, with a further range check for the year.
    const std::map<std::string, int OrderFields::*> ids = {{"tax", &OrderFields::taxId}};
    const std::map<std::string, int OrderFields::*> integers = {
        {"year", &OrderFields::year}, {"doc-id", &OrderFields::docId}, {"group", &OrderFields::group},
        {"price-type", &OrderFields::priceType}};
    const std::map<std::string, AmountOption> amounts = {{"price", {&OrderFields::price, 2}},
                                                         {"quantity", {&OrderFields::quantity, 3}},
                                                         {"single-price", {&OrderFields::singlePrice, 4}}};
    for (const auto& [name, value] : values) {
        const std::string option = "--" + name;
        if (name == "payer") {
            // Payer 0 is the municipality itself.
            if (!integer(value, order.payerId) || order.payerId < 0)
                error = "--payer needs a payer id (0 or more), not " + value;
        } else if (auto i = ids.find(name); i != ids.end()) {
            if (!PositiveId(value, order.*(i->second))) error = option + " needs a positive integer, not " + value;
        } else if (auto n = integers.find(name); n != integers.end()) {
            // The range is checked only when --year is given; without it the default 0 goes to the
            // library.
            if (!integer(value, order.*(n->second))) error = option + " " + value + " is not valid";
            else if (name == "year" && (order.year < 1 || order.year > 9999))
                error = "--year " + value + " is not a year from 1 to 9999";
        } else if (auto a = amounts.find(name); a != amounts.end()) {
            double& amount = order.*(a->second.field);
            if (!ParseNumber(value, a->second.decimals, amount))
                error = option + " " + value + " is not a number with at most " +
                        std::to_string(a->second.decimals) + " decimals";
            else if (amount < 0)
                error = option + " " + value + " is negative";
        } else if (name == "to-date") {
            if (!ParseDay(value, order.toDate)) error = "--to-date " + value + " is not valid: no such day dd.mm.yyyy";
        } else if (name == "text" || name == "ext-number") {
            // The text is stored as UTF-8 only after CheckLibraryText accepts it; CreateOrder
            // converts it later.
            if (CheckLibraryText(option, value, error)) (name == "text" ? order.text : order.extNumber) = value;
        } else {
            error = "unknown option " + option;
        }
        if (!error.empty()) return false;
    }
    // Payer 0 is a valid payer, so its presence is tested by name. For the tax, 0 can only mean
    // "not given", because PositiveId refuses it.
    if (!values.count("payer") || order.taxId == 0) {
        error = "an order needs --payer and --tax";
        return false;
    }
    pricePresent = values.count("price") > 0;
    if (pricePresent && order.price < 0.01) {
        // The library takes a price below 0.01 for "none given".
        error = "--price " + values.at("price") + " is below 0.01; leave --price out for the catalogue price";
        return false;
    }
    // Quantity and single price do not set the amount by themselves, so the user is told what to
    // add. For --quantity 2.5 and --single-price 1.2 the product is 3.00, and the message asks for
    // --price 3.00.
    if (!pricePresent && values.count("quantity") && values.count("single-price")) {
        char product[64];
        std::snprintf(product, sizeof product, "%.2f", order.quantity * order.singlePrice);
        error = "--quantity " + values.at("quantity") + " x --single-price " + values.at("single-price") + " = " +
                product + ": give --price " + product +
                " as well (without --price the library charges the catalogue price)";
        return false;
    }
    return true;
}

// A tax whose catalogue price is 0 would give an order of 0.00 that no
// payment takes.
bool catalogueHasPrice(Library& lib, int taxId, double& price) {
    double price2 = 0, price3 = 0;
    PlexaBoolean floating = 0;
    // GetTaxPrices writes all four results, so each needs a variable, although only the first
    // price decides here.
    lib.fn<decltype(GetTaxPrices)>("GetTaxPrices")(taxId, &price, &price2, &price3, &floating);
    return price >= 0.01;
}

int addOrder(Library& lib, const SessionOptions& session, const OrderFields& order, bool pricePresent) {
    double cataloguePrice = 0;
    // The catalogue is asked only when no --price was given, and before anything is created, so a
    // refusal leaves no order behind.
    if (!pricePresent && !catalogueHasPrice(lib, order.taxId, cataloguePrice)) {
        std::fprintf(stderr,
                     "plexa-desk: tax %d has no catalogue price (%.2f), so its order would be 0.00 and could "
                     "never be paid; give --price\n",
                     order.taxId, cataloguePrice);
        return kExitRefused;
    }
    const CreatedOrder created = CreateOrder(lib, order);
    // Stays "?" when the amount cannot be read back; JSON then shows null, because "?" is not a
    // number.
    std::string amount = "?";
    try {
        // The amount comes from the stored row, since without --price the order was sent with
        // price 0 and the library chose the amount.
        DeskDatabase db(session);
        const std::vector<ShownRow> rows = db.rows("select TO_PRICE from TaxOrders where TO_ID = ?", {created.id});
        if (!rows.empty()) amount = rows[0][0].text;
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "plexa-desk: order %d is created, but reading it back failed: %s\n", created.id,
                     e.what());
    }
    if (OutputFormat() == Format::Json) {
        std::printf("%s\n", JsonObject({{"id", Value::Integer(created.id)},
                                         {"payer", Value::Integer(order.payerId)},
                                         {"tax", Value::Integer(order.taxId)},
                                         {"amount", amount == "?" ? Value::Null() : Value::Number(amount)},
                                         {"text", Value::Of(created.text)}})
                                .c_str());
    } else {
        std::printf("Tax order %d for payer %d: %s, %s\n", created.id, order.payerId, amount.c_str(),
                    created.text.c_str());
    }
    return kExitDone;
}

}  // namespace

CreatedOrder CreateOrder(Library& lib, const OrderFields& o) {
    // Named strings, because the c_str() pointers must stay valid during the library call.
    const std::string text = ToLibrary(o.text), extNumber = ToLibrary(o.extNumber);
    // The library writes the order's text into this buffer and is told its size.
    std::string out(251, '\0');
    const int id = lib.fn<decltype(InsertTaxOrder2)>("InsertTaxOrder2")(
        o.docId, o.group, o.taxId, o.price, text.c_str(), extNumber.c_str(), o.toDate, o.year, o.payerId,
        o.quantity, o.singlePrice, static_cast<PlexaInteger>(out.size()), out.data(),
        static_cast<PlexaSmallInt>(o.priceType));
    // c_str() ends the text at the first zero byte; converting out itself would carry the unused
    // rest of the 251 bytes along.
    return {id, FromLibrary(out.c_str())};
}

int OrderCommand(const std::vector<std::string>& arguments) {
    // "show" only reads, so it is split off before RunAddCommand; its own word is dropped and the
    // rest is passed on.
    if (!arguments.empty() && arguments[0] == "show")
        return OrderShowCommand(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    OrderFields order;
    bool pricePresent = false;
    // The first lambda fills order and pricePresent, the second uses them. Both hold references to
    // these locals, so they must run in that order and before this function returns.
    return RunAddCommand(
        arguments, "order", "creating the tax order",
        [&](const NamedValues& values, std::string& error) {
            return orderFromValues(values, order, pricePresent, error);
        },
        [&](Library& lib, const SessionOptions& session) { return addOrder(lib, session, order, pricePresent); });
}

int PricesCommand(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    SessionOptions session;
    std::string error;
    int taxId = 0;
    if (!TakeSessionOptions(args, session, error)) return UsageError("prices", error);
    // Runs after TakeSessionOptions has removed its own options, so any word still starting with
    // -- is unknown and is not mistaken for the TAX_ID.
    for (const std::string& word : args)
        if (word.rfind("--", 0) == 0) return UsageError("prices", "unknown option " + word);
    if (args.size() != 1) return UsageError("prices", args.empty() ? "the TAX_ID is missing" : "unexpected argument " + args[1]);
    if (!integer(args[0], taxId)) return UsageError("prices", "the tax id " + args[0] + " is not an integer");
    Library lib;
    try {
        // Initialisation has its own try block, so that its failure gives kExitUnreachable, while
        // a failed price query below gives kExitRefused.
        lib.fn<decltype(InitPlexaNoUI)>("InitPlexaNoUI")(0, session.dbUser.c_str(), session.dbPassword.c_str(),
                                                         session.connection.c_str(), session.usersFile.c_str());
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("initialisation", e);
        return kExitUnreachable;
    }
    try {
        double price = 0, price2 = 0, price3 = 0;
        PlexaBoolean floating = 0;
        lib.fn<decltype(GetTaxPrices)>("GetTaxPrices")(taxId, &price, &price2, &price3, &floating);
        if (OutputFormat() == Format::Json) {
            std::printf("%s\n", JsonObject({{"tax", Value::Integer(taxId)},
                                             {"price", Value::Number(price)},
                                             {"price2", Value::Number(price2)},
                                             {"price3", Value::Number(price3)},
                                             {"floating", Value::Boolean(floating != 0)}})
                                    .c_str());
        } else {
            std::printf("Tax %d: price %.2f, price 2 %.2f, price 3 %.2f, floating price %s\n", taxId, price, price2,
                        price3, floating ? "yes" : "no");
        }
        return kExitDone;
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("reading the prices", e);
        return kExitRefused;
    }
}

}  // namespace desk
