/*
 * Shows a clickable link whose look depends on whether the mouse is over it and whether it has
 * been opened. Events only change these flags, and Restyle turns them into font and colour.
 * Entering or moving starts the hover state, which a 100 ms timer ends once the pointer has left.
 * A left release inside the label goes to OpenTarget, which checks the scheme before it asks the
 * platform to open the link.
 */
#include "editor/CLinkLabel.h"

#include "editor/CEditorPlatform.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>

CLinkLabel::CLinkLabel(CEditorPlatform& platform, const QString& text, const QString& target, QWidget* parent)
    : QLabel(text, parent), platform_(platform)
{
    // Text and target stand in for each other: an empty target takes the text, and an empty text
    // shows the target.
    SetTarget(target.isEmpty() ? text : target);
    if (this->text().isEmpty())
        setText(target_);
    setCursor(Qt::PointingHandCursor);
    // Tracking delivers move events with no button held, so moving alone can start the hover
    // state.
    setMouseTracking(true);
    hoverTimer_.setInterval(100);
    connect(&hoverTimer_, &QTimer::timeout, this, &CLinkLabel::CheckHover);
    Restyle();
}

void CLinkLabel::SetTarget(const QString& target)
{
    target_ = target;
    setToolTip(target_);
    if (fit_)
        adjustSize();
}

void CLinkLabel::SetColours(const QColor& link, const QColor& visited, const QColor& hover)
{
    link_ = link;
    visited_ = visited;
    // An invalid hover colour falls back to the palette's highlight; the other two are taken as
    // given.
    hover_ = hover.isValid() ? hover : palette().color(QPalette::Highlight);
    Restyle();
}

void CLinkLabel::SetUnderline(Underline mode)
{
    underline_ = mode;
    Restyle();
}

void CLinkLabel::SetFit(bool fit)
{
    fit_ = fit;
    if (fit_)
        adjustSize();
}

void CLinkLabel::Restyle()
{
    QFont f = font();
    f.setUnderline(underline_ == Always || (underline_ == Hover && over_));
    setFont(f);
    QPalette p = palette();
    // Hover wins over visited, and visited over the plain link colour.
    p.setColor(QPalette::WindowText, over_ ? hover_ : visited_flag_ ? visited_ : link_);
    setPalette(p);
    if (fit_)
        adjustSize();
    update();
}

void CLinkLabel::Hovered()
{
    // Without this guard each mouse move would restart the timer, and CheckHover would not run
    // while the mouse keeps moving.
    if (over_)
        return;
    over_ = true;
    Restyle();
    hoverTimer_.start();
}

void CLinkLabel::CheckHover()
{
    if (rect().contains(mapFromGlobal(QCursor::pos())) && underMouse())
        return;
    over_ = false;
    hoverTimer_.stop();
    Restyle();
}

void CLinkLabel::enterEvent(QEnterEvent* event)
{
    Hovered();
    QLabel::enterEvent(event);
}

void CLinkLabel::mouseMoveEvent(QMouseEvent* event)
{
    Hovered();
    QLabel::mouseMoveEvent(event);
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Hover ends before OpenTarget, which may put up a message box. The Restyle afterwards is
        // needed for a failed open, where OpenTarget does not restyle.
        over_ = false;
        hoverTimer_.stop();
        OpenTarget();
        Restyle();
    }
    QLabel::mouseReleaseEvent(event);
}

bool CLinkLabel::OpenTarget()
{
    QUrl url(target_, QUrl::StrictMode);
    // A target without a scheme, such as "page.html", gives an empty string here and is refused.
    QString scheme = url.scheme().toLower();
    bool allowed = url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https") ||
                                     scheme == QStringLiteral("mailto"));
    // Only web and mail links: a label opens nothing that could run a program or a local file.
    int code = allowed ? (platform_.OpenUrl(url) ? 33 : 31) : 5;
    // Follows the ShellExecute convention that a code above 32 means success: 33 is opened, 31 is
    // a failed open and 5 a refused target.
    if (code > 32) {
        visited_flag_ = true;
        Restyle();
        return true;
    }
    platform_.Beep();
    platform_.MessageBox(this, QStringLiteral("Unable to open hyperlink:\n\n") + ErrorText(code), CEditorPlatform::Buttons::Ok,
                         CEditorPlatform::Icon::Warning);
    return false;
}

// OpenTarget passes only 5 and 31; other codes come from direct callers. An unlisted code such as
// 7 gives "Unknown Error (7) occurred."
QString CLinkLabel::ErrorText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2: return QStringLiteral("The specified file was not found.");
    case 3: return QStringLiteral("The specified path was not found.");
    case 5: return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8: return QStringLiteral("There was not enough memory to complete the operation.");
    case 11: return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("A sharing violation occurred. ");
    case 27: return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28: return QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30: return QStringLiteral("The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.");
    case 31: return QStringLiteral("There is no application associated\nwith the given filename extension.");
    case 32: return QStringLiteral("The specified dynamic-link library was not found.");
    default: return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    }
}
