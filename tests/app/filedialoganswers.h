#pragma once
// Answers the file dialogs the main window brings up, for tests that drive the real
// dialogs rather than a scripted prompter.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <utility>

namespace apptest {

// Answers the file dialogs that come up while it lives with the given files in turn
// (cancelling once they are used up), keeping the titles, name filters and folders they
// showed. An answer of several files of one folder, separated by '\n', chooses them all
// at once, as their names quoted in the dialog's name field do.
struct FileDialogAnswers {
    QStringList files, titles, filters, folders;
    // The name filters to choose before each answer, in turn (none chosen once used up).
    QStringList chosenFilters;
    QTimer timer;
    explicit FileDialogAnswers(QStringList answers) : files(std::move(answers)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            titles << dialog->windowTitle();
            filters << dialog->nameFilters().join(";;");
            folders << dialog->directory().absolutePath();
            if (files.isEmpty()) {
                dialog->reject();
                return;
            }
            if (!chosenFilters.isEmpty()) dialog->selectNameFilter(chosenFilters.takeFirst());
            const QStringList chosen = files.takeFirst().split(QLatin1Char('\n'));
            if (chosen.size() == 1) {
                dialog->selectFile(chosen.first());
            } else {
                dialog->setDirectory(QFileInfo(chosen.first()).absolutePath());
                QStringList quoted;
                for (const QString& file : chosen) quoted << "\"" + QFileInfo(file).fileName() + "\"";
                dialog->selectFile(quoted.join(QLatin1Char(' ')));
            }
            QMetaObject::invokeMethod(dialog, "accept");
        });
        timer.start(5);
    }
};

}  // namespace apptest
