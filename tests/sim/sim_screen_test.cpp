// The simulator's screen picture: ":HCOP:DATA?" sends a Windows bitmap file
// as a definite-length block over every transport, and the picture shows
// the graticule and the traces that are switched on.
#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>

#include "SimScreen.h"
#include "SimWire.h"

namespace trevio::sim::test {
namespace {

std::uint32_t u32(const QByteArray& b, int at) {
    auto byte = [&b](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])); };
    return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
}
std::uint32_t u16(const QByteArray& b, int at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

// A bitmap of 8 bits a pixel: the colour (red, green, blue) of pixel x, y
// counted from the top left.
struct Bitmap {
    QByteArray file;
    std::uint32_t rgb(int x, int y) const {
        const int width = static_cast<int>(u32(file, 18));
        const int height = static_cast<int>(u32(file, 22));
        const int index = static_cast<unsigned char>(file[static_cast<int>(u32(file, 10)) + (height - 1 - y) * width + x]);
        const int entry = 14 + static_cast<int>(u32(file, 14)) + 4 * index;
        return u32(file, entry) & 0xffffffu;  // blue, green, red as 0xRRGGBB
    }
    int count(std::uint32_t colour) const {
        int n = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) n += rgb(x, y) == colour;
        return n;
    }
};

constexpr std::uint32_t kYellow = 0xffe600;  // channel 1
constexpr std::uint32_t kCyan = 0x00dcff;    // channel 2

class Screen : public ::testing::TestWithParam<Transport> {};

TEST_P(Screen, PictureArrivesAsABlockOfABitmapFile) {
    Wire w(GetParam(), ModelTag::QVBorla_2);
    TREVIO_WIRE_OR_SKIP(w);
    w.send(":HCOP:DATA?");
    const QByteArray head = w.readCount(7);
    // 320 x 240 pixels of one byte, 16 palette entries of four bytes, the
    // two headers of 14 and 40 bytes: 76918 bytes.
    ASSERT_EQ(head, QByteArray("#576918"));
    QByteArray file = w.readCount(76918 + 2);
    ASSERT_EQ(file.size(), 76918 + 2);
    EXPECT_TRUE(file.endsWith("\n\r"));
    file.chop(2);
    EXPECT_EQ(file, screenPicture(w.engine()));

    EXPECT_EQ(file.left(2), QByteArray("BM"));
    EXPECT_EQ(u32(file, 2), 76918u);       // file size
    EXPECT_EQ(u32(file, 10), 118u);        // pixels start after headers and palette
    EXPECT_EQ(u32(file, 14), 40u);         // information header size
    EXPECT_EQ(u32(file, 18), 320u);        // width
    EXPECT_EQ(u32(file, 22), 240u);        // height, rows from the bottom up
    EXPECT_EQ(u16(file, 26), 1u);          // planes
    EXPECT_EQ(u16(file, 28), 8u);          // bits a pixel
    EXPECT_EQ(u32(file, 30), 0u);          // no compression
    EXPECT_EQ(u32(file, 34), 76800u);      // pixel bytes
    EXPECT_EQ(u32(file, 46), 16u);         // colours used
}

INSTANTIATE_TEST_SUITE_P(Transports, Screen, ::testing::Values(Transport::Pty, Transport::Tcp, Transport::Usb),
                         transportParamName);

TEST(ScreenPicture, ShowsTheTracesThatAreOn) {
    SimEngine e(ModelTag::QVDarvo);
    auto ask = [&e](const QByteArray& line) { e.handleLine(line); };
    ask(":ACQ:PEAK OFF");
    ask(":CHAN2:STAT ON");
    const Bitmap both{screenPicture(e)};
    EXPECT_GT(both.count(kYellow), 250);  // at least one pixel a column of the plot
    EXPECT_GT(both.count(kCyan), 250);
    // The graticule's frame: the plot's corners are not black.
    EXPECT_NE(both.rgb(35, 20), 0u);
    EXPECT_NE(both.rgb(285, 220), 0u);
    // Channel 1 passes the trigger level (0.125 V, rising) at the centre.
    bool atCentre = false;
    for (int y = 110; y <= 125; ++y) atCentre = atCentre || both.rgb(160, y) == kYellow;
    EXPECT_TRUE(atCentre);

    ask(":CHAN1:STAT OFF");
    const Bitmap second{screenPicture(e)};
    EXPECT_EQ(second.count(kYellow), 0);
    EXPECT_GT(second.count(kCyan), 250);
    ask(":ACQ:STAT STOP");
    EXPECT_NE(screenPicture(e), second.file);  // "STOP" instead of "RUN"
}

}  // namespace
}  // namespace trevio::sim::test
