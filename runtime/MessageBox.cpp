#include "runtime/MessageBox.h"

#include "runtime/ProgramState.h"
#include "runtime/SeamsImpl.h"

#include <QMessageBox>

namespace {

struct QtMessageBoxes : MessageBoxService {
    Integer Show(const std::string& prompt, Integer, const std::string& title) override {
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(prompt),
                        QMessageBox::Ok);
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
    RethrowPending();
    return answer;
}
