// The instrument's TCP socket over loopback: low delay set, the bytes on the
// wire unchanged.
#include <QTcpSocket>

#include "link/TcpTransport.h"
#include "SettingsFixture.h"

namespace trevio::test {
namespace {

// The instrument's socket sends each text at once (no Nagle delay); the bytes
// on the wire are the same.
TEST_F(SettingsTest, TheInstrumentSocketHasLowDelay) {
    start(ModelId::QVDarvo, Wire::Tcp);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(conn->fnc_Communication_open());
    auto* t = dynamic_cast<TcpTransport*>(conn->transport());
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->socket(), nullptr);
    EXPECT_EQ(t->socket()->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    EXPECT_TRUE(conn->fnc_Communication_close());
    EXPECT_EQ(tcpEngine->receivedBytes(),
              QByteArray("*idn?\r\r:SYST:LOCK ON\r:SYST:ELIST?\r:SYST:LOCK OFF\r:ACQ:STAT RUN\r:SYST:ELIST?\r"));
}

}  // namespace
}  // namespace trevio::test
