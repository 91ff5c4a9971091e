#pragma once
// plexa-desk payer add: registers a person or a firm.
#include <map>
#include <string>
#include <vector>

#include "Library.h"

namespace desk {

struct PayerFields {
    std::string name{}, egn{}, vatNumber{}, place{}, address{}, phone{}, fax{}, email{}, postCode{}, comment{},
        representative{};
};

// The payer's identifier; UTF-8 fields. Raises what the library raises.
int RegisterPayer(Library& lib, const PayerFields& payer);
bool PayerFromValues(const std::map<std::string, std::string>& values, PayerFields& payer, std::string& error);
int PayerCommand(const std::vector<std::string>& args);

}  // namespace desk
