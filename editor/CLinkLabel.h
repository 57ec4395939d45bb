#pragma once
// A label that opens a link when clicked: blue until opened, purple after, red while the mouse is
// over it, underlined while hovered (by default). Only web and mail links are opened.

#include <QColor>
#include <QLabel>
#include <QTimer>

class CEditorPlatform;

class CLinkLabel : public QLabel {
    Q_OBJECT
public:
    enum Underline { Never = 0, Always = 1, Hover = -1 };

    CLinkLabel(CEditorPlatform& platform, const QString& text, const QString& target, QWidget* parent = nullptr);

    void SetTarget(const QString& target);
    QString Target() const { return target_; }
    void SetColours(const QColor& link, const QColor& visited, const QColor& hover);
    QColor LinkColour() const { return link_; }
    QColor VisitedColour() const { return visited_; }
    QColor HoverColour() const { return hover_; }
    void SetUnderline(Underline mode);
    Underline GetUnderline() const { return underline_; }
    void SetFit(bool fit);
    bool Fit() const { return fit_; }
    bool IsOver() const { return over_; }
    bool IsVisited() const { return visited_flag_; }
    // Opens the target as a click does; false when it was refused or failed.
    bool OpenTarget();
    // The message text for a failure code of the opener.
    static QString ErrorText(int code);

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Hovered();
    void CheckHover();
    void Restyle();

    CEditorPlatform& platform_;
    QString target_;
    QColor link_{0, 0, 238};
    QColor visited_{85, 26, 139};
    QColor hover_{255, 0, 0};
    Underline underline_ = Hover;
    bool fit_ = true;
    bool over_ = false;
    bool visited_flag_ = false;
    QTimer hoverTimer_;
};
