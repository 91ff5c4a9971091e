#pragma once
// plexa-desk order add and prices: tax orders and the catalogue's prices.
#include <string>
#include <vector>

#include "Library.h"

namespace desk {

struct OrderFields {
    int payerId = 0, taxId = 0, year = 0, docId = 0, group = 0, priceType = 0;
    double price = 0, quantity = 0, singlePrice = 0;
    double toDate = 0;  // day count since 30.12.1899
    std::string text{}, extNumber{};  // UTF-8
};

struct CreatedOrder {
    int id = 0;
    std::string text;  // UTF-8
};

// Creates the order through InsertTaxOrder2; raises what the library raises.
CreatedOrder CreateOrder(Library& lib, const OrderFields& order);

int OrderCommand(const std::vector<std::string>& args);
int PricesCommand(const std::vector<std::string>& args);

}  // namespace desk
