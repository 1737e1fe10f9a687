#pragma once

// The application's style: the toolkit's own, with the pause before a hint shows chosen, and the
// pictures of a tool bar's extension button made once. Every tool bar asks the style for them as
// it is made, and the toolkit reads and decodes their image files on every request: 0.4 ms of
// each list window's making.

#include "zaru/core/zaru_global.h"

#include <QIcon>
#include <QProxyStyle>

#include <map>
#include <utility>

class ZARU_EXPORT TApplicationStyle : public QProxyStyle {
public:
    // Over a fresh copy of the style the application has; a negative pause keeps the style's own.
    explicit TApplicationStyle(int HintPauseMs = -1);

    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
        QStyleHintReturn* Returned) const override;
    QIcon standardIcon(StandardPixmap Pixmap, const QStyleOption* Option, const QWidget* Widget) const override;

private:
    int FHintPause;
    mutable std::map<std::pair<StandardPixmap, Qt::LayoutDirection>, QIcon> FIcons;
};
