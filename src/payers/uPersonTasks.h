#pragma once
// PersonTasks: the register of payers in Persons. A payer is a natural
// person or a firm; an existing row is found by the cleared identity number
// or the cleared name, and a new row is made only when none matches. A firm
// also gets its representative, a natural person found or made likewise.
#include <cstddef>
#include <string>

namespace plexa::payers {

// What the host gives for a payer. Empty and absent texts are the same.
struct TPayerData {
    std::string name;
    std::string egn;      // personal number of a person, company number of a firm
    std::string inDDS;    // VAT number of a firm
    std::string nm;       // populated place
    std::string addr;
    std::string telefon;
    std::string fax;
    std::string email;
    std::string pk;       // postal code
    std::string coment;
    std::string molName;  // name of the firm's representative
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
    // or of a new person.
    static int CheckPerson(const std::string& name, const std::string& egn, const std::string& nm,
                           const std::string& addr, const std::string& telefon, const std::string& fax,
                           const std::string& email, const std::string& pk, const std::string& coment);

    // The PER_ID of the firm found by the cleared company number (when valid)
    // or else by the cleared name, unchanged; or of a new firm with its
    // representative.
    static int CheckFirm(const std::string& name, const std::string& bulstat, const std::string& inDDS,
                         const std::string& nm, const std::string& addr, const std::string& telefon,
                         const std::string& fax, const std::string& email, const std::string& pk,
                         const std::string& coment, const std::string& molName);

    // Writes the given data over the row; an empty value keeps what is stored.
    static void UpdatePerson(int perId, const std::string& name, const std::string& egn, const std::string& nm,
                             const std::string& addr, const std::string& telefon, const std::string& fax,
                             const std::string& email, const std::string& pk, const std::string& coment);
};

}  // namespace plexa::payers
