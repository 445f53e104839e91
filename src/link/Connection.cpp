#include "link/Connection.h"

#include <QCoreApplication>
#include <cmath>
#include <optional>

#include "core/DebugLog.h"
#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/Version.h"
#include "core/Waits.h"

namespace trevio {

namespace {

QColor kWaitRed(255, 100, 100);
QColor kWaitDark(200, 100, 100);

// Clears a flag on every way out of a scope (unless its owner went away meanwhile).
struct FlagGuard {
    bool& flag;
    std::shared_ptr<bool> alive;
    FlagGuard(bool& f, std::shared_ptr<bool> a) : flag(f), alive(std::move(a)) { flag = true; }
    ~FlagGuard() {
        if (*alive) flag = false;
    }
};

const QString kUnlock = QStringLiteral(":SYST:LOCK OFF");

}  // namespace

Connection::Connection(ConnectionSetup setup)
    : setup_(std::move(setup)), profile_(model(setup_.model)),
      identity_(setup_.identity ? setup_.identity : &ownIdentity_) {}

Connection::~Connection() {
    *alive_ = false;
    // A window that goes away leaves its instrument's keys unlocked and no
    // port or device recorded under its token.
    if (boLinkOpen && opened_) unlockAndClose(*opened_);
}

Connection::IdentityStage::IdentityStage(Connection& connection)
    : c_(connection), alive_(connection.alive_), owner_(!connection.staging_) {
    if (!owner_) return;
    c_.staged_ = *c_.identity_;
    c_.staging_ = true;
}

Connection::IdentityStage::~IdentityStage() {
    if (owner_ && *alive_) c_.staging_ = false;
}

void Connection::commitIdentity() {
    if (!staging_) return;
    InstrumentIdentity& to = *identity_;
    const QString title = to.sTitle;
    to = staged_;
    to.sTitle = title;
}

InstListEntry& Connection::entry() const {
    const int i = setup_.iInstListIndex;
    if (i < 0 || i >= kListEntries) throw ProcError(9, QStringLiteral("Subscript out of range"));
    return g().InstrumentList[i];
}

Transport* Connection::transport() {
    const auto kind = transportKindOf(entry().bInterfaceMode);
    auto& slot = transports_[static_cast<std::size_t>(kind)];
    if (!slot) {
        slot = makeTransport(kind, *this);
        if (slot) slot->setTimeouts(timeouts_);
    }
    return slot.get();
}

Transport& Connection::transportOrThrow() {
    Transport* t = transport();
    if (!t) throw ProcError(5, QStringLiteral("The interface of this instrument is not available"));
    return *t;
}

void Connection::setTimeouts(const TransportTimeouts& t) {
    timeouts_ = t;
    for (auto& tr : transports_) {
        if (tr) tr->setTimeouts(t);
    }
}

void Connection::trace(const QString& label, const QString& data) const {
    if (g().boDebugInfo) subViewDebugInfo(label, data, false);
}

void Connection::dropLink() {
    Transport* t = opened_;
    if (!t) return;
    const bool closed = unlockAndClose(*t);
    boLinkOpen = !closed && t->stillOpen();
    if (!boLinkOpen) opened_ = nullptr;
}

bool Connection::closeTransport(Transport& t) {
    std::optional<HeldMessageBoxes> hold;
    if (t.lost()) hold.emplace(ownerToken());
    return t.close();
}

bool Connection::unlockAndClose(Transport& t) {
    // An instrument that is gone gets nothing more.
    if (t.lost()) return closeTransport(t);
    // The instrument's keys are never left locked: what is still arriving is
    // dropped and the unlock, which needs no reply, goes out before the close.
    t.discardInput();
    const bool sent = t.command(kUnlock + g().sCr);
    if (*alive_) {
        trace(QStringLiteral("SND: "), kUnlock + g().sCr);
        trace(QStringLiteral("Satus: ") + (sent ? QStringLiteral("True") : QStringLiteral("False")), QString());
    }
    return closeTransport(t);
}

bool Connection::lastQueryFailed() const { return lastQueryEnd_ != QueryEnd::Reply; }

QString Connection::closeCause(const Transport* t) const {
    if (t && t->lost()) return t->failureCause().isEmpty() ? fncText(954) : t->failureCause();
    return fncText(978);
}

QString Connection::readErrorList(Transport* t, bool holdBoxes) {
    const std::shared_ptr<bool> alive = alive_;
    const QString head = QStringLiteral("Error in procedure fnc_Communication_Close of Formular ") +
                         profile_.link.errorListForm + QStringLiteral(" - Filename: ") + g().sProjectPath;
    if (lastQueryEnd_ == QueryEnd::Silent || lastQueryEnd_ == QueryEnd::Failed) {
        // The instrument did not answer the last query (its failure has been
        // reported): the list would only time out again.
        subErrorLog(head, QStringLiteral("Errorlist (Instrument) not read: the instrument did not answer"),
                    identity().sInstrumentInfo, false);
        return {};
    }
    if (t && t->outOfStep()) {
        // A reply of this link did not end: its rest may come at any time
        // (a quiet line does not prove that it will not) and must never be
        // taken as the error list, so the list is not asked for.
        const QString why = t->lastQuery() == QueryEnd::Cancelled
                                ? QStringLiteral("the read was ended while a reply was coming")
                                : QStringLiteral("a reply of the instrument did not end in time");
        subErrorLog(head, QStringLiteral("Errorlist (Instrument) not read: ") + why, identity().sInstrumentInfo,
                    false);
        return {};
    }
    const QString query = QStringLiteral(":SYST:ELIST?");
    QString list;
    {
        std::optional<HeldMessageBoxes> hold;
        if (holdBoxes) hold.emplace(ownerToken());
        list = fnc_Sendcmd(query).toUpper();
    }
    if (!*alive) return {};
    // Only a complete reply is the instrument's list; a failed query has
    // reported its own cause, and an empty reply lists nothing.
    if (lastQueryEnd_ != QueryEnd::Reply) {
        const QString limit = t ? secondsText(t->replyLimit()) : QString();
        switch (lastQueryEnd_) {
            case QueryEnd::Silent: return fncText(972).arg(query, limit);
            case QueryEnd::Incomplete: return fncText(973).arg(query, limit);
            case QueryEnd::Failed: return fncText(974).arg(query, closeCause(t));
            default: return {};
        }
    }
    if (list.isEmpty()) return {};
    if (list.contains(QLatin1String("OUT OF RANGE"))) {
        boOutOfRange = true;
    } else if (!list.contains(QLatin1String("NO ERROR"))) {
        subErrorLog(ownerToken(), head, QStringLiteral("Errorlist (Instrument):") + g().sCrLf + list,
                    identity().sInstrumentInfo, true);
    }
    return {};
}

void Connection::setButtonColor(const QColor& c) {
    buttonColor_ = c;
    if (setup_.setWaitButtonColor) setup_.setWaitButtonColor(c);
}

void Connection::showButton(bool visible) {
    if (setup_.showWaitButton) setup_.showWaitButton(visible);
}

void Connection::abortWait() {
    abortWait_ = true;
    boWaitForData = false;
}

Connection::StoppableRead::StoppableRead(Connection& connection)
    : c_(connection), alive_(connection.alive_), start_(std::chrono::steady_clock::now()) {
    c_.boWaitForData = true;
}

Connection::StoppableRead::~StoppableRead() {
    if (!*alive_) return;
    if (shown_) c_.showButton(false);
    c_.boWaitForData = true;
}

bool Connection::StoppableRead::stopRequested() {
    if (!*alive_) return true;
    if (!shown_ && std::chrono::steady_clock::now() - start_ >= std::chrono::milliseconds(kOfferStopAfterMs)) {
        shown_ = true;
        c_.showButton(true);
    }
    return !c_.boWaitForData;
}

namespace {

// The error trap of an operation: the context is the window's
// sInstrumentInfo at the time of the error; `cleanup` runs before the entry
// is written.
template <typename F, typename R>
R trapped(Connection& c, const QString& procedure, bool show, F&& body, R failValue,
          const std::function<void()>& cleanup = {}) {
    R result = failValue;
    const TrapSite site = TrapSite::form(procedure, c.profile().formName).quiet(!show).ofLink(c.ownerToken());
    errorTrapSteps(site, [&] { result = body(); },
                   {cleanup, [&c] { return c.identity().sInstrumentInfo; }, {}});
    return result;
}

}  // namespace

bool Connection::openTransport(Transport& t) {
    // Inside a read the open's identification is the read's, staged with it.
    if (staging_) return t.open();
    // Outside one (a bar's step, a settings write, a screen picture, a Test)
    // the identification only checks that the window's instrument answers:
    // its reply becomes the context of the log entries, and the fields the
    // window saves stay those of the last read.
    const std::shared_ptr<bool> alive = alive_;
    const IdentityStage aside(*this);
    const bool opened = t.open();
    if (*alive) identity_->sInstrumentInfo = staged_.sInstrumentInfo;
    return opened;
}

bool Connection::fnc_Communication_open() {
    return trapped(
        *this, QStringLiteral("fnc_Communication_open"), true,
        [&]() -> bool {
            if (boLinkOpen) return true;
            Transport& t = transportOrThrow();
            if (!openTransport(t)) {
                boLinkOpen = false;
                return false;
            }
            boLinkOpen = true;
            readCommitted_ = false;
            opened_ = &t;
            if (!fnc_SetKeyLock(true)) return false;
            // The list is read away, whatever it holds; an instrument that
            // does not answer it (the query has shown why) is not open for
            // what comes next: the keys are unlocked and the link closed.
            fnc_Sendcmd(QStringLiteral(":SYST:ELIST?"));
            if (boLinkOpen && lastQueryFailed()) {
                dropLink();
                return false;
            }
            return boLinkOpen;
        },
        false);
}

bool Connection::fnc_Communication_close() {
    return trapped(
        *this, QStringLiteral("fnc_Communication_close"), false,
        [&]() -> bool {
            if (!boLinkOpen) return true;
            if (closing_) return false;
            const std::shared_ptr<bool> alive = alive_;
            FlagGuard guard(closing_, alive);
            // After a read that took the window's place, a step that fails is
            // logged without its own box: one box at the end says that the
            // read was taken and what the close could not do.
            const bool afterRead = readCommitted_;
            readCommitted_ = false;
            CloseFaults faults;
            std::optional<HeldMessageBoxes> hold;
            if (afterRead) hold.emplace(ownerToken());
            const QString place = opened_ ? opened_->linkPlace() : QString();
            // An instrument that is gone (its port, device or connection
            // failed, and that was told) gets nothing more: each step would
            // only fail again.
            auto gone = [this] { return opened_ && opened_->lost(); };
            // What is still arriving is dropped before the unlock goes out.
            if (opened_ && !gone()) opened_->discardInput();
            if (gone() || !fnc_SetKeyLock(false)) faults.add(fncText(971).arg(kUnlock, closeCause(opened_)));
            if (!*alive) return false;
            if (profile_.link.restartOnClose && !gone() && !fnc_SetInstStart())
                faults.add(fncText(971).arg(QStringLiteral(":ACQ:STAT RUN"), closeCause(opened_)));
            if (!*alive) return false;
            if (boLinkOpen && !gone()) {
                // The instrument's own list is shown as ever.
                hold.reset();
                const QString failed = readErrorList(opened_, afterRead);
                if (!failed.isEmpty()) faults.add(failed);
                if (afterRead) hold.emplace(ownerToken());
            }
            if (!*alive) return false;
            bool closed = true;
            // Given up on the way (a reply that never ended): already closed.
            if (boLinkOpen) {
                Transport* t = opened_ ? opened_ : &transportOrThrow();
                closed = closeTransport(*t);
                boLinkOpen = !closed && t->stillOpen();
                if (!boLinkOpen) opened_ = nullptr;
                if (!closed) faults.add(fncText(977));
            }
            hold.reset();
            if (afterRead && !faults.what.isEmpty() && !messageBoxesHeld(ownerToken()))
                ui().messageBox(fncText(970).arg(place, faults.what.join(QStringLiteral("; "))) +
                                    QStringLiteral("\r\n\r\nError logged in File: ") + errorLogPath(),
                                vbOKOnly | vbExclamation, QLatin1String(kProgramTitle));
            return closed;
        },
        false);
}

bool Connection::fnc_SetKeyLock(bool bStatus) {
    return trapped(
        *this, QStringLiteral("fnc_SetKeyLock"), false,
        [&]() -> bool {
            subBusyOn();
            if (!fnc_Communication_open()) {
                subBusyOff();
                return false;
            }
            if (!fnc_SendTxt(bStatus ? QStringLiteral(":SYST:LOCK ON") : QStringLiteral(":SYST:LOCK OFF"))) {
                fnc_Communication_close();
                subBusyOff();
                return false;
            }
            subBusyOff();
            return true;
        },
        false,
        [&] {
            fnc_Communication_close();
            subBusyOff();
        });
}

QString Connection::fnc_Sendcmd(const QString& stext) {
    // No trap of its own: a run-time error goes to the caller's trap.
    lastQueryEnd_ = QueryEnd::Failed;
    if (!fnc_Communication_open()) return QString();
    Transport& t = transportOrThrow();
    const std::shared_ptr<bool> alive = alive_;
    const QString reply = t.query(stext + g().sCr);
    if (!*alive) return QString();  // the window went away during the wait
    lastQueryEnd_ = t.lastQuery();
    trace(QStringLiteral("SND: "), stext + g().sCr);
    trace(QStringLiteral("RSD: "), reply);
    if (t.broken()) {
        lastQueryEnd_ = QueryEnd::Failed;
        dropLink();
    }
    return reply;
}

bool Connection::fnc_SendTxt(const QString& stext) {
    return trapped(
        *this, QStringLiteral("fnc_SentTxt"), true,
        [&]() -> bool {
            if (!fnc_Communication_open()) return false;
            const bool r = transportOrThrow().command(stext + g().sCr);
            trace(QStringLiteral("SND: "), stext + g().sCr);
            trace(QStringLiteral("Satus: ") + (r ? QStringLiteral("True") : QStringLiteral("False")), QString());
            return r;
        },
        false);
}

bool Connection::fnc_SendValue_dbl(const QString& sComand, double dValue) {
    return trapped(
        *this, QStringLiteral("fnc_SendValue_dbl"), true,
        [&]() -> bool {
            const QString text = sComand + QLatin1Char(' ') + fncValueText(dValue);
            if (!fnc_Communication_open()) return false;
            const bool r = transportOrThrow().command(text + g().sCr);
            trace(QStringLiteral("SND: "), text + g().sCr);
            trace(QStringLiteral("Satus: ") + (r ? QStringLiteral("True") : QStringLiteral("False")), QString());
            return r;
        },
        false);
}

QString Connection::fncValueText(double dValue) {
    if (!std::isfinite(dValue)) throw ProcError(6, QStringLiteral("Overflow"));
    if (dValue == 0.0) return QStringLiteral("0");
    // Qt's conversion ignores the locale: "." and no group separators.
    return QString::number(dValue, 'G', 15);
}

bool Connection::fnc_SetInstStop() {
    return trapped(
        *this, QStringLiteral("fnc_SetInstStop"), true,
        [&]() -> bool {
            subBusyOn();
            const std::shared_ptr<bool> alive = alive_;
            struct Exit {
                Connection& c;
                const std::shared_ptr<bool>& alive;
                ~Exit() {
                    if (*alive) {
                        c.waiting_ = false;
                        c.showButton(false);
                    }
                    subBusyOff();
                }
            } exit{*this, alive};
            // Keeps a close of the window that comes while no wait runs (a
            // query, the events handled between two polls): a cancelWaits
            // then would end nothing and the poll loop would go on forever.
            const WaitScope scope(setup_.waitOwner);
            if (!fnc_Communication_open()) return false;
            QString reply = fnc_Sendcmd(QStringLiteral(":ACQ:STAT?")).toUpper();
            // A transport that runs the event loop (TCP) may see the window go meanwhile.
            if (!*alive || scope.cancelled()) return false;
            if (reply.isEmpty()) {
                fnc_Communication_close();
                return false;
            }
            if (reply == QLatin1String("RUN")) {
                boAcqWasStopped = false;
                if (!fnc_SendTxt(QStringLiteral(":ACQ:STAT STOP"))) {
                    fnc_Communication_close();
                    return false;
                }
            } else {
                boAcqWasStopped = true;
            }
            showButton(true);
            boWaitForData = true;
            abortWait_ = false;
            waiting_ = true;
            for (;;) {
                reply = fnc_Sendcmd(QStringLiteral(":ACQ:STAT?")).toUpper();
                if (!*alive || scope.cancelled()) return false;
                if (reply.isEmpty()) {
                    fnc_Communication_close();
                    return false;
                }
                if (reply == QLatin1String("COMP")) return true;
                QCoreApplication::processEvents();
                if (!*alive || abortWait_ || scope.cancelled()) return false;
                if (!boWaitForData) return true;
                setButtonColor(buttonColor_ == kWaitRed ? kWaitDark : kWaitRed);
                const bool waited = subWaitMs(pollMs_, QStringLiteral("Wait for Trigger"), setup_.waitOwner);
                if (!*alive || abortWait_ || !waited || scope.cancelled()) return false;
            }
        },
        false,
        [&] {
            fnc_Communication_close();
            subBusyOff();
            showButton(false);
        });
}

bool Connection::fnc_SetInstStart() {
    return trapped(
        *this, QStringLiteral("fnc_SetInstStart"), true,
        [&]() -> bool {
            subBusyOn();
            struct Exit {
                ~Exit() { subBusyOff(); }
            } exit;
            if (boAcqWasStopped) return fnc_Communication_open();
            if (!fnc_Communication_open()) return false;
            return fnc_SendTxt(QStringLiteral(":ACQ:STAT RUN"));
        },
        false,
        [&] {
            fnc_Communication_close();
            subBusyOff();
        });
}

}  // namespace trevio
