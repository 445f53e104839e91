// What the readback and the instrument actions need of a window's link: the
// connection layer's open, close, query and command, and a marker that one
// action holds the link. ConnectionLink is the thin adapter onto the
// window's Connection; tests may put any other link under the readback.
#pragma once

#include <QString>

namespace trevio {

class Connection;

class SettingsLink {
public:
    virtual ~SettingsLink() = default;
    virtual bool fnc_Communication_open() = 0;
    virtual bool fnc_Communication_close() = 0;
    // A query: the reply without its line end, "" on failure.
    virtual QString fnc_Sendcmd(const QString& stext) = 0;
    // True when the last query's "" was a failure (no reply within the
    // limit, a reply that did not end, a failed link, a window that closed),
    // not a complete empty reply.
    virtual bool lastQueryFailed() const { return false; }
    // A command without reply: true when it went out.
    virtual bool fnc_SendTxt(const QString& stext) = 0;
    virtual bool boLinkOpen() const = 0;

    // One instrument action (Auto Set, a memory command) at a time per link.
    bool tryBeginAction() {
        if (actionRunning_) return false;
        actionRunning_ = true;
        return true;
    }
    // The connection panel's Test holds the link like any other action.
    bool tryBeginTest() {
        if (!tryBeginAction()) return false;
        testRunning_ = true;
        return true;
    }
    void endAction() { actionRunning_ = testRunning_ = false; }
    bool actionRunning() const { return actionRunning_; }
    bool testRunning() const { return testRunning_; }

private:
    bool actionRunning_ = false;
    bool testRunning_ = false;
};

class ConnectionLink : public SettingsLink {
public:
    explicit ConnectionLink(Connection& connection) : c_(connection) {}
    bool fnc_Communication_open() override;
    bool fnc_Communication_close() override;
    QString fnc_Sendcmd(const QString& stext) override;
    bool fnc_SendTxt(const QString& stext) override;
    bool lastQueryFailed() const override;
    bool boLinkOpen() const override;
    Connection& connection() { return c_; }
    const Connection& connection() const { return c_; }

private:
    Connection& c_;
};

}  // namespace trevio
