// The test D2XX driver library as the tests reach it: the built library,
// a link to it in the program folder, and its functions, both the driver
// calls a test makes itself and the control functions that set up the
// simulated devices (sim/d2xx/TestD2xxControl.h). The library stays loaded
// for the whole test run; the program's driver binding loads the same file
// through the link in the program folder and so shares its devices.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <dlfcn.h>
#include <type_traits>

#include "d2xx/TestD2xxControl.h"
#include "support/TestEnv.h"

namespace trevio::test {

struct TestD2xx {
    // Driver calls, for tests that drive a device without the program.
    using Status = std::uint32_t;
    Status (*openEx)(void*, std::uint32_t, void**) = nullptr;
    Status (*close)(void*) = nullptr;
    Status (*read)(void*, void*, std::uint32_t, std::uint32_t*) = nullptr;
    Status (*write)(void*, void*, std::uint32_t, std::uint32_t*) = nullptr;
    Status (*setTimeouts)(void*, std::uint32_t, std::uint32_t) = nullptr;
    // Control functions.
    decltype(&TrevioD2xx_Reset) reset = nullptr;
    decltype(&TrevioD2xx_AddDevice) addDevice = nullptr;
    decltype(&TrevioD2xx_LoadConfig) loadConfig = nullptr;
    decltype(&TrevioD2xx_SetSilent) setSilent = nullptr;
    decltype(&TrevioD2xx_SetDropByte) setDropByte = nullptr;
    decltype(&TrevioD2xx_SetIdn) setIdn = nullptr;
    decltype(&TrevioD2xx_FailCall) failCall = nullptr;
    decltype(&TrevioD2xx_FailGoneWrite) failGoneWrite = nullptr;
    decltype(&TrevioD2xx_Replug) replug = nullptr;
    decltype(&TrevioD2xx_Push) push = nullptr;
    decltype(&TrevioD2xx_ScriptReply) scriptReply = nullptr;
    decltype(&TrevioD2xx_SetReadWaitCap) setReadWaitCap = nullptr;
    decltype(&TrevioD2xx_SetTransfer) setTransfer = nullptr;
    decltype(&TrevioD2xx_SetBlockFaults) setBlockFaults = nullptr;
    decltype(&TrevioD2xx_Written) writtenFn = nullptr;
    decltype(&TrevioD2xx_ClearWritten) clearWritten = nullptr;
    decltype(&TrevioD2xx_Info) info = nullptr;
    // The simulator engine behind a device, as a pointer of the library's
    // own copy of the engine code (the same code as the tests').
    decltype(&TrevioD2xx_Engine) engine = nullptr;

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
            get(c.openEx, "FT_OpenEx");
            get(c.close, "FT_Close");
            get(c.read, "FT_Read");
            get(c.write, "FT_Write");
            get(c.setTimeouts, "FT_SetTimeouts");
            get(c.reset, "TrevioD2xx_Reset");
            get(c.addDevice, "TrevioD2xx_AddDevice");
            get(c.loadConfig, "TrevioD2xx_LoadConfig");
            get(c.setSilent, "TrevioD2xx_SetSilent");
            get(c.setDropByte, "TrevioD2xx_SetDropByte");
            get(c.setIdn, "TrevioD2xx_SetIdn");
            get(c.failCall, "TrevioD2xx_FailCall");
            get(c.failGoneWrite, "TrevioD2xx_FailGoneWrite");
            get(c.replug, "TrevioD2xx_Replug");
            get(c.push, "TrevioD2xx_Push");
            get(c.scriptReply, "TrevioD2xx_ScriptReply");
            get(c.setReadWaitCap, "TrevioD2xx_SetReadWaitCap");
            get(c.setTransfer, "TrevioD2xx_SetTransfer");
            get(c.setBlockFaults, "TrevioD2xx_SetBlockFaults");
            get(c.writtenFn, "TrevioD2xx_Written");
            get(c.clearWritten, "TrevioD2xx_ClearWritten");
            get(c.info, "TrevioD2xx_Info");
            get(c.engine, "TrevioD2xx_Engine");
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

}  // namespace trevio::test
