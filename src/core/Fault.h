// A step that could not be done, as data: the run-time error it met (number
// and description). The plot's views, cursors and mouse give back Faults,
// which the window's plot host writes to the error log once, through its
// OnceLog; the control refresh gives back its own for the settings panel.
#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

#include "core/ErrorTrap.h"

namespace trevio {

struct Fault {
    int number = 0;
    QString cause;
};

// A fault for the log-once memory: the procedure whose trap site logs it,
// the key it is remembered under and the fault (nullopt: the key's fault is
// gone).
struct FaultNote {
    QString procedure;
    QString key;
    std::optional<Fault> fault;
};

// The error entries of one window's plots: a cause is logged once (without a
// message box) for as long as it stays.
class OnceLog {
public:
    // Logs the failure under key unless the key's last failure had the same
    // cause; nullopt forgets the key.
    void note(const TrapSite& site, const QString& key, const std::optional<Fault>& fault);

private:
    QHash<QString, QString> logged_;
};

}  // namespace trevio
