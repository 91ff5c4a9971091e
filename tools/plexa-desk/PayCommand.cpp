#include "PayCommand.h"

#include <cmath>
#include <cstdio>

#include "DeskCommand.h"
#include "DeskSession.h"
#include "OrderCommand.h"

namespace desk {
namespace {

struct PayFields {
    std::string orders;
    char way = 'C';
    double realPayDate = 0;
};

bool payFromValues(const NamedValues& values, PayFields& pay, std::string& error) {
    for (const auto& [name, value] : values) {
        if (name == "orders") {
            pay.orders = value;
        } else if (name == "way") {
            if (value != "C" && value != "V" && value != "A") {
                error = "--way must be C, V or A";
                return false;
            }
            pay.way = value[0];
        } else if (name == "real-date") {
            if (!ParseDay(value, pay.realPayDate)) {
                error = "--real-date " + value + " is not a date dd.mm.yyyy";
                return false;
            }
        } else {
            error = "unknown option --" + name;
            return false;
        }
    }
    if (pay.orders.empty()) {
        error = "a payment needs --orders";
        return false;
    }
    return true;
}

// Civil date of a day count since 30.12.1899 (proleptic Gregorian).
void civilOfDay(long days, long& y, unsigned& m, unsigned& d) {
    const long z = days - 25569 + 719468;  // to days since 1.3.0000
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<long>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

std::string DayText(double day) {
    const long whole = static_cast<long>(std::floor(day));
    const long minutes = std::lround((day - static_cast<double>(whole)) * 24 * 60);
    long y = 0;
    unsigned m = 0, d = 0;
    civilOfDay(whole + minutes / (24L * 60), y, m, d);
    const int hour = static_cast<int>((minutes / 60) % 24), minute = static_cast<int>(minutes % 60);
    char text[48];
    std::snprintf(text, sizeof text, "%02u.%02u.%04ld %02d:%02d", d, m, y, hour, minute);
    return text;
}

PaidDocument PayOrders(Library& lib, const std::string& orderIds, char payWay, double realPayDate) {
    std::string out(256, '\0');
    PaidDocument paid;
    int32_t invoiceId = 0;
    lib.fn<decltype(PayTaxOrders)>("PayTaxOrders")(orderIds.c_str(), payWay, realPayDate,
                                                   static_cast<PlexaInteger>(out.size()), out.data(), &paid.payDate,
                                                   &invoiceId);
    paid.invoiceId = invoiceId;
    paid.designation = FromLibrary(out.c_str());
    return paid;
}

int PayCommand(const std::vector<std::string>& arguments) {
    PayFields pay;
    return RunSessionCommand(
        arguments, "pay", "paying the tax orders",
        [&](const NamedValues& values, std::string& error) { return payFromValues(values, pay, error); },
        [&](Library& lib) {
            const PaidDocument paid = PayOrders(lib, pay.orders, pay.way, pay.realPayDate);
            std::printf("Document %d paid on %s: %s\n", paid.invoiceId, DayText(paid.payDate).c_str(),
                        paid.designation.c_str());
        });
}

}  // namespace desk
