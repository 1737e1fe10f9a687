/*
 * Sets up a checkable, auto-exclusive tool button, so checking one unchecks its siblings under the
 * same parent widget.
 */
#include "plugins/guide/myselector.h"

TMySelector::TMySelector(QWidget* Parent)
    : QToolButton(Parent)
{
    setCheckable(true);
    setAutoExclusive(true);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(24, 24));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(36);
    setCursor(Qt::PointingHandCursor);
}
