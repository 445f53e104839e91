// The names a model's window uses in the connection layer's and the serial
// transport's error-log texts, and whether its link close restarts the
// acquisition. One row per model tag; the windows share one design.
#pragma once

#include <QString>

namespace trevio {

struct LinkProfile {
    QString modelTag;        // "QVDarvo"; the word after "of Modul " in the exchange heads
    QString formName;        // "frmQVDarvo"; after "of Formular " in the window's traps
    QString comCloseForm;    // form named in the trap of fnc_Com_close
    QString comExchangeForm; // form named in the traps of fnc_com_Sendcmd/Sendtxt/Sendbyte
    QString errorListForm;   // form named in the head of the close's error-list entry
    int modelIdText = 0;     // string-table number of the window's sModelId
    bool restartOnClose = true;       // the close runs fnc_SetInstStart
    bool plainExchangeHeads = false;  // query write/read failures without "Write "/"Read "
};

// The row of a model tag ("QVDarvo", "QVBorla_2", ...); an unknown tag gets
// the QVDarvo row with its own tag and form name.
LinkProfile linkProfileFor(const QString& modelTag);

}  // namespace trevio
