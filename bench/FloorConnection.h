#pragma once
// The floor's own attachment through the Firebird client API: what every
// benchmark compares the library with. It attaches as the library does
// (an embedded file or a database on the server, dialect 1, WIN1251) and
// starts transactions with the library's settings, so that a floor differs
// from the library only in the library's own work.
#include <firebird/Interface.h>
#include <ibase.h>

#include <string>

namespace plexa::bench {

inline Firebird::IMaster* master() { return Firebird::fb_get_master_interface(); }

// Runs what a floor's destructor ends (a statement freed, an attachment
// detached): a failure there, after a run that failed or with the server
// gone, has no one left to report to, and the process ends soon after.
template <typename End>
void EndQuietly(End&& end) noexcept {
    try {
        end();
    } catch (const Firebird::FbException&) {
    }
}

struct FloorConnection {
    Firebird::ThrowStatusWrapper st{master()->getStatus()};
    Firebird::IProvider* provider = master()->getDispatcher();
    Firebird::IAttachment* att = nullptr;

    // An embedded file by its path, or "host/port:path" on a server with the
    // login's password.
    explicit FloorConnection(const std::string& path, const std::string& user = "SYSDBA",
                             const std::string& password = {}) {
        using Firebird::IXpbBuilder;
        IXpbBuilder* dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, user.c_str());
        if (!password.empty()) dpb->insertString(&st, isc_dpb_password, password.c_str());
        dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1251");
        dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
        att = provider->attachDatabase(&st, path.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        dpb->dispose();
    }
    ~FloorConnection() {
        EndQuietly([&] { att->detach(&st); });
        provider->release();
        st.dispose();
    }
    FloorConnection(const FloorConnection&) = delete;
    FloorConnection& operator=(const FloorConnection&) = delete;

    // What the library starts for work that writes: read committed, record
    // versions, waiting on locks.
    Firebird::ITransaction* startReadWrite() {
        static constexpr unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                                isc_tpb_rec_version, isc_tpb_wait};
        return att->startTransaction(&st, sizeof tpb, tpb);
    }
    // What the library starts for a select outside a transaction: the same,
    // read-only.
    Firebird::ITransaction* startReadOnly() {
        static constexpr unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                                isc_tpb_rec_version, isc_tpb_wait};
        return att->startTransaction(&st, sizeof tpb, tpb);
    }
};

}  // namespace plexa::bench
