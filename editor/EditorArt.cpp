/*
 * Paints the program's pictures from shapes and text. The icon is a bare dial, while Picture puts
 * the same dial beside a caption for the splash and about pictures. QPixmap needs a running
 * QGuiApplication, so call these after it exists.
 */
#include "editor/EditorArt.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// Concentric rings of a dial over a dark blue ground.
void PaintDial(QPainter& painter, const QRectF& area)
{
    QLinearGradient ground(area.topLeft(), area.bottomRight());
    ground.setColorAt(0.0, QColor(18, 32, 64));
    ground.setColorAt(1.0, QColor(46, 84, 140));
    painter.fillRect(area, ground);
    painter.setRenderHint(QPainter::Antialiasing);
    QPointF centre = area.center();
    // Sizes follow the shorter side: a 32 pixel icon gets a radius of 12.16, leaving room for the
    // ring's thickness.
    qreal radius = std::min(area.width(), area.height()) * 0.38;
    painter.setPen(QPen(QColor(230, 200, 120), radius * 0.12));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(QColor(230, 200, 120), radius * 0.10, Qt::SolidLine, Qt::RoundCap));
    // The hand points up and to the right, as y grows downwards.
    painter.drawLine(centre, centre + QPointF(radius * 0.6, -radius * 0.6));
}

QPixmap Picture(int width, int height, const QString& caption)
{
    QPixmap pixmap(width, height);
    QPainter painter(&pixmap);
    PaintDial(painter, QRectF(0, 0, height, height));
    // The dial fills a square as wide as the picture is high, so 420 by 180 leaves 240 pixels for
    // the caption.
    painter.fillRect(QRectF(height, 0, width - height, height), QColor(18, 32, 64));
    painter.setPen(QColor(240, 232, 210));
    QFont font = painter.font();
    font.setPointSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(height, 0, width - height - 8, height), Qt::AlignCenter | Qt::TextWordWrap, caption);
    return pixmap;
}

} // namespace

QIcon ProgramIcon()
{
    QPixmap pixmap(32, 32);
    QPainter painter(&pixmap);
    PaintDial(painter, QRectF(0, 0, 32, 32));
    painter.end();
    return QIcon(pixmap);
}

QPixmap SplashPicture() { return Picture(420, 180, QStringLiteral("Tavorin: Orvalis Roduduza Setup")); }

QPixmap AboutPicture() { return Picture(260, 96, QStringLiteral("tunedeck")); }
