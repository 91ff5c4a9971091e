// payer-lookup: registering a natural person that already exists, found by
// its cleared name and by its cleared personal number, in a Persons table of
// a thousand rows and of two hundred thousand rows. With the lookups served
// by indexes the time per registration hardly grows with the table. The
// library (PersonTasks::CheckPerson: lookup, read and update of the row in
// one transaction) runs beside its floor, the same three statements prepared
// once and run through the client API directly.
#include <firebird/Interface.h>
#include <ibase.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "FloorConnection.h"
#include "data/ConnectionFactory.h"
#include "data/strAndcode.h"
#include "payers/uPersonTasks.h"

namespace plexa::bench {
namespace {

using namespace Firebird;
using Clock = std::chrono::steady_clock;

// The person every lookup finds; the filler rows never clear to the same
// name or number.
constexpr const char* kTargetName = "Target Person Ivanov";
constexpr const char* kTargetNameTyped = "target-person  ivanov.";
constexpr const char* kTargetEgn = "6503151231";

std::string schemaDir() {
    const char* dir = std::getenv("PLEXA_SCHEMA_DIR");
    return dir && *dir ? dir : PLEXA_SOURCE_DIR "/db/firebird";
}

std::string createSchemaDatabase(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name + ".fdb";
    std::filesystem::remove(path);
    const std::string command =
        "bash '" + schemaDir() + "/create-db.sh' '" + path + "' >'" + path + ".log' 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot create " + path + ", see its .log");
    return path;
}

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
        ITransaction* tra = att->startTransaction(&st, 0, nullptr);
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
        ITransaction* tra = att->startTransaction(&st, 0, nullptr);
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

    double run(bool byNumber, int count) {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i)
            if (registerOnce(kTargetNameTyped, byNumber ? kTargetEgn : "") == 0)
                throw std::runtime_error("floor found nobody");
        return SecondsSince(start) / count;
    }
};

double libraryRun(bool byNumber, int count) {
    // The same cleared name both ways, so that either lookup keeps finding
    // the person the other one rewrote.
    const std::string name = kTargetNameTyped;
    const std::string egn = byNumber ? kTargetEgn : "";
    int found = -1;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const int id = payers::PersonTasks::CheckPerson(name, egn, "Sofia", "Lipa 1", "0888", "", "", "", "");
        if (found >= 0 && id != found) throw std::runtime_error("the library made a new person");
        found = id;
    }
    return SecondsSince(start) / count;
}

struct Figures {
    double libName = 1e9, libEgn = 1e9, floorName = 1e9, floorEgn = 1e9;
};

Figures measure(const std::string& path, int count) {
    data::OpenLibraryConnection("", 3050, path, "", "SYSDBA");
    Floor floor(path);
    Figures f;
    // Alternate the sides and keep each one's best of three rounds.
    for (int round = 0; round < 3; ++round) {
        f.libName = std::min(f.libName, libraryRun(false, count));
        f.floorName = std::min(f.floorName, floor.run(false, count));
        f.libEgn = std::min(f.libEgn, libraryRun(true, count));
        f.floorEgn = std::min(f.floorEgn, floor.run(true, count));
    }
    data::SetDataManager(nullptr);
    return f;
}

}  // namespace

int RunPayerLookup(int argc, char** argv) try {
    int count = 2000;
    for (int i = 0; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--lookups") == 0) count = std::max(1, std::atoi(argv[i + 1]));
    const std::string folder = "/tmp/plexa-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const int sizes[] = {1000, 200000};
    Figures figures[2];
    for (int k = 0; k < 2; ++k) {
        const std::string path = createSchemaDatabase(folder, "payers-" + std::to_string(sizes[k]));
        const auto start = Clock::now();
        fill(path, sizes[k]);
        std::printf("filled %d persons in %.2f s\n", sizes[k], SecondsSince(start));
        figures[k] = measure(path, count);
    }
    auto us = [](double seconds) { return seconds * 1e6; };
    double worstFloorRatio = 0;
    for (int k = 0; k < 2; ++k) {
        const Figures& f = figures[k];
        std::printf("%6d rows, by cleared name: library %.1f us/lookup, floor %.1f us/lookup, ratio %.3f\n", sizes[k],
                    us(f.libName), us(f.floorName), f.libName / f.floorName);
        std::printf("%6d rows, by cleared EGN:  library %.1f us/lookup, floor %.1f us/lookup, ratio %.3f\n", sizes[k],
                    us(f.libEgn), us(f.floorEgn), f.libEgn / f.floorEgn);
        worstFloorRatio = std::max({worstFloorRatio, f.libName / f.floorName, f.libEgn / f.floorEgn});
    }
    const double nameGrowth = figures[1].libName / figures[0].libName;
    const double egnGrowth = figures[1].libEgn / figures[0].libEgn;
    std::printf("growth 1000 -> 200000 rows: by name %.3f, by EGN %.3f\n", nameGrowth, egnGrowth);
    std::printf("reproduce: build/bench/plexa-bench payer-lookup --lookups %d\n", count);
    std::printf("RESULT payer-lookup ratio=%.3f name=%.3f egn=%.3f library_floor=%.3f\n",
                std::max(nameGrowth, egnGrowth), nameGrowth, egnGrowth, worstFloorRatio);
    std::filesystem::remove_all(folder);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "payer-lookup: %s\n", e.what());
    return 1;
}

}  // namespace plexa::bench
