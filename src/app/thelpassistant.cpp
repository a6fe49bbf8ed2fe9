#include "app/thelpassistant.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>

namespace {

// The collection and the compressed help file are built with the program and lie in
// its own folder: the Qt installation's documentation folder is not the program's to
// write on Linux.
QString ProgramFolderFile(const QString& name) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

}  // namespace

THelpAssistant::THelpAssistant()
    : viewerPath_(QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/assistant")),
      collectionPath_(ProgramFolderFile(QStringLiteral("helpTERVAN_2016.qhc"))) {}

THelpAssistant::THelpAssistant(QString viewerPath, QString collectionPath)
    : viewerPath_(std::move(viewerPath)), collectionPath_(std::move(collectionPath)) {}

THelpAssistant::~THelpAssistant() {
    if (process_ && process_->state() == QProcess::Running) {
        process_->terminate();
        process_->waitForFinished(kStopWaitMs);
    }
    delete process_;
}

bool THelpAssistant::StartAssistant() {
    if (!process_) process_ = new QProcess;
    // A viewer the user has closed may not have been noticed yet (its end is reported
    // through the event loop): it is collected now, so that it is started again rather
    // than sent a page it can no longer show.
    if (process_->state() == QProcess::Running) process_->waitForFinished(0);
    if (process_->state() == QProcess::Running) return true;
    // Without its collection the viewer ends at once without a word to the user (a
    // missing viewer is told below, as it fails to start).
    if (QFileInfo(viewerPath_).isExecutable() && !QFileInfo::exists(collectionPath_)) {
        QMessageBox::critical(nullptr, QObject::tr("Simple Text Viewer"),
                              QObject::tr("Не найден файл справки (%1)").arg(collectionPath_), QMessageBox::Ok);
        return false;
    }
    process_->start(viewerPath_,
                    {QStringLiteral("-collectionFile"), collectionPath_, QStringLiteral("-enableRemoteControl")},
                    QIODevice::ReadWrite);
    if (!process_->waitForStarted(kStartWaitMs)) {
        QMessageBox::critical(nullptr, QObject::tr("Simple Text Viewer"),
                              QObject::tr("Unable to launch Qt Assistant (%1)").arg(viewerPath_), QMessageBox::Ok);
        return false;
    }
    return true;
}

QByteArray THelpAssistant::CommandLine(const QString& page) const {
    // The viewer registers compressed help files (.qch), not collections.
    const QString helpFile = QFileInfo(collectionPath_).absolutePath() + QStringLiteral("/helpTERVAN.qch");
    QByteArray line("hide bookmarks;hide search;register ");
    line += helpFile.toUtf8();
    line += ";SetSource ";
    line += page.toUtf8();
    line += '\n';
    return line;
}

void THelpAssistant::ShowDocumentation(const QString& page) {
    if (!StartAssistant()) return;
    process_->write(CommandLine(page));
}
