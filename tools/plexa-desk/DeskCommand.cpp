/*
 * Holds the table of subcommands and derives from it the lookup by name, the guess for a mistyped
 * word, the usage overview, the help of one command and the manual page. A typed word goes through
 * FindCommand to a table entry, whose run function gets the remaining words; a command that
 * dislikes them calls UsageError, which looks the entry up again to print its synopsis. The tables
 * are built at first use and not changed afterwards, so the pointers handed out stay valid until
 * the program ends. A change to an entry therefore shows in every kind of help at once.
 */
#include "DeskCommand.h"

#include <algorithm>
#include <cctype>

#include "AnnulCommand.h"
#include "CounterCommand.h"
#include "DayReportCommand.h"
#include "DemoCommand.h"
#include "DeskLoginCommand.h"
#include "ExitCodes.h"
#include "ListCommands.h"
#include "DocumentCommand.h"
#include "InitDbCommand.h"
#include "Library.h"
#include "MaintainCommand.h"
#include "OrderCommand.h"
#include "PayCommand.h"
#include "PayerCommand.h"
#include "PrintCommand.h"
#include "TakingsCommand.h"

namespace desk {
namespace {

// args holds the words after the command's name, so anything in it is one word too many. The
// version can only be asked of a loaded library, hence the Library object.
int VersionCommand(const std::vector<std::string>& args) {
    if (!args.empty()) return UsageError("version", "unexpected argument " + args[0]);
    Library lib;
    std::printf("PlexaNoUI interface version %s (%s)\n", lib.version().c_str(), lib.path().c_str());
    return 0;
}

// Errors are reported under "--version" also when -V was typed, because that is the name the table
// knows.
int VersionOptionCommand(const std::vector<std::string>& args) {
    if (!args.empty()) return UsageError("--version", "unexpected argument " + args[0]);
    Library lib;
    // Kept in a variable because it is both tested and printed, and the pointer from c_str() must
    // stay valid during the printf. A library without a soname is shown as "none".
    const std::string soname = lib.soname();
    std::printf("plexa-desk %s\nlibrary %s (soname %s)\ninterface version %s\n", PLEXANOUI_VERSION,
                lib.realFile().c_str(), soname.empty() ? "none" : soname.c_str(), lib.version().c_str());
    return 0;
}

// These rows are help text alone; nothing in them makes an option work. They are shared by the
// overview, the help of commands that take a session and the manual page.
const std::vector<OptionHelp>& SessionOptions() {
    static const std::vector<OptionHelp> options = {
        {"--db PATH", "an embedded database file"},
        {"--connection host[/port]:path", "a database on a Firebird server"},
        {"--db-user U", "the database user (empty: the installation's default login)"},
        {"--db-password P", "its password (empty: the installation's default login); visible to local users"},
        {"--db-password-file FILE", "a file whose first line is the password (else $PLEXA_DESK_DB_PASSWORD)"},
        {"--db-role R", "the SQL role to connect with (default: the installation's, PLEXA_DESK; NONE: without)"},
        {"--users-file FILE", "who may log in: the login library's file of users"},
        {"--user ID", "the operator's user id"},
        {"--operator NAME", "the operator's name"},
        {"--config FILE", "name=value lines with these settings (also $PLEXA_DESK_CONFIG); the command line wins"},
    };
    return options;
}

const std::vector<OptionHelp>& OutputOptions() {
    static const std::vector<OptionHelp> options = {
        {"--json", "print the data as JSON (field names as documented)"},
        {"--csv", "print a list or the day report as CSV"},
    };
    return options;
}

// The width of the left column: the longest option in bytes, which equals its columns on the
// screen as long as the options are ASCII. For --json and --csv it is 6; an empty list gives 0.
std::size_t optionWidth(const std::vector<OptionHelp>& options) {
    std::size_t width = 0;
    for (const OptionHelp& option : options) width = std::max(width, std::string(option.option).size());
    return width;
}

// The width goes to printf as an int through the asterisk. With a width of 6, --csv gets one blank
// of padding and then the two that separate the columns.
void printOptions(std::FILE* out, const char* heading, const std::vector<OptionHelp>& options) {
    std::fprintf(out, "\n%s:\n", heading);
    const int width = static_cast<int>(optionWidth(options));
    for (const OptionHelp& option : options) std::fprintf(out, "  %-*s  %s\n", width, option.option, option.meaning);
}

}  // namespace

// Each entry gives name, synopsis, summary, options, takesSession and run, in the order of the
// struct's members. The order of the entries is the order in which the usage and the manual page
// list them, and it settles ties in NearestCommand. A summary starts in lower case and has no full
// stop, because the help adds both the capital and the stop. Names must be unique, since
// FindCommand returns the first match.
const std::vector<DeskCommand>& Commands() {
    // A local static is built on the first call and lives until the program ends; FindCommand and
    // NearestCommand return pointers into it.
    static const std::vector<DeskCommand> commands = {
        {"init-db", "init-db PATH|HOST[/PORT]:PATH [--sample] [--admin-password-file FILE]",
         "create a fresh database with the desks' role, embedded or on a Firebird server",
         {{"PATH", "the new embedded database file; it must not exist yet"},
          {"HOST[/PORT]:PATH", "the new database on a Firebird server, created by the server"},
          {"--sample", "add the sample installation (a municipality, users, a tax catalogue, ...)"},
          {"--admin-password-file FILE",
           "the administrator's password as the first line of FILE (else $ISC_PASSWORD; the login is $ISC_USER, "
           "default SYSDBA)"}},
         false, InitDbCommand},
        {"desk-login",
         "desk-login add NAME --password-file FILE --connection HOST[/PORT]:PATH | "
         "desk-login remove NAME --connection HOST[/PORT]:PATH",
         "add a desk's login to a Firebird server with the desks' role PLEXA_DESK, or remove it",
         {{"add", "create the login (a login that exists keeps its password) and grant it the role"},
          {"remove", "revoke the role and drop the login"},
          {"NAME", "the login: a letter, then letters, digits, _ or $ (at most 31)"},
          {"--password-file FILE", "the desk's new password as the first line of FILE"},
          {"--connection HOST[/PORT]:PATH", "the desks' database on the server"},
          {"--admin-password-file FILE", "the administrator's password (else $ISC_PASSWORD; login $ISC_USER)"}},
         false, DeskLoginCommand},
        {"version", "version", "the library's interface version and the file it was loaded from", {}, false,
         VersionCommand},
        {"--version", "--version | -V",
         "the package's version, the library's file and soname and the interface version", {}, false,
         VersionOptionCommand},
        {"payer", "payer add --name NAME [OPTION]... SESSION | payer find TEXT SESSION | payer show ID SESSION",
         "register a person or a firm; find payers; show one",
         {{"find TEXT", "payers whose name holds TEXT, or whose EGN or BULSTAT is TEXT (cleared as the library clears)"},
          {"show ID", "one payer with its identity, address and open orders"},
          {"--name NAME", "the payer's name (required)"},
          {"--egn N", "the person's EGN or the firm's BULSTAT"},
          {"--vat N", "the VAT number"},
          {"--place P", "the place"},
          {"--address A", "the address"},
          {"--phone T", "the phone number"},
          {"--fax F", "the fax number"},
          {"--email E", "the e-mail address"},
          {"--postcode C", "the postcode"},
          {"--comment C", "a comment"},
          {"--representative R", "the firm's representative"}},
         true, PayerCommand},
        {"order", "order add --payer ID --tax ID [OPTION]... SESSION | order show ID SESSION",
         "create a tax order for a payer; show one",
         {{"show ID", "one tax order: its payer, tax, amount, due date and state"},
          {"--payer ID", "the payer (required)"},
          {"--tax ID", "the tax of the catalogue (required)"},
          {"--price X", "the amount, at least 0.01; absent: the catalogue's price"},
          {"--text T", "the order's text"},
          {"--ext-number N", "the external number of the document the order is for"},
          {"--year Y", "the year of a yearly tax"},
          {"--to-date dd.mm.yyyy", "the day the amount is due since (for interest)"},
          {"--quantity Q", "the quantity of a tax by measure (give --price Q x P as well)"},
          {"--single-price P", "the price of one unit of a tax by measure"},
          {"--doc-id N", "the host's document id, kept with the order"},
          {"--group N", "the host's group of orders, kept with the order"},
          {"--price-type N", "the kind of price, kept with the order"}},
         true, OrderCommand},
        {"orders", "orders --payer ID [--open] SESSION", "a payer's tax orders with their amounts and states",
         {{"--payer ID", "the payer (required)"}, {"--open", "only the orders still to pay"}}, true, OrdersCommand},
        {"taxes", "taxes [TEXT] SESSION", "the tax catalogue with its prices",
         {{"TEXT", "only the taxes whose text holds TEXT (letter case aside)"}}, true, TaxesCommand},
        {"prices", "prices TAX_ID SESSION", "the catalogue prices of a tax",
         {{"TAX_ID", "the tax of the catalogue"}}, true, PricesCommand},
        {"pay", "pay --orders ID[,ID]... --way C|V|A [--real-date dd.mm.yyyy] [--yes] SESSION",
         "pay tax orders into one numbered payment document",
         {{"--orders ID[,ID]...", "the tax orders to pay, comma-separated (required)"},
          {"--way C|V|A", "the pay way: C cash, V bank transfer, A card or another way (default C)"},
          {"--real-date dd.mm.yyyy", "the day the money was really paid, when not today"},
          {"--yes", "pay orders of several payers into the first payer's document without asking"}},
         true, PayCommand},
        {"annul", "annul ID --reason TEXT [--yes] SESSION", "cancel a payment document",
         {{"ID", "the document to cancel (its IN_ID)"},
          {"--reason TEXT", "why it is cancelled (required; may be empty)"},
          {"--yes", "cancel without asking (needed without a terminal)"}},
         true, AnnulCommand},
        {"print", "print ID --type N [--raw FILE [--force]] SESSION", "the text of a document of a payment",
         {{"ID", "the payment document"},
          {"--type N", "1 receipt, 2 cash receipt order, 3 receipt for a non-cash payment, 4 invoice, "
                       "5 voucher to the cash receipt order, 6 voucher to the invoice"},
          {"--raw FILE", "write the exact Windows-1251 bytes into FILE instead of UTF-8 to standard output"},
          {"--force", "let --raw replace a file that exists"}},
         true, PrintCommand},
        {"documents", "documents ID SESSION | documents --day [dd.mm.yyyy] [--operator ID] SESSION",
         "the documents a payment has, by their --type; the payment documents of a day",
         {{"ID", "the payment document"},
          {"--day [dd.mm.yyyy]", "every payment document of the day (default today), cancellations included"},
          {"--operator ID", "with --day: only this operator's documents"}},
         true, DocumentsCommand},
        {"day-report", "day-report [--date dd.mm.yyyy] [--operator ID] [--set N] SESSION",
         "what a cashier hands over at closing: documents, totals by pay way, VAT, cancellations, cash",
         {{"--date dd.mm.yyyy", "the day (default today)"},
          {"--operator ID", "only this operator's documents"},
          {"--set N", "only the documents numbered from counter set N"}},
         true, DayReportCommand},
        {"counters", "counters show SESSION | counters unlock --set N --type T SESSION",
         "the document counters; unlock a counter that a desk which died left locked",
         {{"show", "every counter: its set, type, last number and whether it is locked"},
          {"unlock", "clear the lock of one counter; only once no desk is paying with it"},
          {"--set N", "the counter set (DC_ID) to unlock"},
          {"--type T", "the document type (1 cash receipt order, 3 invoice, 4 receipt, 7 non-cash receipt)"}},
         true, CountersCommand},
        {"document", "document show ID SESSION", "a payment document: its header, lines and designation",
         {{"ID", "the payment document (its IN_ID)"}}, true, DocumentCommand},
        {"takings",
         "takings show --order ID | --document ID SESSION | takings settle --document ID | --pending SESSION | "
         "takings pending SESSION",
         "the takings of a tax order or a payment document; apply a document's missing settlement, or every due one",
         {{"show", "the taking with its payment rows and their states"},
          {"settle", "write the payment rows (or their reversal) that a document's settlement left out; "
                     "nothing when they are there"},
          {"pending", "the settlements still due after their payment's or annulment's commit, with their failures"},
          {"--pending", "settle: apply every due settlement once"},
          {"--order ID", "show: the taking of this tax order"},
          {"--document ID", "the payment document (its IN_ID): show the takings its rows name, or settle it"}},
         true, TakingsCommand},
        {"maintain", "maintain SESSION",
         "refresh the statistics of every index, so that the server plans by the tables as they are now",
         {}, true, MaintainCommand},
        {"demo", "demo [PATH]", "a cash-desk session on a new embedded database",
         {{"PATH", "the database file to create (default: a new file under /tmp/plexa-demo/)"}}, false,
         DemoCommand},
    };
    return commands;
}

const DeskCommand* FindCommand(const std::string& word) {
    // -V is the one alias, mapped here so that the table needs no second entry. The comparison is
    // exact: letter case counts and a shortened name is not accepted.
    const std::string name = word == "-V" ? "--version" : word;
    for (const DeskCommand& command : Commands())
        if (name == command.name) return &command;
    return nullptr;
}

// Only the whole word matches, so --help=pay or -help is not taken as a request for help.
bool IsHelpWord(const std::string& word) { return word == "--help" || word == "-h"; }

namespace {

// The number of single-letter insertions, deletions and replacements that turn a into b, computed
// with one row instead of a full matrix. After round i, row[j] is the distance between the first i
// letters of a and the first j of b. "ordr" to "order" gives 1. Two swapped letters count as two
// changes, so "pya" is 2 away from "pay".
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    // Before any letter of a is used, the first j letters of b take j insertions.
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the value of the previous round one column to the left, which the next assignment
        // would overwrite.
        std::size_t diagonal = row[0];
        // Turning i letters into an empty word takes i deletions.
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // row[j] still holds the previous round here. It must be saved before the next line
            // replaces it, because it is the diagonal of the following column.
            const std::size_t above = row[j];
            // The cheapest of three ways: drop the letter of a, insert the letter of b, or go on
            // from the diagonal, which is free when the two letters are equal and costs 1 when
            // they differ.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    // Letters are counted as bytes, so a Cyrillic letter in UTF-8 weighs as two.
    return row[b.size()];
}

}  // namespace

// Compares the word with every name and keeps the closest. The result is a suggestion for a
// message; the pointer belongs to the table and must not be freed.
const char* NearestCommand(const std::string& name) {
    const char* nearest = nullptr;
    std::size_t best = 3;  // more than two typing mistakes is another word
    for (const DeskCommand& command : Commands()) {
        const std::size_t distance = editDistance(name, command.name);
        // Strictly less, so the earlier entry wins a tie: "ordes" is one change away from both
        // "order" and "orders", and "order" is suggested. It also makes the starting value 3 an
        // excluded limit.
        if (distance < best) {
            best = distance;
            nearest = command.name;
        }
    }
    return nearest;
}

// The caller picks the stream: UsageError sends the overview to standard error, so that a failed
// call leaves standard output free of it.
void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: plexa-desk COMMAND [ARGUMENT]...\n\nCommands:\n");
    std::size_t width = 0;
    // The width must be known before the first row is printed, hence two passes over the table.
    for (const DeskCommand& command : Commands()) width = std::max(width, std::string(command.synopsis).size());
    for (const DeskCommand& command : Commands())
        std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), command.synopsis, command.summary);
    printOptions(out, "SESSION options", SessionOptions());
    printOptions(out, "Output options", OutputOptions());
    // The exit codes are written out as digits here, while PrintManPage takes them from the
    // constants of ExitCodes.h. A changed constant needs this text changed by hand.
    std::fprintf(out,
                 "\nOptions take their value as --option value or --option=value; SESSION options may also\n"
                 "stand before the command. Texts are read and printed in UTF-8.\n"
                 "\nExit codes: 0 done, 1 refused by the library, 2 wrong usage or input, 3 database\n"
                 "unreachable or login refused, 4 not found, 130 interrupted.\n"
                 "Run 'plexa-desk COMMAND --help' for the options of a command.\n");
}

// The table's summary is made into a sentence: "cancel a payment document" is printed as "Cancel a
// payment document." The work is done on a copy, as the table itself is const.
void PrintCommandHelp(const DeskCommand& command, std::FILE* out) {
    std::string summary = command.summary;
    // toupper is undefined for negative values, which a plain char can hold, so the letter goes
    // through unsigned char first. The test for an empty summary guards the access to its first
    // letter.
    if (!summary.empty()) summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
    std::fprintf(out, "usage: plexa-desk %s\n%s.\n", command.synopsis, summary.c_str());
    if (!command.options.empty()) printOptions(out, "Arguments and options", command.options);
    // Commands such as init-db, version and demo open no session from the command line, so the two
    // shared lists would mislead there.
    if (command.takesSession) {
        printOptions(out, "SESSION options", SessionOptions());
        printOptions(out, "Output options", OutputOptions());
    }
}

namespace {

// A text of the table in roff: backslashes and minus signs escaped, and a
// line never starts with a control character.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A backslash starts an escape in roff, and a bare minus may be set as a typographic
        // hyphen that cannot be pasted back into a shell. The option --to-date becomes
        // \-\-to\-date.
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // A dot or an apostrophe at the start of a line makes roff read it as a request; the
    // zero-width \& before it prevents that. Looking at the first character is enough because the
    // texts of the table contain no line breaks.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// After .TP roff takes the next line as the label and what follows as its indented text, so the
// label and the meaning must each stay on a line of their own, in this order.
void printManOptions(std::FILE* out, const std::vector<OptionHelp>& options) {
    for (const OptionHelp& option : options)
        std::fprintf(out, ".TP\n.B %s\n%s\n", roff(option.option).c_str(), roff(option.meaning).c_str());
}

}  // namespace

// Writes the sections in the usual order of a manual page, the commands and options from the table
// and the rest as fixed text. Table texts go through roff(); the fixed texts are already escaped
// by hand and must be kept so when edited.
void PrintManPage(std::FILE* out) {
    // This text is also a printf format: besides the roff escapes, a literal percent sign would
    // have to be doubled.
    std::fprintf(out,
                 ".TH PLEXA-DESK 1 \"\" \"PlexaNoUI %s\" \"User Commands\"\n"
                 ".SH NAME\nplexa\\-desk \\- the cash desk of a municipal administration on the command line\n"
                 ".SH SYNOPSIS\n",
                 PLEXANOUI_VERSION);
    // roff joins lines into paragraphs, so .br after each synopsis keeps every command on its own
    // line.
    for (const DeskCommand& command : Commands())
        std::fprintf(out, ".B plexa\\-desk\n%s\n.br\n", roff(command.synopsis).c_str());
    std::fprintf(out,
                 ".SH DESCRIPTION\n"
                 "plexa\\-desk loads the library libplexanoui.so as a host application does and offers its work "
                 "as commands: payers, tax orders, payments and their documents, annulments, takings and the "
                 "document counters, on an embedded database file or a database on a Firebird server.\n"
                 "Texts are read and printed in UTF\\-8.\n"
                 ".SH COMMANDS\n");
    // Each command becomes a subsection with its summary, its call and its options. The shared
    // options are only mentioned here, and are listed once in their own sections further down.
    for (const DeskCommand& command : Commands()) {
        std::fprintf(out, ".SS %s\n%s.\n", roff(command.name).c_str(), roff(command.summary).c_str());
        std::fprintf(out, ".PP\n.B plexa\\-desk\n%s\n", roff(command.synopsis).c_str());
        printManOptions(out, command.options);
        if (command.takesSession) std::fprintf(out, ".PP\nIt takes the SESSION and the output options.\n");
    }
    std::fprintf(out, ".SH SESSION OPTIONS\n");
    printManOptions(out, SessionOptions());
    std::fprintf(out, ".SH OUTPUT OPTIONS\n");
    printManOptions(out, OutputOptions());
    // The six numbers fill the %d places by position, so the constants must stand in the order in
    // which the sentence describes them.
    std::fprintf(out,
                 ".SH EXIT STATUS\n%d the command did its work; %d the library refused; %d a wrong call or wrong "
                 "input (with the command's usage); %d the database unreachable or the login refused; %d what the "
                 "command names does not exist; %d interrupted.\n",
                 kExitDone, kExitRefused, kExitUsage, kExitUnreachable, kExitNotFound, kExitInterrupted);
    // \(aq is a plain apostrophe in roff, written this way so that it is not turned into a curly
    // quote.
    std::fprintf(out,
                 ".SH ENVIRONMENT\n"
                 ".TP\n.B PLEXA_DESK_CONFIG\na file of name=value lines with SESSION options\n"
                 ".TP\n.B PLEXA_DESK_DB_PASSWORD\nthe database password when none is given\n"
                 ".TP\n.B PLEXA_CONFIG\nthe installation\\(aqs settings file instead of /etc/plexa/plexanoui.conf\n"
                 ".TP\n.B ISC_USER, ISC_PASSWORD\nthe administrator\\(aqs login for init\\-db and desk\\-login\n"
                 ".TP\n.B FIREBIRD_LOCK\nthe embedded engine\\(aqs lock folder (default /tmp/firebird)\n"
                 ".SH FILES\n"
                 ".TP\n.B /etc/plexa/plexanoui.conf\nthe installation\\(aqs settings: default database login, role, "
                 "who answers the locked\\-counter question\n"
                 ".TP\n.B /var/lib/plexa\nthe data folder of embedded desks, for the group plexa\n");
}

// Returns the exit code so that a command can leave with "return UsageError(...)" in one step. The
// name must be one from the table to get the short form: "demo" prints the message, the synopsis
// of demo and the hint at its help. An unknown name prints the whole overview instead.
int UsageError(const std::string& name, const std::string& message) {
    std::fprintf(stderr, "plexa-desk: %s\n", message.c_str());
    if (const DeskCommand* command = FindCommand(name)) {
        std::fprintf(stderr, "usage: plexa-desk %s\n", command->synopsis);
        std::fprintf(stderr, "Run 'plexa-desk %s --help' for its options.\n", command->name);
    } else {
        PrintUsage(stderr);
    }
    return kExitUsage;
}

}  // namespace desk
