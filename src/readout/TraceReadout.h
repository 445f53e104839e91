// The trace readout of an instrument window: every trace kind's exchange
// (source, preamble, data request, block) driven by its row of the trace
// kinds, the transport readers over the one block reader, and the read of
// all instrument data (settings, acquisition stop, every shown trace,
// restart). Its window is reached through ReadoutWindow alone.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "model/ModelDescription.h"
#include "readout/BlockReader.h"
#include "readout/ReadTransaction.h"
#include "readout/TraceData.h"
#include "readout/TraceKinds.h"

namespace trevio {

class ConnectionLink;
class SettingsReadback;
struct SettingsRecord;

// What the readout asks of its window.
class ReadoutWindow {
public:
    virtual ~ReadoutWindow() = default;
    // The plot area turned into the settings-only view (a read outside
    // digital mode).
    virtual void subViewOnlySettings() = 0;
    // boSettingsSent := False (a read that brought traces is committed).
    virtual void clearSettingsSent() = 0;
    // A read took the window's place: what the window shows is the
    // instrument's now, no longer that of a file loaded or saved before.
    virtual void readCommitted() = 0;
    // The context of the log entries (sInstrumentInfo).
    virtual QString instrumentInfo() const = 0;
};

class TraceReadout {
public:
    // The readout reads the settings with a readback of its own, into the
    // record and identification of its read (the window's record, samples
    // and identification change only when a read succeeded).
    TraceReadout(ModelId model, ConnectionLink& link, SettingsRecord& record, TraceData& data, ReadoutWindow& window);
    ~TraceReadout();

    // The exchanges: true when the block arrived (the link is left open);
    // false otherwise (the link closed unless it did not open). Inside the
    // read of all data the trace is part of that read; on its own the
    // exchange is a read of its own: the trace's fields and samples take the
    // window's place only once its block is in.
    bool fnc_ReadChannelData(uint8_t bChannel, bool bOnlySignal);
    bool fnc_ReadRefData(uint8_t bChannel, bool bOnlySignal);
    bool fnc_ReadMathData(uint8_t bChannel, bool bOnlySignal);
    bool fnc_ReadPOD1Data(bool bOnlySignal);

    // The transport readers: the block of the data request just sent.
    bool fnc_Com_ReadChannelData(uint8_t bChannel) { return readBlock(TraceFamily::Channel, bChannel, LinkKind::Serial); }
    bool fnc_USB_ReadChannelData(uint8_t bChannel) { return readBlock(TraceFamily::Channel, bChannel, LinkKind::Usb); }
    bool fnc_ETH_ReadChannelData(uint8_t bChannel) { return readBlock(TraceFamily::Channel, bChannel, LinkKind::Ethernet); }
    bool fnc_Com_ReadRefData(uint8_t n) { return readBlock(TraceFamily::Reference, n, LinkKind::Serial); }
    bool fnc_USB_ReadRefData(uint8_t n) { return readBlock(TraceFamily::Reference, n, LinkKind::Usb); }
    bool fnc_ETH_ReadRefData(uint8_t n) { return readBlock(TraceFamily::Reference, n, LinkKind::Ethernet); }
    bool fnc_Com_ReadMathData(uint8_t n) { return readBlock(TraceFamily::Math, n, LinkKind::Serial); }
    bool fnc_USB_ReadMathData(uint8_t n) { return readBlock(TraceFamily::Math, n, LinkKind::Usb); }
    bool fnc_ETH_ReadMathData(uint8_t n) { return readBlock(TraceFamily::Math, n, LinkKind::Ethernet); }
    bool fnc_Com_ReadPOD1Data() { return readBlock(TraceFamily::Pod, 0, LinkKind::Serial); }
    bool fnc_USB_ReadPOD1Data() { return readBlock(TraceFamily::Pod, 0, LinkKind::Usb); }
    bool fnc_ETH_ReadPOD1Data() { return readBlock(TraceFamily::Pod, 0, LinkKind::Ethernet); }

    // ":HCOP:DATA?": the instrument's screen picture into the bitmap file at
    // path (put in place only once it is complete; a failure leaves the file
    // that was there); the link is closed afterwards.
    bool fnc_ReadBMP(const QString& path);
    bool fnc_Com_ReadBMP(const QString& path) { return readScreen(path, LinkKind::Serial); }
    bool fnc_USB_ReadBMP(const QString& path) { return readScreen(path, LinkKind::Usb); }
    bool fnc_ETH_ReadBMP(const QString& path) { return readScreen(path, LinkKind::Ethernet); }

    // The settings (unless bOnlySignal) and, in digital mode, every shown
    // trace between the acquisition stop and its restart; true leaves the
    // link open for the caller. One transaction: the identification, the
    // settings, the traces and the plot title read take the window's place
    // together once every step succeeded, and boSettingsSent is cleared
    // with them when traces were read; a failure anywhere (a block without
    // data included) leaves the window's record, samples, identification,
    // title and flag as they were. A read outside digital mode ends in the
    // settings-only view, the window then without traces.
    bool fnc_ReadAllInstData(bool bOnlySignal);
    // The readback of its reads.
    SettingsReadback& settingsReadback() { return *readback_; }
    // True while fnc_ReadAllInstData runs.
    bool boReading = false;
    // A command of the window that ends in fnc_ReadAllInstData, held for as
    // long as the command runs (ReadTransaction::Command).
    ReadTransaction::Command readingCommand() { return ReadTransaction::Command(tx_); }

private:
    bool exchange(TraceFamily family, int n, bool bOnlySignal);
    bool readBlock(TraceFamily family, int n, LinkKind link);
    bool readScreen(const QString& path, LinkKind link);
    bool failEnd();
    LinkKind linkKind() const;
    // The window's link, which the read's failures belong to (see HeldMessageBoxes).
    intptr_t linkOwner() const;
    // The record and samples the running read fills (the window's outside a read).
    SettingsRecord& rec() { return tx_.isOpen() ? tx_.record() : record_; }
    TraceData& dat() { return tx_.isOpen() ? tx_.traces() : data_; }
    // The settings-only view, which the read ends in.
    void viewOnlySettings();
    // The end of a read that succeeded: where the scope opened the
    // transaction, the read takes the window's place, and boSettingsSent is
    // cleared when it brought traces.
    void commit(ReadTransaction::Scope& read);

    const ModelDescription& model_;
    ConnectionLink& link_;
    SettingsRecord& record_;
    TraceData& data_;
    ReadoutWindow& window_;
    ReadTransaction tx_;
    std::unique_ptr<SettingsReadback> readback_;  // into tx_.record()
    QString screenPath_;  // the bitmap file of the running screen read
};

}  // namespace trevio
