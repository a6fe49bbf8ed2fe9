#pragma once
// Starts the help viewer (Qt Assistant) on the first request and sends it one remote-
// control line per page to show.

#include <QString>

class QProcess;

class THelpAssistant {
public:
    THelpAssistant();
    // A viewer and a help collection of the caller's choice (tests, other installs).
    THelpAssistant(QString viewerPath, QString collectionPath);
    ~THelpAssistant();

    // True when the viewer runs or was started; a viewer that cannot start is reported.
    bool StartAssistant();
    // Shows a "qthelp://" page, starting the viewer when needed.
    void ShowDocumentation(const QString& page);

    // The line of commands sent for a page.
    QByteArray CommandLine(const QString& page) const;

    QString ViewerPath() const { return viewerPath_; }
    QString CollectionPath() const { return collectionPath_; }

    // How long the viewer is given to start, and to end when the window closes.
    static constexpr int kStartWaitMs = 30000;
    static constexpr int kStopWaitMs = 3000;

private:
    QProcess* process_ = nullptr;
    QString viewerPath_;
    QString collectionPath_;
};
