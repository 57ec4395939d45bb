#pragma once
// A second splash that the program carries for a caller who enables it: a picture over an owner
// window for 750 ms, ended early by a key or a click. One may be shown at a time.

#include <QTimer>
#include <QWidget>

class CInputSplash : public QWidget {
    Q_OBJECT
public:
    static void Enable(bool enabled);
    // Shows the splash over owner when enabled and none is shown.
    static void ShowSplash(QWidget* owner);
    static CInputSplash* Shown() { return shown_; }

    ~CInputSplash() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    explicit CInputSplash(QWidget* owner);
    void End();

    static inline bool enabled_ = false;
    static inline CInputSplash* shown_ = nullptr;
    QPixmap picture_;
    QTimer timer_;
};
