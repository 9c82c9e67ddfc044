// SPDX-License-Identifier: MIT
#pragma once
// The top-level QWidget of a form's window. It shows the backing image, or has the window
// painted, and hands mouse, key and close events to the form through its window's events.
#include <QWidget>

class QtWindow;

class FormWidget : public QWidget {
public:
    explicit FormWidget(QtWindow& window);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QPaintEngine* paintEngine() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    QtWindow& window_;
};
