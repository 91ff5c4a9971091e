#pragma once
// The everyday look-ups of a cash desk, read directly from the database:
// payers, a payer's orders, one order, the tax catalogue, the documents of
// a day.
#include <string>
#include <vector>

namespace desk {

// The words after "payer find" / "payer show" / "order show".
int PayerFindCommand(const std::vector<std::string>& args);
int PayerShowCommand(const std::vector<std::string>& args);
int OrderShowCommand(const std::vector<std::string>& args);
// The words after the command name.
int OrdersCommand(const std::vector<std::string>& args);
int TaxesCommand(const std::vector<std::string>& args);
// "documents --day ...": the words after "documents".
int DocumentsOfDayCommand(const std::vector<std::string>& args);

}  // namespace desk
