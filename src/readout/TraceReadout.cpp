#include "readout/TraceReadout.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "core/DebugLog.h"
#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/SafeFile.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "link/Connection.h"
#include "readout/TraceSinks.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsReadback.h"
#include "settings/SettingsRecord.h"

namespace trevio {

namespace {

// The preamble fields of one trace, wherever the record keeps them.
struct TraceFields {
    bool* minMax;
    double* yIncrement;
    double* yOrigin;
    int16_t* yReference;
    int16_t* yResolution;
    double* xIncrement;
    double* xOrigin;
    int16_t* xReference;
    double* yPos;
    int32_t* count;
};

#define TREVIO_NAMED_TRACE(R, X)                                                                              \
    TraceFields {                                                                                            \
        &R.boSignal_##X##_DatenMinMax, &R.dSignal_##X##_YIncrement, &R.dSignal_##X##_YOrigin,                \
            &R.iSignal_##X##_YReference, &R.iSignal_##X##_YResolution, &R.dSignal_##X##_XIncrement,          \
            &R.dSignal_##X##_XOrigin, &R.iSignal_##X##_XReference, &R.dSignal_##X##_YPos,                   \
            &R.lSignal_##X##_Datencount                                                                      \
    }

TraceFields fieldsOf(TraceRecord& t) {
    return {&t.boSignal_DatenMinMax, &t.dSignal_YIncrement, &t.dSignal_YOrigin,   &t.iSignal_YReference,
            &t.iSignal_YResolution,  &t.dSignal_XIncrement, &t.dSignal_XOrigin,   &t.iSignal_XReference,
            &t.dSignal_YPos,         &t.lSignal_Datencount};
}

// The logic channels the pod's block fills, with their records.
struct PodChannel {
    TraceFields fields;
    QString* sizeToken;
    int16_t* height;
    std::vector<uint8_t>* samples;
};

std::vector<PodChannel> podChannels(SettingsRecord& r, TraceData& d, int count) {
    std::vector<PodChannel> v = {
        {TREVIO_NAMED_TRACE(r, C), &r.sSignal_C_Height, &r.iSignal_C_Height, &d.bInstData_Signal_C},
        {TREVIO_NAMED_TRACE(r, D), &r.sSignal_D_Height, &r.iSignal_D_Height, &d.bInstData_Signal_D},
        {TREVIO_NAMED_TRACE(r, E), &r.sSignal_E_Height, &r.iSignal_E_Height, &d.bInstData_Signal_E},
        {TREVIO_NAMED_TRACE(r, F), &r.sSignal_F_Height, &r.iSignal_F_Height, &d.bInstData_Signal_F},
    };
    v.resize(static_cast<std::size_t>(std::clamp(count, 0, 4)));
    return v;
}

// The trace records of the references (1..9) or the math traces (1..5).
std::span<TraceRecord> rowsOf(SettingsRecord& r, TraceFamily f) {
    if (f == TraceFamily::Reference) return r.Ref;
    return r.Math;
}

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
// target's place once the last byte is in and on disk.
class ScreenFileSink : public BlockSink {
public:
    explicit ScreenFileSink(const QString& path) : path_(path), file_(path) {}
    bool begin(int64_t) override { return file_.open(); }
    void store(int64_t, const char* b, int64_t n) override { file_.write(QByteArrayView(b, qsizetype(n))); }
    bool complete() override { return file_.commit(); }
    // The failure's number and description; number 0 while none.
    std::pair<int, QString> error() const {
        if (file_.error() == 0) return {0, QString()};
        const auto [number, description] = fileFailure(file_.error());
        return {number, description + QStringLiteral(": ") + path_};
    }

private:
    QString path_;
    SafeFileWriter file_;
};

// A trace counts as read only once its whole block is in: until the read is
// committed, the window keeps the fields and samples it had, and gets them
// back when the read fails on the way (whatever step it fails at). Of a
// reference or math table only the row read and the table's width are kept:
// the other rows are not touched by the read.
class TraceBackup {
public:
    TraceBackup(TraceFamily family, int n, SettingsRecord& record, TraceData& data, int podChannels)
        : record_(record), saved_(record) {
        switch (family) {
        case TraceFamily::Channel:
            if (n == 1) keep(data.iInstData_Signal_A);
            if (n == 2) keep(data.iInstData_Signal_B);
            if (n == 200) keep(data.iInstData_Signal_ADD1);
            break;
        case TraceFamily::Reference:
        case TraceFamily::Math: {
            SampleTable& t = family == TraceFamily::Reference ? data.iInstData_Ref : data.iInstData_Math;
            table_ = &t;
            tableWidth_ = t.width();
            if (n >= 0 && n < t.rows() && t.holds(n)) {
                row_ = n;
                const SampleTable& held = t;
                rowCopy_.assign(held.row(n), held.row(n) + t.width());
            }
            tableRow_ = n;
            break;
        }
        case TraceFamily::Pod: {
            std::vector<uint8_t>* logic[] = {&data.bInstData_Signal_C, &data.bInstData_Signal_D,
                                             &data.bInstData_Signal_E, &data.bInstData_Signal_F};
            for (int k = 0; k < std::clamp(podChannels, 0, 4); ++k) bytes_.push_back({logic[k], *logic[k]});
            break;
        }
        case TraceFamily::Screen: break;
        }
    }
    ~TraceBackup() {
        if (committed_) return;
        record_ = saved_;
        for (auto& [target, copy] : words_) target->swap(copy);
        for (auto& [target, copy] : bytes_) target->swap(copy);
        if (table_) {
            table_->resizeKeeping(tableWidth_);
            if (row_ >= 0) std::copy(rowCopy_.begin(), rowCopy_.end(), table_->row(row_));
            else if (tableRow_ >= 0 && tableRow_ < table_->rows()) table_->release(tableRow_);
        }
    }
    TraceBackup(const TraceBackup&) = delete;
    TraceBackup& operator=(const TraceBackup&) = delete;
    void commit() { committed_ = true; }

private:
    void keep(std::vector<int16_t>& v) { words_.push_back({&v, v}); }

    SettingsRecord& record_;
    const SettingsRecord saved_;
    std::vector<std::pair<std::vector<int16_t>*, std::vector<int16_t>>> words_;
    std::vector<std::pair<std::vector<uint8_t>*, std::vector<uint8_t>>> bytes_;
    SampleTable* table_ = nullptr;
    int64_t tableWidth_ = 0;
    int row_ = -1;       // the row read, when it held samples before
    int tableRow_ = -1;  // the row read
    std::vector<int16_t> rowCopy_;
    bool committed_ = false;
};

}  // namespace

TraceReadout::TraceReadout(ModelId model, ConnectionLink& link, SettingsReadback& readback, SettingsRecord& record,
                           TraceData& data, ReadoutWindow& window)
    : model_(trevio::model(model)), link_(link), readback_(readback), record_(record), data_(data),
      window_(window) {}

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

bool TraceReadout::exchange(TraceFamily family, int n, bool bOnlySignal) {
    const TraceKind& kind = traceKind(family);
    const TrapSite site =
        TrapSite::form(kind.procedure, model_.errorName(kind.procedure), window_.instrumentInfo());
    try {
        subBusyOn();
        const QString source = sourceText(family, n);
        TraceBackup backup(family, n, record_, data_, model_.caps.podChannels);
        if (!link_.fnc_Communication_open()) {
            window_.clearSettingsSent();
            subBusyOff();
            return false;
        }
        // The records the preamble fills: none for a channel code without one.
        std::vector<TraceFields> targets;
        std::vector<PodChannel> pod;
        auto findTargets = [&] {
            switch (family) {
            case TraceFamily::Screen: break;  // the screen picture fills no trace record
            case TraceFamily::Channel:
                if (n == 1) targets.push_back(TREVIO_NAMED_TRACE(record_, A));
                if (n == 2) targets.push_back(TREVIO_NAMED_TRACE(record_, B));
                if (n == 200) targets.push_back(TREVIO_NAMED_TRACE(record_, ADD1));
                break;
            case TraceFamily::Reference:
            case TraceFamily::Math: {
                const std::span<TraceRecord> rows = rowsOf(record_, family);
                if (n < 0 || n >= static_cast<int>(rows.size()))
                    throw ProcError(9, QStringLiteral("Subscript out of range"));
                targets.push_back(fieldsOf(rows[static_cast<std::size_t>(n)]));
                break;
            }
            case TraceFamily::Pod:
                pod = podChannels(record_, data_, model_.caps.podChannels);
                for (const PodChannel& c : pod) targets.push_back(c.fields);
                break;
            }
        };
        const bool zoomOnly = record_.sHorizontal_Zoom_State.trimmed() == QLatin1String("ONLY");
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
                for (TraceFields& t : targets) {
                    switch (q.field) {
                    case 0: *t.minMax = reply == QLatin1String("MINMAX"); break;
                    case 1: *t.yIncrement = v; break;
                    case 2: *t.yOrigin = v; break;
                    case 3: *t.yReference = toInt16(v); break;
                    case 4: *t.yResolution = toInt16(v); break;
                    case 5: *t.xIncrement = v; break;
                    case 6:
                        if (zoomOnly) {
                            record_.dTrigger_A_Delay_Time = 0;
                            *t.xOrigin = -5.0 * record_.dTimebase_A;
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
                    for (PodChannel& c : pod) {
                        const QString size = c.sizeToken->trimmed().toUpper();
                        const double res = *c.fields.yResolution;
                        *c.height = toInt16(size == QLatin1String("SMAL") ? res / 4
                                            : size == QLatin1String("MED") ? res / 2
                                                                           : res);
                    }
            }
        }
        // A data request that did not go out has no block to read.
        if (!link_.fnc_SendTxt(QStringLiteral(":TRAC:DATA?"))) return failEnd();
        if (!readBlock(family, n, linkKind())) return failEnd();
        backup.commit();
        window_.clearSettingsSent();
        link_.connection().identity().sTitle = signalTitle();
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
    const TrapSite site = TrapSite::form(reader, model_.errorName(reader), window_.instrumentInfo());
    try {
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
        std::vector<int16_t>* channel = nullptr;
        int32_t* channelCount = nullptr;
        if (family == TraceFamily::Channel) {
            if (n == 1) channel = &data_.iInstData_Signal_A, channelCount = &record_.lSignal_A_Datencount;
            if (n == 2) channel = &data_.iInstData_Signal_B, channelCount = &record_.lSignal_B_Datencount;
            if (n == 200) channel = &data_.iInstData_Signal_ADD1, channelCount = &record_.lSignal_ADD1_Datencount;
        }
        NoSink none;
        std::unique_ptr<BlockSink> sink;
        if (channel) sink = std::make_unique<ChannelSink>(*channel, *channelCount);
        if (family == TraceFamily::Reference || family == TraceFamily::Math) {
            const std::span<TraceRecord> rows = rowsOf(record_, family);
            std::vector<int32_t*> counts;
            for (TraceRecord& r : rows) counts.push_back(&r.lSignal_Datencount);
            if (n >= 0 && n < static_cast<int>(rows.size()))
                sink = std::make_unique<TableSink>(
                    family == TraceFamily::Reference ? data_.iInstData_Ref : data_.iInstData_Math, counts, n);
        }
        if (family == TraceFamily::Pod) {
            std::vector<PodTarget> pod;
            for (const PodChannel& p : podChannels(record_, data_, model_.caps.podChannels))
                pod.push_back({p.fields.count, p.samples});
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
        auto logFailure = [&](BlockFailure f) {
            const BlockLogText text = blockLogText(family, link, f, model_,
                                                   link == LinkKind::Serial ? e.bComPort : e.lUSBIndex,
                                                   o.driverStatus);
            subErrorLog(text.first + QStringLiteral(" - Filename: ") + g().sProjectPath, text.detail,
                        window_.instrumentInfo(), true);
        };
        const bool header = o.phase == BlockPhase::Header, samples = o.phase == BlockPhase::Samples;
        if (o.end == BlockEnd::Timeout || o.end == BlockEnd::ReadError || o.end == BlockEnd::Cancelled)
            t->noteBlockBroken(o.end == BlockEnd::Cancelled);
        // A block that was refused or ended other than it announced may still
        // be arriving: the rest goes before anything else is asked (the close's
        // error list), for as long as the largest block could take.
        if (o.end == BlockEnd::Refused || o.end == BlockEnd::NoData || o.end == BlockEnd::Overlong ||
            o.end == BlockEnd::PastLimit)
            t->discardRestOfBlock(overallBlockLimit(rules, std::max(rules.countLimit, o.count)));
        // A picture past its limit is refused as one that cannot be a block.
        const BlockEnd end = o.end == BlockEnd::PastLimit && screen ? BlockEnd::Refused : o.end;
        switch (end) {
        case BlockEnd::Ok:
            subBusyOff();
            return true;
        case BlockEnd::Overlong:
        case BlockEnd::Refused:
            // Nothing is kept of a block that cannot be one; the log names
            // what it announced, the user sees the no-data box.
            subErrorLog(trapMessage(site),
                        QStringLiteral("Block refused: ") +
                            (o.end == BlockEnd::Overlong
                                 ? QStringLiteral("more bytes than the %1 announced").arg(o.count)
                                 : o.refusal),
                        window_.instrumentInfo(), false);
            [[fallthrough]];
        case BlockEnd::NoData:
            ui().messageBox(fncText(906), vbOKOnly, fncText(904));
            window_.subViewOnlySettings();
            return failEnd();
        case BlockEnd::PastLimit:
            // More samples than a trace may hold: the read fails as a whole,
            // and the window goes on showing the traces it had.
            subErrorLog(trapMessage(site),
                        QStringLiteral("Block refused: %1 samples, past the record limit of %2")
                            .arg(o.count)
                            .arg(rules.countLimit),
                        window_.instrumentInfo(), false);
            ui().messageBox(fncText(950).arg(o.count).arg(rules.countLimit), vbOKOnly | vbExclamation,
                            fncText(906));
            return failEnd();
        case BlockEnd::Timeout:
            logFailure(header ? BlockFailure::HeaderTimeout
                              : samples ? BlockFailure::SampleTimeout : BlockFailure::TerminatorTimeout);
            return failEnd();
        case BlockEnd::ReadError:
            logFailure(header ? BlockFailure::HeaderReadError
                              : samples ? BlockFailure::SampleReadError : BlockFailure::TerminatorReadError);
            return failEnd();
        case BlockEnd::Silent:
        case BlockEnd::SinkFailed:
            if (const auto [number, text] = screen ? screen->error() : std::pair<int, QString>{}; number != 0) {
                // The file could not be written: the old one stays.
                failEnd();
                logTrappedError(site, number, text);
                return false;
            }
            return failEnd();
        case BlockEnd::Cancelled:
            return failEnd();
        }
        return failEnd();
    } catch (const std::exception& e) {
        auto [number, text] = describeException(e);
        failEnd();
        logTrappedError(site, number, text);
        return false;
    }
}

bool TraceReadout::readScreen(const QString& path, LinkKind link) {
    screenPath_ = path;
    return readBlock(TraceFamily::Screen, 0, link);
}

bool TraceReadout::fnc_ReadBMP(const QString& path) {
    const TrapSite site =
        TrapSite::form(QStringLiteral("fnc_ReadBMP"), model_.errorName(QStringLiteral("fnc_ReadBMP")), QStringLiteral("-"));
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

bool TraceReadout::fnc_ReadAllInstData(bool bOnlySignal) {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_ReadAllInstData"),
                                         model_.errorName(QStringLiteral("fnc_ReadAllInstData")),
                                         window_.instrumentInfo());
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
        if (!bOnlySignal) {
            QElapsedTimer t;
            t.start();
            if (!readback_.fnc_ReadSettings()) return failExit();
            if (g().boDebugInfo) subViewDebugInfo(QStringLiteral(" Setting lesen: ") + seconds(t), QString(), true);
        }
        if (!record_.boDigitalMode) {
            window_.subViewOnlySettings();
            return true;
        }
        QElapsedTimer t;
        t.start();
        Connection& c = link_.connection();
        if (!c.fnc_SetInstStop()) return failExit();
        if (record_.boViewSignal_A && !fnc_ReadChannelData(1, bOnlySignal)) return failExit();
        if (record_.boViewSignal_B && !fnc_ReadChannelData(2, bOnlySignal)) return failExit();
        if (model_.caps.podChannels > 0 && (record_.boViewSignal_C || record_.boViewSignal_D) &&
            !fnc_ReadPOD1Data(bOnlySignal))
            return failExit();
        if (record_.boViewSignal_ADD1 && !fnc_ReadChannelData(200, bOnlySignal)) return failExit();
        for (int k = 1; k <= 9; ++k)
            if (record_.Ref[static_cast<std::size_t>(k)].boViewSignal && !fnc_ReadRefData(uint8_t(k), bOnlySignal))
                return failExit();
        for (int k = 1; k <= 5; ++k)
            if (record_.Math[static_cast<std::size_t>(k)].boViewSignal && !fnc_ReadMathData(uint8_t(k), bOnlySignal))
                return failExit();
        if (!c.fnc_SetInstStart()) return failExit();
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
