#pragma once
// What a command prints as data: for people as aligned text, for programs
// as JSON (--json) or CSV (--csv, lists only). Field names are the same in
// every form and stay stable; README.md lists them.
#include <string>
#include <vector>

namespace desk {

enum class Format { Text, Json, Csv };

// The form chosen on the command line for this run.
Format& OutputFormat();

// One value: a text, or a number or boolean written as it is, or null.
struct Value {
    enum class Kind { Text, Number, Boolean, Null };
    Kind kind = Kind::Null;
    std::string text;
    static Value Of(const std::string& text) { return {Kind::Text, text}; }
    static Value Number(const std::string& digits) { return {Kind::Number, digits}; }
    static Value Number(double amount, int decimals = 2);
    static Value Integer(long long n) { return {Kind::Number, std::to_string(n)}; }
    static Value Boolean(bool yes) { return {Kind::Boolean, yes ? "true" : "false"}; }
    static Value Null() { return {}; }
};

struct Field {
    std::string name;
    Value value;
};
using Record = std::vector<Field>;

// A list of records with the same fields.
struct List {
    std::vector<std::string> fields;  // the names, in order
    std::vector<std::vector<Value>> rows;
};

std::string JsonText(const std::string& text);  // a JSON string with its quotes
std::string JsonValue(const Value& value);
std::string JsonObject(const Record& record);
std::string JsonArray(const List& list);
std::string CsvText(const List& list);
// The list as columns with a heading line, each line indented by `indent`.
std::string TableText(const List& list, const std::string& indent = "");

// Prints the list in the chosen form (text: the table).
void PrintList(const List& list);

}  // namespace desk
