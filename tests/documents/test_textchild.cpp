// Document windows: which suffixes load as plain text or HTML, the current file and its
// title, the modified mark, reading failures and writing back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include "documents/textchild.h"
#include "fixtures/f20sfixture.h"
#include "model/errortext.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_textchild_cases {

namespace {

// The bytes go out unchanged, so the caller decides the encoding. The file closes when the
// function returns, so the content is on disk before a test loads it. The check is an EXPECT
// because gtest's ASSERT macros need a function returning void.
QString Write(const std::string& folder, const QString& name, const QByteArray& bytes) {
    const QString path = QString::fromStdString(folder) + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QFile::WriteOnly));
    f.write(bytes);
    return path;
}

// Closes the next message box once the event loop runs; remembers its text.
struct BoxCloser {
    // Create this before the call that opens the box. That call blocks in its own event loop,
    // where the zero timer fires and closes the box. The timer fires once: if an event loop runs
    // earlier with no box visible, the shot is spent and a later box would wait for a user. The
    // lambda holds a plain this pointer, so the object must live until the timer has fired.
    BoxCloser() {
        QTimer::singleShot(0, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    title = box->windowTitle();
                    text = box->text();
                    box->done(0);
                }
        });
    }
    QString title, text;
};

}  // namespace

TEST(TextChild, LoadsBySuffix) {
    TestApp();
    fixtures::ScratchDir dir("textchild_load");
    struct Case {
        const char* name;
        const char* file;
        // The code page case is not valid UTF-8: 0xce announces a continuation byte and 0xf2 is
        // none. The first case holds the same word in UTF-8, so the loader has to tell the two
        // encodings apart.
        QByteArray bytes;
        QString plain;  // the document's plain text afterwards
        // Plain text is shown in "Courier New" and HTML is not. family() returns the requested
        // name, so the check does not depend on the font being installed.
        bool fixedFont;
    } cases[] = {
        {"txt: plain text", "a.txt", "<b>Отчет</b>\nстрока", QString::fromUtf8("<b>Отчет</b>\nстрока"), true},
        {"html: markup", "b.html", "<html><body><b>Отчет</b></body></html>", QString::fromUtf8("Отчет"), false},
        {"upper-case TXT: plain text", "c.TXT", "text", QStringLiteral("text"), true},
        {"htm: plain text", "d.htm", "<b>x</b>", QStringLiteral("<b>x</b>"), true},
        {"no suffix: plain text", "noext", "abc", QStringLiteral("abc"), true},
        {"upper-case HTML: markup", "f.HTML", "<i>x</i>", QStringLiteral("x"), false},
        {"Windows code page", "e.txt", QByteArray("\xce\xf2\xf7\xe5\xf2"), QString::fromUtf8("Отчет"), true},
    };
    for (const auto& c : cases) {
        const QString path = Write(dir.Path(), c.file, c.bytes);
        TextChild child;
        // The window lives on the stack; with this attribute left on, closing it would make Qt
        // delete an object that was never allocated with new.
        child.setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_TRUE(child.LoadFile(path)) << c.name;
        EXPECT_EQ(child.toPlainText(), c.plain) << c.name;
        EXPECT_EQ(child.font().family() == "Courier New", c.fixedFont) << c.name;
        // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it literally,
        // whether or not the mark is displayed.
        EXPECT_EQ(child.windowTitle(), QFileInfo(path).fileName() + "[*]") << c.name;
        EXPECT_FALSE(child.isWindowModified()) << c.name;
        EXPECT_EQ(child.CurrentFile(), path) << c.name;
    }
}

// An HTML document takes its pictures from ordinary files only: one that names a device
// opens at once with an empty picture instead of reading without end.
TEST(TextChild, PicturesComeOnlyFromOrdinaryFiles) {
    TestApp();
    fixtures::ScratchDir dir("textchild_pictures");
    QImage image(2, 3, QImage::Format_ARGB32);
    image.fill(Qt::green);
    const QString png = QString::fromStdString(dir.Path()) + "/green.png";
    ASSERT_TRUE(image.save(png));
    // One page names three sources: a real PNG, a device that never ends, and a folder, which is
    // no ordinary file either.
    const QString path = Write(dir.Path(), "p.html",
                               ("<p><img src=\"" + png + "\"><img src=\"/dev/zero\"><img src=\"" +
                                QString::fromStdString(dir.Path()) + "\"></p>")
                                   .toUtf8());
    TextChild child;
    child.setAttribute(Qt::WA_DeleteOnClose, false);
    // The window is never shown. Giving it a size and grabbing it forces the document to be laid
    // out and drawn, which is when the pictures are needed.
    child.resize(300, 200);
    ASSERT_TRUE(child.LoadFile(path));
    (void)child.grab();
    QTextDocument* doc = child.document();
    EXPECT_EQ(doc->resource(QTextDocument::ImageResource, QUrl(png)).value<QPixmap>().size(), QSize(2, 3));
    EXPECT_TRUE(doc->resource(QTextDocument::ImageResource, QUrl("/dev/zero")).value<QPixmap>().isNull());
    EXPECT_TRUE(doc->resource(QTextDocument::ImageResource, QUrl(QString::fromStdString(dir.Path())))
                    .value<QPixmap>()
                    .isNull());
}

TEST(TextChild, MissingFileIsReportedAndRefused) {
    TestApp();
    TextChild child;
    child.setAttribute(Qt::WA_DeleteOnClose, false);
    // Has to stand before LoadFile, which does not return until the message box is closed.
    BoxCloser box;
    EXPECT_FALSE(child.LoadFile("/nonexistent/folder/report.txt"));
    EXPECT_EQ(box.title, QString::fromUtf8("ТЕРВАН"));
    // Only the fixed beginning is compared, with the full path in it; the reason follows after the
    // line break.
    EXPECT_TRUE(box.text.startsWith("Cannot read file /nonexistent/folder/report.txt:\n")) << box.text.toStdString();
    // A refused load must not make the file current, so the title stays unset.
    EXPECT_TRUE(child.windowTitle().isEmpty());
}

TEST(TextChild, EditsMarkTheWindowAndSaveWritesThemBack) {
    TestApp();
    fixtures::ScratchDir dir("textchild_save");
    const QString path = Write(dir.Path(), "r.txt", "first");
    TextChild child;
    child.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(child.LoadFile(path));
    // append() starts a new paragraph, which is saved as a line break. That is why the file reads
    // "first\nвторая" below, with no break at the end.
    child.append(QString::fromUtf8("вторая"));
    EXPECT_TRUE(child.isWindowModified());

    ASSERT_TRUE(child.SaveFile(path));
    EXPECT_FALSE(child.isWindowModified());
    QFile f(path);
    ASSERT_TRUE(f.open(QFile::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QString::fromUtf8("first\nвторая"));

    // An HTML name writes HTML and becomes the current file.
    const QString html = QString::fromStdString(dir.Path()) + "/r.html";
    ASSERT_TRUE(child.SaveFile(html));
    QFile h(html);
    ASSERT_TRUE(h.open(QFile::ReadOnly));
    // The format follows the name being written, not the way the document was loaded: this one
    // came from r.txt as plain text.
    EXPECT_TRUE(h.readAll().contains("<html"));
    EXPECT_EQ(child.windowTitle(), QString("r.html[*]"));

    // A file that cannot be written is no success.
    BoxCloser box;
    // The folder does not exist, so the system error is ENOENT. The expected message is built with
    // the program's own helper and strerror, which keeps the test independent of the locale.
    EXPECT_FALSE(child.SaveFile("/nonexistent/folder/r.txt"));
    EXPECT_EQ(box.text, FileNotWrittenText("/nonexistent/folder/r.txt", QString::fromLocal8Bit(std::strerror(ENOENT))));
    // A failed save leaves the last successfully saved file current.
    EXPECT_EQ(child.windowTitle(), QString("r.html[*]"));
}

TEST(TextChild, SaveAsAppendsTheDocumentSuffix) {
    TestApp();
    fixtures::ScratchDir dir("textchild_saveas");
    const QString folder = QString::fromStdString(dir.Path());
    // A typed name without a suffix gets the loaded document's whole suffix, everything after the
    // first dot: "g.log.txt" has "log.txt", so "h" becomes "h.log.txt". A typed suffix wins and
    // also decides the format, as "f.html" does for a document loaded from "e.txt".
    struct Case {
        const char* name;
        const char* loaded;
        QByteArray bytes;
        const char* typed;
        const char* saved;
        bool html;
    } cases[] = {
        {"html without suffix", "a.html", "<b>x</b>", "b", "b.html", true},
        {"txt without suffix", "c.txt", "x", "d", "d.txt", false},
        {"suffix typed", "e.txt", "x", "f.html", "f.html", true},
        {"two-part suffix", "g.log.txt", "x", "h", "h.log.txt", false},
    };
    for (const Case& c : cases) {
        TextChild child;
        child.setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_TRUE(child.LoadFile(Write(dir.Path(), c.loaded, c.bytes))) << c.name;
        TScriptedPrompter prompter;
        // One scripted answer only. The second SaveAs below finds none left, which counts as
        // cancelling.
        prompter.names = {folder + "/" + c.typed};
        child.prompter = &prompter;
        ASSERT_TRUE(child.SaveAs()) << c.name;
        const QString saved = folder + "/" + c.saved;
        EXPECT_EQ(child.CurrentFile(), saved) << c.name;
        QFile f(saved);
        ASSERT_TRUE(f.open(QFile::ReadOnly)) << c.name;
        EXPECT_EQ(f.readAll().contains("<html"), c.html) << c.name;
        // Counted before the second SaveAs, which asks the prompter again.
        ASSERT_EQ(prompter.shown.size(), 1u) << c.name;
        EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Сохранить файл ")) << c.name;
        // Cancelled: nothing saved.
        EXPECT_FALSE(child.SaveAs()) << c.name;
    }
}

namespace {
// The paste overrides, as the text edit's own paste reaches them.
struct PasteChild : TextChild {
    using TextChild::canInsertFromMimeData;
    using TextChild::insertFromMimeData;
};
}  // namespace

TEST(TextChild, PastedImagesShareTheResourceImage) {
    TestApp();
    PasteChild child;
    child.setAttribute(Qt::WA_DeleteOnClose, false);
    // The sizes differ so that the check below can tell which image the shared resource ended up
    // holding.
    QImage red(3, 3, QImage::Format_ARGB32), blue(5, 5, QImage::Format_ARGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    for (const QImage& image : {red, blue}) {
        QMimeData data;
        data.setImageData(image);
        EXPECT_TRUE(child.canInsertFromMimeData(&data));
        child.insertFromMimeData(&data);
    }
    const QString html = child.toHtml();
    // Both pastes insert their own picture tag, but with the same resource name. The second paste
    // replaces the resource, so both tags now stand for the blue 5 by 5 image.
    EXPECT_EQ(html.count(QStringLiteral("src=\"image\"")), 2) << html.toStdString();
    const QImage shown = child.document()->resource(QTextDocument::ImageResource, QUrl("image")).value<QImage>();
    EXPECT_EQ(shown.size(), QSize(5, 5));

    // Text is pasted as the text edit pastes it.
    QMimeData text;
    text.setText(QStringLiteral("строка"));
    EXPECT_TRUE(child.canInsertFromMimeData(&text));
    child.insertFromMimeData(&text);
    EXPECT_TRUE(child.toPlainText().contains(QStringLiteral("строка")));
}

}  // namespace test_textchild_cases
