/*
 * Reads and changes a desk's database directly through Firebird's object interface. The
 * constructor attaches; rows() then answers queries inside one read-only snapshot, opened by the
 * first query and shared by the later ones. execute() and unlock() end that snapshot and work in a
 * short write transaction of their own, so the next query sees what they changed. Errors of
 * Firebird leave as C++ exceptions with the server's text, except that a busy counter is an
 * ordinary result of unlock(). Texts cross the border through ToLibrary and FromLibrary.
 */
#include "DeskDatabase.h"

#include "EmbeddedAccess.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/Cp1251.h"

namespace desk {
namespace {

using namespace Firebird;

IMaster* master() { return fb_get_master_interface(); }

// Turns the whole status into readable text; what does not fit into the buffer is cut off.
std::string statusText(const FbException& e) {
    char text[1024];
    master()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
    return text;
}

// The status is a list of pairs, a tag and its value, ended by isc_arg_end. The whole list is
// searched because the telling code is often not the first: an update conflict usually follows a
// general deadlock code.
bool hasCode(const FbException& e, intptr_t code) {
    for (const intptr_t* item = e.getStatus()->getErrors(); item && *item != isc_arg_end; item += 2)
        if (item[0] == isc_arg_gds && item[1] == code) return true;
    return false;
}

// Ends a failed transaction; a transaction the server no longer knows is
// only released.
void rollBack(ThrowStatusWrapper& st, ITransaction* tra) noexcept {
    // Null when the transaction could not even be started.
    if (!tra) return;
    try {
        tra->rollback(&st);
    } catch (const FbException&) {
        // A rollback that succeeds gives up the interface itself, so release() belongs only to the
        // failure. Nothing may be thrown from here, as the function is noexcept and runs inside
        // catch blocks.
        tra->release();
    }
}

// Text of blanks alone gives an empty string. For "  a b " begin is 2 and the last letter is at 4,
// so 4 - 2 + 1 = 3 characters are kept.
std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// The installation's default login: the environment, else the settings file.
std::string installationSetting(const char* variable, const std::string& key) {
    // A variable that is set but empty still counts and hides the settings file. PLEXA_CONFIG is
    // treated differently: when empty, the default path is used.
    if (const char* value = std::getenv(variable)) return value;
    const char* file = std::getenv("PLEXA_CONFIG");
    std::ifstream in(file && *file ? file : "/etc/plexa/plexanoui.conf");
    // A file that cannot be opened yields no lines and so an empty setting. The first line with
    // the key wins; the split is at the first equals sign, so a value may contain others. A
    // comment is recognised only by the first character of its line.
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const auto eq = line.find('=');
        if (eq != std::string::npos && trimmed(line.substr(0, eq)) == key) return trimmed(line.substr(eq + 1));
    }
    return {};
}

// The role a desk connects with: the option, else the installation's, else
// the desks' role; NONE connects without a role.
std::string roleOf(const SessionOptions& session) {
    std::string role = session.dbRole.empty() ? installationSetting("PLEXA_DB_ROLE", "db_role") : session.dbRole;
    role = trimmed(role);
    if (role.empty()) return "PLEXA_DESK";
    // The empty result tells the constructor to leave the role out of the connection. "none" in
    // small letters works as well.
    return plexa::cp1251::equalIgnoringAsciiCase(role, "NONE") ? std::string() : role;
}

// An embedded file is ":path"; a server's database "host[/port]:path".
std::string databaseOf(const std::string& connection) {
    // ":/tmp/a.fdb" becomes "/tmp/a.fdb", while "host/3050:/data/a.fdb" is passed on unchanged.
    return !connection.empty() && connection[0] == ':' ? connection.substr(1) : connection;
}

// A message laid out by the server's metadata of a statement.
class Message {
public:
    // Takes over the caller's reference to meta and releases it in the destructor, so the caller
    // must not release it. st is only borrowed and must outlive the message.
    Message(ThrowStatusWrapper* st, IMessageMetadata* meta) : st_(st), meta_(meta) {
        buffer_.assign(meta->getMessageLength(st), 0);
    }
    ~Message() { meta_->release(); }
    // A copy would release the same metadata twice.
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    IMessageMetadata* metadata() const { return meta_; }
    unsigned char* data() { return buffer_.data(); }

    void setInteger(unsigned i, int value) {
        std::memcpy(&buffer_[meta_->getOffset(st_, i)], &value, sizeof value);
        setNull(i, false);
    }
    // A text parameter: CHAR or VARCHAR, cut to the declared length.
    void setText(unsigned i, const std::string& bytes) {
        unsigned char* at = &buffer_[meta_->getOffset(st_, i)];
        // The declared length in bytes; for VARCHAR it does not include the two bytes of the
        // length prefix. With 63 declared, a text of 70 bytes is cut to 63.
        const unsigned room = meta_->getLength(st_, i);
        const auto length = static_cast<unsigned short>(std::min<std::size_t>(bytes.size(), room));
        // The lowest bit of a type only says that the value may be NULL and is masked off. A
        // VARCHAR is stored as a two-byte length followed by the bytes, a CHAR is filled up with
        // blanks to its full length.
        if ((meta_->getType(st_, i) & ~1u) == SQL_VARYING) {
            std::memcpy(at, &length, sizeof length);
            std::memcpy(at + sizeof length, bytes.data(), length);
        } else {
            std::memset(at, ' ', room);
            std::memcpy(at, bytes.data(), length);
        }
        setNull(i, false);
    }
    void setNull(unsigned i, bool isNull) {
        // Firebird marks NULL with -1 in a separate two-byte flag; the value itself is then
        // ignored.
        const short flag = isNull ? -1 : 0;
        std::memcpy(&buffer_[meta_->getNullOffset(st_, i)], &flag, sizeof flag);
    }
    bool isNull(unsigned i) const {
        short flag = 0;
        std::memcpy(&flag, &buffer_[meta_->getNullOffset(st_, i)], sizeof flag);
        return flag != 0;
    }
    // Copies the bytes as an int without asking for the column's type, and number() does the same
    // for a double. The query must therefore cast its columns, as the select in unlock() does.
    int integer(unsigned i) const {
        int value = 0;
        std::memcpy(&value, &buffer_[meta_->getOffset(st_, i)], sizeof value);
        return value;
    }
    double number(unsigned i) const {
        double value = 0;
        std::memcpy(&value, &buffer_[meta_->getOffset(st_, i)], sizeof value);
        return value;
    }

private:
    ThrowStatusWrapper* st_;
    IMessageMetadata* meta_;
    std::vector<unsigned char> buffer_;
};

// A prepared statement, freed on every path.
struct Statement {
    IStatement* ptr = nullptr;
    // The 0 says that the SQL text ends at its null character, and the 1 is the dialect, the same
    // as in the attachment. Fetching the metadata along with prepare spares further round trips
    // when the messages are built. If prepare throws, the destructor does not run and there is
    // nothing to release.
    Statement(ThrowStatusWrapper* st, IAttachment* attachment, ITransaction* tra, const char* sql)
        : ptr(attachment->prepare(st, tra, 0, sql, 1, IStatement::PREPARE_PREFETCH_METADATA)) {}
    ~Statement() {
        if (ptr) ptr->release();
    }
    IStatement* operator->() const { return ptr; }
};

// The value of column i of a fetched row, for showing.
ShownValue shownValue(ThrowStatusWrapper* st, IMessageMetadata* meta, const unsigned char* row, unsigned i) {
    ShownValue value;
    short nullFlag = 0;
    std::memcpy(&nullFlag, row + meta->getNullOffset(st, i), sizeof nullFlag);
    // A NULL leaves with the value's defaults; only the lines below mark it as present.
    if (nullFlag != 0) return value;
    value.null = false;
    const unsigned char* data = row + meta->getOffset(st, i);
    const int scale = meta->getScale(st, i);
    char text[64];
    // Firebird stores a NUMERIC as an integer with a negative power of ten as its scale: 12460
    // with scale -2 is shown as 124.60. Scaled values are shown with two decimals, whatever their
    // scale.
    auto integer = [&](int64_t n) {
        if (scale == 0) std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
        else std::snprintf(text, sizeof text, "%.2f", static_cast<double>(n) * std::pow(10.0, scale));
        value.text = text;
    };
    switch (meta->getType(st, i) & ~1u) {
        case SQL_SHORT: {
            int16_t n = 0;
            std::memcpy(&n, data, sizeof n);
            integer(n);
            break;
        }
        case SQL_LONG: {
            int32_t n = 0;
            std::memcpy(&n, data, sizeof n);
            integer(n);
            break;
        }
        case SQL_INT64: {
            int64_t n = 0;
            std::memcpy(&n, data, sizeof n);
            integer(n);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double n = 0;
            std::memcpy(&n, data, sizeof n);
            std::snprintf(text, sizeof text, "%.2f", n);
            value.text = text;
            break;
        }
        case SQL_FLOAT: {
            float n = 0;
            std::memcpy(&n, data, sizeof n);
            std::snprintf(text, sizeof text, "%.2f", static_cast<double>(n));
            value.text = text;
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP stamp;
            std::memcpy(&stamp, data, sizeof stamp);
            unsigned year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0, fractions = 0;
            master()->getUtilInterface()->decodeDate(stamp.timestamp_date, &year, &month, &day);
            master()->getUtilInterface()->decodeTime(stamp.timestamp_time, &hours, &minutes, &seconds, &fractions);
            // Day first and without seconds, for example 05.03.2026 09:07.
            std::snprintf(text, sizeof text, "%02u.%02u.%04u %02u:%02u", day, month, year, hours, minutes);
            value.text = text;
            break;
        }
        case SQL_VARYING: {
            unsigned short length = 0;
            std::memcpy(&length, data, sizeof length);
            value.text = FromLibrary(std::string(reinterpret_cast<const char*>(data + sizeof length), length));
            break;
        }
        case SQL_TEXT: {
            std::string raw(reinterpret_cast<const char*>(data), meta->getLength(st, i));
            // Removes the padding of a CHAR. For a text of blanks alone find_last_not_of returns
            // npos, and npos + 1 is 0, so everything is erased.
            raw.erase(raw.find_last_not_of(' ') + 1);
            value.text = FromLibrary(raw);
            break;
        }
        // A type not handled above still fills its place, so the columns of the row keep their
        // positions.
        default:
            value.text = "?";
    }
    return value;
}

}  // namespace

// The three must be given up in reverse order: the transaction, then the attachment, then the
// provider. reading is null as long as no snapshot is open.
struct DeskDatabase::Handles {
    IProvider* provider = nullptr;
    IAttachment* attachment = nullptr;
    ITransaction* reading = nullptr;  // the read-only snapshot of rows()
};

DeskDatabase::DeskDatabase(const SessionOptions& session) : handles_(std::make_unique<Handles>()) {
    // Asked before Firebird is touched; a non-empty answer is the message for the user.
    if (const std::string problem = EmbeddedAccessProblem(session.connection); !problem.empty())
        throw std::runtime_error(problem);
    std::string user = session.dbUser, password = session.dbPassword;
    // User and password are replaced together, so a login is not mixed from two sources. With a
    // user given but no password, both come from the installation's settings.
    if (user.empty() || password.empty()) {
        user = installationSetting("PLEXA_DB_USER", "db_user");
        password = installationSetting("PLEXA_DB_PASSWORD", "db_password");
    }
    ThrowStatusWrapper st(master()->getStatus());
    handles_->provider = master()->getDispatcher();
    try {
        IXpbBuilder* dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, user.c_str());
        dpb->insertString(&st, isc_dpb_password, password.c_str());
        if (const std::string role = roleOf(session); !role.empty())
            dpb->insertString(&st, isc_dpb_sql_role_name, role.c_str());
        // The connection speaks Windows-1251, the encoding that the texts of the messages are
        // converted to and from.
        dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1251");
        dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
        handles_->attachment = handles_->provider->attachDatabase(
            &st, databaseOf(session.connection).c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        dpb->dispose();
        st.dispose();
    } catch (const FbException& e) {
        const std::string text = statusText(e);
        st.dispose();
        handles_->provider->release();
        throw DatabaseUnreachable(text);
    }
}

// Does nothing when no snapshot is open, so it may be called at any time. Afterwards reading is
// null, and the next rows() starts a new snapshot that sees the latest committed data.
void DeskDatabase::endReading() noexcept {
    if (!handles_->reading) return;
    ThrowStatusWrapper st(master()->getStatus());
    try {
        // It only read: its end changes nothing.
        handles_->reading->commit(&st);
    } catch (const FbException&) {
        handles_->reading->release();
    }
    handles_->reading = nullptr;
    st.dispose();
}

DeskDatabase::~DeskDatabase() {
    // An attachment with an open transaction refuses to detach, so the snapshot has to end first.
    endReading();
    ThrowStatusWrapper st(master()->getStatus());
    try {
        if (handles_->attachment) handles_->attachment->detach(&st);
    } catch (const FbException&) {
        handles_->attachment->release();
    }
    st.dispose();
    handles_->provider->release();
}

std::vector<CounterRow> DeskDatabase::counters() {
    // The time of a lock is kept by installations whose schema has it.
    const std::string lockedAt =
        hasColumn("DOCCOUNTS", "DC_LOCKEDAT") ? "DC_LOCKEDAT" : "cast(null as timestamp)";
    // A column that does not exist would make the whole statement fail, which is why hasColumn is
    // asked first. The typed null in its place keeps six columns either way, so the indexes below
    // hold for both schemas.
    const std::string sql =
        "select cast(DC_ID as integer), cast(DC_DOCTYPE as integer), cast(DC_COUNT as double precision), "
        "cast(DC_LOCKED as integer), cast(DC_TEXT as varchar(100)), " +
        lockedAt + " from DocCounts order by 1, 2";
    std::vector<CounterRow> result;
    for (const ShownRow& row : rows(sql.c_str(), {})) {
        // The values come back as shown text and are parsed again: a count of 17 arrives as
        // "17.00" and becomes 17.0. NULL counts as 0.
        const auto number = [&](std::size_t i) { return row[i].null ? 0.0 : std::stod(row[i].text); };
        result.push_back({static_cast<int>(number(0)), static_cast<int>(number(1)), number(2),
                          static_cast<int>(number(3)), row[4].text, row[5].null ? std::string() : row[5].text});
    }
    return result;
}

// Fills the question marks of sql from parameters by position, so there must be as many values as
// marks. The whole result is collected in memory before it is returned.
std::vector<ShownRow> DeskDatabase::rows(const char* sql, const std::vector<DbValue>& parameters) {
    ThrowStatusWrapper st(master()->getStatus());
    IResultSet* cursor = nullptr;
    std::vector<ShownRow> result;
    try {
        // Only the first query starts the transaction. The concurrency mode fixes what it sees, so
        // later queries agree with each other even while other desks commit.
        if (!handles_->reading) {
            static const unsigned char readOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency,
                                                     isc_tpb_nowait};
            handles_->reading = handles_->attachment->startTransaction(&st, sizeof readOnly, readOnly);
        }
        ITransaction* tra = handles_->reading;
        Statement select(&st, handles_->attachment, tra, sql);
        Message input(&st, select->getInputMetadata(&st));
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const auto at = static_cast<unsigned>(i);
            // The query must expect an integer where an int is given. Texts are converted from
            // UTF-8 first, so that the cut to the declared length counts the library's bytes.
            if (const int* number = std::get_if<int>(&parameters[i])) input.setInteger(at, *number);
            else input.setText(at, ToLibrary(std::get<std::string>(parameters[i])));
        }
        Message row(&st, select->getOutputMetadata(&st));
        const unsigned columns = row.metadata()->getCount(&st);
        cursor = select->openCursor(&st, tra, input.metadata(), input.data(), row.metadata(), 0);
        while (cursor->fetchNext(&st, row.data()) == IStatus::RESULT_OK) {
            ShownRow values;
            for (unsigned i = 0; i < columns; ++i) values.push_back(shownValue(&st, row.metadata(), row.data(), i));
            result.push_back(std::move(values));
        }
        cursor->close(&st);
        // A successful close has already given up the cursor; the null keeps the catch block from
        // releasing it again.
        cursor = nullptr;
        st.dispose();
        return result;
    } catch (const FbException& e) {
        const std::string text = statusText(e);
        if (cursor) cursor->release();
        st.dispose();
        throw std::runtime_error(text);
    }
}

// Runs all statements in one transaction: if one fails, the earlier ones are undone as well and
// the error is thrown. The SQL is sent as it stands, so the caller answers for every name or value
// put into it.
void DeskDatabase::execute(const std::vector<std::string>& statements) {
    endReading();
    ThrowStatusWrapper st(master()->getStatus());
    ITransaction* tra = nullptr;
    try {
        // Waits for rows held by others instead of failing at once, unlike unlock().
        static const unsigned char readWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                                  isc_tpb_rec_version, isc_tpb_wait};
        tra = handles_->attachment->startTransaction(&st, sizeof readWrite, readWrite);
        for (const std::string& sql : statements)
            handles_->attachment->execute(&st, tra, 0, sql.c_str(), 1, nullptr, nullptr, nullptr, nullptr);
        tra->commit(&st);
        st.dispose();
    } catch (const FbException& e) {
        const std::string text = statusText(e);
        rollBack(st, tra);
        st.dispose();
        throw std::runtime_error(text);
    }
}

// The catalogue keeps unquoted names in capitals, so both names must be passed that way, as
// counters() does. The casts give the question marks a type and length.
bool DeskDatabase::hasColumn(const char* table, const char* column) {
    return !rows("select 1 from rdb$relation_fields where rdb$relation_name = cast(? as varchar(63)) and "
                 "rdb$field_name = cast(? as varchar(63))",
                 {std::string(table), std::string(column)})
                .empty();
}

// Clears the lock of one counter and tells what it found. lastNumber is set only when the counter
// exists and is otherwise left as the caller had it.
UnlockResult DeskDatabase::unlock(int set, int type, double& lastNumber) {
    endReading();
    ThrowStatusWrapper st(master()->getStatus());
    ITransaction* tra = nullptr;
    try {
        // With nowait a row held by another transaction gives an error at once, which the catch
        // block below turns into InUse.
        static const unsigned char noWait[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                               isc_tpb_rec_version, isc_tpb_nowait};
        tra = handles_->attachment->startTransaction(&st, sizeof noWait, noWait);
        // Locking the row first: a desk in the middle of its payment holds it.
        Statement select(&st, handles_->attachment, tra,
                         "select cast(DC_COUNT as double precision), cast(DC_LOCKED as integer) from DocCounts "
                         "where DC_ID = ? and DC_DOCTYPE = ? with lock");
        Message key(&st, select->getInputMetadata(&st));
        key.setInteger(0, set);
        key.setInteger(1, type);
        Message row(&st, select->getOutputMetadata(&st));
        IResultSet* rows = select->openCursor(&st, tra, key.metadata(), key.data(), row.metadata(), 0);
        bool found = false;
        // The row lock is taken by the fetch, not by opening the cursor, so this is where a desk
        // at work shows. The cursor is released and the exception passed on unchanged, as its
        // codes are still needed below.
        try {
            found = rows->fetchNext(&st, row.data()) == IStatus::RESULT_OK;
            rows->close(&st);
        } catch (const FbException&) {
            rows->release();
            throw;
        }
        UnlockResult result = UnlockResult::NoSuchCounter;
        if (found) {
            lastNumber = row.number(0);
            result = row.integer(1) == 0 ? UnlockResult::WasFree : UnlockResult::Unlocked;
            if (result == UnlockResult::Unlocked) {
                // Runs in the transaction that holds the row, so no desk can take the counter
                // between the check and the change.
                Statement update(&st, handles_->attachment, tra,
                                 "update DocCounts set DC_LOCKED = 0 where DC_ID = ? and DC_DOCTYPE = ?");
                Message updateKey(&st, update->getInputMetadata(&st));
                updateKey.setInteger(0, set);
                updateKey.setInteger(1, type);
                update->execute(&st, tra, updateKey.metadata(), updateKey.data(), nullptr, nullptr);
            }
        }
        // Needed also when nothing was changed, because the row stays locked until the transaction
        // ends.
        tra->commit(&st);
        st.dispose();
        return result;
    } catch (const FbException& e) {
        // These codes mean that another transaction holds or has just changed the row. That is an
        // expected answer, not an error; everything else is thrown.
        const bool inUse = hasCode(e, isc_lock_conflict) || hasCode(e, isc_update_conflict) ||
                           hasCode(e, isc_deadlock);
        const std::string text = statusText(e);
        rollBack(st, tra);
        st.dispose();
        if (inUse) return UnlockResult::InUse;
        throw std::runtime_error(text);
    }
}

// Firebird stores the selectivity of an index, which is 1 divided by the number of its distinct
// keys, so the inverse gives that number: 0.004 stands for about 250 keys. An index without
// statistics gives 0, which also avoids a division by zero. Indexes of the system tables are left
// out.
std::vector<IndexStatistics> DeskDatabase::indexStatistics() {
    std::vector<IndexStatistics> result;
    for (const ShownRow& row :
         rows("select cast(trim(RDB$RELATION_NAME) as varchar(63)), cast(trim(RDB$INDEX_NAME) as varchar(63)), "
              "cast(case when RDB$STATISTICS > 0 then 1 / RDB$STATISTICS + 0.5 else 0 end as integer) "
              "from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1, 2",
              {}))
        result.push_back({row[0].text, row[1].text, row[2].null ? 0 : std::stoi(row[2].text)});
    return result;
}

void DeskDatabase::refreshStatistics(const std::string& index) {
    // The name of an index cannot be a parameter and becomes part of the SQL text, so only
    // capitals, digits, _ and $ are let through. ORDERS_IDX1 passes; a name with a blank, a quote
    // or a leading digit throws before anything is sent.
    const bool plain = !index.empty() && index.size() <= 63 &&
                       index.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$") == std::string::npos &&
                       !std::isdigit(static_cast<unsigned char>(index[0]));
    if (!plain) throw std::invalid_argument("the index name " + index + " is not a plain identifier");
    // Each index gets its own transaction. As execute() ends the snapshot, a following
    // indexStatistics() reads the new values.
    execute({"set statistics index " + index});
}

}  // namespace desk
