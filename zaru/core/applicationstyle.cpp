/*
 * Wraps a fresh instance of the current application style and changes two of its answers: the
 * delay before a tooltip and the icons of tool bar extension buttons. Every other request handled
 * here goes on to the wrapped style.
 */
#include "zaru/core/applicationstyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>

// QProxyStyle takes ownership of its base style, so a new one is created by name instead of
// handing over the object the application is using.
TApplicationStyle::TApplicationStyle(int HintPauseMs)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    , FHintPause(HintPauseMs)
{ }

int TApplicationStyle::styleHint(
    StyleHint Hint, const QStyleOption* Option, const QWidget* Widget, QStyleHintReturn* Returned) const
{
    // A pause of 0 is a real setting and shows hints at once; only a negative one falls through.
    if (Hint == SH_ToolTip_WakeUpDelay && FHintPause >= 0)
        return FHintPause;
    return QProxyStyle::styleHint(Hint, Option, Widget, Returned);
}

// Only the extension pictures are kept: they depend on nothing but the direction, where others
// may follow the widget or the desktop's theme.
QIcon TApplicationStyle::standardIcon(StandardPixmap Pixmap, const QStyleOption* Option, const QWidget* Widget) const
{
    if (Pixmap != SP_ToolBarHorizontalExtensionButton && Pixmap != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(Pixmap, Option, Widget);
    // Without an option the application's direction decides which cached picture is used.
    const Qt::LayoutDirection direction = Option ? Option->direction : QApplication::layoutDirection();
    auto it = FIcons.find({Pixmap, direction});
    if (it == FIcons.end())
        it = FIcons.emplace(std::pair {Pixmap, direction}, QProxyStyle::standardIcon(Pixmap, Option, Widget)).first;
    return it->second;
}
