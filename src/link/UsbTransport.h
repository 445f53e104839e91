// The USB transport of an instrument window: opens the device that the
// window's list entry names (lUSBIndex, sDeviceName, sSerialNo) through the
// USB module, and carries the window's queries and commands over the D2XX
// driver. Commands end in CR (added by the connection layer); replies end in
// LF CR. A window may touch a device only while the device table records
// the window's owner token for it. Every failure is written to the error log
// under the window's names.
#pragma once

#include <QElapsedTimer>
#include <cstdint>

#include "link/D2xxTypes.h"
#include "link/Transport.h"

namespace trevio {

class UsbTransport : public Transport {
public:
    explicit UsbTransport(Connection& connection);

    bool open() override { return fnc_USB_open(); }
    bool close() override { return fnc_USB_close(); }
    QString query(const QString& text) override { return fnc_USB_Sendcmd(text); }
    bool command(const QString& text) override { return fnc_USB_Sendtxt(text); }
    bool purge() override;
    ReadResult readLine() override;
    ReadResult readSome(qsizetype max, std::chrono::milliseconds wait) override;
    ReadInto readInto(char* to, qsizetype max, std::chrono::milliseconds wait) override;
    bool broken() const override { return broken_; }
    bool lost() const override { return lost_; }
    // False once a close the driver refused has let go of the device's entry.
    bool stillOpen() const override;
    // "USB-ID:0".
    QString linkPlace() const override;
    int64_t slowestBytesPerSecond() const override { return kSlowestPacketRate; }

    // Opens the entry's device by its serial number with the model check.
    bool fnc_USB_open();
    // Closes the entry's device.
    bool fnc_USB_close();
    // Discards the bytes waiting in the driver; true when none is left.
    bool fnc_USB_Purge();
    // One byte.
    bool fnc_USB_Sendbyte(uint8_t bWert);
    // Query: owner test, purge, write, read the reply up to LF CR.
    QString fnc_USB_Sendcmd(const QString& stext);
    // Command: owner test, write.
    bool fnc_USB_Sendtxt(const QString& stext);

protected:
    Look takeArrived(QByteArray& to, std::chrono::milliseconds wait) override;
    void tellRest(const QString& text, bool show) override;

private:
    // The most one driver read takes.
    static constexpr qsizetype kMostPerRead = 1 << 18;
    enum class Drain { Empty, StatusFailed, ReadFailed, Timeout };
    struct Device {
        int32_t index = 0;
        d2xx::Handle handle = nullptr;
        bool owned = false;
    };
    // The entry's device; throws the run-time error 9 for an index outside the table.
    Device device() const;
    // Closes the device of table entry `index`; a close the driver refused
    // (told by fnc_Com_USB_close) lets go of the window's entry all the same.
    bool closeDevice(int32_t index);
    Drain drain(d2xx::Handle h, d2xx::Status& status);
    ReadResult readFramed(d2xx::Handle h);
    QString head(const QString& prefix, const QString& procedure, const QString& tail = {}) const;
    // " Nr.:" or " Nr.: " (as the model writes it) and the driver status.
    QString statusTail(const QString& plain, d2xx::Status status) const;
    QString shortDetail(int message, int32_t index) const;
    QString commandDetail(int message, int32_t index, const QString& stext) const;
    QString info() const;
    // The purge of fnc_USB_Purge; `stext` is the query it goes before ("" for
    // none), named when the device fails.
    bool purgeBefore(const QString& stext);
    // An exchange failure of the program's own texts: logged with its detail; the
    // box shows the same detail with the command without its terminator.
    void logExchange(const QString& message, int text, int32_t index, const QString& stext, const QString& context,
                     const QString& suffix = {}) const;
    // The device failed under an exchange (driver status `status`): logged
    // with its own detail; the first failure of the link is shown as
    // `told` (990 to 992: the device, the driver's status, the command), or
    // with its own detail when there is no command; later ones are only
    // logged.
    void deviceFailed(const QString& message, const QString& detail, const QString& context, int told,
                      const QString& stext, d2xx::Status status);

    Connection& c_;
    bool broken_ = false;
    // A raw verb's failure of the device, which the block reader that called
    // it tells. The link is lost (nothing more is sent on it) only when the
    // device does not answer a status query either: a device that is still
    // there after one failed read gets the close's unlock as ever.
    void noteRawFailure(d2xx::Handle h);
    bool lost_ = false;          // the device failed since the link was opened
    bool lossReported_ = false;  // that failure was told
};


}  // namespace trevio
