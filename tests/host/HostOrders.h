#pragma once
// Tax orders as a host creates them: the sample catalogue's taxes, calendar
// days as OLE day counts, and one call of InsertTaxOrder2.
#include <time.h>

#include <cstdint>

#include "host/HostLibrary.h"

namespace plexa::host {

// Sample catalogue: 1 yearly tax due 30 June, 4 and 5 interest from a date
// (5 is rent at 120), 6 payable 30 days (price 5), 8 by measure payable 10
// days, 9 and 10 other interest kinds by measure, 13 inactive, 14 in an
// inactive group.
constexpr int kYearly = 1, kFromDate = 4, kRent = 5, kCertificate = 6, kCopies = 8, kBrochure = 9, kNight = 10,
              kInactive = 13, kInactiveGroup = 14;
constexpr int kPayer = 2;

// OLE Automation day count of a calendar day.
inline double D(int day, int month, int year) {
    // Days from 1 March of year 0, shifted to 30.12.1899.
    const int y = month <= 2 ? year - 1 : year;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569;
}

// The local time as the library's clock reads it.
inline double LocalNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const double seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
    return D(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900) + seconds / 86400;
}

constexpr double kSecond = 1.0 / 86400;

// The arguments of one call, in the exports' order.
struct TOrder {
    int32_t docId = 0;
    int32_t group = 0;
    int32_t taxId = kCertificate;
    double price = 0;
    const char* text = "";
    const char* extNumber = "";
    double toDate = 0;
    int32_t year = 0;
    int32_t perId = kPayer;
    double quantity = 0;
    double singlePrice = 0;
};

// Creates the order through the export; returns its id.
inline int32_t InsertOrder(HostLibrary& lib, const TOrder& o, int16_t priceType = 0, int32_t textSize = 0,
                           char* textOut = nullptr) {
    return lib.fn<decltype(InsertTaxOrder2)>("InsertTaxOrder2")(o.docId, o.group, o.taxId, o.price, o.text,
                                                                o.extNumber, o.toDate, o.year, o.perId, o.quantity,
                                                                o.singlePrice, textSize, textOut, priceType);
}

}  // namespace plexa::host
