// The application's style keeps the pictures of tool-bar extension buttons per direction and
// leaves the rest of the style as it is.

#include "zaru/core/applicationstyle.h"
#include "zaru/core/tests/testapp.h"

#include <QImage>
#include <QStyleFactory>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage Picture(const QIcon& Icon) { return Icon.pixmap(16, 16).toImage(); }

TEST(ApplicationStyle, ExtensionPicturesAreKeptPerDirection)
{
    TestApp();
    TApplicationStyle application;
    const QStyle& style = application;
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    QStyleOption leftToRight, rightToLeft;
    leftToRight.direction = Qt::LeftToRight;
    rightToLeft.direction = Qt::RightToLeft;
    for (QStyle::StandardPixmap pixmap :
        {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon first = style.standardIcon(pixmap, &leftToRight);
        EXPECT_EQ(style.standardIcon(pixmap, &leftToRight).cacheKey(), first.cacheKey()); // made once
        EXPECT_EQ(Picture(first), Picture(plain->standardIcon(pixmap, &leftToRight)));
        const QIcon mirrored = style.standardIcon(pixmap, &rightToLeft);
        EXPECT_EQ(Picture(mirrored), Picture(plain->standardIcon(pixmap, &rightToLeft)));
    }
    // Two directions of the horizontal picture differ, so a picture kept for one is not shown for the other.
    EXPECT_NE(Picture(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &leftToRight)),
        Picture(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft)));
}

TEST(ApplicationStyle, HintPauseIsTheChosenOneOrTheStylesOwn)
{
    TestApp();
    TApplicationStyle chosen(250), own;
    EXPECT_EQ(static_cast<QStyle&>(chosen).styleHint(QStyle::SH_ToolTip_WakeUpDelay), 250);
    EXPECT_EQ(static_cast<QStyle&>(own).styleHint(QStyle::SH_ToolTip_WakeUpDelay),
        QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
}

} // namespace
