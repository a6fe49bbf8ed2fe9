#pragma once
// A document window of the main window: a rich-text editor on one text (".txt") or
// HTML (".html") file, which deletes itself when closed.

#include <QString>
#include <QTextEdit>

class TUserPrompter;

class TextChild : public QTextEdit {
    Q_OBJECT
public:
    TextChild();

    // Reads the file: the suffix "html" (in any case) as HTML, any other as plain text
    // in a fixed-pitch font. false (after a message box) when the file cannot be read.
    bool LoadFile(const QString& fileName);
    // Writes the document (HTML for the suffix "html"); true when all of it was written,
    // else false after a message box. The file becomes the window's file.
    bool SaveFile(const QString& fileName);
    // Asks for a file name and saves the document under it; a name typed without a
    // suffix gets the suffix of the document's file.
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

    QString currentFile;
};
