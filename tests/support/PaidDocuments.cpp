/*
 * Fills a database with paid documents in bulk and refreshes its index statistics, in both cases
 * by running a Firebird execute block on the server. FillPaidDocuments splits the requested count
 * into batches, FillBlock writes the block for one batch, and RunBlock runs it in a transaction of
 * its own. RefreshIndexStatistics takes its block from a script file and sends it through the same
 * RunBlock.
 */
#include "support/PaidDocuments.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "data/TransactionScope.h"

namespace plexa::test {
namespace {

// The block numbers its rows from the generators, as the library's own
// inserts do, so that the library's later documents follow them.
std::string FillBlock(int32_t documents) {
    // The counter k starts at 0 in every block, so the first pass always creates a payer before a
    // document needs one, and IN_PKONUM restarts at 1 with each batch. Tax ids cycle through 1, 2,
    // 3. The generated toid, inid and tid tie the rows of one document together, so a changed key
    // must be changed in each insert that uses it. Amounts are 10 throughout, which keeps order,
    // document, line and taking in balance.
    return "execute block as "
           "declare k integer = 0; declare payer integer; declare tax integer; "
           "declare toid integer; declare inid integer; declare tid integer; "
           "begin "
           "while (k < " + std::to_string(documents) + ") do begin "
           "  if (mod(k, 10) = 0) then begin "
           "    payer = gen_id(PER_ID_GEN, 1); "
           "    insert into PERSONS (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN) "
           "      values (:payer, 1, 'T', 'Payer ' || :payer, lpad(:payer, 10, '0')); "
           "  end "
           "  tax = mod(k, 3) + 1; "
           "  toid = gen_id(TO_ID_GEN, 1); inid = gen_id(IN_ID_GEN, 1); tid = gen_id(TAKINGID_GEN, 1); "
           "  insert into TAXORDERS (TO_ID, TO_TAXID, TO_PERID, TO_PRICE, TO_VALIDDATE, TO_MUSTPAYDATE, "
           "    TO_NO, TO_TEXT, TO_DOCID, TO_PAID) "
           "    values (:toid, :tax, :payer, 10, '2099-01-01', '2024-06-30', 0, 'Paid order', :inid, 'T'); "
           "  insert into INVOICES (IN_ID, IN_PERID, IN_PAYTYPE, IN_PAYSUM, IN_PAYCLEARSUM, IN_PAYWAY, "
           "    IN_PAYTEXT, IN_PERNAME, IN_PAYDATE, IN_REALPAYDATE, IN_OPERATORID, IN_PKONUM, IN_REAL, IN_ANUL) "
           "    values (:inid, :payer, 'T', 10, 10, 'C', 'Paid', 'Payer ' || :payer, "
           "      '2024-03-05', '2024-03-05', 1, :k + 1, 'T', 'A'); "
           "  insert into INDETAIL (ID_ID, ID_NO, ID_VID, ID_SUM, ID_ALL, ID_TEXT, ID_ACCNO, ID_PARTNO, ID_BIN, "
           "    ID_REAL) values (:inid, 1, :toid, 10, 10, 'Paid order', '7301', '441400', '1001', 'T'); "
           "  insert into TAKING (T_ID, T_TTID, T_APPCODE, T_APPID1, T_DUTYSUM, T_PERSONID, T_REASON) "
           "    values (:tid, 1, 'P', :toid, 10, :payer, 'Paid order'); "
           "  insert into PAYTAKING (PT_ID, PT_NUM, PT_EXPECTEDSUM) values (:tid, 0, 10); "
           "  insert into PAYTAKING (PT_ID, PT_NUM, PT_PAYSUM, PT_INID, PT_PAYSTATUS) "
           "    values (:tid, 1, 10, :inid, 0); "
           "  insert into TAKINGTAXORDER (TTO_TID, TTO_TOID) values (:tid, :toid); "
           "  k = k + 1; "
           "end "
           "end";
}

// The block is run as it is: its :names are its own variables, not
// parameters of the data layer.
void RunBlock(data::TSimpleDatabase& db, const std::string& block) {
    data::RunInTransaction(db, [&] { db.connection().prepare(block).run({}, nullptr); });
}

}  // namespace

void FillPaidDocuments(data::TSimpleDatabase& db, int32_t documents, int32_t batch) {
    // With 25 documents and a batch of 17, the batch rounds down to 10 and the blocks hold 10, 10
    // and 5. The lower bound of 10 keeps the loop advancing when batch is below ten, even zero. A
    // count of zero or less runs nothing.
    for (int32_t done = 0; done < documents;) {
        // Whole tens, so that every payer has ten documents.
        const int32_t now = std::min(std::max(batch / 10 * 10, 10), documents - done);
        RunBlock(db, FillBlock(now));
        done += now;
    }
}

void RefreshIndexStatistics(data::TSimpleDatabase& db, const std::string& schemaDir) {
    // The block of the schema's own script, without the script's terminator.
    std::ifstream file(schemaDir + "/statistics.sql");
    // A file that cannot be opened leaves this text empty, so it ends in the same exception as a
    // script without the block.
    std::stringstream text;
    text << file.rdbuf();
    const std::string script = text.str();
    const std::size_t begin = script.find("EXECUTE BLOCK");
    // When begin is npos this search also yields npos, so both results can be checked together
    // afterwards.
    const std::size_t end = script.find("END^", begin);
    if (begin == std::string::npos || end == std::string::npos)
        throw std::runtime_error("no statistics block in " + schemaDir + "/statistics.sql");
    // The 3 keeps END and leaves out the ^: with begin at 40 and end at 200, 163 characters are
    // taken, up to position 202.
    RunBlock(db, script.substr(begin, end + 3 - begin));
}

}  // namespace plexa::test
