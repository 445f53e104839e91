// A value that "Read scope" brings into a settings box goes back to the
// instrument as it came with the next "Set scope": the zoom position shows as
// a time with its unit, as the trigger delay does, and a position in
// divisions with every digit the instrument gave; the box shows what the
// write sends, and a measurement or settings file saved after the write
// holds the value read. A value the user types into such a box still goes
// out as typed. Real windows against the simulator over a pseudo-terminal.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/ValueText.h"
#include "link/Connection.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/SavedTables.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

using Lines = std::vector<QByteArray>;

// A setting the instrument holds, as "Read scope" shows it and "Set scope"
// sends it back.
struct ReadBack {
    const char* locale;   // the user's locale
    const char* setting;  // the simulator's setting
    const char* reply;    // the instrument's value, in its own form
    const char* box;      // the box that shows it
    const char* shown;    // the box's text after "Read scope"
    const char* sent;     // the command of it that "Set scope" sends
    const char* column;   // its column in the settings table of a saved file
    double digit;         // the weight of the box's last digit, in the setting's unit
};

// Keys the user types into a box, then Enter; the command of that box the
// write sends.
struct Typed {
    const char* locale;
    const char* box;
    const char* keys;
    const char* sent;
};

struct ModelCases {
    ModelId model;
    const char* ext;  // the file type the window saves
    std::vector<ReadBack> read;
    std::vector<Typed> typed;
};

void PrintTo(const ModelCases& c, std::ostream* os) { *os << model(c.model).tag.toStdString(); }

class SettingsReadWrite : public test::OneWindowTest, public ::testing::WithParamInterface<ModelCases> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam().model, 3, folder());
        ASSERT_TRUE(sim_->ready());
        QDir(folder()).mkpath("files");
    }
    void TearDown() override {
        resetFormatLocale();
        OneWindowTest::TearDown();
    }
    sim::SimEngine& engine() { return sim_->engine(); }
    QLineEdit* box(const char* name) { return w().control<QLineEdit>(QString::fromLatin1(name)); }
    QString path(const QString& name) const { return QDir(folder()).filePath("files/" + name); }

    void readScope() {
        click("Command6");
        ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    }
    // "Set scope" clicked as the user does; the wire of the write once its
    // link has closed.
    Lines setScope() {
        auto* set = w().control<QPushButton>(QStringLiteral("Command7"));
        EXPECT_TRUE(set->isVisible() && set->isEnabled());
        engine().clearLog();
        QTest::mouseClick(set, Qt::LeftButton);
        EXPECT_TRUE(test::waitFor([&] { return !sim_->connection().boLinkOpen && !w().boSendingSettings; }));
        EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
        return engine().receivedLines();
    }
    // Saves under name; the file the window wrote.
    QString save(const QString& name) {
        ui().answerFile(path(name + "." + GetParam().ext));
        click("Command3");
        EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
        return path(name + "_" + test::fileNameModel(GetParam().model) + "." + GetParam().ext);
    }
    // Brings the tab that holds the box to the front.
    void showBox(QLineEdit* b) {
        QTabWidget* tabs = w().tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(b) && tabs->currentIndex() != i) test::chooseTab(w(), i);
    }
};

// The lines of the wire that set the setting `command` sets (those that
// begin with its header, up to its last blank).
Lines linesOf(const Lines& wire, const QByteArray& command) {
    const QByteArray header = command.left(command.lastIndexOf(' ') + 1);
    Lines out;
    std::copy_if(wire.begin(), wire.end(), std::back_inserter(out),
                 [&](const QByteArray& l) { return l.startsWith(header); });
    return out;
}

TEST_P(SettingsReadWrite, AValueReadGoesBackAsItCameWithTheNextWriteAndIsSaved) {
    int round = 0;
    for (const ReadBack& k : GetParam().read) {
        SCOPED_TRACE(std::string(k.setting) + " " + k.reply + " " + k.locale);
        setFormatLocale(QLocale(QString::fromLatin1(k.locale)));
        const double read = QByteArray(k.reply).toDouble();
        engine().setSetting(k.setting, k.reply);
        ASSERT_NO_FATAL_FAILURE(readScope());
        EXPECT_EQ(box(k.box)->text(), QString::fromUtf8(k.shown));

        const Lines sent = linesOf(setScope(), k.sent);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.front(), QByteArray(k.sent));
        const double number = sent.front().mid(sent.front().lastIndexOf(' ') + 1).toDouble();
        EXPECT_NEAR(number, read, k.digit / 2);
        // The instrument holds what it held before, and the box shows it.
        EXPECT_NEAR(engine().setting(k.setting).toDouble(), read, k.digit / 2);
        EXPECT_EQ(box(k.box)->text(), QString::fromUtf8(k.shown));

        const QString file = save(QStringLiteral("round%1").arg(++round));
        const QString stored = test::savedValue(file, QStringLiteral("settings"), QString::fromLatin1(k.column));
        ASSERT_FALSE(stored.isEmpty()) << file.toStdString();
        EXPECT_NEAR(stored.toDouble(), read, k.digit / 2) << stored.toStdString();
    }
}

TEST_P(SettingsReadWrite, AValueTypedIntoTheBoxGoesOutAsTyped) {
    for (const Typed& k : GetParam().typed) {
        SCOPED_TRACE(std::string(k.box) + " " + k.keys + " " + k.locale);
        // The window's boxes show their numbers in the user's locale.
        setFormatLocale(QLocale(QString::fromLatin1(k.locale)));
        ASSERT_NO_FATAL_FAILURE(readScope());
        QLineEdit* b = box(k.box);
        ASSERT_NO_FATAL_FAILURE(showBox(b));
        ASSERT_TRUE(b->isVisible() && b->isEnabled());
        b->setFocus();
        QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(b, QString::fromUtf8(k.keys));
        engine().clearLog();
        QTest::keyClick(b, Qt::Key_Return);
        ASSERT_TRUE(test::waitFor([&] {
            return !linesOf(engine().receivedLines(), k.sent).empty() && !sim_->connection().boLinkOpen &&
                   !w().boSendingSettings;
        }));
        EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
        EXPECT_EQ(linesOf(engine().receivedLines(), k.sent), Lines{QByteArray(k.sent)});
    }
}

// The zoom position's text: "0s" for 0, else the number in ns, µs, ms or s
// with "#.0##" and the unit; the positions in divisions: at least two
// decimals and every further digit of the value.
const ModelCases kCases[] = {
    {ModelId::QVDarvo,
     "mes",
     {
         {"en_US", ":HOR:ZOOM:POS", "0.000E+00", "txtZoomPos", "0s", ":hor:zoom:pos 0", "dHorizontal_Zoom_Pos", 1e-12},
         {"en_US", ":HOR:ZOOM:POS", "1.200E-05", "txtZoomPos", "12.0µs", ":hor:zoom:pos 1.2E-05",
          "dHorizontal_Zoom_Pos", 1e-9},
         {"en_US", ":HOR:ZOOM:POS", "2.500E-04", "txtZoomPos", "250.0µs", ":hor:zoom:pos 0.00025",
          "dHorizontal_Zoom_Pos", 1e-9},
         {"en_US", ":HOR:ZOOM:POS", "-3.000E-06", "txtZoomPos", "-3.0µs", ":hor:zoom:pos -3E-06",
          "dHorizontal_Zoom_Pos", 1e-9},
         {"en_US", ":HOR:ZOOM:POS", "1.500E-03", "txtZoomPos", "1.5ms", ":hor:zoom:pos 0.0015",
          "dHorizontal_Zoom_Pos", 1e-6},
         {"de_DE", ":HOR:ZOOM:POS", "1.234E-05", "txtZoomPos", "12,34µs", ":hor:zoom:pos 1.234E-05",
          "dHorizontal_Zoom_Pos", 1e-9},
         {"en_US", ":CHAN1:POS", "4.000E-03", "txtch1YposValue", "0.004", ":CHAN1:POS 0.004", "dSignal_A_YPos_Div",
          1e-3},
         {"de_DE", ":CHAN2:POS", "-1.234E+00", "txtch2YposValue", "-1,234", ":CHAN2:POS -1.234",
          "dSignal_B_YPos_Div", 1e-3},
         {"en_US", ":CHAN2:POS", "1.500E+00", "txtch2YposValue", "1.50", ":CHAN2:POS 1.5", "dSignal_B_YPos_Div", 1e-2},
         {"en_US", ":LOG1:POS", "-2.000E-03", "txtch3YposValue", "-0.002", ":LOG1:Pos -0.002", "dSignal_C_YPos",
          1e-3},
     },
     {
         {"en_US", "txtZoomPos", "0.0005", ":hor:zoom:pos 0.0005"},
         {"en_US", "txtZoomPos", "20us", ":hor:zoom:pos 2E-05"},
         {"en_US", "txtZoomPos", "1,5ms", ":hor:zoom:pos 0.0015"},
         {"de_DE", "txtZoomPos", "1.5ms", ":hor:zoom:pos 0.0015"},
         {"en_US", "txtZoomPos", "-7", ":hor:zoom:pos -7"},
         {"en_US", "txtch1YposValue", "1,25", ":CHAN1:POS 1.25"},
     }},
    {ModelId::QVArlen_2,
     "set",
     {
         {"en_US", ":HOR:POS", "1.000E-04", "txtHorPos", "0.0001", ":HOR:POS 0.0001", "dHorizontal_Pos", 1e-4},
         {"de_DE", ":HOR:POS", "-1.234E-03", "txtHorPos", "-0,001234", ":HOR:POS -0.001234", "dHorizontal_Pos",
          1e-6},
         {"en_US", ":HOR:POS", "2.500E+00", "txtHorPos", "2.50", ":HOR:POS 2.5", "dHorizontal_Pos", 1e-2},
         {"en_US", ":CHAN1:POS", "1.500E-03", "txtch1YposValue", "0.0015", ":CHAN1:POS 0.0015", "dSignal_A_YPos_Div",
          1e-4},
     },
     {
         {"en_US", "txtHorPos", "2,5", ":HOR:POS 2.5"},
         {"en_US", "txtHorPos", "100us", ":HOR:POS 0.0001"},
     }},
};

INSTANTIATE_TEST_SUITE_P(Boxes, SettingsReadWrite, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return test::modelTagOf(info.param.model); });

}  // namespace
}  // namespace trevio
