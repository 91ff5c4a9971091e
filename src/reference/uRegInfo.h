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

}  // namespace plexa::reference
