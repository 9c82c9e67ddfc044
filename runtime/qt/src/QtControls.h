// SPDX-License-Identifier: MIT
#pragma once
// The controls' widgets on Qt, and the peers that the runtime drives them through.
#include "backend/Window.h"
#include "qtbackend/QtImage.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

class QtWindow;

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

// Shows a picture: at its own size, or stretched over the widget.
class PictureWidget : public QWidget {
public:
    explicit PictureWidget(QWidget* parent);
    void SetPicture(std::shared_ptr<const QtImage> picture, bool stretch);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const QtImage> picture_;
    bool stretch_ = false;
};

class QtControlPeer : public backend::ControlPeer {
public:
    QtControlPeer(QtWindow& window, backend::ControlKind kind, std::function<void()> onClick);
    ~QtControlPeer() override;

    void SetGeometry(backend::Rect area) override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void SetColors(backend::Rgb back, backend::Rgb fore) override;
    void SetFont(const Font& font) override;
    void SetCaption(const std::string& caption) override;
    void SetGraphical(bool graphical) override;
    void SetOpaque(bool opaque) override;
    void SetPicture(std::shared_ptr<const backend::Image> picture, bool stretch) override;
    void Focus() override;

    QWidget* Widget() const { return widget_; }

private:
    QtWindow& window_;
    QWidget* widget_;  // a child of the window's widget; deleted with this peer
};
