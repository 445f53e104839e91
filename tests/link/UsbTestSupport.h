// Test support for the USB transport: puts the test D2XX driver library into
// the program folder and reaches its control functions.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <dlfcn.h>

#include "core/ErrorLog.h"
#include "core/Global.h"
#include "d2xx/TestD2xxControl.h"
#include "link/USB_Routines.h"
#include "support/TestEnv.h"

namespace trevio::test {

// The control functions of the test driver library. The library stays
// loaded for the whole test run (the program's binding loads the same file
// through a link in the program folder and so shares its devices).
struct TestD2xx {
    decltype(&TrevioD2xx_Reset) reset = nullptr;
    decltype(&TrevioD2xx_AddDevice) addDevice = nullptr;
    decltype(&TrevioD2xx_LoadConfig) loadConfig = nullptr;
    decltype(&TrevioD2xx_SetSilent) setSilent = nullptr;
    decltype(&TrevioD2xx_SetDropByte) setDropByte = nullptr;
    decltype(&TrevioD2xx_SetIdn) setIdn = nullptr;
    decltype(&TrevioD2xx_FailCall) failCall = nullptr;
    decltype(&TrevioD2xx_Push) push = nullptr;
    decltype(&TrevioD2xx_ScriptReply) scriptReply = nullptr;
    decltype(&TrevioD2xx_SetReadWaitCap) setReadWaitCap = nullptr;
    decltype(&TrevioD2xx_Written) writtenFn = nullptr;
    decltype(&TrevioD2xx_ClearWritten) clearWritten = nullptr;
    decltype(&TrevioD2xx_Info) info = nullptr;

    // The built library: the complete one, or the one without an entry point.
    static QString builtLibrary(bool lacking = false) {
#ifdef TREVIO_TEST_D2XX_DIR
        return QStringLiteral(TREVIO_TEST_D2XX_DIR) + (lacking ? QStringLiteral("/lacking") : QStringLiteral("/full")) +
               QStringLiteral("/libQVD2XX.so");
#else
        (void)lacking;
        return {};
#endif
    }

    static TestD2xx& instance() {
        static TestD2xx t = [] {
            TestD2xx c;
            void* lib = dlopen(QFile::encodeName(builtLibrary()).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!lib) return c;
            auto get = [lib](auto& slot, const char* name) {
                slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, name));
            };
            get(c.reset, "TrevioD2xx_Reset");
            get(c.addDevice, "TrevioD2xx_AddDevice");
            get(c.loadConfig, "TrevioD2xx_LoadConfig");
            get(c.setSilent, "TrevioD2xx_SetSilent");
            get(c.setDropByte, "TrevioD2xx_SetDropByte");
            get(c.setIdn, "TrevioD2xx_SetIdn");
            get(c.failCall, "TrevioD2xx_FailCall");
            get(c.push, "TrevioD2xx_Push");
            get(c.scriptReply, "TrevioD2xx_ScriptReply");
            get(c.setReadWaitCap, "TrevioD2xx_SetReadWaitCap");
            get(c.writtenFn, "TrevioD2xx_Written");
            get(c.clearWritten, "TrevioD2xx_ClearWritten");
            get(c.info, "TrevioD2xx_Info");
            return c;
        }();
        return t;
    }

    bool available() const { return reset != nullptr; }

    int add(const char* model, const QByteArray& serial, const char* description = "Trevio USB") {
        return addDevice(model, serial.constData(), static_cast<int>(serial.size()), description);
    }

    QByteArray written(int device) const {
        QByteArray out(writtenFn(device, nullptr, 0), '\0');
        writtenFn(device, out.data(), static_cast<int>(out.size()));
        return out;
    }
};

// A link named fileName in the program folder to the built library.
inline bool placeDriver(const QString& fileName, bool lacking = false) {
    return QFile::link(TestD2xx::builtLibrary(lacking), testProgramFolder() + QLatin1Char('/') + fileName);
}

// Fresh program state, a fresh set of simulated devices with short waits,
// and the driver library released again after each test.
class UsbTest : public TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        if (!d2xx().available()) GTEST_SKIP() << "test D2XX library not built";
        d2xx().reset();
        d2xx().setReadWaitCap(2);
        setUsbWaitLimitMs(300);
        g().lUsbMaxIndex = -1;
    }
    void TearDown() override {
        fnc_USB_CloseDLL();
        setUsbWaitLimitMs(5000);
        TrevioTest::TearDown();
    }

    TestD2xx& d2xx() { return TestD2xx::instance(); }

    // Places the complete library under its usual name and loads it.
    void loadDriver() {
        ASSERT_TRUE(placeDriver(QStringLiteral("libQVD2XX.so")));
        ASSERT_TRUE(fnc_InitUSBFunctions());
    }

    UsbDeviceEntry& entry(int i) { return g().UsbDeviceTable[static_cast<size_t>(i)]; }

    // The window's 40-character fixed field.
    static QString field40(const QString& s) { return s.leftJustified(40, QLatin1Char(' '), true); }
};

}  // namespace trevio::test
