#include "SettingsFixture.h"

#include "link/SerialPort.h"
#include "workspace/ErrorLog.h"
#include "workspace/Global.h"
#include "workspace/ProgramFolder.h"

namespace trevio::test {

sim::ModelTag simModelOf(ScopeModel m) {
    return static_cast<sim::ModelTag>(static_cast<int>(m));
}

void SettingsTest::SetUp() {
    TrevioTest::SetUp();
    setSerialSettleMs(0);
}

void SettingsTest::TearDown() {
    readback.reset();
    link.reset();
    conn.reset();
    for (int p = 1; p < kComPorts; ++p) {
        ComPortEntry& e = g().ComPortTable[p];
        if (e.boInUse) fnc_Com_Sio_close(p, e.lOwnerToken);
    }
    sim.reset();
    setSerialSettleMs(300);
    TrevioTest::TearDown();
}

void SettingsTest::start(ScopeModel m) {
    model = m;
    rec = SettingsRecord{};
    id = InstrumentIdentity{};
    sim = std::make_unique<SimPort>(simModelOf(m));
    ASSERT_TRUE(sim->frontend.start()) << sim->frontend.errorString().toStdString();
    ASSERT_TRUE(sim->frontend.createLink(programFile(QStringLiteral("COM3"))));

    InstListEntry& e = g().InstrumentList[1];
    e.sKey = QStringLiteral("1inst") + scopeModelInfo(m).modelTag;
    e.bInterfaceMode = kInterfaceSerial;
    e.bComPort = 3;
    e.lBaudrate = 115200;
    e.bDataBits = 8;
    e.boCtsRts = true;

    ConnectionSetup setup;
    setup.modelTag = scopeModelInfo(m).modelTag;
    setup.sModelId = modelIdText(m);
    setup.iInstListIndex = 1;
    setup.ownerToken = 0x2001;
    setup.identity = &id;
    conn = std::make_unique<Connection>(setup);
    // Generous limits: no test here waits for one to pass, and a busy machine
    // must not make a slow reply look like a missing one.
    conn->setTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(3000)});
    conn->setPollIntervalMs(5);
    link = std::make_unique<ConnectionLink>(*conn);
    readback = std::make_unique<SettingsReadback>(*link, m, rec, id);
}

std::vector<QByteArray> SettingsTest::linesAfterOpen() const {
    const std::vector<QByteArray> all = sim->engine.receivedLines();
    std::vector<QByteArray> out;
    bool opened = false;
    for (const QByteArray& l : all) {
        if (opened) out.push_back(l);
        if (!opened && l == ":SYST:ELIST?") opened = true;
    }
    return out;
}

QStringList SettingsTest::logEntries() const {
    QStringList entries;
    const QString text = QString::fromUtf8(readFileBytes(errorLogPath()));
    for (const QString& b : text.split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts)) {
        entries << QString(b).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    return entries;
}

}  // namespace trevio::test
