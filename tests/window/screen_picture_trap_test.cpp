// The "BMP" button of the QVBorla window on each interface, with a bitmap
// file that cannot be created: the reader's failure is logged and shown
// under the window's own name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include <memory>

#include "core/Global.h"
#include "support/ErrorLogFile.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

constexpr int kSlot = 4;

struct Case {
    test::Interface iface;
    const char* reader;
};

class ScreenPictureTrap : public test::TrevioTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ScreenPictureTrap, TheFailedReaderNamesTheQVBorlaWindow) {
    test::SimWindow sim(GetParam().iface, ModelId::QVBorla, kSlot, folder());
    ASSERT_TRUE(sim.ready());
    test::clearErrorLog();
    ui().clear();
    // A folder that does not exist: the picture's file cannot be made.
    const QString file = QDir(folder()).filePath(QStringLiteral("no such folder/screen.bmp"));
    ui().answerFile(file);
    sim.window().control<QPushButton>(QStringLiteral("Command16"))->click();

    const QString expected = QStringLiteral("Error in procedure ") + QString::fromLatin1(GetParam().reader) +
                             QStringLiteral(" of Formular frmQVBorla - Filename: ");
    const QStringList entries = test::errorLogEntries();
    ASSERT_EQ(entries.size(), 1) << entries.join('\n').toStdString();
    EXPECT_TRUE(entries[0].contains(QStringLiteral("\t") + expected)) << entries[0].toStdString();
    EXPECT_FALSE(test::errorLogText().contains(QStringLiteral("frmQVGaldo")));
    // One box for the one failure.
    EXPECT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(g().boCommBusy);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, ScreenPictureTrap,
                         ::testing::Values(Case{test::Interface::Serial, "fnc_Com_ReadBMP"},
                                           Case{test::Interface::Ethernet, "fnc_ETH_ReadBMP"},
                                           Case{test::Interface::Usb, "fnc_USB_ReadBMP"}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(test::interfaceName(info.param.iface));
                         });

}  // namespace
}  // namespace trevio
