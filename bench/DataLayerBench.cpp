// data-layer: a parameterised single-row select by primary key and single-row
// inserts in one transaction, through TSimpleManager / TSimpleQuery, against
// the same statements prepared once and run through the client API directly.
#include <firebird/Interface.h>
#include <ibase.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "BenchCommon.h"
#include "FloorConnection.h"
#include "data/SimpleManager.h"

namespace plexa::bench {
namespace {

using namespace Firebird;
using Clock = std::chrono::steady_clock;

constexpr const char* kSelect = "select ID, NAME, AMOUNT from BENCH where ID = ?";
constexpr const char* kInsert = "insert into BENCH2 (ID, NAME, AMOUNT) values (?, ?, ?)";

void runDdl(const std::string& path) {
    data::TSimpleDatabase db(data::dtFirebird);
    db.setUserName("SYSDBA");
    db.setDatabase(path);
    if (!db.connect()) throw std::runtime_error(db.lastError());
    for (const char* sql : {"create table BENCH (ID integer not null primary key, NAME varchar(60), AMOUNT double precision)",
                            "create table BENCH2 (ID integer not null primary key, NAME varchar(60), AMOUNT double precision)"})
        db.connection().prepare(sql).run({}, nullptr);
    db.startTransaction();
    data::TSimpleParam id("ID"), name("NAME"), amount("AMOUNT");
    auto& insert = db.connection().prepare("insert into BENCH (ID, NAME, AMOUNT) values (?, ?, ?)");
    for (int i = 1; i <= 1000; ++i) {
        id.setAsInteger(i);
        name.setAsString("name " + std::to_string(i));
        amount.setAsFloat(i * 1.25);
        insert.run({&id, &name, &amount}, nullptr);
    }
    db.commit();
}

// The floor: the client API with hand-made messages, prepared once.
struct Floor : FloorConnection {

    explicit Floor(const std::string& path) : FloorConnection(path) {
    }
    double selects(int count) {
        ITransaction* tra = att->startTransaction(&st, 0, nullptr);
        IStatement* stmt = att->prepare(&st, tra, 0, kSelect, 1, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* in = stmt->getInputMetadata(&st);
        IMessageMetadata* out = stmt->getOutputMetadata(&st);
        std::vector<unsigned char> inBuf(in->getMessageLength(&st)), outBuf(out->getMessageLength(&st));
        const unsigned idOff = in->getOffset(&st, 0), idNull = in->getNullOffset(&st, 0);
        tra->commit(&st);
        double checksum = 0;
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            ITransaction* t = att->startTransaction(&st, 0, nullptr);
            const int32_t id = 1 + i % 1000;
            std::memcpy(&inBuf[idOff], &id, 4);
            std::memset(&inBuf[idNull], 0, 2);
            IResultSet* rs = stmt->openCursor(&st, t, in, inBuf.data(), out, 0);
            while (rs->fetchNext(&st, outBuf.data()) == IStatus::RESULT_OK) {
                double amount;
                std::memcpy(&amount, &outBuf[out->getOffset(&st, 2)], 8);
                checksum += amount;
            }
            rs->close(&st);
            t->commit(&st);
        }
        const double seconds = SecondsSince(start);
        in->release();
        out->release();
        stmt->free(&st);
        if (checksum <= 0) throw std::runtime_error("floor select read nothing");
        return seconds;
    }

    double inserts(int count, int firstId) {
        ITransaction* tra = att->startTransaction(&st, 0, nullptr);
        IStatement* stmt = att->prepare(&st, tra, 0, kInsert, 1, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* in = stmt->getInputMetadata(&st);
        std::vector<unsigned char> buf(in->getMessageLength(&st));
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            const int32_t id = firstId + i;
            const std::string name = "name " + std::to_string(id);
            const double amount = id * 0.5;
            std::memcpy(&buf[in->getOffset(&st, 0)], &id, 4);
            const uint16_t len = static_cast<uint16_t>(name.size());
            std::memcpy(&buf[in->getOffset(&st, 1)], &len, 2);
            std::memcpy(&buf[in->getOffset(&st, 1) + 2], name.data(), len);
            std::memcpy(&buf[in->getOffset(&st, 2)], &amount, 8);
            for (unsigned k = 0; k < 3; ++k) std::memset(&buf[in->getNullOffset(&st, k)], 0, 2);
            stmt->execute(&st, tra, in, buf.data(), nullptr, nullptr);
        }
        tra->commit(&st);
        const double seconds = SecondsSince(start);
        in->release();
        stmt->free(&st);
        return seconds;
    }
};

struct Library {
    data::TSimpleManager manager{data::dtFirebird};
    explicit Library(const std::string& path) {
        manager.database().setUserName("SYSDBA");
        manager.database().setDatabase(path);
        if (!manager.database().connect()) throw std::runtime_error(manager.database().lastError());
    }

    double selects(int count) {
        double checksum = 0;
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            data::TPooledQuery q(manager, "BenchSelect");
            q->reset();
            q->paramByName("ID").setAsInteger(1 + i % 1000);
            data::TDataSet& rows = *q->run("select ID, NAME, AMOUNT from BENCH where ID = :ID", true);
            for (; !rows.eof(); rows.next()) checksum += rows.fieldByName("AMOUNT").asFloat();
        }
        const double seconds = SecondsSince(start);
        if (checksum <= 0) throw std::runtime_error("library select read nothing");
        return seconds;
    }

    double inserts(int count, int firstId) {
        const auto start = Clock::now();
        manager.database().startTransaction();
        for (int i = 0; i < count; ++i) {
            data::TPooledQuery q(manager, "BenchInsert");
            q->reset();
            const int id = firstId + i;
            q->paramByName("ID").setAsInteger(id);
            q->paramByName("NAME").setAsString("name " + std::to_string(id));
            q->paramByName("AMOUNT").setAsFloat(id * 0.5);
            q->run("insert into BENCH2 (ID, NAME, AMOUNT) values (:ID, :NAME, :AMOUNT)", false);
        }
        manager.database().commit();
        return SecondsSince(start);
    }
};

}  // namespace

std::string CreateBenchDatabase(const std::string& name) {
    const std::string folder = "/tmp/plexa-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name + ".fdb";
    ThrowStatusWrapper st(master()->getStatus());
    IProvider* provider = master()->getDispatcher();
    IXpbBuilder* dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
    dpb->insertString(&st, isc_dpb_set_db_charset, "WIN1251");
    dpb->insertInt(&st, isc_dpb_page_size, 8192);
    IAttachment* att = provider->createDatabase(&st, path.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    att->detach(&st);
    provider->release();
    st.dispose();
    return path;
}

int RunDataLayer(int argc, char** argv) {
    int count = 10000;
    for (int i = 0; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rows") == 0) count = std::max(1, std::atoi(argv[i + 1]));
    const std::string path = CreateBenchDatabase("data-layer");
    runDdl(path);
    double floorSelect = 1e9, floorInsert = 1e9, libSelect = 1e9, libInsert = 1e9;
    // Alternate the two sides and keep each side's best of three rounds, so
    // that cache warm-up and a busy moment of the machine favour neither.
    int nextId = 1;
    for (int round = 0; round < 3; ++round) {
        {
            Floor floor(path);
            floorSelect = std::min(floorSelect, floor.selects(count));
            floorInsert = std::min(floorInsert, floor.inserts(count, nextId));
            nextId += count;
        }
        {
            Library lib(path);
            libSelect = std::min(libSelect, lib.selects(count));
            libInsert = std::min(libInsert, lib.inserts(count, nextId));
            nextId += count;
        }
    }
    const double selectRatio = libSelect / floorSelect, insertRatio = libInsert / floorInsert;
    std::printf("select by key x%d: library %.3f s, floor %.3f s, ratio %.3f\n", count, libSelect, floorSelect,
                selectRatio);
    std::printf("insert in one transaction x%d: library %.3f s, floor %.3f s, ratio %.3f\n", count, libInsert,
                floorInsert, insertRatio);
    std::printf("reproduce: build/bench/plexa-bench data-layer --rows %d\n", count);
    std::printf("RESULT data-layer ratio=%.3f select=%.3f insert=%.3f\n", std::max(selectRatio, insertRatio),
                selectRatio, insertRatio);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    return 0;
}

}  // namespace plexa::bench
