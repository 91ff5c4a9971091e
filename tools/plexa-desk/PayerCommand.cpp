#include "PayerCommand.h"

#include <cstdio>

#include "DeskSession.h"

namespace desk {

int RegisterPayer(Library& lib, const PayerFields& p) {
    const std::string texts[] = {ToLibrary(p.name),    ToLibrary(p.egn),     ToLibrary(p.vatNumber),
                                 ToLibrary(p.place),   ToLibrary(p.address), ToLibrary(p.phone),
                                 ToLibrary(p.fax),     ToLibrary(p.email),   ToLibrary(p.postCode),
                                 ToLibrary(p.comment), ToLibrary(p.representative)};
    return lib.fn<decltype(InsertPayer)>("InsertPayer")(
        texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str(), texts[4].c_str(),
        texts[5].c_str(), texts[6].c_str(), texts[7].c_str(), texts[8].c_str(), texts[9].c_str(),
        texts[10].c_str());
}

bool PayerFromValues(const std::map<std::string, std::string>& values, PayerFields& payer, std::string& error) {
    const std::map<std::string, std::string PayerFields::*> fields = {
        {"name", &PayerFields::name},       {"egn", &PayerFields::egn},
        {"vat", &PayerFields::vatNumber},   {"place", &PayerFields::place},
        {"address", &PayerFields::address}, {"phone", &PayerFields::phone},
        {"fax", &PayerFields::fax},         {"email", &PayerFields::email},
        {"postcode", &PayerFields::postCode}, {"comment", &PayerFields::comment},
        {"representative", &PayerFields::representative}};
    for (const auto& [name, value] : values) {
        const auto field = fields.find(name);
        if (field == fields.end()) {
            error = "unknown option --" + name;
            return false;
        }
        payer.*(field->second) = value;
    }
    if (payer.name.empty()) {
        error = "a payer needs --name";
        return false;
    }
    return true;
}

int PayerCommand(const std::vector<std::string>& arguments) {
    PayerFields payer;
    return RunAddCommand(
        arguments, "payer",
        "registering the payer",
        [&](const NamedValues& values, std::string& error) { return PayerFromValues(values, payer, error); },
        [&](Library& lib) { std::printf("Payer %d: %s\n", RegisterPayer(lib, payer), payer.name.c_str()); });
}

}  // namespace desk
