// The fields of the settings record by name: one accessor per field, the
// reference and math trace fields by trace ("dSignal_Ref3_YPos" is element 3
// of the reference records' dSignal_YPos). The file tables address the record
// through it.
#pragma once

#include <QString>
#include <cstdint>
#include <variant>

#include "settings/SettingsRecord.h"

namespace trevio {

// A field of one record, ready to read or write.
using MemberSlot = std::variant<bool*, double*, int16_t*, int32_t*, QString*>;

class SettingsMember {
public:
    using Named = std::variant<bool SettingsRecord::*, double SettingsRecord::*, int16_t SettingsRecord::*,
                               int32_t SettingsRecord::*, QString SettingsRecord::*>;
    using TraceField = std::variant<bool TraceRecord::*, double TraceRecord::*, int16_t TraceRecord::*,
                                    int32_t TraceRecord::*>;
    enum class Traces { None, Ref, Math };

    SettingsMember(QString name, Named field) : name_(std::move(name)), named_(field) {}
    SettingsMember(QString name, Traces traces, int number, TraceField field)
        : name_(std::move(name)), traces_(traces), number_(number), traceField_(field) {}

    const QString& name() const { return name_; }
    MemberSlot slot(SettingsRecord& record) const;
    // The field holds a value read (from a file) from now on.
    void markRead(SettingsRecord& record) const;

private:
    QString name_;
    Traces traces_ = Traces::None;
    int number_ = 0;
    Named named_{};
    TraceField traceField_{};
};

// The field of that name, the case of the letters ignored; nullptr when the
// record has none.
const SettingsMember* findSettingsMember(const QString& name);

}  // namespace trevio
