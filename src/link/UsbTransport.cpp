/*
 * Carries commands, single bytes and replies between one Connection and its USB device through the
 * driver's entry points. A transfer first takes handle and ownership from the shared device table,
 * so a window works only on an entry that carries its own token. A query settles what an earlier
 * one left behind, drains the receive queue, writes the command and then collects the reply until
 * it is framed, letting the event loop run in between. The fnc_ methods log their errors, while
 * the raw reads and purge() hand back a status. The flags lost_, lossReported_ and broken_ outlive
 * a call and are reset when the link is opened.
 */
#include "link/UsbTransport.h"

#include <QTime>
#include <algorithm>
#include <memory>

#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "link/Connection.h"
#include "link/Identification.h"
#include "link/ReadPoll.h"
#include "link/SerialTransport.h"
#include "link/USB_Routines.h"

namespace trevio {

namespace {

// Counted in characters of the trace text. The size is tested before a line is added, so the text
// can exceed this by one line before it starts again.
constexpr qsizetype kTraceRestartAbove = 64000;

// The project path goes last, behind any status number that the caller has already put into the
// message.
QString withPath(const QString& message) { return message + QStringLiteral(" - Filename: ") + g().sProjectPath; }

// The read-call trace of a query: the time of day, then one line per driver
// read with the seconds since midnight.
class ReadTrace {
public:
    // Starts with the time line, so text() is never without it, even when no read has been made.
    ReadTrace() { restart(); }
    // Called before the driver read, so a read that fails or hangs has its line already. Above the
    // size limit the older lines are dropped and a new time line begins.
    void beforeRead() {
        if (text_.size() > kTraceRestartAbove) restart();
        // Example: 12:34:56.789 is 45296789 ms since midnight and is written as 45296.79, because
        // seven significant digits leave two decimals at this size.
        const float seconds = static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
        text_ += QLatin1Char(' ') + QString::number(seconds, 'g', 7) + QStringLiteral("\r\n");
    }
    const QString& text() const { return text_; }

private:
    void restart() { text_ = QTime::currentTime().toString(QStringLiteral("HH:mm")) + QStringLiteral("\r\n"); }
    QString text_;
};

}  // namespace

// The connection is held by reference and must outlive the transport. Profile, table index and
// owner token are read from it anew at each use, so a change of the entry takes effect with the
// next call.
UsbTransport::UsbTransport(Connection& connection) : c_(connection) {}

// The callers' spellings differ in their blanks. With status 4 and " Nr.:" as plain text the
// result is " Nr.:4", but " Nr.: 4" for a profile with usbStatusBlankEverywhere, whatever the
// caller passed.
QString UsbTransport::statusTail(const QString& plain, d2xx::Status status) const {
    return (c_.profile().link.usbStatusBlankEverywhere ? QStringLiteral(" Nr.: ") : plain) + QString::number(status);
}

// Puts the message together in a fixed order: prefix, procedure, module tag, tail, project path.
// The prefix must end with a blank, as in "Timeout Error ", since none is added here.
QString UsbTransport::head(const QString& prefix, const QString& procedure, const QString& tail) const {
    return withPath(prefix + QStringLiteral("in procedure ") + procedure + QStringLiteral(" of Modul ") +
                    c_.profile().tag + tail);
}

// For index 3 the text is followed by "( USB-ID:3 )". Used where no command belongs to the error;
// commandDetail() is the form that names one.
QString UsbTransport::shortDetail(int message, int32_t index) const {
    return fncText(message) + QStringLiteral("( USB-ID:") + QString::number(index) + QStringLiteral(" )");
}

QString UsbTransport::commandDetail(int message, int32_t index, const QString& stext) const {
    return fncText(message) + QStringLiteral("( USB-ID:") + QString::number(index) + QStringLiteral(" : ") + stext +
           QStringLiteral(" )");
}

QString UsbTransport::info() const { return c_.identity().sInstrumentInfo.trimmed(); }

QString UsbTransport::linkPlace() const { return QStringLiteral("USB-ID:") + QString::number(c_.entry().lUSBIndex); }

// Builds the detail twice: the log gets the command as it was sent, the user gets the form that
// shownCommand() returns. The suffix is added to both, so the two differ in the command alone.
void UsbTransport::logExchange(const QString& message, int text, int32_t index, const QString& stext,
                               const QString& context, const QString& suffix) const {
    logAndShow(message, commandDetail(text, index, stext) + suffix, context,
               commandDetail(text, index, shownCommand(stext)) + suffix);
}

// Common end of driver failures that count as loss of the device. The first one since the link was
// opened is shown to the user; later ones go to the log alone, so a device that is gone does not
// raise a message with each further command. An empty stext means that no command was under way,
// and the technical detail itself is shown.
void UsbTransport::deviceFailed(const QString& message, const QString& detail, const QString& context, int told,
                                const QString& stext, d2xx::Status status) {
    // Set before the branches, so a failure that is only logged marks the link as lost too.
    lost_ = true;
    if (lossReported_) {
        subErrorLog(message, detail, context, false);
        return;
    }
    lossReported_ = true;
    if (stext.isEmpty()) {
        subErrorLog(message, detail, context, true);
        return;
    }
    // The three texts are put in by one arg() call, which replaces all the places in a single
    // pass. A command that itself contains something like "%1" is therefore not taken for a place
    // to fill.
    logAndShow(message, detail, context,
               fncText(told).arg(linkPlace(), fncText(993).arg(status), shownCommand(stext)));
}

// Decides after a failed raw call whether the device is lost: the driver is asked for its status
// once more, and the link counts as lost only when that fails too. Nothing is logged here. Because
// lossReported_ is set as well, a later deviceFailed() writes to the log without showing a
// message.
void UsbTransport::noteRawFailure(d2xx::Handle h) {
    d2xx::Dword rx = 0, tx = 0, events = 0;
    if (d2xxEntryPoints().lFT_GetStatus(h, &rx, &tx, &events) == d2xx::kOk) return;
    lost_ = true;
    lossReported_ = true;
}

// The entry is headed with the query procedure's name, whichever method calls this; show decides
// whether the user sees it too.
void UsbTransport::tellRest(const QString& text, bool show) {
    subErrorLog(head(QStringLiteral("Error "), QStringLiteral("fnc_usb_Sendcmd")), text, info(), show);
}

// Takes a snapshot of index, handle and ownership for one call. A foreign entry is no exception
// here: owned comes back false and the caller must test it before it uses the handle.
UsbTransport::Device UsbTransport::device() const {
    Device d;
    d.index = c_.entry().lUSBIndex;
    // The index must be checked before the table is accessed. Negative values and kUsbDevices
    // itself are refused, so the last valid index is kUsbDevices - 1.
    if (d.index < 0 || d.index >= kUsbDevices) throw ProcError(9, QStringLiteral("Subscript out of range"));
    const UsbDeviceEntry& e = g().UsbDeviceTable[static_cast<size_t>(d.index)];
    d.owned = e.lOwnerToken == c_.ownerToken();
    d.handle = e.lHandle;
    // Tested for an owned entry only, so a window without the device gets its "not owned" answer
    // even when no driver is loaded. For an owner the exception prevents a call through a null
    // entry point.
    if (d.owned && !fncUsbDriverLoaded())
        throw ProcError(91, QStringLiteral("USB driver library not loaded"));
    return d;
}

// Opens the entry's device and accepts it only when its identification reply fits this window. A
// false result after the device was opened means that it has been closed again.
bool UsbTransport::fnc_USB_open() {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_USB_open"), c_.profile().formName, info());
    return errorTrap(
        site,
        [&] {
            const InstListEntry& e = c_.entry();
            // Without a device name and a serial number there is nothing to look for. This is
            // tested before the flags are reset, so the state of the previous link stays as it
            // was.
            if (e.sDeviceName.trimmed().isEmpty() || e.sSerialNo.trimmed().isEmpty()) {
                subErrorLog(withPath(QStringLiteral("Error in procedure fnc_USB_open of Formular ") +
                                     c_.profile().formName),
                            QStringLiteral(" No valid instrument selected"), info(), true);
                return false;
            }
            // The marks of the previous link are cleared before the attempt, so the first failure
            // on the new link is shown again.
            broken_ = false;
            lost_ = false;
            lossReported_ = false;
            resetExchangeState();
            QString reply;
            if (!fnc_Com_USB_open(c_.ownerToken(), e.lUSBIndex, fixedField(e.sDeviceName, 40),
                                  fixedField(e.sSerialNo, 40), &reply))
                return false;
            // The device answered as the entry's; an entry that names a device
            // of a model this window does not support (left by a window of
            // that model) gets nothing more.
            if (acceptSupportedInstrument(identificationFields(reply), c_.sModelId())) return true;
            // The open has already recorded this window as the user of the table entry, so the
            // refused device must be closed here or the entry would stay occupied.
            closeDevice(e.lUSBIndex);
            return false;
        },
        false);
}

// False means that the driver refused the close, not that the link is still held; stillOpen()
// answers that.
bool UsbTransport::fnc_USB_close() {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_USB_close"), c_.profile().formName, info());
    return errorTrap(site, [&] { return closeDevice(c_.entry().lUSBIndex); }, false);
}

bool UsbTransport::closeDevice(int32_t index) {
    if (fnc_Com_USB_close(index)) return true;
    // The driver refused to close the device (a device that is gone, or a
    // driver in trouble): its handle is not used again. The window lets go
    // of its entry, so that the close is told once and the next open of
    // the link opens the device afresh.
    releaseUsbDevice(index, c_.ownerToken());
    // The refusal is still reported to the caller, although the entry has been let go.
    return false;
}

// Judged from the table alone, without asking the driver: a device that was unplugged counts as
// open until its entry is released. An index outside the table gives false here, where device()
// would throw.
bool UsbTransport::stillOpen() const {
    const int32_t index = c_.entry().lUSBIndex;
    if (index < 0 || index >= kUsbDevices) return false;
    const UsbDeviceEntry& e = g().UsbDeviceTable[static_cast<size_t>(index)];
    return e.boUsed && e.lOwnerToken == c_.ownerToken();
}

// Empties the receive queue by reading single bytes. The status is of use for StatusFailed and
// ReadFailed; with Timeout it is still kOk, since the driver reported no error.
UsbTransport::Drain UsbTransport::drain(d2xx::Handle h, d2xx::Status& status) {
    const D2xxEntryPoints& ft = d2xxEntryPoints();
    d2xx::Dword rx = 0, tx = 0, events = 0;
    status = ft.lFT_GetStatus(h, &rx, &tx, &events);
    if (status != d2xx::kOk) return Drain::StatusFailed;
    // An empty queue returns at once. Otherwise the loop below would spend a full read time-out
    // before each query, even when there is nothing to discard.
    if (rx == 0) return Drain::Empty;
    // Reads until the driver delivers nothing for one read time-out, so that
    // bytes arriving meanwhile go too; a device that never stops ends it.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Checked before each read and not during it, so the limit can be overrun by one read
        // time-out, 1000 ms as set at opening.
        if (clock.elapsed() > timeouts_.total.count()) return Drain::Timeout;
        char byte = 0;
        d2xx::Dword got = 0;
        status = ft.lFT_Read(h, &byte, 1, &got);
        if (status != d2xx::kOk) return Drain::ReadFailed;
        // With three bytes waiting, three reads return at once and the fourth waits up to the read
        // time-out before it delivers nothing. The event loop does not run during that wait.
        if (got == 0) return Drain::Empty;
    }
}

// No command belongs to a purge asked for on its own; the empty text makes deviceFailed() show the
// plain detail.
bool UsbTransport::fnc_USB_Purge() { return purgeBefore(QString()); }

// stext is the command about to be sent. It is used for the message of a failure and is not sent
// here.
bool UsbTransport::purgeBefore(const QString& stext) {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_USB_Purge"), c_.profile().formName, info());
    return errorTrap(
        site,
        [&] {
            const Device d = device();
            const QString proc = QStringLiteral("fnc_usb_Purge");
            if (!d.owned) {
                subErrorLog(head(QStringLiteral("Error "), proc), shortDetail(900, d.index), info(), true);
                return false;
            }
            d2xx::Status status = d2xx::kOk;
            switch (drain(d.handle, status)) {
                case Drain::Empty: return true;
                // The two driver failures differ in the blanks before "Nr.:", one here and two for
                // a failed read, so the log shows which call failed unless the profile asks for
                // the uniform spelling.
                case Drain::StatusFailed:
                    deviceFailed(head(QStringLiteral("Error "), proc, statusTail(QStringLiteral(" Nr.:"), status)),
                                 shortDetail(903, d.index), info(), 992, stext, status);
                    return false;
                case Drain::ReadFailed:
                    deviceFailed(head(QStringLiteral("Error "), proc, statusTail(QStringLiteral("  Nr.:"), status)),
                                 shortDetail(903, d.index), info(), 992, stext, status);
                    return false;
                // The device is still sending, so this is not treated as a loss: lost_ stays as it
                // is and the message is shown each time.
                case Drain::Timeout:
                    subErrorLog(head(QStringLiteral("Timeout Error "), proc), shortDetail(904, d.index), info(),
                                true);
                    return false;
            }
            return false;
        },
        false);
}

// A failed write is logged and shown each time and does not pass through deviceFailed(), so it
// leaves lost_ and lossReported_ unchanged.
bool UsbTransport::fnc_USB_Sendbyte(uint8_t bWert) {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_usb_Sendbyte"), c_.profile().formName, info());
    return errorTrap(
        site,
        [&] {
            const Device d = device();
            const QString proc = QStringLiteral("fnc_usb_Sendbyte");
            if (!d.owned) {
                subErrorLog(head(QStringLiteral("Error "), proc), shortDetail(900, d.index), info(), true);
                return false;
            }
            char byte = static_cast<char>(bWert);
            d2xx::Dword written = 0;
            const d2xx::Status status = d2xxEntryPoints().lFT_Write(d.handle, &byte, 1, &written);
            if (status != d2xx::kOk) {
                // The byte is named as the character with its code, so 0x41 appears as "A" in the
                // detail.
                subErrorLog(head(QStringLiteral("Error "), proc,
                                 statusTail(QStringLiteral(" Nr.:"), status)),
                            commandDetail(903, d.index, QString(QChar(bWert))), info(), true);
                return false;
            }
            return true;
        },
        false);
}

// Sends the text without waiting for a reply and without purging first. No terminator is added, so
// the caller's text must already contain the one that the instrument expects.
bool UsbTransport::fnc_USB_Sendtxt(const QString& stext) {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_USB_Sendtxt"), c_.profile().formName, info()).quiet();
    return errorTrap(
        site,
        [&] {
            const Device d = device();
            const QString proc = QStringLiteral("fnc_USB_Sendtxt");
            if (!d.owned) {
                subErrorLog(head(QStringLiteral("Error "), proc), shortDetail(900, d.index), info(), true);
                return false;
            }
            QByteArray bytes = ansiBytes(stext);
            d2xx::Dword written = 0;
            const d2xx::Status status = d2xxEntryPoints().lFT_Write(
                d.handle, bytes.data(), static_cast<d2xx::Dword>(bytes.size()), &written);
            if (status != d2xx::kOk) {
                deviceFailed(head(QStringLiteral("Error "), proc, QStringLiteral(" Nr.: ") + QString::number(status)),
                             commandDetail(903, d.index, stext), info(), 991, stext, status);
                return false;
            }
            return true;
        },
        false);
}

// Sends a query and returns its reply. An empty text is returned for every failure and
// cancellation, so the caller needs the noted QueryEnd to tell these apart.
QString UsbTransport::fnc_USB_Sendcmd(const QString& stext) {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_USB_Sendcmd"), c_.profile().formName, info()).quiet();
    return errorTrap(
        site,
        [&]() -> QString {
            noteQueryEnd(QueryEnd::Failed);  // until the reply says otherwise
            const Device d = device();
            const QString proc = QStringLiteral("fnc_usb_Sendcmd");
            if (!d.owned) {
                subErrorLog(head(QStringLiteral("Error "), proc), shortDetail(900, d.index), info(), true);
                return {};
            }
            // The event loop can run during a query and this object may be destroyed meanwhile.
            // The token is shared and held on the stack, so it can still be read then; members may
            // be used after such a point only while it is true.
            const std::shared_ptr<bool> alive = aliveToken();
            // After a timed-out query: what is still coming of its reply goes first.
            const bool settled = settleBeforeQuery();
            if (!*alive || !settled) return {};
            // The purge must come before the write: a byte left in the queue would be read as the
            // start of this reply. purgeBefore() reports its own failure, so nothing is added
            // here.
            if (!purgeBefore(stext)) return {};
            const D2xxEntryPoints& ft = d2xxEntryPoints();
            QByteArray bytes = ansiBytes(stext);
            d2xx::Dword written = 0;
            d2xx::Status status =
                ft.lFT_Write(d.handle, bytes.data(), static_cast<d2xx::Dword>(bytes.size()), &written);
            if (status != d2xx::kOk) {
                deviceFailed(head(QStringLiteral("Write Error "), proc, QStringLiteral(" Nr.: ") + QString::number(status)),
                             commandDetail(903, d.index, stext), info(), 991, stext, status);
                return {};
            }
            ReplyFramer framer;
            ReadTrace trace;
            bool any = false;
            // Evaluated when an error is reported, not here, so it contains the part of the reply
            // received up to that moment and, if the profile wants it, the trace of the reads.
            auto readContext = [&] {
                QString context = fixedField(c_.identity().sInstrumentInfo, 160) + g().sCrLf +
                                  QStringLiteral("Received: ") + fromAnsi(framer.text());
                if (c_.profile().link.usbReadTrace)
                    context += g().sCrLf + QStringLiteral("DLL-Aufrufe:") + g().sCrLf + trace.text();
                return context;
            };
            // Returns the empty text so that callers can report and leave in one statement. The
            // query end stays Failed, as noted at the start.
            auto readFailure = [&](d2xx::Status st) {
                deviceFailed(head(QStringLiteral("Read Error "), proc, QStringLiteral(" Nr.: ") + QString::number(st)),
                             commandDetail(903, d.index, stext), readContext(), 990, stext, st);
                return QString();
            };
            ReadPoll poll(c_.waitOwner(), alive);
            // The byte gap counts the instrument's silence alone, judged when
            // the driver has nothing waiting (see SilenceClock).
            SilenceClock clock;
            // The silence is counted from here, after the write, so the first byte must come
            // within the same gap as each later one.
            auto last = clock.now();
            while (!framer.complete()) {
                // Completeness is tested first, by the loop condition, so a reply whose last byte
                // arrives just at the limit is still accepted.
                if (framer.text().size() >= kMaxReplyBytes) {
                    // A reply that never ends: the rest still coming cannot be
                    // told from the next reply, so the link is not trusted.
                    broken_ = true;
                    logExchange(head(QStringLiteral("Error "), proc), 904, d.index, stext, readContext(),
                                QStringLiteral(" Reply longer than ") + QString::number(kMaxReplyBytes) +
                                    QStringLiteral(" bytes"));
                    return {};
                }
                // The driver is asked for a byte only when one is waiting, so
                // that no read call blocks; in between the event loop runs.
                d2xx::Dword rx = 0, tx = 0, events = 0;
                status = ft.lFT_GetStatus(d.handle, &rx, &tx, &events);
                if (status != d2xx::kOk) return readFailure(status);
                if (rx == 0) {
                    if (clock.since(last) > timeouts_.byteGap) {
                        // The cases need different marks: Incomplete when part of a reply has
                        // come, Silent when not one byte has.
                        noteQueryEnd(any ? QueryEnd::Incomplete : QueryEnd::Silent);
                        logExchange(head(QStringLiteral("Timeout Error "), proc), 904, d.index, stext, readContext());
                        return {};
                    }
                    if (!poll.idle()) {
                        // The wait may have ended because this object is gone, and noteQueryEnd()
                        // must not be called on it then.
                        if (*alive) noteQueryEnd(QueryEnd::Cancelled);
                        return {};
                    }
                    continue;
                }
                if (c_.profile().link.usbReadTrace) trace.beforeRead();
                char byte = 0;
                d2xx::Dword got = 0;
                // One byte at a time, so that reading stops exactly at the end of the reply and
                // nothing behind it is consumed.
                status = ft.lFT_Read(d.handle, &byte, 1, &got);
                if (status != d2xx::kOk) return readFailure(status);
                if (got == 0) continue;
                any = true;
                // Each byte starts the gap anew, so the limit applies to the pauses and not to the
                // whole reply. With a gap of 500 ms, three bytes that come 400 ms apart are
                // accepted although they take 1200 ms.
                last = clock.now();
                framer.feed(&byte, 1);
                if (!poll.events()) {
                    if (*alive) noteQueryEnd(QueryEnd::Cancelled);
                    return {};
                }
            }
            noteQueryEnd(QueryEnd::Reply);
            return fromAnsi(framer.text());
        },
        QString());
}

// Takes what is waiting now, at most 4096 bytes, and appends it to the caller's buffer. With 10000
// bytes waiting, full reads take 4096, 4096 and 1808 in three calls. Taken does not mean that
// bytes came: an idle tick returns it as well. Nothing is logged.
Transport::Look UsbTransport::takeArrived(QByteArray& to, std::chrono::milliseconds /*wait*/) {
    try {
        const Device d = device();
        if (!d.owned) return Look::Failed;
        const D2xxEntryPoints& ft = d2xxEntryPoints();
        ReadPoll poll(c_.waitOwner(), aliveToken());
        d2xx::Dword rx = 0, tx = 0, events = 0;
        if (ft.lFT_GetStatus(d.handle, &rx, &tx, &events) != d2xx::kOk) return Look::Failed;
        // Nothing waiting: one tick of the event loop.
        if (rx == 0) return poll.idle() ? Look::Taken : Look::Cancelled;
        QByteArray chunk(static_cast<qsizetype>(std::min<d2xx::Dword>(rx, 4096)), Qt::Uninitialized);
        d2xx::Dword got = 0;
        if (ft.lFT_Read(d.handle, chunk.data(), static_cast<d2xx::Dword>(chunk.size()), &got) != d2xx::kOk)
            return Look::Failed;
        // The chunk is not initialised, so only the part that the driver filled may be copied.
        to.append(chunk.constData(), std::min<qsizetype>(got, chunk.size()));
        return poll.events() ? Look::Taken : Look::Cancelled;
    } catch (const std::exception&) {
        return Look::Failed;
    }
}

// The silent counterpart of fnc_USB_Purge(): same drain, but nothing is logged and lost_ is not
// touched. A device that keeps sending past the limit gives false, like a driver error.
bool UsbTransport::purge() {
    try {
        const Device d = device();
        if (!d.owned) return false;
        d2xx::Status status = d2xx::kOk;
        return drain(d.handle, status) == Drain::Empty;
    } catch (const std::exception&) {
        return false;
    }
}

// Reads one framed reply without sending anything or showing errors. The bytes received so far are
// returned with a time-out, cancellation, overflow or driver failure too.
ReadResult UsbTransport::readLine() {
    ReadResult r;
    try {
        const Device d = device();
        if (!d.owned) return r;
        const D2xxEntryPoints& ft = d2xxEntryPoints();
        const std::shared_ptr<bool> alive = aliveToken();
        ReadPoll poll(c_.waitOwner(), alive);
        ReplyFramer framer;
        SilenceClock clock;
        auto last = clock.now();
        // Works on local variables alone, so it can still build the result when a cancelled wait
        // has ended because this object was destroyed.
        auto end = [&](ReadStatus status) {
            r.status = status;
            r.data = framer.text();
            return r;
        };
        while (!framer.complete()) {
            if (framer.text().size() >= kMaxReplyBytes) {
                // The end of this reply was never seen, so its remaining bytes could be mistaken
                // for the next one; the link is marked for that reason.
                broken_ = true;
                return end(ReadStatus::Overflow);
            }
            d2xx::Dword rx = 0, tx = 0, events = 0;
            if (ft.lFT_GetStatus(d.handle, &rx, &tx, &events) != d2xx::kOk) {
                noteRawFailure(d.handle);
                return end(ReadStatus::Failed);
            }
            if (rx == 0) {
                if (clock.since(last) > timeouts_.byteGap) return end(ReadStatus::Timeout);
                if (!poll.idle()) return end(ReadStatus::Cancelled);
                continue;
            }
            char byte = 0;
            d2xx::Dword got = 0;
            if (ft.lFT_Read(d.handle, &byte, 1, &got) != d2xx::kOk) {
                noteRawFailure(d.handle);
                return end(ReadStatus::Failed);
            }
            if (got == 0) continue;
            // Tells that at least one byte came, which separates a broken-off reply from silence.
            // It stays true for a complete reply.
            r.partial = true;
            last = clock.now();
            framer.feed(&byte, 1);
            if (!poll.events()) return end(ReadStatus::Cancelled);
        }
        return end(ReadStatus::Ok);
    } catch (const std::exception&) {
        r.status = ReadStatus::Failed;
    }
    return r;
}

// Wraps readInto() for callers that want a byte array of their own. One call returns at most 65536
// bytes, however large max is.
ReadResult UsbTransport::readSome(qsizetype max, std::chrono::milliseconds wait) {
    ReadResult r;
    if (max <= 0) return r;
    QByteArray chunk(std::min<qsizetype>(max, 65536), Qt::Uninitialized);
    const ReadInto in = readInto(chunk.data(), chunk.size(), wait);
    // The buffer was allocated without initial values; cutting it to the count keeps the unfilled
    // rest from reaching the caller.
    chunk.truncate(in.count);
    r.status = in.status;
    r.driverStatus = in.driverStatus;
    r.data = std::move(chunk);
    // Taken from r.data, because chunk has been moved from by now.
    r.partial = !r.data.isEmpty();
    return r;
}

// Waits up to wait for data and returns after the first read that was made, so fewer than max
// bytes are normal. Ok with a count of 0 means that nothing came in time. The buffer must have
// room for max bytes.
ReadInto UsbTransport::readInto(char* to, qsizetype max, std::chrono::milliseconds wait) {
    ReadInto r;
    if (max <= 0) return r;
    try {
        const Device d = device();
        if (!d.owned) return r;
        const D2xxEntryPoints& ft = d2xxEntryPoints();
        ReadPoll poll(c_.waitOwner(), aliveToken());
        QElapsedTimer waited;
        waited.start();
        r.status = ReadStatus::Ok;
        for (;;) {
            d2xx::Dword rx = 0, tx = 0, events = 0;
            if (const d2xx::Status st = ft.lFT_GetStatus(d.handle, &rx, &tx, &events); st != d2xx::kOk) {
                noteRawFailure(d.handle);
                r.status = ReadStatus::Failed;
                r.driverStatus = static_cast<int>(st);
                return r;
            }
            // Tested before the waiting time, so bytes already there are delivered even with a
            // wait of 0.
            if (rx > 0) {
                // What has arrived goes straight to the caller's buffer.
                const auto want = static_cast<d2xx::Dword>(std::min<qsizetype>({max, static_cast<qsizetype>(rx), kMostPerRead}));
                d2xx::Dword got = 0;
                if (const d2xx::Status st = ft.lFT_Read(d.handle, to, want, &got); st != d2xx::kOk) {
                    noteRawFailure(d.handle);
                    r.status = ReadStatus::Failed;
                    r.driverStatus = static_cast<int>(st);
                    return r;
                }
                // The count is set before the event loop runs, so a Cancelled result still tells
                // the caller how many bytes are in the buffer.
                r.count = std::min<qsizetype>(got, want);
                if (!poll.events()) r.status = ReadStatus::Cancelled;
                return r;
            }
            // With a wait of 0 this returns after one look at the queue, without a turn of the
            // event loop.
            if (waited.elapsed() >= wait.count()) return r;
            if (!poll.idle()) {
                r.status = ReadStatus::Cancelled;
                return r;
            }
        }
    } catch (const std::exception&) {
        r.status = ReadStatus::Failed;
        return r;
    }
}

}  // namespace trevio
