/*
 * Builds table rows as maps from column name to SQL literal and writes them with plain insert
 * statements. CashOrderHeader and DocumentLine return filled rows that a test can alter before
 * InsertDocument hands the header, then each line, to InsertRow. Values enter the statement text
 * unchanged, so text must be quoted while the row is built, with Quoted where it may hold an
 * apostrophe. The header's IN_ID and the lines' ID_ID are set separately and must agree for the
 * lines to belong to the document.
 */
#include "support/DocumentFixture.h"

#include "platform/Cp1251.h"
#include "support/TestDatabase.h"

namespace plexa::test {

// O'Neil becomes 'O''Neil'; an empty text becomes '', an empty literal and not null.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

TRow CashOrderHeader(int id) {
    return {
        {"IN_ID", std::to_string(id)},
        {"IN_PERID", "1"},
        {"IN_PAYTYPE", "'T'"},
        {"IN_PAYSUM", "12.5"},
        {"IN_PAYDDS", "0"},
        {"IN_PAYDDSSUM", "0"},
        {"IN_PAYNODDSSUM", "12.5"},
        {"IN_PAYWAY", "'C'"},
        {"IN_COMMENT", "''"},
        {"IN_PAYTEXT", Quoted(std::string("Данък сгради"_w))},
        {"IN_OPERATORNAME", Quoted(std::string("Мария Петрова"_w))},
        {"IN_OBMOL", Quoted(std::string("Иван Петров Иванов"_w))},
        {"IN_PERPAYFROM", Quoted(std::string("Иван Иванов"_w))},
        {"IN_PERNAME", Quoted(std::string("Иван Иванов"_w))},
        {"IN_PEREGN", "'7501010010'"},
        {"IN_PERDANN", "''"},
        {"IN_PERINDDS", "''"},
        {"IN_PERNM", Quoted(std::string("София"_w))},
        {"IN_PERADDR", Quoted(std::string("ул. Втора 2"_w))},
        {"IN_PERMOLNAME", "''"},
        {"IN_PAYDATE", "'2024-03-05 10:20:00'"},
        {"IN_REALPAYDATE", "'2024-03-05 09:00:00'"},
        {"IN_PREFIX", Quoted(std::string("А1"_w))},
        {"IN_OPERATORUNITID", "0"},
        {"IN_INVOICENUM", "-1"},
        {"IN_PKONUM", "12"},
        {"IN_PKWNUM", "-1"},
        {"IN_BONUM", "-1"},
        {"IN_RKONUM", "-1"},
        {"IN_SECONDINVTYPE", "'A'"},
        {"IN_FLAG2007", "'F'"},
        {"IN_LEADINID", "0"},
        {"IN_QSTYLE", "'T'"},
        {"IN_NEWSTYLE", "'T'"},
    };
}

TRow DocumentLine(int id, int no, const std::string& text, double sum) {
    return {{"ID_ID", std::to_string(id)},  {"ID_NO", std::to_string(no)}, {"ID_TEXT", Quoted(text)},
            {"ID_SUM", std::to_string(sum)}, {"ID_DDSPERCENT", "0"},        {"ID_LIHVI", "0"},
            {"ID_MEASURE", "''"},            {"ID_QUANTITY", "0"},          {"ID_SINGLEPRICE", "0"},
            {"ID_ACCNO", "'7000'"},          {"ID_PARTNO", "'441400'"},     {"ID_BIN", "'1001'"}};
}

void InsertRow(data::TSimpleDatabase& db, const std::string& table, const TRow& row) {
    std::string columns, values;
    for (const auto& [column, value] : row) {
        // Tested before the appends below: columns is empty only on the first pass, so one test
        // places the commas of both lists and keeps them in step.
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns += column;
        values += value;
    }
    ExecuteDirect(db, "insert into " + table + " (" + columns + ") values (" + values + ")");
}

void InsertDocument(data::TSimpleDatabase& db, const TRow& header, const std::vector<TRow>& lines) {
    InsertRow(db, "INVOICES", header);
    for (const TRow& line : lines) InsertRow(db, "INDETAIL", line);
}

}  // namespace plexa::test
