// The printer target with PDF output: documents, pages, orientation, and
// the zoom strip placed as an image at the printer's resolution.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "display/canvas/PainterCanvas.h"
#include "display/canvas/PrintTarget.h"
#include "support/PdfPages.h"

namespace trevio {
namespace {

QString pdfText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Image objects of a PDF file: their widths in pixels.
std::vector<int> pdfImageWidths(const QString& path) {
    const QString text = pdfText(path);
    std::vector<int> widths;
    static const QRegularExpression image(QStringLiteral(R"(/Subtype\s*/Image[^>]*?/Width\s+(\d+))"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto it = image.globalMatch(text); it.hasNext();) widths.push_back(it.next().captured(1).toInt());
    return widths;
}

class PrintCanvasTest : public ::testing::Test {
protected:
    QString pdf() const { return dir.filePath(QStringLiteral("plot.pdf")); }
    // A printed plot page: the print scale of a portrait page with the
    // settings block below the plot, frames, a line and a text.
    static void plotPage(Canvas& c) {
        c.Scale(-300, 2533, 4950, -1561.4);
        c.setDrawWidth(8);
        c.Box(0, 0, 4000, 2047, 0x00808080);
        c.setDrawWidth(4);
        c.Line(0, 1023.5, 4000, 1023.5, 0x00000000);
        c.setFontTransparent(true);
        c.setFontSize(10);
        c.setCurrentX(0);
        c.setCurrentY(-26);
        c.Print(QStringLiteral("Settings overview:"));
    }
    QTemporaryDir dir;
};

TEST_F(PrintCanvasTest, OrientationOfTheDocument) {
    for (int orientation : {kOrientationPortrait, kOrientationLandscape}) {
        SCOPED_TRACE(orientation);
        auto printer = makePdfPrinter(pdf());
        {
            PrinterCanvas c(*printer);
            c.setOrientation(orientation);
            const QSizeF device = c.deviceSize();
            EXPECT_EQ(device.width() > device.height(), orientation == kOrientationLandscape);
            plotPage(c);
            c.EndDoc();
            EXPECT_EQ(c.pagesBegun(), 1);
        }
        const auto pages = pdfPages(pdf());
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].width > pages[0].height, orientation == kOrientationLandscape);
    }
}

// EndDoc ends a document; the next output begins the next one (on a new
// page of the same file). An EndDoc or NewPage without output since the last
// end makes no page, and a canvas that never drew makes no file.
TEST_F(PrintCanvasTest, PagesComeOnlyWithOutput) {
    struct Case {
        const char* name;
        std::function<void(Canvas&)> run;
        int pages;
    };
    const Case cases[] = {
        {"plot then settings page",
         [](Canvas& c) {
             plotPage(c);
             c.EndDoc();
             c.setCurrentX(-50);
             c.setCurrentY(2533);
             c.Print(QStringLiteral("Notes:"));
             c.EndDoc();
         },
         2},
        {"plot, nothing on the second page",
         [](Canvas& c) {
             plotPage(c);
             c.EndDoc();
             c.setFontSize(10);
             c.setCurrentY(2533);
             c.EndDoc();
         },
         1},
        {"new page",
         [](Canvas& c) {
             plotPage(c);
             c.NewPage();
             c.NewPage();
             plotPage(c);
             c.NewPage();
             c.EndDoc();
         },
         2},
        {"no output", [](Canvas& c) { c.EndDoc(); }, 0},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        QFile::remove(pdf());
        auto printer = makePdfPrinter(pdf());
        {
            PrinterCanvas c(*printer);
            cs.run(c);
            EXPECT_EQ(c.pagesBegun(), cs.pages);
        }
        EXPECT_EQ(QFile::exists(pdf()), cs.pages > 0);
        if (cs.pages > 0) {
            EXPECT_EQ(pdfPages(pdf()).size(), std::size_t(cs.pages));
        }
    }
}

TEST_F(PrintCanvasTest, OrientationChangesFromTheNextPage) {
    auto printer = makePdfPrinter(pdf());
    {
        PrinterCanvas c(*printer);
        c.setOrientation(kOrientationPortrait);
        plotPage(c);
        // Asked for during the page, the landscape comes with the next one.
        c.setOrientation(kOrientationLandscape);
        c.Line(0, 0, 100, 100, 0);
        c.EndDoc();
        plotPage(c);
        c.EndDoc();
    }
    const auto pages = pdfPages(pdf());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_LT(pages[0].width, pages[0].height);
    EXPECT_GT(pages[1].width, pages[1].height);
}

// The printer has no not-xor pen: the zoom strip with its mask is drawn into
// an image at the printer's resolution and placed on the page.
TEST_F(PrintCanvasTest, RasterRegionGoesOnThePageAsAnImage) {
    auto printer = makePdfPrinter(pdf());
    int stripPixels = 0;
    {
        PrinterCanvas c(*printer);
        c.setOrientation(kOrientationLandscape);
        c.Scale(-50, 2660.95, 4950, -26);
        const QSizeF device = c.deviceSize();
        stripPixels = int(4000 * device.width() / 5000);
        c.beginRasterRegion(0, 2047, 4000, 2444);
        c.FilledBox(0, 2047, 4000, 2444, 0x00604020);
        c.setDrawMode(kDrawModeNotXorPen);
        c.FilledBox(1000, 2047, 3000, 2444, 0x00330FF0);
        c.setDrawMode(kDrawModeCopyPen);
        c.endRasterRegion();
        c.EndDoc();
    }
    EXPECT_GT(printer->resolution(), 96);
    ASSERT_EQ(pdfPages(pdf()).size(), 1u);
    const std::vector<int> widths = pdfImageWidths(pdf());
    ASSERT_FALSE(widths.empty());
    // The strip's width plus a margin for wide pens on each side.
    EXPECT_NEAR(widths.front(), stripPixels, 80);
}

TEST_F(PrintCanvasTest, WithoutAPrinterThePrintGoesToAPdfFile) {
    QPrinter unnamed(QPrinter::HighResolution);
    unnamed.setPrinterName(QString());
    for (QPrinter* chosen : {static_cast<QPrinter*>(nullptr), &unnamed}) {
        QFile::remove(pdf());
        PrintTarget target = printTargetFor(chosen, pdf());
        EXPECT_NE(&target.printer(), chosen);
        EXPECT_EQ(target.file(), pdf());
        {
            PrinterCanvas c(target.printer());
            plotPage(c);
            c.EndDoc();
            EXPECT_TRUE(c.finish());
        }
        target.commit();
        EXPECT_EQ(pdfPages(pdf()).size(), 1u);
    }
    // A printer set to a file of the user's keeps it, and its name.
    const QString ownFile = dir.filePath(QStringLiteral("own.pdf"));
    auto own = makePdfPrinter(ownFile);
    {
        PrintTarget target = printTargetFor(own.get(), pdf());
        EXPECT_EQ(&target.printer(), own.get());
        EXPECT_EQ(target.file(), ownFile);
    }
    EXPECT_EQ(own->outputFileName(), ownFile);
}

}  // namespace
}  // namespace trevio
