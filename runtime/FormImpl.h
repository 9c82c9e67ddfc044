#pragma once
// Inside the runtime: a form's window, backing image and drawing state.
#include "platform/DeviceContext.h"
#include "runtime/Controls.h"
#include "runtime/Form.h"
#include "runtime/SharedBacking.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

class FormWidget;

// The device context of a form: its backing image, or the window while Form_Paint runs.
class FormDeviceContext : public DeviceContext {
public:
    explicit FormDeviceContext(Form::Impl& form) : form_(form) {}
    QImage Read(const QRect& area) override;
    QImage* Surface() override;
    void Changed(const QRect& area) override;

private:
    Form::Impl& form_;
};

struct Form::Impl {
    Impl(Form& owner, const std::string& name);
    ~Impl();

    Form& owner;
    std::string name;
    std::unique_ptr<FormWidget> widget;
    bool loaded = false;
    bool borderless = false;
    bool showInTaskbar = true;
    bool placed = false;             // Move was called: the form opens where it was put
    bool maximized = false;

    bool autoRedraw = false;
    QImage backing;                  // device pixels, kept while AutoRedraw is on
    // The memory of `backing` when the X server shares it; null: the window paints it through Qt.
    std::unique_ptr<SharedBacking> shared;
    ::Picture picture;               // the background picture
    int drawMode = vbCopyPen;
    OLE_COLOR foreColor = 0x80000012;  // button text: black
    OLE_COLOR backColor = vbButtonFace;
    OLE_COLOR fillColor = vbBlack;
    QPainter* paintPainter = nullptr;  // set while Form_Paint runs with AutoRedraw off
    std::unique_ptr<FormDeviceContext> dc;
    std::vector<Control*> controls;  // in the order the form created them

    // Twips per device pixel, and the device pixel ratio of the form's screen.
    qreal TwipsPerPixelX() const;
    qreal TwipsPerPixelY() const;
    qreal Dpr() const;
    QRect ToDevice(Single x, Single y, Single w, Single h) const;
    QSize DevicePixelSize() const;

    void EnsureBacking();            // sized to the window, keeping what it held, ready to draw on
    bool MayShareBacking() const;
    void PutOnWindow(const QRegion& logicalArea);  // a shared backing's area, straight to the window
    void BackingChanged(const QRect& deviceArea);
    void ApplyWindowFlags();
    void Unload();
    void CloseForEnd();              // hides without running a handler
    void ApplyTabOrder();            // and gives the first control in it the focus
};

// The form's top-level window. It shows the backing image, or runs Form_Paint, and hands mouse,
// key and close events to the form's handlers through Dispatch.
class FormWidget : public QWidget {
public:
    explicit FormWidget(Form::Impl& form);

protected:
    void paintEvent(QPaintEvent* event) override;
    QPaintEngine* paintEngine() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Form::Impl& form_;
};

// What FormWidget calls: the protected handlers of Form.
struct FormEvents {
    static void MouseDown(Form& f, Integer b, Integer s, Single x, Single y) { f.Form_MouseDown(b, s, x, y); }
    static void MouseMove(Form& f, Integer b, Integer s, Single x, Single y) { f.Form_MouseMove(b, s, x, y); }
    static void KeyDown(Form& f, Integer k, Integer s) { f.Form_KeyDown(k, s); }
    static void Paint(Form& f) { f.Form_Paint(); }
    static void QueryUnload(Form& f, Integer& c, Integer m) { f.Form_QueryUnload(c, m); }
    static void Load(Form& f) { f.Form_Load(); }
};

// A request to close the form (the window manager, a signal): Form_QueryUnload decides.
void RequestFormClose(Form::Impl& form, int unloadMode);

// Colour conversions: 0x00BBGGRR and system colours to QColor.
QColor ToQColor(OLE_COLOR color);
