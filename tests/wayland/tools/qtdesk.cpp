// SPDX-License-Identifier: MIT
// A stand-in desktop for the Wayland tests: one full-screen window of a known colour on each
// output, with a 64x64 box of its complement at (100, 200), so that a picture read with a wrong
// stride, offset or channel order shows it; and a log of the input that reaches it, one line each on stdout:
//   screen NAME X Y WIDTH HEIGHT      each output as Qt names and places it, then
//   ready                             once every window has been painted
//   motion X Y | press BUTTON | release BUTTON | key SCANCODE | wheel DY
//
//   QT_QPA_PLATFORM=wayland qtdesk RRGGBB [RRGGBB ...]   (the last colour serves the rest)
#include <QColor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QWheelEvent>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

void Say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class Pane : public QRasterWindow {
public:
    Pane(QColor color, int& unpainted) : color_(color), unpainted_(unpainted) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), color_);
        painter.fillRect(QRect(100, 200, 64, 64),
                         QColor(255 - color_.red(), 255 - color_.green(), 255 - color_.blue()));
        if (!painted_ && --unpainted_ == 0) Say("ready");
        painted_ = true;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = e->globalPosition().toPoint();
        Say(QString("motion %1 %2").arg(p.x()).arg(p.y()));
    }
    void mousePressEvent(QMouseEvent* e) override { Say(QString("press %1").arg(int(e->button()))); }
    void mouseReleaseEvent(QMouseEvent* e) override { Say(QString("release %1").arg(int(e->button()))); }
    void keyPressEvent(QKeyEvent* e) override { Say(QString("key %1").arg(e->nativeScanCode())); }
    void wheelEvent(QWheelEvent* e) override { Say(QString("wheel %1").arg(e->angleDelta().y())); }

private:
    QColor color_;
    int& unpainted_;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList colors = app.arguments().mid(1);
    if (colors.isEmpty()) {
        std::fprintf(stderr, "usage: qtdesk RRGGBB [RRGGBB ...]\n");
        return 2;
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    int unpainted = int(screens.size());
    std::vector<std::unique_ptr<Pane>> panes;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect g = screens[i]->geometry();
        Say(QString("screen %1 %2 %3 %4 %5")
                .arg(screens[i]->name())
                .arg(g.x())
                .arg(g.y())
                .arg(g.width())
                .arg(g.height()));
        const QColor color(QStringLiteral("#") + colors[std::min(i, int(colors.size()) - 1)]);
        auto pane = std::make_unique<Pane>(color, unpainted);
        pane->setScreen(screens[i]);
        pane->setGeometry(g);
        pane->showFullScreen();
        panes.push_back(std::move(pane));
    }
    return app.exec();
}
