#pragma once
// Answers the modal dialogs a command brings up, as the tests of commands need it.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace apptest {

// Closes every modal dialog that comes up while it lives and records its class. A
// handler may deal with a dialog itself (answering true); others are rejected.
class ModalCloser {
public:
    explicit ModalCloser(std::function<bool(QWidget*)> handler = {}) : handler_(std::move(handler)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (modal != last_) {
                last_ = modal;
                handled_ = false;
                asked_ = false;
                seen << QString::fromLatin1(modal->metaObject()->className());
            }
            // A dialog is answered only once its own event loop runs: one accepted while
            // it is still being shown (a dialog that lays itself out processes events
            // first) hides before exec() enters its loop, and exec() then waits forever
            // for a dialog nobody can see.
            if (QThread::currentThread()->loopLevel() == 0) return;
            if (!asked_) {
                asked_ = true;
                handled_ = handler_ && handler_(modal);
            }
            // A dialog the handler is still busy with is left alone. One closed before
            // its own event loop ran (a dialog that paints while it is being shown
            // processes events first) is shown again by exec(): closed again, so the
            // test never waits.
            if (handled_) return;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        timer_.start();
    }
    QStringList seen;

private:
    std::function<bool(QWidget*)> handler_;
    QTimer timer_;
    QPointer<QWidget> last_;
    bool handled_ = false;
    bool asked_ = false;
};

}  // namespace apptest
