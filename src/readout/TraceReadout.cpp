#include "readout/TraceReadout.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "core/DebugLog.h"
#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/SafeFile.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/ValueText.h"
#include "core/Version.h"
#include "core/Waits.h"
#include "link/Connection.h"
#include "readout/TraceRow.h"
#include "readout/TraceSinks.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsReadback.h"
#include "settings/SettingsRecord.h"

namespace trevio {

namespace {

int16_t toInt16(double v) {
    const double r = std::nearbyint(v);  // halves to even
    if (!(r >= -32768 && r <= 32767)) throw ProcError(6, QStringLiteral("Overflow"));
    return static_cast<int16_t>(r);
}

QString sourceText(TraceFamily f, int n) {
    switch (f) {
    case TraceFamily::Channel:
        if (n < 200) return QStringLiteral("CH") + QString::number(n);
        return n == 200 ? QStringLiteral("ADD1") : QString();
    case TraceFamily::Reference: return QStringLiteral("RE") + QString::number(n);
    case TraceFamily::Math: return QStringLiteral("MA") + QString::number(n);
    case TraceFamily::Pod: return QStringLiteral("POD1");
    case TraceFamily::Screen: break;  // the screen picture has no trace source
    }
    return QString();
}

// "Signal - " and the date and time in the locale's general date form.
QString signalTitle() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale l = formatLocale();
    const QString t = QStringLiteral("Signal - ") + l.toString(now.date(), QLocale::ShortFormat) +
                      QLatin1Char(' ') + l.toString(now.time(), QLocale::LongFormat);
    return t.leftJustified(80, QLatin1Char(' '), true);
}

// The screen picture: into a new file beside the target, which takes the
// target's place once the last byte is in and on disk. A bitmap shorter than
// its own file header states ("BM" and the file's length, four bytes lowest
// first) is not put in place.
class ScreenFileSink : public BlockSink {
public:
    explicit ScreenFileSink(const QString& path) : path_(path), file_(path) {}
    bool begin(int64_t count) override {
        count_ = count;
        return file_.open();
    }
    void store(int64_t at, const char* b, int64_t n) override {
        for (int64_t i = 0; i < n && at + i < kHeadBytes; ++i)
            if (at + i == head_.size()) head_ += b[i];
        file_.write(QByteArrayView(b, qsizetype(n)));
    }
    bool complete() override {
        if (statedLength() > count_) {
            file_.cancel();
            return false;
        }
        return file_.commit();
    }
    // The picture's length and the length its own header states, when that
    // is more.
    std::optional<std::pair<int64_t, int64_t>> shortfall() const {
        if (statedLength() > count_) return std::pair{count_, statedLength()};
        return std::nullopt;
    }
    // Raises the file's failure as any write's failure is raised; nothing
    // while there is none.
    void raiseFailure() const {
        if (file_.error() != 0) throwWriteFailure(file_.error(), path_);
    }

private:
    static constexpr int kHeadBytes = 6;
    // The length in a bitmap's file header; 0 for anything else.
    int64_t statedLength() const {
        if (head_.size() < kHeadBytes || !head_.startsWith("BM")) return 0;
        int64_t n = 0;
        for (int k = kHeadBytes - 1; k >= 2; --k) n = n * 256 + static_cast<uint8_t>(head_[k]);
        return n;
    }

    QString path_;
    SafeFileWriter file_;
    int64_t count_ = 0;
    QByteArray head_;
};

// Where the window's instrument is, as the user set it: its address and port,
// its COM port or its USB device.
QString instrumentPlace(const InstListEntry& e, LinkKind link) {
    switch (link) {
    case LinkKind::Ethernet: return e.sIPAdress.trimmed() + QLatin1Char(':') + QString::number(e.lIPPort);
    case LinkKind::Serial: return QStringLiteral("COM") + QString::number(e.bComPort);
    case LinkKind::Usb: return fncText(941).arg(e.lUSBIndex);
    }
    return QString();
}

}  // namespace

TraceReadout::TraceReadout(ModelId model, ConnectionLink& link, SettingsRecord& record, TraceData& data,
                           ReadoutWindow& window)
    : model_(trevio::model(model)), link_(link), record_(record), data_(data), window_(window),
      tx_(record, data, link.connection(), model_.caps.podChannels),
      readback_(std::make_unique<SettingsReadback>(link, model, tx_.record(), tx_.identity())) {}

TraceReadout::~TraceReadout() = default;

void TraceReadout::viewOnlySettings() {
    if (tx_.isOpen()) tx_.endInSettingsView();
    window_.subViewOnlySettings();
}

LinkKind TraceReadout::linkKind() const {
    const int mode = link_.connection().entry().bInterfaceMode;
    return mode == 0 ? LinkKind::Serial : mode == 1 ? LinkKind::Ethernet : LinkKind::Usb;
}

bool TraceReadout::failEnd() {
    // From here on nothing is reported: the step that failed has said so.
    subBusyOff();
    try {
        link_.fnc_Communication_close();
    } catch (...) {
    }
    return false;
}

bool TraceReadout::fnc_ReadChannelData(uint8_t bChannel, bool bOnlySignal) {
    return exchange(TraceFamily::Channel, bChannel, bOnlySignal);
}
bool TraceReadout::fnc_ReadRefData(uint8_t bChannel, bool bOnlySignal) {
    return exchange(TraceFamily::Reference, bChannel, bOnlySignal);
}
bool TraceReadout::fnc_ReadMathData(uint8_t bChannel, bool bOnlySignal) {
    return exchange(TraceFamily::Math, bChannel, bOnlySignal);
}
bool TraceReadout::fnc_ReadPOD1Data(bool bOnlySignal) { return exchange(TraceFamily::Pod, 0, bOnlySignal); }

intptr_t TraceReadout::linkOwner() const { return link_.connection().ownerToken(); }

bool TraceReadout::exchange(TraceFamily family, int n, bool bOnlySignal) {
    const TraceKind& kind = traceKind(family);
    const TrapSite site = TrapSite::form(kind.procedure, model_.errorName(kind.procedure), window_.instrumentInfo())
                              .ofLink(linkOwner());
    try {
        subBusyOn();
        const QString source = sourceText(family, n);
        // A trace counts as read only once its whole block is in; on its own
        // the exchange is a read of its own.
        ReadTransaction::Scope read(tx_);
        tx_.touch(family, n);
        SettingsRecord& record = rec();
        if (!link_.fnc_Communication_open()) {
            subBusyOff();
            return false;
        }
        // The records the preamble fills: none for a channel code without one.
        std::vector<TraceRecordRef> targets;
        auto findTargets = [&] {
            const std::vector<TraceKey> traces = tracesOf(family, n, model_.caps.podChannels);
            if (traces.empty() && (family == TraceFamily::Reference || family == TraceFamily::Math))
                throw ProcError(9, QStringLiteral("Subscript out of range"));
            for (const TraceKey& k : traces) targets.push_back(traceFields(record, k));
        };
        const bool zoomOnly = record.sHorizontal_Zoom_State.trimmed() == QLatin1String("ONLY");
        if (bOnlySignal) {
            if (!link_.fnc_SendTxt(QStringLiteral(":TRAC:SOUR ") + source)) return failEnd();
        } else {
            const QString z = zoomOnly && kind.zoomPrefix ? QStringLiteral("Z") : QString();
            if (!link_.fnc_SendTxt(QStringLiteral(":TRAC:SOUR ") + z + source)) return failEnd();
            struct Query {
                const char* text;
                int field;
            };
            static const Query kPreamble[] = {{":TRAC:TYPE?", 0}, {":TRAC:YINC?", 1}, {":TRAC:YOR?", 2},
                                              {":TRAC:YREF?", 3}, {":TRAC:YRES?", 4}, {":TRAC:XINC?", 5},
                                              {":TRAC:XOR?", 6},  {":TRAC:XREF?", 7}, {":TRAC:YDIS?", 8}};
            bool first = true;
            for (const Query& q : kPreamble) {
                if (q.field == 8 && !kind.yDisplayQuery) continue;
                const QString reply = link_.fnc_Sendcmd(QString::fromLatin1(q.text)).toUpper();
                if (reply.isEmpty()) return failEnd();
                if (first) {
                    findTargets();
                    if (targets.empty()) return failEnd();
                    first = false;
                }
                const double v = leadingNumber(reply);
                for (TraceRecordRef& t : targets) {
                    switch (q.field) {
                    case 0: *t.minMax = reply == QLatin1String("MINMAX"); break;
                    case 1: *t.yIncrement = v; break;
                    case 2: *t.yOrigin = v; break;
                    case 3: *t.yReference = toInt16(v); break;
                    case 4: *t.yResolution = toInt16(v); break;
                    case 5: *t.xIncrement = v; break;
                    case 6:
                        if (zoomOnly) {
                            record.dTrigger_A_Delay_Time = 0;
                            *t.xOrigin = -5.0 * record.dTimebase_A;
                        } else {
                            *t.xOrigin = v;
                        }
                        break;
                    case 7: *t.xReference = toInt16(v); break;
                    case 8: *t.yPos = v; break;
                    }
                }
                // The pod's display heights follow from the resolution and the size tokens.
                if (q.field == 4)
                    for (TraceRecordRef& t : targets) {
                        if (!t.height) continue;
                        const QString size = t.heightToken->trimmed().toUpper();
                        const double res = *t.yResolution;
                        *t.height = toInt16(size == QLatin1String("SMAL") ? res / 4
                                            : size == QLatin1String("MED") ? res / 2
                                                                           : res);
                    }
            }
        }
        // A data request that did not go out has no block to read.
        if (!link_.fnc_SendTxt(QStringLiteral(":TRAC:DATA?"))) return failEnd();
        if (!readBlock(family, n, linkKind())) return failEnd();
        tx_.setTitle(signalTitle());
        // The traces read are those of the settings now: boSettingsSent
        // changes with the read's commit.
        commit(read);
        subBusyOff();
        return true;
    } catch (const std::exception& e) {
        subBusyOff();
        auto [number, text] = describeException(e);
        logTrappedError(site, number, text);
        return false;
    }
}

bool TraceReadout::readBlock(TraceFamily family, int n, LinkKind link) {
    const TraceKind& kind = traceKind(family);
    const QString& reader = kind.readers[static_cast<std::size_t>(link)];
    const TrapSite site =
        TrapSite::form(reader, model_.errorName(reader), window_.instrumentInfo()).ofLink(linkOwner());
    try {
        SettingsRecord& record = rec();
        TraceData& data = dat();
        Connection& c = link_.connection();
        Transport* t = c.transport();
        if (!t) return failEnd();
        BlockRules rules;
        rules.storesByteAfterSamples = link != LinkKind::Ethernet;
        rules.terminator = link == LinkKind::Ethernet ? BlockTerminator::CrArrived : BlockTerminator::HeldCr;
        rules.countLimit = kTraceCountLimit;
        rules.limit = c.timeouts().byteGap;
        rules.slowestBytesPerSecond = t->slowestBytesPerSecond();
        rules.waitOwner = c.waitOwner();
        // A block that takes long offers the wait button, whose click ends it.
        Connection::StoppableRead stoppable(c);
        rules.stopRequested = [&stoppable] { return stoppable.stopRequested(); };

        // Where the block goes.
        const std::vector<TraceKey> traces = tracesOf(family, n, model_.caps.podChannels);
        NoSink none;
        std::unique_ptr<BlockSink> sink;
        if (family == TraceFamily::Channel && !traces.empty())
            sink = std::make_unique<ChannelSink>(*rawSamples(data, traces[0]).codes, *traceFields(record, traces[0]).count);
        if ((family == TraceFamily::Reference || family == TraceFamily::Math) && !traces.empty()) {
            std::vector<int32_t*> counts;
            for (int row = 0; row < tableRows(traces[0].id); ++row)
                counts.push_back(traceFields(record, {traces[0].id, row}).count);
            sink = std::make_unique<TableSink>(*rawSamples(data, traces[0]).table, counts, n);
        }
        if (family == TraceFamily::Pod) {
            std::vector<PodTarget> pod;
            for (const TraceKey& k : traces) pod.push_back({traceFields(record, k).count, rawSamples(data, k).levels});
            sink = std::make_unique<PodSink>(std::move(pod));
        }
        ScreenFileSink* screen = nullptr;
        if (family == TraceFamily::Screen) {
            // The picture is the payload alone, with no terminator after it.
            rules.storesByteAfterSamples = false;
            rules.terminator = BlockTerminator::None;
            rules.countLimit = kScreenCountLimit;
            auto file = std::make_unique<ScreenFileSink>(screenPath_);
            screen = file.get();
            sink = std::move(file);
        }

        const BlockOutcome o = readDefiniteBlock(*t, rules, sink ? *sink : none);
        const InstListEntry& e = c.entry();
        // The Error.log entry of a failed read as the readers write it.
        auto logFailure = [&](BlockFailure f) {
            const BlockLogText text = blockLogText(family, link, f, model_,
                                                   link == LinkKind::Serial ? e.bComPort : e.lUSBIndex,
                                                   o.driverStatus);
            subErrorLog(text.first + QStringLiteral(" - Filename: ") + g().sProjectPath, text.detail,
                        window_.instrumentInfo(), false);
        };
        auto logRefusal = [&](const QString& what) {
            subErrorLog(trapMessage(site), QStringLiteral("Block refused: ") + what, window_.instrumentInfo(), false);
        };
        // The user's one box of a failed read: what was not read, from where,
        // and why; the reference to the log when an entry was written.
        auto tell = [&](const QString& cause, bool logged) {
            if (logged && messageBoxesHeld(c.ownerToken())) return;
            QString text = fncText(screen ? 952 : 951).arg(instrumentPlace(e, link), cause);
            if (logged) text += QStringLiteral("\r\n\r\nError logged in File: ") + errorLogPath();
            ui(c.ownerToken()).messageBox(text, vbOKOnly | vbExclamation, QLatin1String(kProgramTitle));
        };
        const bool header = o.phase == BlockPhase::Header, samples = o.phase == BlockPhase::Samples;
        // A picture shorter than its own header states: the bytes it holds
        // and those its header states.
        constexpr std::pair<int64_t, int64_t> kNotShort{-1, -1};
        const std::pair<int64_t, int64_t> shortOf = screen ? screen->shortfall().value_or(kNotShort) : kNotShort;
        const bool shortfall = shortOf.first >= 0;
        if (o.end == BlockEnd::Timeout || o.end == BlockEnd::ReadError || o.end == BlockEnd::Cancelled)
            t->noteBlockBroken(o.end == BlockEnd::Cancelled);
        // A block that was refused or ended other than it announced may still
        // be arriving: the rest goes before anything else is asked (the close's
        // error list), for as long as the largest block could take.
        if (o.end == BlockEnd::Refused || (o.end == BlockEnd::NoData && !o.replyEnded) ||
            o.end == BlockEnd::Overlong || o.end == BlockEnd::PastLimit || shortfall)
            t->discardRestOfBlock(overallBlockLimit(rules, std::max(rules.countLimit, o.count)));
        switch (o.end) {
        case BlockEnd::Ok:
            subBusyOff();
            return true;
        case BlockEnd::Overlong:
            logRefusal(QStringLiteral("more bytes than the %1 announced").arg(o.count));
            tell(fncText(949).arg(o.count), true);
            return failEnd();
        case BlockEnd::Refused:
        case BlockEnd::NoData:
            // Nothing is kept of a block that cannot be one; the log names
            // what it announced. The read fails as a whole: the window goes
            // on showing the traces, settings and picture it had (the
            // sample count and the buffer keep their old contents).
            if (o.end == BlockEnd::Refused) logRefusal(o.refusal);
            if (screen) {
                tell(fncText(942), o.end == BlockEnd::Refused);
            } else {
                ui(c.ownerToken()).messageBox(fncText(906), vbOKOnly, fncText(904));
            }
            return failEnd();
        case BlockEnd::PastLimit:
            // More than a trace or a picture may hold: the read fails as a
            // whole, and the window goes on showing the traces it had.
            if (screen) {
                logRefusal(QStringLiteral("%1 bytes, past the picture limit of %2").arg(o.count).arg(rules.countLimit));
                tell(fncText(943).arg(o.count).arg(rules.countLimit), true);
            } else {
                logRefusal(QStringLiteral("%1 samples, past the record limit of %2").arg(o.count).arg(rules.countLimit));
                tell(fncText(950).arg(o.count).arg(rules.countLimit), true);
            }
            return failEnd();
        case BlockEnd::Timeout:
            logFailure(header ? BlockFailure::HeaderTimeout
                              : samples ? BlockFailure::SampleTimeout : BlockFailure::TerminatorTimeout);
            tell(header ? (o.received == 0 ? fncText(944).arg(secondsText(rules.limit)) : fncText(945))
                 : samples ? fncText(946).arg(std::min(o.received, o.count)).arg(o.count)
                           : fncText(947).arg(secondsText(rules.limit)),
                 true);
            return failEnd();
        case BlockEnd::ReadError:
            logFailure(header ? BlockFailure::HeaderReadError
                              : samples ? BlockFailure::SampleReadError : BlockFailure::TerminatorReadError);
            tell(link == LinkKind::Ethernet          ? fncText(954)
                 : o.driverStatus != 0               ? fncText(955).arg(o.driverStatus)
                 : !t->failureCause().isEmpty()      ? t->failureCause()
                                                     : fncText(948),
                 true);
            return failEnd();
        case BlockEnd::Silent:
        case BlockEnd::SinkFailed:
            if (shortfall) {
                // A picture cut short by its block's header: no file.
                logRefusal(QStringLiteral("the picture is shorter than its header states (%1 of %2 bytes)")
                               .arg(shortOf.first)
                               .arg(shortOf.second));
                tell(fncText(953).arg(shortOf.first).arg(shortOf.second), true);
                return failEnd();
            }
            // The file could not be written (the old one stays): reported
            // below, as every failure the read raises.
            if (screen) screen->raiseFailure();
            return failEnd();
        case BlockEnd::Cancelled:
            return failEnd();
        }
        return failEnd();
    } catch (const std::exception& e) {
        auto [number, text] = describeException(e);
        failEnd();
        logTrappedError(site, number, text, shownTextOf(e));
        return false;
    }
}

bool TraceReadout::readScreen(const QString& path, LinkKind link) {
    screenPath_ = path;
    return readBlock(TraceFamily::Screen, 0, link);
}

bool TraceReadout::fnc_ReadBMP(const QString& path) {
    const TrapSite site =
        TrapSite::form(QStringLiteral("fnc_ReadBMP"), model_.errorName(QStringLiteral("fnc_ReadBMP")), QStringLiteral("-"))
            .ofLink(linkOwner());
    try {
        subBusyOn();
        if (!link_.fnc_Communication_open()) {
            subBusyOff();
            return false;
        }
        if (!link_.fnc_SendTxt(QStringLiteral(":HCOP:DATA?"))) throw ProcError(0, QString());
        const LinkKind link = linkKind();
        const bool ok = link == LinkKind::Serial ? fnc_Com_ReadBMP(path)
                        : link == LinkKind::Usb ? fnc_USB_ReadBMP(path)
                                                : fnc_ETH_ReadBMP(path);
        link_.fnc_Communication_close();
        return ok;
    } catch (const std::exception& e) {
        auto [number, text] = describeException(e);
        failEnd();
        logTrappedError(site, number, text);
        return false;
    }
}

void TraceReadout::commit(ReadTransaction::Scope& read) {
    if (!read.owns()) return;
    if (read.commit()) window_.clearSettingsSent();
    window_.readCommitted();
}

bool TraceReadout::fnc_ReadAllInstData(bool bOnlySignal) {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_ReadAllInstData"),
                                         model_.errorName(QStringLiteral("fnc_ReadAllInstData")),
                                         window_.instrumentInfo())
                              .ofLink(linkOwner());
    struct Reading {
        bool& flag;
        explicit Reading(bool& f) : flag(f) { flag = true; }
        ~Reading() { flag = false; }
    } reading(boReading);
    auto failExit = [&] {
        try {
            link_.fnc_Communication_close();
        } catch (...) {
        }
        return false;
    };
    auto seconds = [](const QElapsedTimer& t) { return formatNumber(t.nsecsElapsed() / 1e9, QStringLiteral("0.000")); };
    try {
        // The read is built aside and takes the window's place at its end.
        ReadTransaction::Scope read(tx_);
        const SettingsRecord& record = rec();
        if (!bOnlySignal) {
            QElapsedTimer t;
            t.start();
            if (!readback_->fnc_ReadSettings()) return failExit();
            if (g().boDebugInfo) subViewDebugInfo(QStringLiteral(" Setting lesen: ") + seconds(t), QString(), true);
        }
        if (!record.boDigitalMode) {
            viewOnlySettings();
            commit(read);
            return true;
        }
        QElapsedTimer t;
        t.start();
        Connection& c = link_.connection();
        if (!c.fnc_SetInstStop()) return failExit();
        if (record.boViewSignal_A && !fnc_ReadChannelData(1, bOnlySignal)) return failExit();
        if (record.boViewSignal_B && !fnc_ReadChannelData(2, bOnlySignal)) return failExit();
        if (model_.caps.podChannels > 0 && (record.boViewSignal_C || record.boViewSignal_D) &&
            !fnc_ReadPOD1Data(bOnlySignal))
            return failExit();
        if (record.boViewSignal_ADD1 && !fnc_ReadChannelData(200, bOnlySignal)) return failExit();
        for (int k = 1; k <= 9; ++k)
            if (record.Ref[static_cast<std::size_t>(k)].boViewSignal && !fnc_ReadRefData(uint8_t(k), bOnlySignal))
                return failExit();
        for (int k = 1; k <= 5; ++k)
            if (record.Math[static_cast<std::size_t>(k)].boViewSignal && !fnc_ReadMathData(uint8_t(k), bOnlySignal))
                return failExit();
        if (!c.fnc_SetInstStart()) return failExit();
        commit(read);
        if (g().boDebugInfo) subViewDebugInfo(QStringLiteral("****> Daten lesen: ") + seconds(t), QString(), true);
        return true;
    } catch (const std::exception& e) {
        auto [number, text] = describeException(e);
        failExit();
        logTrappedError(site, number, text);
        return false;
    }
}

}  // namespace trevio
