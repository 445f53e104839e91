// The error-trap convention used at every procedure boundary: a run-time
// error with number and description, the site a trap sits at, and the traps
// that log a failure there and return the procedure's failure value.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <utility>

namespace trevio {

// A run-time error with the number and description that the error log shows
// as "<number> -> <description>". A text for the user, when given, is what
// the message box of the log entry tells in place of number and description.
class ProcError : public std::exception {
public:
    ProcError(int number, QString description, QString shown = {})
        : number_(number), description_(std::move(description)), shown_(std::move(shown)),
          what_(description_.toUtf8()) {}
    int number() const { return number_; }
    const QString& description() const { return description_; }
    // Made when the box shows it: a failure may make it in the language of
    // that moment.
    virtual QString shown() const { return shown_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    int number_;
    QString description_;
    QString shown_;
    QByteArray what_;
};

// Where a trap sits: procedure, the window ("Formular") or module ("Modul")
// it belongs to, the context text of its log entry, and whether the entry
// also shows a message box. Made by form() or module(); quiet() drops the box;
// ofLink() names the window's link whose failure the trap reports.
struct TrapSite {
    QString procedure;
    QString owner;
    bool inModule = false;
    QString context;
    bool showBox = true;
    intptr_t link = 0;  // the link (its window's owner token); 0: none

    // A trap in procedure of the window formName.
    static TrapSite form(QString procedure, QString formName, QString context = {}) {
        return TrapSite(std::move(procedure), std::move(formName), false, std::move(context));
    }
    // A trap in procedure of the module moduleName.
    static TrapSite module(QString procedure, QString moduleName, QString context = {}) {
        return TrapSite(std::move(procedure), std::move(moduleName), true, std::move(context));
    }
    // The same site whose entries are only logged, without a message box
    // (when noBox is true).
    [[nodiscard]] TrapSite quiet(bool noBox = true) const {
        TrapSite site = *this;
        site.showBox = !noBox;
        return site;
    }

    // The same site, reporting failures of the link of the window with that
    // owner token: its box is held while that link's boxes are held
    // (HeldMessageBoxes).
    [[nodiscard]] TrapSite ofLink(intptr_t owner) const {
        TrapSite site = *this;
        site.link = owner;
        return site;
    }

private:
    TrapSite(QString proc, QString ownerName, bool isModule, QString contextText)
        : procedure(std::move(proc)), owner(std::move(ownerName)), inModule(isModule),
          context(std::move(contextText)) {}
};

// A trap in procedure of the program-wide module "Global" (context "Global"
// unless given).
inline TrapSite globalSite(QString procedure, QString context = QStringLiteral("Global")) {
    return TrapSite::module(std::move(procedure), QStringLiteral("Global"), std::move(context));
}

// A trap in procedure of the main window "Framework" (context "Framework"
// unless given).
inline TrapSite frameworkSite(QString procedure, QString context = QStringLiteral("Framework")) {
    return TrapSite::form(std::move(procedure), QStringLiteral("Framework"), std::move(context));
}

// "Error in procedure <proc> of Formular <owner> - Filename: <project path>"
// (" of Modul " for modules).
QString trapMessage(const TrapSite& site, const QString& prefix = QStringLiteral("Error in procedure "));

// Logs a trapped error at its site: detail "<number> -> <description>". The
// message box of the entry tells `shown` instead of the detail when given.
void logTrappedError(const TrapSite& site, int number, const QString& description,
                     const QString& shown = QString());

// Maps a caught exception to the error number and description of the log.
std::pair<int, QString> describeException(const std::exception& e);
// The text for the user that a caught exception carries; empty when it has none.
QString shownTextOf(const std::exception& e);

// Runs body; any exception is logged at the site and failValue returned.
// The entry is written after the handler has finished, so the message box
// (which runs the event loop) never runs inside a catch block.
template <typename F, typename R>
R errorTrap(const TrapSite& site, F&& body, R failValue) {
    std::pair<int, QString> failure;
    QString shown;
    try {
        return body();
    } catch (const std::exception& e) {
        failure = describeException(e);
        shown = shownTextOf(e);
    } catch (...) {
        failure = {51, QStringLiteral("Internal error")};
    }
    logTrappedError(site, failure.first, failure.second, shown);
    return failValue;
}

// The same for a procedure without a result.
template <typename F>
void errorTrapVoid(const TrapSite& site, F&& body) {
    errorTrap(site, [&] { body(); return true; }, false);
}

// What a trap does around its log entry when the body failed: restore state
// before the entry is written (the pointer), take the context as it stands
// at that moment (a window's latest identification reply), and clean up after
// it (close a link).
struct TrapSteps {
    std::function<void()> beforeLog;
    std::function<QString()> context;  // empty: the site's own context
    std::function<void()> afterLog;
};

// Runs body like errorTrapVoid, with the steps around the entry; false when
// the body failed.
template <typename F>
bool errorTrapSteps(const TrapSite& site, F&& body, const TrapSteps& steps) {
    std::pair<int, QString> failure;
    QString shown;
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        failure = describeException(e);
        shown = shownTextOf(e);
    } catch (...) {
        failure = {51, QStringLiteral("Internal error")};
    }
    if (steps.beforeLog) steps.beforeLog();
    TrapSite report = site;
    if (steps.context) report.context = steps.context();
    logTrappedError(report, failure.first, failure.second, shown);
    if (steps.afterLog) steps.afterLog();
    return false;
}

}  // namespace trevio
