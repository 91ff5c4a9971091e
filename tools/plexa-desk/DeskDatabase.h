#pragma once
// A direct connection to the cash desks' database for the administrator's
// subcommands that the library's interface does not offer (the document
// counters, the takings). Connects with the SESSION's connection and login, or the
// installation's default login when those are empty, as the library does.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "DeskSession.h"

namespace desk {

struct CounterRow {
    int set = 0;
    int type = 0;
    double count = 0;
    int locked = 0;
    std::string text;      // UTF-8
    std::string lockedAt;  // "dd.mm.yyyy hh:nn", empty when free or not kept
};

// One value of a row read for showing: integers as digits, other numbers
// with two decimals, dates "dd.mm.yyyy hh:nn", texts in UTF-8.
struct ShownValue {
    bool null = true;
    std::string text;
};
using ShownRow = std::vector<ShownValue>;

enum class UnlockResult { Unlocked, WasFree, NoSuchCounter, InUse };

// A parameter of a select: an integer, or a text in UTF-8 (sent in
// Windows-1251).
using DbValue = std::variant<int, std::string>;

// The database could not be opened (not there, not reachable, login
// refused): the server's message.
class DatabaseUnreachable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One index of the database and what its statistics say: the number of
// distinct keys the server plans with (0: none known, as for an empty table).
struct IndexStatistics {
    std::string table;
    std::string index;
    int keys = 0;
};

class DeskDatabase {
public:
    // Raises DatabaseUnreachable with the server's message.
    explicit DeskDatabase(const SessionOptions& session);
    ~DeskDatabase();
    DeskDatabase(const DeskDatabase&) = delete;
    DeskDatabase& operator=(const DeskDatabase&) = delete;

    std::vector<CounterRow> counters();
    // The rows of a select, read in the one read-only transaction that this
    // object keeps from its first read to its end (or to a write of its
    // own, which the reads after it see), so that everything a command
    // shows comes from one snapshot. Raises std::runtime_error with the
    // server's message.
    std::vector<ShownRow> rows(const char* sql, const std::vector<DbValue>& parameters);
    // Whether a column exists (an installation may predate it).
    bool hasColumn(const char* table, const char* column);
    // Runs statements without parameters (an administrator's DDL) in one
    // transaction: all of them or none.
    void execute(const std::vector<std::string>& statements);
    // Clears the counter's lock, without waiting for a desk's open payment.
    UnlockResult unlock(int set, int type, double& lastNumber);
    // Every index of the database's own tables, by table and name.
    std::vector<IndexStatistics> indexStatistics();
    // Sets the statistics of one index afresh from its table's rows.
    // Raises std::invalid_argument for a name that is not a plain
    // identifier (never pasted into the statement).
    void refreshStatistics(const std::string& index);

private:
    // Ends the kept read-only transaction; the next read starts a new one.
    void endReading() noexcept;

    struct Handles;
    std::unique_ptr<Handles> handles_;
};

}  // namespace desk
