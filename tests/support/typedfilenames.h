#pragma once
// Answers Qt's own file dialogs and the boxes that come up over them as a user does: a
// name typed into the dialog's name field and Return pressed, a filter chosen with the
// keyboard in its type box, a box's button clicked with the mouse. Each step waits for
// the window it is for; the texts of the boxes met are kept.

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <utility>

namespace typednames {

struct Step {
    enum Kind { Type, Cancel, Button } kind;
    QString text;  // Type: the name typed; Button: the button's text
    int filterDowns = 0;  // Type: Down pressed this often in the type box first
};

inline Step TypeName(QString name, int filterDowns = 0) { return {Step::Type, std::move(name), filterDowns}; }
inline Step CancelDialog() { return {Step::Cancel, QString(), 0}; }
inline Step PressButton(QString text) { return {Step::Button, std::move(text), 0}; }

class TypedFileNames {
public:
    explicit TypedFileNames(std::deque<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }
    // Every step taken.
    bool Done() const { return steps_.empty(); }

    QStringList boxes;        // the text of each box answered
    QStringList unexpected;   // the boxes and dialogs that came with no step for them
    QStringList dialogTitles;  // the title of each file dialog typed into

private:
    void Poll() {
        if (pending_) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        const Step step = steps_.empty() ? Step{Step::Button, QString(), 0} : steps_.front();
        QPointer<QWidget> target;
        std::function<void()> act;
        bool consumed = false;  // the step is taken
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(QLatin1Char('&')) == step.text) chosen = b;
            // Qt's own boxes say "Yes" and "No" where its Russian texts are not loaded.
            const QMessageBox::ButtonRole role = step.text == QStringLiteral("Да")    ? QMessageBox::YesRole
                                                 : step.text == QStringLiteral("Нет") ? QMessageBox::NoRole
                                                                                      : QMessageBox::InvalidRole;
            for (QAbstractButton* b : box->buttons())
                if (!chosen && role != QMessageBox::InvalidRole && box->buttonRole(b) == role) chosen = b;
            if (!chosen || step.kind != Step::Button) {
                // A box no step is for: kept, and closed by its first button, so that a
                // test of a command that goes another way fails rather than waits.
                if (!Lingers(box)) return;
                unexpected << box->text();
                QAbstractButton* first = box->buttons().value(0);
                QPointer<QMessageBox> shown = box;
                QPointer<QAbstractButton> press = first;
                Post([shown, press] {
                    if (press)
                        QTest::mouseClick(press, Qt::LeftButton);
                    else if (shown)
                        shown->reject();
                });
                return;
            }
            boxes << box->text();
            consumed = true;
            target = chosen;
            act = [chosen] { QTest::mouseClick(chosen, Qt::LeftButton); };
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            target = dialog;
            consumed = !steps_.empty() && step.kind != Step::Button;
            if (step.kind == Step::Button && !Lingers(dialog)) return;
            if (step.kind != Step::Type) {
                if (step.kind == Step::Button) unexpected << dialog->windowTitle();
                act = [dialog] { QTest::keyClick(dialog, Qt::Key_Escape); };
            } else {
                dialogTitles << dialog->windowTitle();
                act = [dialog, step] {
                    if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                        for (int i = 0; i < step.filterDowns; ++i) QTest::keyClick(types, Qt::Key_Down);
                    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    if (!field) return;
                    // The dialog in front again once a box over it has gone, as the
                    // window manager puts it.
                    dialog->activateWindow();
                    QApplication::setActiveWindow(dialog);
                    field->setFocus();
                    field->selectAll();
                    QTest::keyClick(field, Qt::Key_Backspace);
                    QTest::keyClicks(field, step.text);
                    QTest::keyClick(field, Qt::Key_Return);
                };
            }
        } else {
            return;
        }
        if (consumed) steps_.pop_front();
        Post([target, act] {
            if (target) act();
        });
    }

    // Whether `modal`, which no step is for, has stayed in front for a while: a window
    // just answered is still in front for a moment while its loop ends (a file dialog
    // whose question was answered "Да"), and is no window that came unasked.
    bool Lingers(QWidget* modal) {
        if (modal != lastUnmatched_) {
            lastUnmatched_ = modal;
            unmatchedPolls_ = 0;
        }
        return ++unmatchedPolls_ >= 40;
    }

    // Runs `act` from the event loop, not from this timer's slot: the act's last key or
    // click may open a box or end a dialog with a loop of its own, in which the timer must
    // go on polling, and timers do not fire in a loop a timer's slot entered. The call is
    // queued on the timer itself, so it runs whatever becomes of the window it acts on.
    void Post(std::function<void()> act) {
        pending_ = true;
        QMetaObject::invokeMethod(
            &timer_,
            [this, act] {
                pending_ = false;
                act();
            },
            Qt::QueuedConnection);
    }

    std::deque<Step> steps_;
    QTimer timer_;
    bool pending_ = false;
    QPointer<QWidget> lastUnmatched_;
    int unmatchedPolls_ = 0;
};

}  // namespace typednames
