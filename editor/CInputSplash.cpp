/*
 * Shows a picture centred on its owner and closes itself through End, reached by the timer, a key
 * or a click. ShowSplash records the instance in shown_, and the destructor clears it so another
 * can appear.
 */
#include "editor/CInputSplash.h"

#include "editor/EditorArt.h"

#include <QKeyEvent>
#include <QPainter>

void CInputSplash::Enable(bool enabled) { enabled_ = enabled; }

void CInputSplash::ShowSplash(QWidget* owner)
{
    if (!enabled_ || shown_)
        return;
    shown_ = new CInputSplash(owner);
}

CInputSplash::CInputSplash(QWidget* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), picture_(SplashPicture())
{
    // Closing deletes the object, which runs the destructor that frees shown_.
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    setFixedSize(picture_.size());
    if (owner)
        move(owner->geometry().center() - rect().center());
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CInputSplash::End);
    show();
    timer_.start(750);
}

CInputSplash::~CInputSplash()
{
    if (shown_ == this)
        shown_ = nullptr;
}

void CInputSplash::End()
{
    // Stopped first so that a pending timeout cannot call End again.
    timer_.stop();
    if (parentWidget())
        parentWidget()->update();
    close();
}

void CInputSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void CInputSplash::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    End();
}

void CInputSplash::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    End();
}
