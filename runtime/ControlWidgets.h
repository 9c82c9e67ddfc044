#pragma once
// Inside the runtime: the Qt widgets behind the controls.
#include "runtime/ControlImpl.h"

#include <QLabel>
#include <QPushButton>

// A push button; in the graphical style its face is one colour, the control's background,
// with the classic raised edge and a dotted focus mark. Enter clicks it as Space does.
class ButtonWidget : public QPushButton {
public:
    explicit ButtonWidget(QWidget* parent);
    void SetGraphical(bool graphical);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool graphical_ = false;
};

class LabelWidget : public QLabel {
public:
    explicit LabelWidget(QWidget* parent);
};

// Shows the control's picture: at its own size, or stretched over the control.
class PictureWidget : public QWidget {
public:
    PictureWidget(QWidget* parent, Control& control);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Control& control_;
};
