#pragma once
// A document window of the main window: a rich-text editor on one text (".txt") or
// HTML (".html") file, which deletes itself when closed.

#include <QString>
#include <QTextEdit>

class TextChild : public QTextEdit {
    Q_OBJECT
public:
    TextChild();

    // Reads the file: a suffix exactly "txt" as plain text in a fixed-pitch font,
    // exactly "html" as HTML, any other suffix leaves the document empty. false (after
    // a message box) when the file cannot be read.
    bool LoadFile(const QString& fileName);
    // Writes the document (HTML for the suffix "html"); true when all of it was written,
    // else false after a message box. The file becomes the window's file.
    bool SaveFile(const QString& fileName);
    // Asks for a file name and saves the document under it.
    bool SaveAs();
    QString CurrentFile() const { return curFile; }

public slots:
    void print();

private slots:
    void documentWasModified();

private:
    void SetCurrentFile(const QString& fileName);

    QString curFile;
};
