/*
 * Shows a picture until the timer, a key or a click calls End, whichever comes first; Show must
 * succeed before the timer runs.
 */
#include "editor/CStartupSplash.h"

#include "editor/EditorArt.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

CStartupSplash::CStartupSplash(int milliseconds)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), milliseconds_(milliseconds)
{
    // Closing deletes the object, so it must be created with new and not used after End. When Show
    // returns false nothing has been opened to close, so deletion stays with the caller.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CStartupSplash"));
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CStartupSplash::End);
}

bool CStartupSplash::Show()
{
    picture_ = SplashPicture();
    if (picture_.isNull())
        return false;
    setFixedSize(picture_.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    raise();
    // Key presses reach the window only while it has the focus.
    setFocus();
    timer_.start(milliseconds_);
    return true;
}

void CStartupSplash::End()
{
    timer_.stop();
    close();
}

void CStartupSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), picture_);
}

void CStartupSplash::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    End();
}

void CStartupSplash::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    End();
}
