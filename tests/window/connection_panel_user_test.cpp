// The connection panel as a user works it: picks from the lists' pop-ups,
// typing into the baud box, the panel's looks and layout at the window's
// default size, the Test and search buttons while other windows or this
// window's own actions run, and a window closed while one of its actions
// runs; against the simulator over a pseudo-terminal, loopback TCP and UDP
// and the test D2XX library.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "link/Connection.h"
#include "link/EthDiscovery.h"
#include "link/EthSettings.h"
#include "link/SerialPort.h"
#include "link/TcpTransport.h"
#include "link/UsbTestSupport.h"
#include "SimEngine.h"
#include "SimSerialInstrument.h"
#include "support/TestEnv.h"
#include "TcpFrontend.h"
#include "UdpFrontend.h"
#include "window/InstrumentWindow.h"
#include "window/WindowActions.h"
#include "window/WindowLink.h"

namespace trevio::test {
namespace {

using namespace std::chrono_literals;

QString field(const QString& s, int width) { return s.leftJustified(width, QLatin1Char(' '), true); }

const char* const kInUse =
    "The connection of this window is in use. Try again when its running instrument action has ended.";
const QStringList kRates{"2400", "4800", "9600", "19200", "38400", "57600", "115200"};

class PanelUserTest : public TrevioTest {
protected:
    static constexpr int kSlot = 1;
    static constexpr int kPort = 3;

    void SetUp() override {
        TrevioTest::SetUp();
        setSerialSettleMs(10);
        g().iLanguageOffset = 2000;  // English captions
        prepare(kSlot);
    }
    void TearDown() override {
        for (auto& w : windows_) delete w.data();
        windows_.clear();
        sim_.reset();
        udp_.reset();
        tcp_.reset();
        engine_.reset();
        if (driverLoaded_) fnc_USB_CloseDLL();
        setEthDiscoveryAddress(QString());
        setSerialSettleMs(300);
        TrevioTest::TearDown();
    }

    // A list entry as "New" leaves it, on COM port kPort.
    static void prepare(int slot) {
        InstListEntry& e = g().InstrumentList[size_t(slot)];
        e.sKey = QStringLiteral("K%1").arg(slot);
        e.sNodeText = QStringLiteral("%1 window").arg(slot);
        e.bInterfaceMode = kInterfaceSerial;
        e.bComPort = kPort;
        e.lBaudrate = 115200;
        e.bDataBits = 8;
        e.boCtsRts = true;
        e.lIPPort = 50000;
        e.sSerialNo = field(QString(), 40);
        e.sDeviceName = field(QString(), 40);
        e.sIPAdress = field(QString(), 80);
    }

    // A window of the model bound to slot, shown at its default size with
    // its connection tab in front; deleted when it closes.
    InstrumentWindow& open(const QString& tag, int slot = kSlot) {
        const ModelDescription* p = findModel(tag);
        EXPECT_NE(p, nullptr);
        auto* w = new InstrumentWindow(*p);
        windows_.push_back(w);
        w->setWindowTitle(g().InstrumentList[size_t(slot)].sNodeText);
        w->subFormDataSetup(slot);
        w->resize(w->minimumSize());
        w->show();
        w->tabs()->setCurrentIndex(p->tabs.settings);
        QApplication::processEvents();
        WindowLink* link = w->parts().link();
        EXPECT_NE(link, nullptr);
        link->connection().setPollIntervalMs(10);
        w->parts().actions()->setWaitLimitMs(200);
        return *w;
    }
    InstrumentWindow& w(int i = 0) { return *windows_.at(size_t(i)); }
    InstListEntry& entry(int slot = kSlot) { return g().InstrumentList[size_t(slot)]; }
    template <typename T> T* c(const char* name, int i = 0) { return w(i).control<T>(QString::fromLatin1(name)); }

    void startSerialSim(sim::ModelTag model) {
        sim_ = std::make_unique<sim::SimSerialInstrument>(model, folder(), kPort);
        ASSERT_TRUE(sim_->isReady()) << sim_->errorString().toStdString();
    }
    QStringList serialLines() const {
        QStringList out;
        for (const QByteArray& l : sim_->engine().receivedLines()) out << QString::fromLatin1(l);
        return out;
    }

    // The user opens a list's pop-up, moves to an item and presses Enter.
    static void pickFromPopup(QComboBox* box, const QString& item) {
        const int row = box->findText(item);
        ASSERT_GE(row, 0) << item.toStdString();
        box->showPopup();
        QAbstractItemView* view = box->view();
        view->setCurrentIndex(view->model()->index(row, box->modelColumn()));
        QTest::keyClick(view, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The user selects the box's text, types over it and presses Enter.
    static void typeAndEnter(QComboBox* box, const QString& text) {
        QLineEdit* edit = box->lineEdit();
        ASSERT_NE(edit, nullptr);
        box->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    static void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static QStringList items(const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }

    std::vector<QPointer<InstrumentWindow>> windows_;
    std::unique_ptr<sim::SimSerialInstrument> sim_;
    std::unique_ptr<sim::SimEngine> engine_;
    std::unique_ptr<sim::TcpFrontend> tcp_;
    std::unique_ptr<sim::UdpFrontend> udp_;
    bool driverLoaded_ = false;
};

// ---------------------------------------------------------------- serial line settings

TEST_F(PanelUserTest, ARateTypedIntoTheBaudBoxIsNeverStoredNorListedAndTheBoxShowsTheRateInUse) {
    open("QVDarvo_2");
    auto* baud = c<QComboBox>("Combo2");
    for (const char* typed : {"12345", "19200", "abc"}) {
        SCOPED_TRACE(typed);
        typeAndEnter(baud, QString::fromLatin1(typed));
        // Enter ends the typing: the box shows the rate in use again.
        EXPECT_EQ(baud->currentText(), "115200");
        EXPECT_EQ(entry().lBaudrate, 115200);
        EXPECT_EQ(g().ComPortTable[kPort].lBaudrate, 115200);
        EXPECT_EQ(items(baud), kRates);
    }
    EXPECT_TRUE(ui().messages().isEmpty());
    // A rate picked from the list is stored in the entry and the port's row.
    pickFromPopup(baud, "19200");
    EXPECT_EQ(baud->currentText(), "19200");
    EXPECT_EQ(entry().lBaudrate, 19200);
    EXPECT_EQ(g().ComPortTable[kPort].lBaudrate, 19200);
    EXPECT_EQ(items(baud), kRates);
}

TEST_F(PanelUserTest, AnEntryWithoutARateIsShownAndStoredWith115200) {
    struct Case { int32_t stored; const char* shown; int32_t kept; };
    for (const Case& k : {Case{0, "115200", 115200}, Case{-5, "115200", 115200}, Case{12345, "12345", 12345},
                          Case{9600, "9600", 9600}}) {
        SCOPED_TRACE(k.stored);
        prepare(kSlot);
        entry().lBaudrate = k.stored;
        g().ComPortTable[kPort].lBaudrate = 777;
        open("QVFosca");
        EXPECT_EQ(c<QComboBox>("Combo2")->currentText(), k.shown);
        EXPECT_EQ(entry().lBaudrate, k.kept);
        EXPECT_EQ(g().ComPortTable[kPort].lBaudrate, k.kept);
        delete windows_.back().data();
        windows_.clear();
    }
}

TEST_F(PanelUserTest, PickingTheShownPortAgainWritesItsRowAgain) {
    entry().lBaudrate = 9600;
    prepare(2);
    open("QVDarvo");
    open("QVElsin_2", 2);  // a second window on the same port
    // The second window leaves the port: its row no longer carries a rate.
    pickFromPopup(c<QComboBox>("Combo1", 1), "5");
    ASSERT_EQ(g().ComPortTable[kPort].lBaudrate, 0);
    ASSERT_EQ(entry(2).bComPort, 5);
    // The first window's user picks the port it shows already.
    auto* com = c<QComboBox>("Combo1");
    ASSERT_EQ(com->currentText(), "3");
    g().ComPortTable[kPort].boCtsRts = false;
    pickFromPopup(com, "3");
    EXPECT_EQ(com->currentText(), "3");
    EXPECT_EQ(entry().bComPort, kPort);
    EXPECT_EQ(g().ComPortTable[kPort].lBaudrate, 9600);
    EXPECT_TRUE(g().ComPortTable[kPort].boCtsRts);
    EXPECT_EQ(g().ComPortTable[kPort].bDataBits, 8);
    EXPECT_EQ(c<QComboBox>("Combo2")->currentText(), "9600");
    EXPECT_TRUE(ui().messages().isEmpty());
}

// ---------------------------------------------------------------- looks and layout

TEST_F(PanelUserTest, OptionsFramesAndResultLinesLookAsDesigned) {
    for (const char* tag : {"QVDarvo", "QVDarvo_2", "QVFosca", "QVArlen_2"}) {
        SCOPED_TRACE(tag);
        InstrumentWindow& win = open(QString::fromLatin1(tag));
        // The options from left to right.
        std::vector<QRadioButton*> options;
        for (int i = 0; i < 3; ++i) options.push_back(win.control<QRadioButton>(QStringLiteral("Option1(%1)").arg(i)));
        std::sort(options.begin(), options.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        QStringList shown;
        for (QRadioButton* o : options) shown << o->text();
        EXPECT_EQ(shown, (QStringList{"Serial port", "USB", "Ethernet"}));
        // The frames from top to bottom.
        QStringList frames;
        std::vector<QWidget*> boxes;
        for (const char* f : {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5"})
            if (QWidget* b = win.control(QString::fromLatin1(f)); b && b->isVisible()) boxes.push_back(b);
        std::sort(boxes.begin(), boxes.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        for (QWidget* b : boxes) frames << b->objectName();
        QStringList expected{"Frame5", "Frame3", "Frame2", "Frame4"};
        if (win.profile().printCopyVisible) expected << "Frame1";
        EXPECT_EQ(frames, expected);
        // The result lines: a single border on the tooltip colours, empty.
        for (const char* l : {"Label4", "lbUSB_Test", "Label2"}) {
            auto* label = win.control<QLabel>(QString::fromLatin1(l));
            EXPECT_NE(label->frameShape(), QFrame::NoFrame) << l;
            EXPECT_EQ(label->lineWidth(), 1) << l;
            EXPECT_TRUE(label->autoFillBackground()) << l;
            EXPECT_EQ(label->palette().color(QPalette::Window), QApplication::palette().color(QPalette::ToolTipBase)) << l;
            EXPECT_TRUE(label->text().isEmpty()) << l;
        }
        for (const char* l : {"Label5", "Label6", "Label9", "Label10", "Label3", "Label8"})
            EXPECT_NE(win.control<QLabel>(QString::fromLatin1(l))->frameShape(), QFrame::NoFrame) << l;
        // The network list's own text before any search; the USB box names
        // the entry's device, here none.
        auto* eth = win.control<QComboBox>(QStringLiteral("coEthInfo"));
        auto* usb = win.control<QComboBox>(QStringLiteral("CoUSBPort"));
        EXPECT_EQ(eth->currentText(), "   ---");
        EXPECT_EQ(usb->currentText(), "   ---");
        EXPECT_TRUE(eth->placeholderText().isEmpty());
        EXPECT_TRUE(usb->placeholderText().isEmpty());
        delete windows_.back().data();
        windows_.clear();
    }
}

// Every control of the panel lies inside its frame and every frame inside
// the tab page, and nothing needs a scroll bar.
void expectPanelFits(InstrumentWindow& win) {
    QWidget* page = win.tabs()->widget(win.profile().tabs.settings);
    for (const char* f : {"Frame5", "Frame3", "Frame2", "Frame4", "Frame1"}) {
        QWidget* frame = win.control(QString::fromLatin1(f));
        if (!frame->isVisible()) continue;
        EXPECT_TRUE(page->rect().contains(frame->geometry())) << f;
        for (QWidget* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible()) {
                EXPECT_TRUE(frame->rect().contains(child->geometry()))
                    << f << " " << child->objectName().toStdString();
            }
    }
    for (QScrollBar* bar : page->findChildren<QScrollBar*>()) EXPECT_FALSE(bar->isVisible());
}

// A picture of the window for looking at it, when TREVIO_SHOTS_DIR names a folder.
void shot(InstrumentWindow& win, const char* name) {
    const QString dir = qEnvironmentVariable("TREVIO_SHOTS_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    win.grab().save(QStringLiteral("%1/%2.png").arg(dir, QString::fromLatin1(name)));
}

TEST_F(PanelUserTest, PanelKeepsItsLayoutAtTheDefaultSizeAndALongReplyIsCutInItsLine) {
    startSerialSim(sim::ModelTag::QVElsin_2);
    const QByteArray reply = sim_->engine().identification() + ',' + QByteArray(200, 'x');
    sim_->engine().addCommand("*idn?", [reply](sim::SimEngine&, const sim::SimCommand&) -> std::optional<sim::SimReply> {
        return sim::SimReply(reply);
    });
    InstrumentWindow& win = open("QVElsin_2");
    expectPanelFits(win);
    shot(win, "panel_default_size");
    std::vector<QRect> before;
    const QList<QWidget*> all = win.tabs()->widget(win.profile().tabs.settings)->findChildren<QWidget*>();
    for (QWidget* ch : all) before.push_back(ch->geometry());
    click(c<QPushButton>("Command2"));
    EXPECT_EQ(c<QLabel>("Label4")->text(), QString::fromLatin1(reply));
    shot(win, "panel_after_test");
    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->geometry(), before[size_t(i)]) << all[i]->objectName().toStdString();
    expectPanelFits(win);
    EXPECT_TRUE(ui().messages().isEmpty());
}

// ---------------------------------------------------------------- other windows' busy flag

class PanelNetworkTest : public PanelUserTest {
protected:
    void SetUp() override {
        PanelUserTest::SetUp();
        previous_ = registerTransport(TransportKind::Ethernet, [](Connection& c) -> std::unique_ptr<Transport> {
            return std::make_unique<TcpTransport>(c);
        });
        engine_ = std::make_unique<sim::SimEngine>(sim::ModelTag::QVDarvo);
        tcp_ = std::make_unique<sim::TcpFrontend>(*engine_, "127.0.0.1", 0);
        ASSERT_TRUE(tcp_->start()) << tcp_->errorString().toStdString();
        udp_ = std::make_unique<sim::UdpFrontend>(*engine_, "127.0.0.1", 0);
        ASSERT_TRUE(udp_->start()) << udp_->errorString().toStdString();
        setEthDiscoveryAddress("127.0.0.1");
        entry().bInterfaceMode = kInterfaceEthernet;
        entry().sIPAdress = field("127.0.0.1", 80);
        entry().lIPPort = tcp_->port();
        entry().sDeviceName = field("QVDarvo", 40);
        entry().sSerialNo = field(QString::fromLatin1(engine_->identification().split(',').value(2)), 40);
    }
    void TearDown() override {
        PanelUserTest::TearDown();
        registerTransport(TransportKind::Ethernet, std::move(previous_));
    }
    TransportFactory previous_;
};

TEST_F(PanelNetworkTest, SearchAndTestRunWhileAnotherWindowHoldsTheBusyFlagAndTheSearchShowsItsFind) {
    InstrumentWindow& win = open("QVDarvo");
    c<QLineEdit>("Text2")->setText(QString::number(udp_->port()));
    g().boCommBusy = true;  // another window's auto-read
    click(c<QPushButton>("Command15"));
    EXPECT_EQ(udp_->queriesReceived(), 1);
    auto* list = c<QComboBox>("coEthInfo");
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->itemText(0).startsWith("127.0.0.1;")) << list->itemText(0).toStdString();
    // The found instrument is the recorded one: the box shows it at once.
    EXPECT_EQ(list->currentText(), list->itemText(0));
    EXPECT_EQ(list->lineEdit()->text(), list->itemText(0));
    EXPECT_EQ(entry().lIPPort, udp_->port());
    shot(win, "panel_after_search");
    expectPanelFits(win);

    entry().lIPPort = tcp_->port();
    engine_->clearLog();
    click(c<QPushButton>("Command9"));
    EXPECT_EQ(c<QLabel>("Label2")->text(), QString::fromLatin1(engine_->identification()));
    QStringList got;
    for (const QByteArray& l : engine_->receivedLines()) got << QString::fromLatin1(l);
    EXPECT_EQ(got, (QStringList{"*idn?", ":SYST:LOCK ON", ":SYST:ELIST?", "*idn?", ":SYST:LOCK OFF", ":ACQ:STAT RUN",
                                ":SYST:ELIST?"}));
    EXPECT_TRUE(g().boCommBusy);  // still the other window's
    EXPECT_TRUE(ui().messages().isEmpty());
    g().boCommBusy = false;
}

TEST_F(PanelNetworkTest, ASearchWithoutTheRecordedInstrumentShowsNotSet) {
    open("QVDarvo");
    c<QLineEdit>("Text2")->setText(QString::number(udp_->port()));
    entry().sSerialNo = field("999", 40);
    click(c<QPushButton>("Command15"));
    auto* list = c<QComboBox>("coEthInfo");
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentText(), "->  Not set");
    udp_->setSilent(true);
    click(c<QPushButton>("Command15"));
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->currentText(), "   ---");
}

// The discovery address of "Trevio-network.ini" counts from the next search
// on: a changed file needs no restart.
TEST_F(PanelNetworkTest, TheNetworkFileIsReadWhenASearchStarts) {
    open("QVDarvo");
    c<QLineEdit>("Text2")->setText(QString::number(udp_->port()));
    setEthDiscoveryAddress(QString());
    const QString path = writableFile(QStringLiteral("Trevio-network.ini"));
    auto writeAddress = [&](const char* address) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[Discovery]\nAddress=") + address + "\n");
    };
    // An address nothing answers on, then the simulator's.
    writeAddress("127.0.0.2");
    // (Never a search to the broadcast address from a test.)
    ASSERT_EQ(ethDiscoveryAddress(), QStringLiteral("127.0.0.2"));
    click(c<QPushButton>("Command15"));
    EXPECT_EQ(udp_->queriesReceived(), 0);
    writeAddress("127.0.0.1");
    ASSERT_EQ(ethDiscoveryAddress(), QStringLiteral("127.0.0.1"));
    click(c<QPushButton>("Command15"));
    EXPECT_EQ(udp_->queriesReceived(), 1);
    EXPECT_EQ(c<QComboBox>("coEthInfo")->count(), 1);
    QFile::remove(path);
}

// The service word of "Trevio-network.ini" counts from the next search on,
// as the address does: an instrument that reports no serial number is asked
// for its number with the word the file holds when the search runs.
TEST_F(PanelNetworkTest, TheServiceWordOfTheNetworkFileIsReadAtEverySearch) {
    open("QVDarvo");
    setEthServiceWord(QString());
    sim::SimEngine engine(sim::ModelTag::QVDarvo);
    engine.addCommand(":DISP:TROT:ADJ?", [](sim::SimEngine&, const sim::SimCommand&) -> std::optional<sim::SimReply> {
        return sim::SimReply(QByteArray("5"));
    });
    sim::TcpFrontend tcp(engine, "127.0.0.1", 0);
    ASSERT_TRUE(tcp.start()) << tcp.errorString().toStdString();
    sim::UdpFrontend udp(engine, "127.0.0.1", tcp.port());
    ASSERT_TRUE(udp.start()) << udp.errorString().toStdString();
    QList<QByteArray> id = engine.identification().split(',');
    ASSERT_GE(id.size(), 5);
    id[2] = "0";
    udp.setAnswers({id.join(',') + '\n'});
    c<QLineEdit>("Text2")->setText(QString::number(tcp.port()));
    const QString path = writableFile(QStringLiteral("Trevio-network.ini"));
    for (const char* word : {"QRS", "XYZ"}) {
        SCOPED_TRACE(word);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("[Discovery]\nAddress=127.0.0.1\n[Service]\nWord=") + word + "\n");
        }
        engine.clearLog();
        click(c<QPushButton>("Command15"));
        EXPECT_TRUE(waitFor([&] { return tcp.connectionsOpen() == 0; }));
        EXPECT_EQ(engine.receivedBytes(), QByteArray(":SERV:MODE ") + word + ";:DISP:TROT:ADJ?\r\r");
        EXPECT_EQ(c<QComboBox>("coEthInfo")->count(), 1);
    }
    EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    QFile::remove(path);
}

// An address typed into the panel names the instrument at that address: the
// Test reaches it although it does not answer the network search, and the
// entry then records it.
TEST_F(PanelNetworkTest, ATypedAddressConnectsWithoutASearchAnswer) {
    udp_->setSilent(true);
    // The entry still records another instrument at another address.
    entry().sIPAdress = field("127.0.0.9", 80);
    entry().sDeviceName = field("QVBORLA", 40);
    entry().sSerialNo = field("999", 40);
    open("QVDarvo");
    auto* address = c<QLineEdit>("Text1");
    address->setFocus();
    address->selectAll();
    QTest::keyClicks(address, "127.0.0.1");
    c<QLineEdit>("Text2")->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(entry().sIPAdress.trimmed(), "127.0.0.1");
    click(c<QPushButton>("Command9"));
    EXPECT_EQ(c<QLabel>("Label2")->text(), QString::fromLatin1(engine_->identification()));
    EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    EXPECT_EQ(udp_->queriesReceived(), 0);
    EXPECT_EQ(entry().sDeviceName.trimmed(), "QVDARVO");
    EXPECT_EQ(entry().sSerialNo.trimmed(), QString::fromLatin1(engine_->identification().split(',').value(2)));
}

// A typed address where nothing answers: the program asks, searches the
// network on Yes, and its one box then says that the instrument was not
// reached at the typed address, why, and that the search did not find it,
// in German and in English.
TEST_F(PanelNetworkTest, ATypedAddressThatDoesNotAnswerSaysTheSearchFoundNothing) {
    udp_->setSilent(true);
    const struct {
        int language;
        const char* told;
    } cases[] = {
        {2000, "The instrument of this window was not reached at 127.0.0.5:%1: connection refused. A search of the "
               "network did not find it."},
        {1000, "Das Gerät dieses Fensters wurde unter 127.0.0.5:%1 nicht erreicht: Verbindung abgewiesen. Eine Suche "
               "im Netzwerk hat es nicht gefunden."},
    };
    open("QVDarvo");
    auto* address = c<QLineEdit>("Text1");
    address->setFocus();
    address->selectAll();
    QTest::keyClicks(address, "127.0.0.5");
    c<QLineEdit>("Text2")->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(entry().sIPAdress.trimmed(), "127.0.0.5");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.language);
        g().iLanguageOffset = k.language;
        ui().clear();
        ui().answerMessage(vbYes);
        click(c<QPushButton>("Command9"));
        const auto m = ui().messages();
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[0].text, QStringLiteral("Instrument not found. IP: 127.0.0.5 Search for it?"));
        EXPECT_TRUE(m[1].text.startsWith(QString::fromUtf8(k.told).arg(tcp_->port()))) << m[1].text.toStdString();
    }
    g().iLanguageOffset = 2000;
}

class PanelUsbTest : public PanelUserTest {
protected:
    void SetUp() override {
        PanelUserTest::SetUp();
        if (!d2xx().available()) GTEST_SKIP() << "test D2XX library not built";
        d2xx().reset();
        d2xx().setReadWaitCap(2);
        ASSERT_TRUE(placeDriver(QStringLiteral("libQVD2XX.so")));
        ASSERT_TRUE(fnc_InitUSBFunctions());
        driverLoaded_ = true;
        entry().bInterfaceMode = kInterfaceUsb;
    }
    void TearDown() override {
        PanelUserTest::TearDown();
        setUsbWaitLimitMs(5000);
    }
    TestD2xx& d2xx() { return TestD2xx::instance(); }
};

TEST_F(PanelUsbTest, UsbSearchAndTestRunWhileAnotherWindowHoldsTheBusyFlag) {
    d2xx().add("QVBorla", "B0001");
    const int dev = d2xx().add("QVFosca", "5001");
    InstrumentWindow& win = open("QVFosca");
    g().boCommBusy = true;  // another window's auto-read
    click(c<QPushButton>("Command13"));
    auto* list = c<QComboBox>("CoUSBPort");
    EXPECT_EQ(items(list), QStringList{"USB: 1 -> QVFOSCA  SN: 5001"});
    EXPECT_EQ(list->currentText(), "USB: 1 -> QVFOSCA  SN: 5001");
    EXPECT_TRUE(list->placeholderText().isEmpty());
    EXPECT_EQ(entry().sSerialNo.trimmed(), "5001");
    d2xx().clearWritten(dev);
    click(c<QPushButton>("Command12"));
    EXPECT_TRUE(c<QLabel>("lbUSB_Test")->text().startsWith("VORLAN,QVFosca,")) << c<QLabel>("lbUSB_Test")->text().toStdString();
    EXPECT_TRUE(d2xx().written(dev).contains("*idn?\r\r"));
    EXPECT_TRUE(g().boCommBusy);
    EXPECT_TRUE(ui().messages().isEmpty());
    g().boCommBusy = false;
    // A window made afterwards shows the entry's device as its box's text.
    prepare(2);
    entry(2).bInterfaceMode = kInterfaceUsb;
    entry(2).sSerialNo = field("5001", 40);
    open("QVFosca", 2);
    EXPECT_EQ(c<QComboBox>("CoUSBPort", 1)->currentText(), "USB:  1 -> QVFOSCA  SN: 5001");
    expectPanelFits(win);
}

// ---------------------------------------------------------------- this window's own link in use

class PanelOwnActionTest : public PanelUserTest {
protected:
    // Runs then() once the instrument has received line, while the click that
    // sent it still runs.
    void onLine(QTimer& timer, const char* line, std::function<void()> then) {
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this, &timer, line, then] {
            const auto l = sim_->engine().receivedLines();
            if (std::find(l.begin(), l.end(), QByteArray(line)) == l.end()) return;
            timer.stop();
            then();
        });
        timer.start();
    }
};

TEST_F(PanelOwnActionTest, TestsAndSearchesAreRefusedWithAMessageWhileThisWindowsLinkIsInUse) {
    startSerialSim(sim::ModelTag::QVDarvo);
    open("QVDarvo");
    for (const char* button : {"Command2", "Command9", "Command12", "Command13", "Command15"}) {
        SCOPED_TRACE(button);
        ui().clear();
        sim_->engine().clearLog();
        for (const char* frame : {"Frame2", "Frame4"}) c<QWidget>(frame)->setEnabled(true);
        c<QWidget>(button)->setEnabled(true);  // as when its interface is chosen
        c<QLabel>("Label4")->setText("before");
        QTimer timer;
        bool clicked = false;
        QStringList beforeClick, afterClick;
        onLine(timer, ":SYST:FPAN:SAVE 1", [&] {
            beforeClick = serialLines();
            click(c<QPushButton>(button));
            afterClick = serialLines();
            clicked = true;
        });
        click(c<QPushButton>("cbSaveset"));
        ASSERT_TRUE(clicked);
        ASSERT_EQ(ui().messages().size(), 1);
        EXPECT_EQ(ui().messages()[0].text, kInUse);
        EXPECT_EQ(ui().messages()[0].title, "1 window");
        EXPECT_EQ(afterClick, beforeClick);  // the refused button sent nothing
        EXPECT_EQ(c<QLabel>("Label4")->text(), "before");
        EXPECT_FALSE(g().boCommBusy);
    }
    // With the command ended the Test runs.
    ui().clear();
    click(c<QPushButton>("Command2"));
    EXPECT_EQ(c<QLabel>("Label4")->text(), QString::fromLatin1(sim_->engine().identification()));
    EXPECT_TRUE(ui().messages().isEmpty());
}

// ---------------------------------------------------------------- closing during an action

TEST_F(PanelOwnActionTest, ClosingAWindowGivesTheBusyFlagBackOnlyWhenItsActionSetIt) {
    startSerialSim(sim::ModelTag::QVDarvo);
    prepare(2);
    entry(2).bComPort = 9;
    open("QVDarvo");
    open("QVDarvo_2", 2);
    // The second window's auto-read holds the flag.
    w(1).autoReadHoldsBusy = true;
    g().boCommBusy = true;
    // The first window stores a setting and is closed during the command:
    // the flag stays the auto-read's.
    QTimer timer;
    bool busyAfterClose = false;
    onLine(timer, ":SYST:FPAN:SAVE 1", [&] {
        w(0).close();
        busyAfterClose = g().boCommBusy;
    });
    QPointer<InstrumentWindow> first = windows_[0];
    click(c<QPushButton>("cbSaveset"));
    EXPECT_TRUE(busyAfterClose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(g().boCommBusy);
    // Closing the window whose auto-read holds it gives it back.
    w(1).close();
    EXPECT_FALSE(g().boCommBusy);
}

TEST_F(PanelOwnActionTest, ClosingAWindowDuringItsTestGivesTheTestsBusyFlagBack) {
    startSerialSim(sim::ModelTag::QVDarvo);
    open("QVDarvo");
    bool busyDuringTest = false;
    bool busyAfterClose = true;
    QTimer::singleShot(0, &w(), [&] {
        busyDuringTest = g().boCommBusy;
        w().close();
        busyAfterClose = g().boCommBusy;
    });
    QPointer<InstrumentWindow> win = windows_[0];
    click(c<QPushButton>("Command2"));
    EXPECT_TRUE(busyDuringTest);
    EXPECT_FALSE(busyAfterClose);
    EXPECT_FALSE(g().boCommBusy);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(win.isNull());
    EXPECT_FALSE(serialLines().contains("*idn?"));  // the closed window opened no link
    EXPECT_FALSE(g().ComPortTable[kPort].boInUse);
}

}  // namespace
}  // namespace trevio::test
