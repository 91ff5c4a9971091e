// data-layer: a parameterised single-row select by primary key, each in a
// read-only transaction of its own, and single-row inserts in one read-write
// transaction, through TSimpleManager / TSimpleQuery, against the same
// statements in the same transactions, prepared once and run through the
// client API directly.
#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "AbbaRunner.h"
#include "BenchCommon.h"
#include "ExportSession.h"
#include "FloorConnection.h"
#include "data/SimpleManager.h"

namespace plexa::bench {
namespace {

using namespace Firebird;

// The floor addresses these by position: input 0 is ID, output 2 is AMOUNT. The texts in Library
// use named parameters but must otherwise stay the same, or the two sides do different work.
constexpr const char* kSelect = "select ID, NAME, AMOUNT from BENCH where ID = ?";
constexpr const char* kInsert = "insert into BENCH2 (ID, NAME, AMOUNT) values (?, ?, ?)";

// Builds both tables and fills BENCH with keys 1 to 1000, leaving BENCH2 empty for the timed
// inserts. It has to finish before a Floor is built, whose constructor prepares statements on both
// tables.
void runDdl(const std::string& path) {
    data::TSimpleDatabase db(data::dtFirebird);
    db.setUserName("SYSDBA");
    db.setDatabase(path);
    if (!db.connect()) throw std::runtime_error(db.lastError());
    // The tables are created ahead of the transaction that fills BENCH, since Firebird lets
    // statements use a new table once its creation is committed.
    for (const char* sql : {"create table BENCH (ID integer not null primary key, NAME varchar(60), AMOUNT double precision)",
                            "create table BENCH2 (ID integer not null primary key, NAME varchar(60), AMOUNT double precision)"})
        db.connection().prepare(sql).run({}, nullptr);
    db.startTransaction();
    data::TSimpleParam id("ID"), name("NAME"), amount("AMOUNT");
    auto& insert = db.connection().prepare("insert into BENCH (ID, NAME, AMOUNT) values (?, ?, ?)");
    // The keys match the range both selects cycle through, and the amounts are all positive, which
    // their checksum test relies on. The statement and the three parameter objects are reused for
    // each row.
    for (int i = 1; i <= 1000; ++i) {
        id.setAsInteger(i);
        name.setAsString("name " + std::to_string(i));
        amount.setAsFloat(i * 1.25);
        insert.run({&id, &name, &amount}, nullptr);
    }
    db.commit();
}

// The floor: the client API with hand-made messages, prepared once, in the
// library's transactions: a read-only one per select, one read-write one
// around the inserts.
struct Floor : FloorConnection {
    // Set in the constructor and given back in the destructor, which runs before the base class
    // detaches the connection they belong to.
    IStatement* select = nullptr;
    IStatement* insert = nullptr;
    IMessageMetadata* selectIn = nullptr;
    IMessageMetadata* selectOut = nullptr;
    IMessageMetadata* insertIn = nullptr;

    // Firebird needs a transaction to prepare in, but the prepared statements outlive it: it is
    // committed at once and the timed loops run them in transactions of their own. The 1 is the
    // SQL dialect, the same one the connection is opened with, and the length 0 means that the
    // text ends at its null character.
    explicit Floor(const std::string& path) : FloorConnection(path) {
        ITransaction* tra = startReadWrite();
        select = att->prepare(&st, tra, 0, kSelect, 1, IStatement::PREPARE_PREFETCH_METADATA);
        insert = att->prepare(&st, tra, 0, kInsert, 1, IStatement::PREPARE_PREFETCH_METADATA);
        tra->commit(&st);
        selectIn = select->getInputMetadata(&st);
        selectOut = select->getOutputMetadata(&st);
        insertIn = insert->getInputMetadata(&st);
    }
    ~Floor() {
        for (IMessageMetadata* m : {selectIn, selectOut, insertIn}) m->release();
        for (IStatement* s : {select, insert}) s->free(&st);
    }

    // Each select pays for a transaction start, a cursor and a commit, as on the library's side.
    // The buffers and field offsets are worked out once before the loop, so the loop holds little
    // besides client calls.
    void selects(int count) {
        std::vector<unsigned char> inBuf(selectIn->getMessageLength(&st)), outBuf(selectOut->getMessageLength(&st));
        const unsigned idOff = selectIn->getOffset(&st, 0), idNull = selectIn->getNullOffset(&st, 0);
        const unsigned amountOff = selectOut->getOffset(&st, 2);
        double checksum = 0;
        for (int i = 0; i < count; ++i) {
            ITransaction* t = startReadOnly();
            // Cycles through the filled keys: i = 0 reads 1, i = 999 reads 1000 and i = 1000 reads
            // 1 again. With the default 10000 rows each key is read ten times.
            const int32_t id = 1 + i % 1000;
            std::memcpy(&inBuf[idOff], &id, 4);
            // The null indicator is a two-byte field of the message; zero marks the value as
            // present.
            std::memset(&inBuf[idNull], 0, 2);
            IResultSet* rs = select->openCursor(&st, t, selectIn, inBuf.data(), selectOut, 0);
            // A primary key matches one row, so the loop body runs once and a second fetch reports
            // the end of the data.
            while (rs->fetchNext(&st, outBuf.data()) == IStatus::RESULT_OK) {
                double amount;
                std::memcpy(&amount, &outBuf[amountOff], 8);
                checksum += amount;
            }
            // On success close and commit also release their interfaces, so no separate release
            // follows.
            rs->close(&st);
            t->commit(&st);
        }
        // The sum makes the loop use what it read. As each amount is above zero, a sum of zero
        // means that no row came back, and the timing would be worthless.
        if (checksum <= 0) throw std::runtime_error("floor select read nothing");
    }

    // Writes keys firstId to firstId + count - 1 in one transaction whose start and commit both
    // fall inside the timed sample. None of these keys may exist in BENCH2 yet, as ID is its
    // primary key.
    void inserts(int count, int firstId) {
        std::vector<unsigned char> buf(insertIn->getMessageLength(&st));
        unsigned offset[3], nullOffset[3];
        for (unsigned k = 0; k < 3; ++k) {
            offset[k] = insertIn->getOffset(&st, k);
            nullOffset[k] = insertIn->getNullOffset(&st, k);
        }
        ITransaction* tra = startReadWrite();
        for (int i = 0; i < count; ++i) {
            const int32_t id = firstId + i;
            const std::string name = "name " + std::to_string(id);
            const double amount = id * 0.5;
            std::memcpy(&buf[offset[0]], &id, 4);
            // A VARCHAR travels as a two-byte length followed by its bytes: `name 42` is stored as
            // 7 and then seven characters. Even a ten-digit id makes 15 characters, well within
            // the column's 60.
            const uint16_t len = static_cast<uint16_t>(name.size());
            std::memcpy(&buf[offset[1]], &len, 2);
            std::memcpy(&buf[offset[1] + 2], name.data(), len);
            std::memcpy(&buf[offset[2]], &amount, 8);
            for (unsigned k = 0; k < 3; ++k) std::memset(&buf[nullOffset[k]], 0, 2);
            insert->execute(&st, tra, insertIn, buf.data(), nullptr, nullptr);
        }
        tra->commit(&st);
    }
};

// The same work through the library, on an attachment of its own to the same database. Ids, names,
// amounts and transaction bounds mirror Floor, so a change to one side's loop needs the same
// change in the other.
struct Library {
    data::TSimpleManager manager{data::dtFirebird};
    explicit Library(const std::string& path) {
        manager.database().setUserName("SYSDBA");
        manager.database().setDatabase(path);
        if (!manager.database().connect()) throw std::runtime_error(manager.database().lastError());
    }

    void selects(int count) {
        double checksum = 0;
        for (int i = 0; i < count; ++i) {
            // The query object is obtained and given up in each pass, so that cost belongs to the
            // measured operation. It has to stay alive while `rows`, a reference got through it,
            // is being read.
            data::TPooledQuery q(manager, "BenchSelect");
            q->reset();
            q->paramByName("ID").setAsInteger(1 + i % 1000);
            data::TDataSet& rows = *q->run("select ID, NAME, AMOUNT from BENCH where ID = :ID", true);
            for (; !rows.eof(); rows.next()) checksum += rows.fieldByName("AMOUNT").asFloat();
        }
        if (checksum <= 0) throw std::runtime_error("library select read nothing");
    }

    void inserts(int count, int firstId) {
        // One explicit transaction spans all the rows, matching the single one in Floor::inserts.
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
    }
};

}  // namespace

// Creates the file and detaches again, leaving it for the later connections to open. Dialect and
// character set agree with what FloorConnection asks for. The name has to be new within the run's
// folder, because no overwrite is requested and Firebird then refuses an existing file.
std::string CreateBenchDatabase(const std::string& name) {
    const std::string path = BenchFolder() + "/" + name + ".fdb";
    ThrowStatusWrapper st(master()->getStatus());
    IProvider* provider = master()->getDispatcher();
    IXpbBuilder* dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
    dpb->insertString(&st, isc_dpb_set_db_charset, "WIN1251");
    dpb->insertInt(&st, isc_dpb_page_size, 8192);
    IAttachment* att = provider->createDatabase(&st, path.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    // The parameter block is disposed of after createDatabase has read its buffer, and the status
    // object goes last because the detach still reports through it.
    dpb->dispose();
    att->detach(&st);
    provider->release();
    st.dispose();
    return path;
}

// The handler belongs to the whole function, so a standard exception from the options, the setup
// or a sample ends in one line on stderr and exit code 1.
int RunDataLayer(int argc, char** argv) try {
    const TBenchOptions options(argc, argv);
    const int count = options.intValue("--rows", 10000);
    const std::string path = CreateBenchDatabase("data-layer");
    runDdl(path);
    TComparison select, insert;
    {
        // The inner block closes both connections before the results are printed. `floor` needs
        // the tables runDdl made, since it prepares on construction.
        Floor floor(path);
        Library library(path);
        select = CompareAbba(options, {"library", [&] { library.selects(count); }},
                             {"floor", [&] { floor.selects(count); }});
        // Both sides insert into the same table, taking the next keys in turn.
        int nextId = 1;
        // Each sample, warm-ups included, gets a fresh key range, because no rows are deleted
        // between samples. With 10000 rows the warm-ups start at 1 and 10001 and the first counted
        // sample at 20001; 7 rounds make 30 samples and 300000 rows.
        auto take = [&] {
            const int first = nextId;
            nextId += count;
            return first;
        };
        insert = CompareAbba(options, {"library", [&] { library.inserts(count, take()); }},
                             {"floor", [&] { floor.inserts(count, take()); }});
    }
    // `count` is the number of operations in one sample, so it has to be the same number the
    // lambdas above pass on.
    PrintComparison("select by key, a read-only transaction each", select, count);
    PrintComparison("insert, all in one transaction", insert, count);
    std::printf("reproduce: build/bench/plexa-bench data-layer%s\n", options.commandTail().c_str());
    PrintResult("data-layer", {{"select", select}, {"insert", insert}}, "rows=" + std::to_string(count));
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "data-layer: %s\n", e.what());
    return 1;
}

}  // namespace plexa::bench
