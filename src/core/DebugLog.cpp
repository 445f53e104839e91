// The debug log entry point of the module Global.
#include "core/DebugLog.h"

#include "core/ErrorTrap.h"

namespace trevio {

namespace {

DebugLogSink*& sink() {
    static DebugLogSink* current = nullptr;
    return current;
}

}  // namespace

void setDebugLogSink(DebugLogSink* s) { sink() = s; }

void debugLogAppendRaw(const QString& text) {
    if (DebugLogSink* target = sink()) target->appendToOpenLog(text);
}

void debugLogShow() {
    if (DebugLogSink* target = sink()) target->showLog();
}

QString debugHexDump(const QString& sText) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(sText.size() * 3);
    auto addByte = [&](unsigned b) {
        out += QLatin1Char(kHex[(b >> 4) & 0xF]);
        out += QLatin1Char(kHex[b & 0xF]);
        out += QLatin1Char(' ');
    };
    const qsizetype n = sText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = sText.at(i).unicode();
        if (c < 0x100) {
            addByte(c);
            continue;
        }
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && sText.at(i + 1).isLowSurrogate()) width = 2;
        for (const char b : QStringView(sText).mid(i, width).toUtf8()) addByte(static_cast<unsigned char>(b));
        i += width - 1;
    }
    return out;
}

void subViewDebugInfo(const QString& sLabel, const QString& sText, bool boTimeInfo) {
    TrapSite site = globalSite(QStringLiteral("subViewDebugInfo"));
    errorTrapVoid(site, [&] {
        DebugLogSink* target = sink();
        if (!target) return;
        if (!boTimeInfo && target->dropsUntimedEntries()) return;
        target->appendEntry(sLabel + sText + QStringLiteral("  ->  ") + debugHexDump(sText) + QStringLiteral("\r\n"));
    });
}

}  // namespace trevio
