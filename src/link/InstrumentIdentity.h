// What a window knows of the instrument it is connected to: the five fields
// of the last identification reply, the whole reply (the context text of the
// window's error-log entries) and the plot title. Stored in the file's
// "head" table.
#pragma once

#include <QString>

namespace trevio {

struct InstrumentIdentity {
    QString sManufactor;  // 80 characters each
    QString sInstrument;
    QString sSerial;
    QString sHardware;
    QString sFirmware;
    QString sInstrumentInfo = QStringLiteral("No Instrumentinfo");  // 160 characters
    QString sTitle;                                                // 80 characters
};

// A fixed-length text field: cut to width or padded with blanks.
inline QString fixedField(const QString& text, int width) {
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

}  // namespace trevio
