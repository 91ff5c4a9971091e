#pragma once
// Payment documents written straight into Invoices, InDetail and the tables
// rendering reads, for tests that need columns posting never writes.
#include <map>
#include <string>
#include <vector>

#include "data/SimpleDatabase.h"

namespace plexa::test {

// One row of a table: column name -> SQL literal ('text', 12.5, null).
using TRow = std::map<std::string, std::string>;

// A text as an SQL literal, quotes doubled.
std::string Quoted(const std::string& text);

// A cash receipt order number 12 of 5 March 2024, paid in cash by a person,
// in the current style: every column a test may change, with its value.
TRow CashOrderHeader(int id);
// A line of a document: number, text and amount credited to account 7000,
// partition 441400, budget code 1001; the rest 0 or empty. The database
// keeps the credited accounts (DAYPAYMENTS) from the lines.
TRow DocumentLine(int id, int no, const std::string& text, double sum);

// Writes the row into the table.
void InsertRow(data::TSimpleDatabase& db, const std::string& table, const TRow& row);
// A document with its lines.
void InsertDocument(data::TSimpleDatabase& db, const TRow& header, const std::vector<TRow>& lines);

}  // namespace plexa::test
