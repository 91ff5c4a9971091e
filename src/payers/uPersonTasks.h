#pragma once
// PersonTasks: the register of payers in Persons. A payer is a natural
// person or a firm; an existing row is found by the cleared identity number
// or the cleared name, and a new row is made only when none matches. A firm
// also gets its representative, a natural person found or made likewise.
#include <cstddef>
#include <string>

namespace plexa::payers {

// What the host gives for a payer. Empty and absent texts are the same.
// Every member has an initialiser, so a designated list names only the
// texts it gives ({.name = ..., .pk = ...}).
struct TPayerData {
    std::string name{};
    std::string egn{};      // personal number of a person, company number of a firm
    std::string inDDS{};    // VAT number of a firm
    std::string nm{};       // populated place
    std::string addr{};
    std::string telefon{};
    std::string fax{};
    std::string email{};
    std::string pk{};       // postal code
    std::string coment{};
    std::string molName{};  // name of the firm's representative
};

// The longest texts the host may pass, in characters (bytes of Windows-1251).
struct TPayerLimits {
    static constexpr std::size_t name = 75, egn = 15, inDDS = 15, nm = 30, addr = 250, telefon = 25, fax = 25,
                                 email = 50, pk = 5, coment = 150, molName = 75;
};

// Every text cut to its limit.
TPayerData CutToPayerLimits(TPayerData data);

struct PersonTasks {
    // A firm when the number is a valid company number, the name holds a
    // double quote or an apostrophe, or a representative is named.
    static bool IsFirm(const TPayerData& data);

    // Registers the payer as a firm or a person; returns its PER_ID.
    static int InsertPayer(const TPayerData& data);

    // The PER_ID of the natural person found by the cleared personal number
    // (when valid) or else by the cleared name, updated with the given data;
    // or of a new person. A person has no VAT number and no representative:
    // inDDS and molName are not used.
    static int CheckPerson(const TPayerData& person);

    // The PER_ID of the firm found by the cleared company number (egn, when
    // valid) or else by the cleared name, unchanged; or of a new firm with
    // its representative.
    static int CheckFirm(const TPayerData& firm);

    // Writes the given data over the row; an empty value keeps what is
    // stored. inDDS and molName are not used.
    static void UpdatePerson(int perId, const TPayerData& person);
};

}  // namespace plexa::payers
