// The plot box's own pointer over the zoom strip: a 32 x 32 magnifying glass
// in two colours, its hot spot in the centre of the ring, the handle towards
// the lower right; and the windows that show it.
#include <gtest/gtest.h>

#include <QBitmap>

#include "display/plot/MagnifierPointer.h"
#include "model/ModelDescription.h"

namespace trevio {
namespace {

TEST(MagnifierPointer, RingAroundTheHotSpotAndHandleToTheLowerRight) {
    const QCursor pointer = magnifierPointer();
    EXPECT_EQ(pointer.hotSpot(), QPoint(9, 8));
    const QImage image = magnifierImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    struct Pixel {
        int x, y;
        QRgb colour;
    };
    const QRgb black = qRgba(0, 0, 0, 255), white = qRgba(255, 255, 255, 255), clear = qRgba(0, 0, 0, 0);
    for (const Pixel& p : {Pixel{9, 8, white},                                         // the glass at the hot spot
                           Pixel{9 + 6, 8, black}, Pixel{9 - 6, 8, black},              // the ring left and right
                           Pixel{9, 8 - 6, black}, Pixel{9, 8 + 6, black},              // above and below
                           Pixel{20, 19, black}, Pixel{24, 23, black},                  // the handle
                           Pixel{0, 31, clear}, Pixel{31, 0, clear}, Pixel{31, 31, clear},  // corners
                           Pixel{26, 8, clear}, Pixel{9, 26, clear}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(image.pixel(p.x, p.y), p.colour);
    }
    // Only the two colours and clear pixels.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb c = image.pixel(x, y);
            EXPECT_TRUE(c == black || c == white || c == clear) << x << "," << y;
        }
    // The pointer carries the same picture: black where the image is black,
    // shown where the image is not clear.
    const QImage bits = pointer.bitmap().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage mask = pointer.mask().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(bits.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(qGray(bits.pixel(x, y)) < 128, image.pixel(x, y) == black) << x << "," << y;
            EXPECT_EQ(qGray(mask.pixel(x, y)) < 128, image.pixel(x, y) != clear) << x << "," << y;
        }
}

TEST(MagnifierPointer, ShownByTheQVDarvoAndQVBorlaWindowsOnly) {
    for (ModelId id : kAllModels)
        EXPECT_EQ(model(id).magnifierPointer, id == ModelId::QVDarvo || id == ModelId::QVBorla) << model(id).tag.toStdString();
}

}  // namespace
}  // namespace trevio
