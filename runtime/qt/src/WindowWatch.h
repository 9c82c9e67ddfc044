// SPDX-License-Identifier: MIT
#pragma once
// Whether a widget's window shows, asked at every frame: Qt is asked again only after the
// window was shown, hidden, exposed or made anew, which its events say.
#include <QObject>

class QWidget;
class QWindow;

class WindowWatch : public QObject {
public:
    // The widget's QWindow while the widget is visible and the window exposed, else null.
    // `fresh` is set when Qt was asked now: the window, or its native window, may be another.
    QWindow* Shown(QWidget& widget, bool& fresh);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool stale_ = true;
    QWindow* shown_ = nullptr;
};
