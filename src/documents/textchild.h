#pragma once
// A document window of the main window: a rich-text editor on one text (".txt") or
// HTML (".html") file, which deletes itself when closed.

#include <QString>
#include <QTextEdit>

#include <memory>

class THeldFile;
class TUserPrompter;

class TextChild : public QTextEdit {
    Q_OBJECT
public:
    TextChild();

    // Reads the file: the suffix "html" (in any case) as HTML, any other as plain text
    // in a fixed-pitch font. false (after a message box) when the file cannot be read.
    bool LoadFile(const QString& fileName);
    // Writes the document (HTML for the suffix "html") whole in place of the file, or
    // not at all; true when it was written, and the file becomes the window's file. Else
    // the file is as it was and the failure is told ("Запись не выполнена"), in a message
    // box or, when `failure` is given, into it for the caller to tell.
    bool SaveFile(const QString& fileName, QString* failure = nullptr);
    // Asks for a file name and saves the document under it; a name typed without a
    // suffix gets the suffix of the document's file. A file the program shows (a member
    // of a map set a map shows, a region's passport, another document) is refused; the
    // document's own file is not.
    bool SaveAs();
    QString CurrentFile() const { return currentFile; }
    // The file-name part of the document's file (the window title shows it).
    QString UserFriendlyCurrentFile() const;

    // When set (not owned), SaveAs asks through it instead of Qt's file dialog.
    TUserPrompter* prompter = nullptr;

    // The largest file a document may take a picture or style sheet from.
    static constexpr qint64 kMaxResourceBytes = 64LL * 1024 * 1024;

    // The pictures and style sheets an HTML document names by file are read only from
    // ordinary files of at most kMaxResourceBytes: a document that names a device
    // ("/dev/zero", a terminal, a pipe) or a huge file shows an empty picture instead of
    // reading without end. Other resources are left to the document.
    QVariant loadResource(int type, const QUrl& name) override;

public slots:
    void print();

private slots:
    void documentWasModified();

protected:
    // Pasted images go into the document as the image resource "image".
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void SetCurrentFile(const QString& fileName);
    // A message box through the prompter when set, else Qt's over the window.
    void Tell(const QString& text);

    QString currentFile;
    // The document's file, held while the window shows it (see THeldFile).
    std::shared_ptr<THeldFile> hold_;
};
