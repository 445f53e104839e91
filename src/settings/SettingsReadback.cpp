#include "settings/SettingsReadback.h"

#include <cmath>

#include "core/DebugLog.h"
#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "link/Identification.h"
#include "link/InstrumentIdentity.h"
#include "model/Firmware.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsRecord.h"

namespace trevio {

namespace {

constexpr int kTokenWidth = 10;
constexpr int kTextWidth = 80;
constexpr int kInfoWidth = 160;

// The hourglass for the whole readback (the open's key lock switching it
// off on the way included), restored on every exit.
using BusyPointer = BusyHold;

// Whether a reply begins with a number, blanks and a sign before it allowed.
bool startsWithNumber(const QString& reply) {
    qsizetype i = 0;
    while (i < reply.size() && reply.at(i).isSpace()) ++i;
    if (i < reply.size() && (reply.at(i) == u'+' || reply.at(i) == u'-')) ++i;
    if (i < reply.size() && reply.at(i) == u'.') ++i;
    return i < reply.size() && reply.at(i) >= u'0' && reply.at(i) <= u'9';
}

// Whether a reply to a token or text query can be no setting at all: a
// control character (a NUL, a stray CR, a TAB) is in no token and no text
// the instrument holds, and a token is printable ASCII throughout. A token
// or text reply holds one value, never values a TAB separates (the one
// reply that lists several, the trace catalogue, is searched for names and
// is no token or text).
bool holdsNoSetting(const QString& reply, bool token) {
    for (QChar ch : reply) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u == 0x7F) return true;
        if (token && u > 0x7E) return true;
    }
    return false;
}

}  // namespace

long long roundedInteger(const QString& reply, long long lo, long long hi) {
    const double v = std::nearbyint(leadingNumber(reply));  // default rounding: halves to even
    if (!(v >= static_cast<double>(lo) && v <= static_cast<double>(hi))) {
        throw ProcError(6, QStringLiteral("Overflow"));
    }
    return static_cast<long long>(v);
}

SettingsReadback::SettingsReadback(SettingsLink& link, ModelId model, SettingsRecord& settings,
                                   InstrumentIdentity& identity)
    : link_(link), model_(model), info_(trevio::model(model)), profile_(readbackProfile(model)), s_(settings),
      id_(identity) {}

bool SettingsReadback::fnc_ReadSettings() {
    BusyPointer busy;
    emptyQuery_.clear();
    failedQuery_ = false;
    if (!link_.fnc_Communication_open()) return false;
    // The replies not understood by this readback replace those of the one
    // before, on every way out.
    const std::shared_ptr<RepliesNotUnderstood> replies = notUnderstood_;
    replies->now.clear();
    struct Keep {
        RepliesNotUnderstood& r;
        ~Keep() { r.before = r.now; }
    } keep{*replies};

    std::pair<int, QString> failure;
    bool trapped = false;
    try {
        if (identify() == Outcome::Done && readMode() == Outcome::Done && runSequence() == Outcome::Done) {
            return true;
        }
    } catch (const std::exception& e) {
        failure = describeException(e);
        trapped = true;
    } catch (...) {
        failure = {51, QStringLiteral("Internal error")};
        trapped = true;
    }

    // Failure exit: whatever happens from here on is not reported again.
    try {
        link_.fnc_Communication_close();
    } catch (...) {
    }
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_com_ReadSettings"), info_.errorFormName,
                                         id_.sInstrumentInfo).quiet(!trapped);
    if (trapped) {
        logTrappedError(site, failure.first, failure.second);
    } else if (!emptyQuery_.isEmpty()) {
        // An instrument that stops answering is written down, without a box
        // (a failed exchange has shown its own cause).
        subErrorLog(trapMessage(site),
                    (failedQuery_ ? QStringLiteral("No complete reply to query ") : QStringLiteral("No reply to query ")) +
                        emptyQuery_,
                    id_.sInstrumentInfo, false);
    }
    return false;
}

QString SettingsReadback::ask(const QString& query, bool endsOnEmpty, bool& ok) {
    const QString reply = link_.fnc_Sendcmd(query);
    // An empty reply may be allowed; a failed exchange never is: a reply
    // that stalled and went on later would otherwise be read as the reply
    // to the next query.
    const bool failed = reply.isEmpty() && link_.lastQueryFailed();
    ok = !(reply.isEmpty() && endsOnEmpty) && !failed;
    if (!ok) {
        emptyQuery_ = query;
        failedQuery_ = failed;
    }
    return reply;
}

SettingsReadback::Outcome SettingsReadback::identify() {
    bool ok = false;
    const QString reply = ask(QStringLiteral("*idn?"), true, ok).toUpper();
    if (!ok) return Outcome::Failed;
    id_.sInstrumentInfo = reply.trimmed().left(kInfoWidth);

    splitIdentification(reply, id_, trevio::model(model_).tag);

    const QString sModelId = modelIdText(model_);
    const QString instrument = id_.sInstrument.trimmed();
    if (g().boDebugInfo) {
        subViewDebugInfo(QStringLiteral("--> Geräteliste: "), sModelId, false);
        subViewDebugInfo(QStringLiteral("--> Gerät: "), instrument, false);
        subViewDebugInfo(QStringLiteral("--> Enthalten ab Pos: ") +
                             QString::number(sModelId.indexOf(instrument, 0, Qt::CaseInsensitive) + 1),
                         QString(), false);
    }
    if (!acceptSupportedInstrument(id_, sModelId)) return Outcome::Failed;
    if (compareDigitStrings(firmwareDigits(id_.sFirmware), info_.minFirmware) < 0) {
        ui().messageBox(fncText(911) + g().sCrLf + QStringLiteral("( Version: ") + id_.sFirmware.trimmed() +
                            QLatin1Char(')'),
                        vbOKOnly, QString());
        return Outcome::Failed;
    }
    return Outcome::Done;
}

SettingsReadback::Outcome SettingsReadback::readMode() {
    bool ok = false;
    const QString mode = ask(QStringLiteral(":INST:SEL?"), true, ok).toUpper();
    if (!ok) return Outcome::Failed;
    const bool digital = mode.contains(QLatin1String("DSO"));
    const bool analog = !digital && mode.contains(QLatin1String("AO"));
    const bool fft = info_.caps.fftMode && !digital && !analog && mode.contains(QLatin1String("FFT"));
    s_.boDigitalMode = digital;
    s_.boCombotestOn = !digital && !analog && !fft;
    if (info_.caps.fftMode) s_.boFFTOn = fft;
    s_.boTimebaseAOn = true;
    return Outcome::Done;
}

SettingsReadback::Outcome SettingsReadback::runSequence() {
    for (const ReadbackQuery& q : profile_.sequence) {
        if (q.rule == ReadRule::Visibility) {
            if (visibilityStep() != Outcome::Done) return Outcome::Failed;
            continue;
        }
        bool ok = false;
        const QString reply = ask(q.query, q.endsOnEmpty, ok);
        if (!ok) return Outcome::Failed;
        apply(q, reply);
    }
    return Outcome::Done;
}

SettingsReadback::Outcome SettingsReadback::visibilityStep() {
    auto clearRefsAndMath = [this] {
        for (int n = 1; n <= 9; ++n) s_.Ref[n].boViewSignal = false;
        for (int n = 1; n <= 5; ++n) s_.Math[n].boViewSignal = false;
    };
    if (s_.boDigitalMode) {
        bool ok = false;
        const QString cat = ask(kCatalogueQuery, profile_.catalogueEndsOnEmpty, ok).toUpper();
        if (!ok) return Outcome::Failed;
        s_.boViewSignal_A = cat.contains(QLatin1String("CH1"));
        s_.boViewSignal_B = cat.contains(QLatin1String("CH2"));
        const bool pod = cat.contains(QLatin1String("POD1"));
        switch (profile_.pod) {
        case PodRule::CDEF:
            s_.boViewSignal_E = pod;
            s_.boViewSignal_F = pod;
            [[fallthrough]];
        case PodRule::CD:
            s_.boViewSignal_C = pod;
            s_.boViewSignal_D = pod;
            break;
        case PodRule::Clear:
            s_.boViewSignal_C = false;
            s_.boViewSignal_D = false;
            break;
        case PodRule::Untouched:
            break;
        }
        for (int n = 1; n <= 9; ++n) s_.Ref[n].boViewSignal = cat.contains(QStringLiteral("RE") + QString::number(n));
        for (int n = 1; n <= 5; ++n) s_.Math[n].boViewSignal = cat.contains(QStringLiteral("MA") + QString::number(n));
    } else if (s_.boCombotestOn) {
        s_.boViewSignal_A = false;
        s_.boViewSignal_B = false;
        s_.boViewSignal_ADD1 = false;
        clearRefsAndMath();
    } else {
        bool ok = false;
        const QString a = ask(kChannel1StateQuery, false, ok).toUpper();
        if (!ok) return Outcome::Failed;
        s_.boViewSignal_A = a.contains(QLatin1String("ON"));
        const QString b = ask(kChannel2StateQuery, false, ok).toUpper();
        if (!ok) return Outcome::Failed;
        s_.boViewSignal_B = b.contains(QLatin1String("ON"));
        clearRefsAndMath();
    }
    return Outcome::Done;
}

void SettingsReadback::notUnderstood(const ReadbackQuery& q, const QString& reply) {
    // Written down without a box, once for as long as the instrument gives
    // the same reply to the query; the readback goes on.
    const QString key = q.query + QLatin1Char('\n') + reply.trimmed();
    notUnderstood_->now.insert(key);
    if (notUnderstood_->before.contains(key)) return;
    const TrapSite site =
        TrapSite::form(QStringLiteral("fnc_com_ReadSettings"), info_.errorFormName, id_.sInstrumentInfo).quiet();
    subErrorLog(trapMessage(site),
                QStringLiteral("Reply not understood to query ") + q.query + QStringLiteral(" -> ") + reply.trimmed(),
                id_.sInstrumentInfo, false);
}

void SettingsReadback::apply(const ReadbackQuery& q, const QString& reply) {
    using R = SettingsRecord;
    const QString upper = reply.toUpper();
    auto setBool = [&](bool v) { s_.*std::get<bool R::*>(q.field) = v; };
    const bool numberRule = q.rule == ReadRule::Number || q.rule == ReadRule::Int16 || q.rule == ReadRule::Int32;
    if (numberRule) {
        // A reply without a number leaves the field as it was: a value read
        // before, or none.
        if (!startsWithNumber(reply)) {
            notUnderstood(q, reply);
            return;
        }
    }
    const bool tokenRule = q.rule == ReadRule::Token || q.rule == ReadRule::TokenUpper || q.rule == ReadRule::ZoomState;
    // A token is taken trimmed, a text as it came: what would be stored.
    if ((tokenRule || q.rule == ReadRule::Text) && holdsNoSetting(tokenRule ? reply.trimmed() : reply, tokenRule)) {
        // Stored, it would go back to the instrument with the next write.
        notUnderstood(q, reply);
        return;
    }
    switch (q.rule) {
    case ReadRule::Number:
        s_.*std::get<double R::*>(q.field) = leadingNumber(reply);
        break;
    case ReadRule::Int16:
        s_.*std::get<int16_t R::*>(q.field) = static_cast<int16_t>(roundedInteger(reply, -32768, 32767));
        break;
    case ReadRule::Int32:
        s_.*std::get<int32_t R::*>(q.field) =
            static_cast<int32_t>(roundedInteger(reply, -2147483648LL, 2147483647LL));
        break;
    case ReadRule::Token:
        s_.*std::get<QString R::*>(q.field) = reply.trimmed().left(kTokenWidth);
        break;
    case ReadRule::TokenUpper:
        s_.*std::get<QString R::*>(q.field) = reply.trimmed().toUpper().left(kTokenWidth);
        break;
    case ReadRule::Equals:
        setBool(upper == q.x);
        break;
    case ReadRule::NotEquals:
        setBool(upper != q.x);
        break;
    case ReadRule::Contains:
        setBool(upper.contains(q.x));
        break;
    case ReadRule::Text:
        s_.*std::get<QString R::*>(q.field) = reply.left(kTextWidth);
        break;
    case ReadRule::ZoomState:
        s_.sHorizontal_Zoom_State = reply.trimmed().toUpper().left(kTokenWidth);
        if (s_.sHorizontal_Zoom_State.trimmed() == QLatin1String("ONLY")) {
            s_.dTimebase_A = s_.dTimebase_B;
            if (isUnread(s_, &R::dTimebase_B)) {
                if (!isUnread(s_, &R::dTimebase_A)) s_.unreadFields.push_back(&R::dTimebase_A);
            } else {
                setRead(s_, &R::dTimebase_A);
            }
        }
        break;
    case ReadRule::TriggerType: {
        const bool edge = upper.contains(QLatin1String("EDGE"));
        const bool video = !edge && upper.contains(QLatin1String("VID"));
        s_.boTrigger_A_Edge_On = edge;
        s_.boTrigger_A_Video_On = video;
        s_.boTrigger_A_Logic_On = !edge && !video;
        break;
    }
    case ReadRule::DisplayFormat:
        s_.boViewSignal_XY = upper != QLatin1String("YT");
        s_.boCursorOn = !s_.boViewSignal_XY;
        break;
    case ReadRule::FiftyOhm:
        setBool(leadingNumber(reply.trimmed()) == 50.0);
        break;
    case ReadRule::Visibility:
        break;
    }
    if (holdsReadValue(q.rule)) setRead(s_, q.field);
}

}  // namespace trevio
