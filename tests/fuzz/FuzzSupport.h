// Shared set-up of the fuzz targets that drive the links: a private program
// folder (its Error.log emptied before each input), a user-interface
// service that answers every dialog with its default and shows nothing, the
// test D2XX driver library, and a reader of the fuzz input.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>

#include "core/ErrorLog.h"
#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "core/UiServices.h"
#include "d2xx/TestD2xxControl.h"
#include "link/Connection.h"
#include "link/USB_Routines.h"
#include "model/ModelDescription.h"
#include "strings/StringTable.h"

namespace trevio::fuzz {

class QuietUi : public UiServices {
public:
    int messageBox(const QString&, int style, const QString&) override {
        switch (style & 7) {
            case vbYesNo: case vbYesNoCancel: return vbYes;
            case vbRetryCancel: return vbRetry;
            case vbAbortRetryIgnore: return vbAbort;
            default: return vbOK;
        }
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString& text) override { return text; }
    QString getOpenFileName(const FileDialogRequest&) override { return {}; }
    QString getSaveFileName(const FileDialogRequest&) override { return {}; }
    std::optional<int32_t> getColor(int32_t) override { return std::nullopt; }
    bool selectPrinter(QPrinter*) override { return false; }
    bool openUrl(const QString&) override { return false; }
    void setBusyCursor(bool) override {}
};

// The program folder of the run, made once.
inline const QString& programFolderOfRun() {
    static QTemporaryDir folder;
    static const QString path = [] {
        if (!folder.isValid()) std::abort();
        setProgramFolderOverride(folder.path());
        setUiServices(std::make_unique<QuietUi>());
        return folder.path();
    }();
    return path;
}

// Fresh program state for one input; the log of the last input goes.
inline void freshRun() {
    programFolderOfRun();
    resetGlobal();
    QFile::remove(errorLogPath());
}

// The control functions of the test D2XX library, which the program's
// driver binding loads through a link in the program folder (one library,
// one set of devices).
struct TestD2xx {
    decltype(&TrevioD2xx_Reset) reset = nullptr;
    decltype(&TrevioD2xx_AddDevice) addDevice = nullptr;
    decltype(&TrevioD2xx_SetSilent) setSilent = nullptr;
    decltype(&TrevioD2xx_SetIdn) setIdn = nullptr;
    decltype(&TrevioD2xx_ScriptReply) scriptReply = nullptr;
    decltype(&TrevioD2xx_SetReadWaitCap) setReadWaitCap = nullptr;
    decltype(&TrevioD2xx_Engine) engine = nullptr;

    static TestD2xx& instance() {
        static TestD2xx t = [] {
            const QString built = QStringLiteral(TREVIO_TEST_D2XX_DIR "/full/libQVD2XX.so");
            const QString placed = programFolderOfRun() + QStringLiteral("/libQVD2XX.so");
            if (!QFile::exists(placed) && !QFile::link(built, placed)) std::abort();
            void* lib = dlopen(QFile::encodeName(placed).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!lib) std::abort();
            TestD2xx c;
            auto get = [lib](auto& slot, const char* name) {
                slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, name));
                if (!slot) std::abort();
            };
            get(c.reset, "TrevioD2xx_Reset");
            get(c.addDevice, "TrevioD2xx_AddDevice");
            get(c.setSilent, "TrevioD2xx_SetSilent");
            get(c.setIdn, "TrevioD2xx_SetIdn");
            get(c.scriptReply, "TrevioD2xx_ScriptReply");
            get(c.setReadWaitCap, "TrevioD2xx_SetReadWaitCap");
            get(c.engine, "TrevioD2xx_Engine");
            return c;
        }();
        return t;
    }
};

// The program's driver binding, loaded once on the test library; the
// devices of each input are set up afresh with short waits.
inline TestD2xx& freshDevices() {
    TestD2xx& d2xx = TestD2xx::instance();
    static const bool loaded = [] {
        setUsbWaitLimitMs(10);
        return fnc_InitUSBFunctions();
    }();
    if (!loaded) std::abort();
    d2xx.reset();
    d2xx.setReadWaitCap(1);
    return d2xx;
}

// The USB scan and the open before a fuzzed exchange, which must not
// depend on how loaded the machine is: while this lives, the program's USB
// identification and the library's reads get the waits a loaded machine
// may need; afterwards the short ones of freshDevices() again.
class SetupWaits {
public:
    explicit SetupWaits(TestD2xx& d2xx) : d2xx_(d2xx) {
        setUsbWaitLimitMs(5000);
        d2xx_.setReadWaitCap(-1);
    }
    ~SetupWaits() {
        setUsbWaitLimitMs(10);
        d2xx_.setReadWaitCap(1);
    }
    SetupWaits(const SetupWaits&) = delete;
    SetupWaits& operator=(const SetupWaits&) = delete;

private:
    TestD2xx& d2xx_;
};

// A window of a model in list entry 1 on an interface; for USB the entry
// names the scanned device usbIndex, as the connection panel stores it.
inline ConnectionSetup windowEntry(const QString& model, uint8_t mode, int usbIndex = 0) {
    InstListEntry& e = g().InstrumentList[1];
    e.sKey = QStringLiteral("1inst") + model;
    e.bInterfaceMode = mode;
    e.lUSBIndex = usbIndex;
    e.sDeviceName = g().UsbDeviceTable[size_t(usbIndex)].sInstrumentName;
    e.sSerialNo = g().UsbDeviceTable[size_t(usbIndex)].sInstrumentSN;
    const ModelDescription* description = findModel(model);
    if (!description) std::abort();
    ConnectionSetup setup;
    setup.model = description->id;
    setup.sModelId = modelIdText(description->id);
    setup.iInstListIndex = 1;
    setup.ownerToken = 0x4242;
    return setup;
}

// Short limits, so that an input without a line end costs little time.
inline constexpr TransportTimeouts kShortTimeouts{std::chrono::milliseconds(10), std::chrono::milliseconds(15)};
// For the steps that must succeed whatever the input (an open before the
// fuzzed exchange): long enough for a machine under load.
inline constexpr TransportTimeouts kOpenTimeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(5000)};

inline const char* const kModels[] = {"QVDarvo", "QVDarvo_2", "QVBorla", "QVBorla_2",
                                      "QVFosca", "QVArlen_2", "QVCendo_2", "QVElsin_2"};

// Takes the fuzz input apart: bytes, numbers and length-prefixed pieces;
// past the end everything reads as zero or empty.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // A piece of at most max bytes, its length taken from the input.
    QByteArray piece(int max) {
        const int n = std::min<int>(byte() % (max + 1), int(size_ - pos_));
        QByteArray out(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += size_t(n);
        return out;
    }
    QByteArray rest() {
        QByteArray out(reinterpret_cast<const char*>(data_ + pos_), qsizetype(size_ - pos_));
        pos_ = size_;
        return out;
    }
    bool empty() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace trevio::fuzz
