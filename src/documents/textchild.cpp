#include "documents/textchild.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include "model/cp1251.h"

namespace {

// Documents the program writes are UTF-8; older ones, and those made beside the map
// files, may be in the Windows code page, which any text that is not valid UTF-8 is
// taken to be.
QString DecodeDocument(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return FromCp1251(bytes.constData(), int(bytes.size()));
}

QByteArray EncodeDocument(const QString& text) { return text.toUtf8(); }

}  // namespace

TextChild::TextChild() { setAttribute(Qt::WA_DeleteOnClose); }

bool TextChild::LoadFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QFile::ReadOnly | QFile::Text)) {
        QMessageBox::warning(this, tr("ТЕРВАН"), tr("Cannot read file %1:\n%2.").arg(fileName, file.errorString()));
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString text = DecodeDocument(file.readAll());
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix == QLatin1String("txt")) {
        QFont font(QStringLiteral("Courier New"), 10);
        font.setFixedPitch(true);
        setFont(font);
        setPlainText(text);
    } else if (suffix == QLatin1String("html")) {
        setHtml(text);
    }
    QApplication::restoreOverrideCursor();
    SetCurrentFile(fileName);
    connect(document(), &QTextDocument::contentsChanged, this, &TextChild::documentWasModified,
            Qt::UniqueConnection);
    return true;
}

bool TextChild::SaveFile(const QString& fileName) {
    const bool html = QFileInfo(fileName).suffix() == QLatin1String("html");
    QByteArray bytes;
    if (html) {
        bytes = EncodeDocument(toHtml());
    } else {
        QTextDocumentWriter probe(fileName);
        if (probe.format().toLower() == "html")
            bytes = EncodeDocument(toHtml());
        else
            bytes = EncodeDocument(toPlainText());
    }
    QFile file(fileName);
    // A document that could not be written stays modified and says so.
    if (!file.open(QFile::WriteOnly | QFile::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        QMessageBox::warning(this, tr("ТЕРВАН"),
                             tr("Cannot write file %1:\n%2.").arg(fileName, file.errorString()));
        return false;
    }
    file.close();
    SetCurrentFile(fileName);
    return true;
}

bool TextChild::SaveAs() {
    const bool html = QFileInfo(curFile).suffix() == QLatin1String("html");
    const QString filter = tr("Текстовые файлы ") + (html ? QStringLiteral("(*.html)") : QStringLiteral("(*.txt)"));
    const QString name = QFileDialog::getSaveFileName(this, tr("Сохранить как"), curFile, filter);
    if (name.isEmpty()) return false;
    return SaveFile(name);
}

void TextChild::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { document()->print(p); });
    preview.exec();
}

void TextChild::documentWasModified() { setWindowModified(document()->isModified()); }

void TextChild::SetCurrentFile(const QString& fileName) {
    curFile = QFileInfo(fileName).canonicalFilePath();
    document()->setModified(false);
    setWindowModified(false);
    setWindowTitle(fileName + QStringLiteral("[*]"));
}
