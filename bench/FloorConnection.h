#pragma once
// The floor's own attachment through the Firebird client API: what every
// benchmark compares the library with.
#include <firebird/Interface.h>
#include <ibase.h>

#include <string>

namespace plexa::bench {

inline Firebird::IMaster* master() { return Firebird::fb_get_master_interface(); }

struct FloorConnection {
    Firebird::ThrowStatusWrapper st{master()->getStatus()};
    Firebird::IProvider* provider = master()->getDispatcher();
    Firebird::IAttachment* att = nullptr;

    // The embedded file, dialect 1, WIN1251.
    explicit FloorConnection(const std::string& path) {
        using Firebird::IXpbBuilder;
        IXpbBuilder* dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1251");
        dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
        att = provider->attachDatabase(&st, path.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        dpb->dispose();
    }
    ~FloorConnection() {
        att->detach(&st);
        provider->release();
        st.dispose();
    }
    FloorConnection(const FloorConnection&) = delete;
    FloorConnection& operator=(const FloorConnection&) = delete;
};

}  // namespace plexa::bench
