// Test support for the USB transport: a fixture with a fresh set of
// simulated devices of the test D2XX driver library (support/TestD2xx.h).
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include "core/Global.h"
#include "link/USB_Routines.h"
#include "support/TestD2xx.h"
#include "support/TestEnv.h"
#include "support/WindowSetup.h"

namespace trevio::test {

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
    static QString field40(const QString& s) { return fixedField(s, 40); }
};

}  // namespace trevio::test
