#include "documents/textchild.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QMimeData>
#include <QTextCursor>
#include <QUrl>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/regularfile.h"
#include "model/replacedfile.h"
#include "model/theldfile.h"
#include "model/ui/tdialogprompter.h"
#include "model/userfiles.h"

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

bool IsHtmlName(const QString& fileName) {
    return QFileInfo(fileName).suffix().compare(QLatin1String("html"), Qt::CaseInsensitive) == 0;
}

}  // namespace

TextChild::TextChild() { setAttribute(Qt::WA_DeleteOnClose); }

bool TextChild::LoadFile(const QString& fileName) {
    // Only a regular file, never waited on: a pipe at the name would keep the window (and
    // a start that restores it) waiting for ever. What lies there and is no file is told
    // with why.
    QFile file;
    TOpenRefusal refusal;
    if (!OpenRegularFile(file, fileName, QFile::ReadOnly | QFile::Text, &refusal)) {
        const QString why = refusal.notAFile ? refusal.why : SystemErrorText(refusal.error);
        Tell(tr("Cannot read file %1:\n%2.").arg(fileName, why));
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString text = DecodeDocument(file.readAll());
    // Every file shows its text: a window left empty would write nothing back over the
    // file at the next workspace save.
    if (IsHtmlName(fileName)) {
        setHtml(text);
    } else {
        QFont font(QStringLiteral("Courier New"), 10);
        font.setFixedPitch(true);
        setFont(font);
        setPlainText(text);
    }
    QApplication::restoreOverrideCursor();
    SetCurrentFile(fileName);
    connect(document(), &QTextDocument::contentsChanged, this, &TextChild::documentWasModified,
            Qt::UniqueConnection);
    return true;
}

bool TextChild::SaveFile(const QString& fileName, QString* failure) {
    const bool html = IsHtmlName(fileName);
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
    // Written whole beside the file and put in its place, or not at all: a document that
    // could not be written leaves its file as it was, stays modified and says so.
    QString reason;
    if (!ReplaceFileWith(fileName, bytes, &reason)) {
        const QString text = FileNotWrittenText(fileName, reason);
        if (failure)
            *failure = text;
        else
            Tell(text);
        return false;
    }
    SetCurrentFile(fileName);
    return true;
}

bool TextChild::SaveAs() {
    const QString filter = tr("Текстовые файлы") +
                           (IsHtmlName(currentFile) ? QStringLiteral("(*.html)") : QStringLiteral("(*.txt)"));
    TDialogPrompter dialogs(this);
    TUserPrompter* ask = prompter ? prompter : &dialogs;
    QString name = ask->SaveFileName(tr("Сохранить файл "), currentFile, filter);
    if (name.isEmpty() || !CompleteChosenName(ask, &name, QFileInfo(currentFile).completeSuffix())) return false;
    // Not over a file the program shows (a member of a map set a window shows, a region's
    // passport, another document): it would no longer open. Its own file it writes back.
    if (const int refused = RefuseWritingOverShownSet(name, {}, nullptr, this)) {
        Tell(ShownSetRefusalText(refused, name));
        return false;
    }
    return SaveFile(name);
}

void TextChild::Tell(const QString& text) {
    if (prompter)
        prompter->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), text);
    else
        QMessageBox::warning(this, tr("ТЕРВАН"), text);
}

QVariant TextChild::loadResource(int type, const QUrl& name) {
    const QVariant own = QTextEdit::loadResource(type, name);
    if (own.isValid()) return own;
    // The file the document would read: a relative name against the document's address
    // when it has one, else as given (the working folder).
    QUrl url = name;
    if (url.isRelative()) {
        const QUrl base(document()->metaInformation(QTextDocument::DocumentUrl));
        url = base.isEmpty() ? QUrl::fromLocalFile(name.path()) : base.resolved(name);
    }
    if (!url.isLocalFile()) return {};
    QFile file(url.toLocalFile());
    const QFileInfo info(file);
    // Something to show, though empty: the document does not then read the file itself.
    if (!info.isFile() || info.size() > kMaxResourceBytes || !file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.read(kMaxResourceBytes);
}

bool TextChild::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void TextChild::insertFromMimeData(const QMimeData* source) {
    if (!source->hasImage()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    const QImage image = qvariant_cast<QImage>(source->imageData());
    document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("image")), image);
    textCursor().insertImage(QStringLiteral("image"));
}

void TextChild::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { document()->print(p); });
    preview.exec();
}

QString TextChild::UserFriendlyCurrentFile() const {
    return QFileInfo(currentFile).fileName();
}

void TextChild::documentWasModified() { setWindowModified(document()->isModified()); }

void TextChild::SetCurrentFile(const QString& fileName) {
    currentFile = QFileInfo(fileName).canonicalFilePath();
    hold_ = THeldFile::Take(QFile::encodeName(fileName).toStdString(), this, THeldFile::Kind::Document);
    document()->setModified(false);
    setWindowModified(false);
    setWindowTitle(UserFriendlyCurrentFile() + QStringLiteral("[*]"));
}
