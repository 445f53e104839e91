// Helpers of the instrument-window tests.
#pragma once

#include <QFile>
#include <QString>

#include "core/ErrorLog.h"
#include "support/ScriptedUi.h"

namespace trevio::test {

// True when an error entry holding this text was written to Error.log or
// shown in a message box.
inline bool loggedOrShown(const ScriptedUi& ui, const QString& text) {
    QFile log(errorLogPath());
    if (log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).contains(text)) return true;
    for (const auto& m : ui.messages())
        if (m.text.contains(text)) return true;
    return false;
}

}  // namespace trevio::test
