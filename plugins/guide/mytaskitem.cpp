/*
 * Lays out a picture, a caption and a description in a grid and turns mouse and enabled-state
 * events into a highlight and a click signal. Entering, leaving and a change of the enabled state
 * all end in ShowHot, which recolours the tile through its palette. The texts live in the labels
 * alone, so the getters read back what the setters put there.
 */
#include "plugins/guide/mytaskitem.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>

TMyTaskItem::TMyTaskItem(QWidget* Parent)
    : QFrame(Parent)
    , FImage(new QLabel(this))
    , FCaption(new QLabel(this))
    , FDescription(new QLabel(this))
{
    setFixedWidth(ItemWidth);
    setFrameShape(QFrame::StyledPanel);
    // Without the automatic fill, the Window colour that ShowHot sets would not be painted.
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    FImage->setFixedSize(48, 48);
    QFont caption = FCaption->font();
    caption.setBold(true);
    caption.setPointSize(11);
    FCaption->setFont(caption);
    QFont description = FDescription->font();
    description.setPointSize(10);
    FDescription->setFont(description);
    FDescription->setWordWrap(true);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(2);
    layout->addWidget(FImage, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(FCaption, 0, 1);
    layout->addWidget(FDescription, 1, 1, Qt::AlignTop);
    layout->setColumnStretch(1, 1);
    ShowHot(false);
    adjustSize();
}

void TMyTaskItem::SetImage(const QPixmap& Image)
{
    FImage->setPixmap(Image);
}

void TMyTaskItem::SetCaption(const QString& Caption)
{
    FCaption->setText(Caption);
}

void TMyTaskItem::SetDescription(const QString& Description)
{
    FDescription->setText(Description);
    // The width is fixed, so a longer wrapped text can only grow the tile downwards.
    adjustSize();
}

QString TMyTaskItem::Caption() const
{
    return FCaption->text();
}

QString TMyTaskItem::Description() const
{
    return FDescription->text();
}

void TMyTaskItem::mouseReleaseEvent(QMouseEvent* Event)
{
    QFrame::mouseReleaseEvent(Event);
    // Qt sends the release to the widget that took the press, even when the pointer has since
    // moved off; the rectangle test drops such a release.
    if (Event->button() == Qt::LeftButton && isEnabled() && rect().contains(Event->position().toPoint()))
        emit clicked();
}

void TMyTaskItem::enterEvent(QEnterEvent* Event)
{
    QFrame::enterEvent(Event);
    ShowHot(isEnabled());
}

void TMyTaskItem::leaveEvent(QEvent* Event)
{
    QFrame::leaveEvent(Event);
    ShowHot(false);
}

void TMyTaskItem::changeEvent(QEvent* Event)
{
    QFrame::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        ShowHot(false);
    }
}

// The tile under the mouse lights up as the page buttons do.
void TMyTaskItem::ShowHot(bool Hot)
{
    QPalette palette = this->palette();
    // The idle colour comes from Base, which ShowHot leaves alone, so a highlight can be undone
    // without storing the old colour.
    palette.setColor(QPalette::Window, Hot ? QColor(229, 243, 255) : palette.color(QPalette::Base));
    setPalette(palette);
}
