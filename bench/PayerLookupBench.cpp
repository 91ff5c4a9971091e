// payer-lookup: registering a natural person that already exists, found by
// its cleared name and by its cleared personal number, in a Persons table of
// a thousand rows and of two hundred thousand rows. The library is driven as
// a host drives it, through InsertPayer (lookup, read and update of the row
// in one read-write transaction), beside its floor: the same three
// statements in the same transaction, prepared once and run through the
// client API directly. Separately, the growth of the library's registration
// from the small table to the large one (and the floor's, for comparison):
// with the lookups served by indexes it hardly grows.
#include <firebird/Interface.h>
#include <ibase.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AbbaRunner.h"
#include "BenchCommon.h"
#include "ExportSession.h"
#include "FloorConnection.h"
#include "data/SimpleDatabase.h"
#include "data/strAndcode.h"
#include "plexanoui.h"

namespace plexa::bench {
namespace {

using namespace Firebird;

// The person every lookup finds; the filler rows never clear to the same
// name or number.
constexpr const char* kTargetName = "Target Person Ivanov";
constexpr const char* kTargetNameTyped = "target-person  ivanov.";
constexpr const char* kTargetEgn = "6503151231";

// rows - 1 filler persons made by the server in one statement, then the target.
void fill(const std::string& path, int rows) {
    data::TSimpleDatabase db(data::dtFirebird);
    db.setUserName("SYSDBA");
    db.setDatabase(path);
    if (!db.connect()) throw std::runtime_error(db.lastError());
    const std::string block =
        "execute block as declare i integer = 1; begin "
        "while (i < " + std::to_string(rows) + ") do begin "
        "insert into PERSONS (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN, PER_NM, PER_ADDR, PER_INDDSASK) "
        "values (gen_id(PER_ID_GEN, 1), 1, 'T', 'Filler Person ' || :i, '8' || lpad(:i, 9, '0'), "
        "'Sofia', 'Street ' || :i, 'T'); i = i + 1; end end";
    db.connection().prepare(block).run({}, nullptr);
    data::TSimpleParam name("NAME"), egn("EGN");
    name.setAsString(kTargetName);
    egn.setAsString(kTargetEgn);
    db.connection()
        .prepare("insert into PERSONS (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN, PER_TELEFON, PER_INDDSASK) "
                 "values (gen_id(PER_ID_GEN, 1), 1, 'T', ?, ?, '0888', 'T')")
        .run({&name, &egn}, nullptr);
    // Fresh selectivity for the optimiser, as a maintained database has.
    for (const char* index : {"IX_PERSONS_FLAG_CLEAREGN", "IX_PERSONS_FLAG_CLEARNAME"})
        db.connection().prepare(std::string("SET STATISTICS INDEX ") + index).run({}, nullptr);
}

// Input parameters of a prepared statement, filled by position.
class InputMessage {
public:
    InputMessage(ThrowStatusWrapper& st, IStatement* stmt) : st_(st), meta_(stmt->getInputMetadata(&st)) {
        buffer_.resize(meta_->getMessageLength(&st_));
    }
    ~InputMessage() { meta_->release(); }
    void text(unsigned index, const std::string& value) {
        const unsigned capacity = meta_->getLength(&st_, index);
        unsigned char* at = &buffer_[meta_->getOffset(&st_, index)];
        if ((meta_->getType(&st_, index) & ~1u) == SQL_TEXT) {
            std::memset(at, ' ', capacity);
            std::memcpy(at, value.data(), std::min<std::size_t>(value.size(), capacity));
        } else {
            const uint16_t length = static_cast<uint16_t>(std::min<std::size_t>(value.size(), capacity));
            std::memcpy(at, &length, 2);
            std::memcpy(at + 2, value.data(), length);
        }
        notNull(index);
    }
    void integer(unsigned index, int32_t value) {
        std::memcpy(&buffer_[meta_->getOffset(&st_, index)], &value, 4);
        notNull(index);
    }
    IMessageMetadata* meta() const { return meta_; }
    unsigned char* data() { return buffer_.data(); }

private:
    void notNull(unsigned index) { std::memset(&buffer_[meta_->getNullOffset(&st_, index)], 0, 2); }
    ThrowStatusWrapper& st_;
    IMessageMetadata* meta_;
    std::vector<unsigned char> buffer_;
};

// The floor: the registration's three statements through the client API.
struct Floor : FloorConnection {
    IStatement* find = nullptr;
    IStatement* findEgn = nullptr;
    IStatement* read = nullptr;
    IStatement* update = nullptr;

    explicit Floor(const std::string& path) : FloorConnection(path) {
        ITransaction* tra = startReadWrite();
        auto prepare = [&](const char* sql) {
            return att->prepare(&st, tra, 0, sql, 1, IStatement::PREPARE_PREFETCH_METADATA);
        };
        find = prepare("select PER_ID from PERSONS where PER_FLAG = ? and PER_CLEARNAME = ?");
        findEgn = prepare("select PER_ID from PERSONS where PER_FLAG = ? and PER_CLEAREGN = ?");
        read = prepare("select * from PERSONS where PER_ID = ?");
        update = prepare(
            "update PERSONS set PER_NAME = ?, PER_EGN = ?, PER_NM = ?, PER_ADDR = ?, PER_TELEFON = ?, PER_FAX = ?, "
            "PER_EMAIL = ?, PER_PK = ?, PER_COMENT = ? where PER_ID = ?");
        tra->commit(&st);
    }
    ~Floor() {
        for (IStatement* s : {find, findEgn, read, update}) s->free(&st);
    }

    // Fetches the first row of a select; returns its first column as an integer.
    int32_t firstInteger(IStatement* stmt, ITransaction* tra, InputMessage& in) {
        IMessageMetadata* out = stmt->getOutputMetadata(&st);
        std::vector<unsigned char> row(out->getMessageLength(&st));
        IResultSet* rs = stmt->openCursor(&st, tra, in.meta(), in.data(), out, 0);
        int32_t value = 0;
        if (rs->fetchNext(&st, row.data()) == IStatus::RESULT_OK)
            std::memcpy(&value, &row[out->getOffset(&st, 0)], 4);
        rs->close(&st);
        out->release();
        return value;
    }

    // Found by the number when given, else by the name; the row is written
    // with the values the library would write.
    int32_t registerOnce(const std::string& name, const std::string& egn) {
        const bool byNumber = !egn.empty();
        ITransaction* tra = startReadWrite();
        InputMessage key(st, byNumber ? findEgn : find);
        key.text(0, "T");
        key.text(1, strAndcode::clearText(byNumber ? egn : name));
        const int32_t id = firstInteger(byNumber ? findEgn : find, tra, key);
        InputMessage byId(st, read);
        byId.integer(0, id);
        firstInteger(read, tra, byId);
        InputMessage values(st, update);
        const std::string texts[] = {name, kTargetEgn, "Sofia", "Lipa 1", "0888", "", "", "", ""};
        for (unsigned i = 0; i < 9; ++i) values.text(i, texts[i]);
        values.integer(9, id);
        update->execute(&st, tra, values.meta(), values.data(), nullptr, nullptr);
        tra->commit(&st);
        return id;
    }

    void run(bool byNumber, int count) {
        for (int i = 0; i < count; ++i)
            if (registerOnce(kTargetNameTyped, byNumber ? kTargetEgn : "") == 0)
                throw std::runtime_error("floor found nobody");
    }
};

// The library as a host registers the payer: InsertPayer with the same texts.
// The same typed name both ways, so that either lookup keeps finding the
// person the other one rewrote.
int RegisterThroughExport(bool byNumber) {
    return InsertPayer(kTargetNameTyped, byNumber ? kTargetEgn : "", "", "Sofia", "Lipa 1", "0888", "", "", "", "",
                       "");
}

struct TSizedDatabase {
    int persons;
    std::string path;
    std::unique_ptr<Floor> floor;  // open for the whole run, so its pages stay cached
    int found = 0;
};

TSide LibrarySide(TExportSession& session, TSizedDatabase& db, bool byNumber, int count, const std::string& name) {
    return {name,
            [&db, byNumber, count] {
                for (int i = 0; i < count; ++i)
                    if (RegisterThroughExport(byNumber) != db.found)
                        throw std::runtime_error("the library made a new person");
            },
            [&session, &db, byNumber] {
                // A new connection prepares its statements on first use: not
                // in the timer.
                if (session.open(db.path) || db.found == 0) db.found = RegisterThroughExport(byNumber);
            }};
}

TSide FloorSide(TSizedDatabase& db, bool byNumber, int count, const std::string& name) {
    return {name, [&db, byNumber, count] { db.floor->run(byNumber, count); }};
}

}  // namespace

int RunPayerLookup(int argc, char** argv) try {
    const TBenchOptions options(argc, argv);
    const int count = options.intValue("--lookups", 500);
    TSizedDatabase dbs[2] = {{1000, {}, {}, 0}, {200000, {}, {}, 0}};
    for (TSizedDatabase& db : dbs) {
        db.path = CreateSampleDatabase("payers-" + std::to_string(db.persons));
        const auto start = std::chrono::steady_clock::now();
        fill(db.path, db.persons);
        std::printf("filled %d persons in %.2f s\n", db.persons, SecondsSince(start));
        db.floor = std::make_unique<Floor>(db.path);
    }
    TExportSession session;
    std::vector<std::pair<std::string, TComparison>> overFloor, growth;
    for (bool byNumber : {false, true}) {
        const std::string key = byNumber ? "egn" : "name";
        for (TSizedDatabase& db : dbs) {
            const std::string size = db.persons == 1000 ? "1k" : "200k";
            overFloor.emplace_back(key + "_" + size,
                                   CompareAbba(options, LibrarySide(session, db, byNumber, count, "library"),
                                               FloorSide(db, byNumber, count, "floor")));
            PrintComparison("InsertPayer by cleared " + key + ", " + std::to_string(db.persons) + " persons",
                            overFloor.back().second, count);
        }
    }
    for (bool byNumber : {false, true}) {
        const std::string key = byNumber ? "egn" : "name";
        growth.emplace_back("growth_" + key,
                            CompareAbba(options, LibrarySide(session, dbs[1], byNumber, count, "library-200k"),
                                        LibrarySide(session, dbs[0], byNumber, count, "library-1k")));
        PrintComparison("library growth 1k -> 200k persons, by cleared " + key, growth.back().second, count);
        const TComparison floorGrowth = CompareAbba(options, FloorSide(dbs[1], byNumber, count, "floor-200k"),
                                                    FloorSide(dbs[0], byNumber, count, "floor-1k"));
        PrintComparison("floor growth 1k -> 200k persons, by cleared " + key, floorGrowth, count);
    }
    session.close();
    const TComparison* worstGrowth = nullptr;
    for (const auto& [name, c] : growth)
        if (c.compared && (!worstGrowth || c.median() > worstGrowth->median())) worstGrowth = &c;
    std::string extra = worstGrowth ? FigureText("growth", *worstGrowth) : "growth=none";
    for (const auto& [name, c] : growth)
        if (c.compared) extra += " " + FigureText(name, c);
    extra += " lookups=" + std::to_string(count);
    std::printf("reproduce: build/bench/plexa-bench payer-lookup%s\n", options.commandTail().c_str());
    PrintResult("payer-lookup", overFloor, extra);
    for (TSizedDatabase& db : dbs) db.floor.reset();
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "payer-lookup: %s\n", e.what());
    return 1;
}

}  // namespace plexa::bench
