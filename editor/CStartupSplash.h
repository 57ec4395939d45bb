#pragma once
// The start-up splash: a picture centred on the screen for a while; a key press or a mouse click
// ends it early. It deletes itself when it ends.

#include <QTimer>
#include <QWidget>

class CStartupSplash : public QWidget {
    Q_OBJECT
public:
    explicit CStartupSplash(int milliseconds);

    // Shows the picture; false (nothing shown) when it is empty.
    bool Show();
    void End();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
    QTimer timer_;
    int milliseconds_;
};
