/*
 * Shows messages through a replaceable service, with a Qt dialog as the default.
 */
#include "runtime/MessageBox.h"

#include "runtime/ProgramState.h"
#include "runtime/SeamsImpl.h"

#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct QtMessageBoxes : MessageBoxService {
    // The default ignores the buttons code: it shows OK alone and answers vbOK however the box is
    // closed.
    Integer Show(const std::string& prompt, Integer, const std::string& title) override {
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(prompt),
                        QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setIcon(QIcon());  // buttons code 0: no icon anywhere
        // Counted as a running loop, so that KeepPending makes exec return when a handler throws
        // while the box is open.
        ++State().loopDepth;
        box.exec();
        --State().loopDepth;
        return Integer(vbOK);
    }
};

QtMessageBoxes qtBoxes;
MessageBoxService* installed = nullptr;

}  // namespace

void InstallMessageBoxService(MessageBoxService* service) { installed = service; }
MessageBoxService& CurrentMessageBoxService() { return installed ? *installed : qtBoxes; }

Integer ShowMessage(const std::string& prompt, Integer buttons, const std::string& title) {
    const Integer answer = CurrentMessageBoxService().Show(prompt, buttons, title);
    // Such an exception comes out here, and the answer is dropped.
    RethrowPending();
    return answer;
}
