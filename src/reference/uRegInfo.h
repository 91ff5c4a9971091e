#pragma once
// The registration data of the municipality that runs the cash desk: its
// identifiers, address, tax office, bank data and accountable persons, as
// the documents print them. One record for the library; while a document is
// issued in the name of an organisational unit it holds that unit's data.
#include <string>
#include <vector>

namespace plexa::reference {

struct TRegInfo {
    std::string Name;
    std::string EGN;  // company number, printed after "БУЛСТАТ"
    std::string DanN;
    std::string Addr;
    std::string NM;
    std::string InDDS;
    std::string AddrCoresp;
    std::string TDNap;
    std::string TDNapAddr;
    std::string Bank;
    std::string ToKlon;
    std::string Account;
    std::string BankCode;
    std::string BIN;
    std::string IBAN;
    std::string BIC;
    std::string PayCode;
    std::string BulstatSuffix;  // printed right after EGN
    std::string MolName;        // the current accountable person
    std::vector<std::string> MolList;
    int MolCount = 0;

    bool operator==(const TRegInfo&) const = default;
};

// The record of the library.
TRegInfo& RegInfo();

// Fills the record with the municipality's data: its own row of Persons
// (PER_ID 0) and the system strings of the bank and accountable persons.
// When that row is missing it is created (named "Община") and the record is
// left as it was.
void ReadRegInfo();

// Fills the record with the data of the organisational unit whose person
// identifier is given; a unit without a Persons row leaves it unchanged.
void ReadUnitRegInfo(int unitPerId);

// The record switched to a unit's data for as long as the object lives, and
// put back exactly as it was when it goes, also after a failure. Reading the
// municipality's data again would not do: the bank fields and the
// accountable person keep the unit's values where the installation lacks
// their system strings, and the next document of the municipality would
// print the unit's bank account. A unit of 0 or less switches nothing.
class TUnitRegInfoSwitch {
public:
    explicit TUnitRegInfoSwitch(int unitPerId);
    ~TUnitRegInfoSwitch();
    TUnitRegInfoSwitch(const TUnitRegInfoSwitch&) = delete;
    TUnitRegInfoSwitch& operator=(const TUnitRegInfoSwitch&) = delete;

private:
    TRegInfo saved_;
};

}  // namespace plexa::reference
