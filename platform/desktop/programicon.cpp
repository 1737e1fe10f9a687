/*
 * Paints a bold white "T" on a blue rounded square at several sizes, each measure scaled from the
 * size, and gathers the pixmaps in one icon.
 */
#include "platform/desktop/programicon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace tarvix::desktop {

QIcon ProgramIcon()
{
    // Drawn at each size the desktop asks for most, so small title-bar icons stay sharp.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x1f, 0x5f, 0xa8));
        painter.setPen(Qt::NoPen);
        const qreal margin = size / 32.0;
        painter.drawRoundedRect(QRectF(pixmap.rect()).adjusted(margin, margin, -margin, -margin), size * 0.19,
            size * 0.19);
        QFont font = painter.font();
        font.setBold(true);
        // Multiplying first keeps the integer division close: 24 gives 264 / 16 = 16.
        font.setPixelSize(size * 11 / 16);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("T"));
        // Painting must end before the pixmap is handed on, as the painter still holds it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace tarvix::desktop
