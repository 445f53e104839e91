// The RS-232 transport of an instrument window: opens the COM port of the
// window's list entry with its line settings, identifies the instrument
// ("*idn?", model check against the window's sModelId), and carries the
// window's queries and commands: commands end in CR, replies end in LF CR.
// Every failure is written to the error log under the window's names.
#pragma once

#include <cstdint>

#include "link/SerialPort.h"
#include "link/Transport.h"

namespace trevio {

class SerialTransport : public Transport {
public:
    explicit SerialTransport(Connection& connection);

    bool open() override { return fnc_Com_open(); }
    bool close() override { return fnc_Com_close(); }
    QString query(const QString& text) override { return fnc_Com_Sendcmd(text); }
    bool command(const QString& text) override { return fnc_Com_Sendtxt(text); }
    bool purge() override;
    // What has arrived goes; a block's rest among it goes by as such.
    void discardInput() override;
    ReadResult readLine() override;
    ReadResult readSome(qsizetype max, std::chrono::milliseconds wait) override;
    ReadInto readInto(char* to, qsizetype max, std::chrono::milliseconds wait) override;
    bool broken() const override { return broken_; }
    bool lost() const override { return lost_; }
    // "COM3".
    QString linkPlace() const override;
    int64_t slowestBytesPerSecond() const override;
    // "the port failed (Input/output error)".
    QString failureCause() const override;

    // Opens the port and identifies the instrument; the port stays open only
    // when the instrument is one of this window's model.
    bool fnc_Com_open();
    // Closes the entry's port.
    bool fnc_Com_close();
    // Query: purge, write, read the reply (at most byteGap between bytes).
    QString fnc_Com_Sendcmd(const QString& stext);
    // Command: write only.
    bool fnc_Com_Sendtxt(const QString& stext);
    // One byte.
    bool fnc_Com_Sendbyte(uint8_t bWert);

protected:
    Look takeArrived(QByteArray& to, std::chrono::milliseconds wait) override;
    bool dropWaiting() override;
    void tellRest(const QString& text, bool show) override;

private:
    enum class Limit { BetweenBytes, Total };
    // Reads one framed reply; the bytes after its end stay for the next read.
    ReadResult readReply(int port, Limit limit, std::chrono::milliseconds ms);
    int port() const;
    bool portChecks(const QString& procedure);
    QString head(const QString& prefix, const QString& procedure) const;
    QString exchangeDetail(int message, int port, const QString& stext) const;
    QString receivedContext(const QByteArray& received) const;
    void log(const QString& message, const QString& detail, const QString& context, bool show) const;
    // An exchange failure of the program's own texts: logged with its detail; the
    // box shows the same detail with the command without its terminator.
    void logExchange(const QString& message, int text, int port, const QString& stext, const QString& context,
                     const QString& suffix = {}) const;
    // The port failed under an exchange: logged with its own detail; the
    // first failure of the link is shown as `told` (990 to 992: the port,
    // the system's cause, the command), later ones are only logged.
    void portFailed(const QString& message, const QString& detail, const QString& context, int told,
                    const QString& stext);
    // A raw verb's failure of the port: the link is lost (nothing more is
    // sent on it) and the block reader that called it tells the failure;
    // later failures of the link are only logged.
    void noteRawFailure() {
        lost_ = true;
        lossReported_ = true;
    }

    // While a read of the port runs (its event loop may close the link, or
    // destroy the transport, which the read then leaves untouched).
    class Reading {
    public:
        explicit Reading(SerialTransport& t) : n_(t.reading_), alive_(t.aliveToken()) { ++n_; }
        ~Reading() {
            if (*alive_) --n_;
        }
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        int& n_;
        std::shared_ptr<bool> alive_;
    };
    // What the instrument may still send when the link closes now.
    PortRest restAtClose() const;
    // Lets what the port holds go by as a block's rest that is due, without
    // running the event loop.
    void letWaitingGo();

    Connection& c_;
    int reading_ = 0;
    bool broken_ = false;
    bool lost_ = false;          // the port failed since the link was opened
    bool lossReported_ = false;  // that failure was told
};

// ANSI bytes of a text (one byte per character, Latin-1); throws the
// run-time error 5 for a character without a one-byte code.
QByteArray ansiBytes(const QString& text);
QString fromAnsi(const QByteArray& bytes);

}  // namespace trevio
