// The window tests run headless: a widget must render, and Chinese captions must draw
// with a real CJK font rather than empty boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace {

// Both tests call this and share one application, built on the first call. QApplication keeps
// using argc and argv after its constructor returns, so they are static like the instance.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "tst_offscreen_render";
    static char* argv[] = {name, nullptr};
    static QApplication instance(argc, argv);
    return instance;
}

// Counts exact mismatches, so the softened edge of a glyph counts as ink too. The background must
// carry full alpha, as qRgb gives it, because pixel() reports an RGB32 image as opaque.
int inkedPixels(const QImage& image, QRgb background)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ++count;
    return count;
}

} // namespace

TEST(OffscreenRender, ChineseCaptionDrawsGlyphs)
{
    app();
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    // Ends the test here, since first() below needs a non-empty list.
    ASSERT_FALSE(families.isEmpty()) << "no font with simplified Chinese glyphs is installed";

    QLabel label(QStringLiteral("客户管理"));
    label.setFont(QFont(families.first(), 16));
    label.setAutoFillBackground(true);
    label.setStyleSheet("background: white; color: black;");
    label.resize(200, 40);

    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label.render(&image);

    // Shows only that something was drawn on the 8000 pixels; the next test tells glyphs from
    // boxes.
    EXPECT_GT(inkedPixels(image, qRgb(255, 255, 255)), 50);
}

TEST(OffscreenRender, EachCharacterHasItsOwnGlyph)
{
    app();
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    ASSERT_FALSE(families.isEmpty());
    const QFont font(families.first(), 16);
    // A missing glyph draws the same box for every character; real glyphs differ.
    auto draw = [&](const QString& text) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
        return image;
    };
    // Both images share size, format, font and pen, so a difference can come only from the
    // characters drawn.
    EXPECT_NE(draw(QStringLiteral("客")), draw(QStringLiteral("户")));
}
