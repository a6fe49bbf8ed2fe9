// The writers of files the user names, as the user meets them in the main window: a
// transformed photo asks about every file it replaces (its world file and reference block
// included, found in any letter case) and puts the three in place together or not at all;
// "Сохранить изображение в файл..." and the search report replace an old file only whole,
// telling a full disk or a name with no picture format as a failure; "Импорт из SXF..."
// replaces no member of a set nor a protocol nobody agreed to; and none of these, nor the
// profile of "Сохранить настройки программы..." or a new region passport, is written over
// a member of the set a window shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "desk.h"
#include "documents/qsavefrag.h"
#include "filedialoganswers.h"
#include "inspect/qsearchnamedialog.h"
#include "inspect/qsearchresult.h"
#include "menuclicks.h"
#include "model/errortext.h"
#include "model/limitedstream.h"
#include "model/replacedfile.h"
#include "raster/imimage.h"
#include "raster/photoui/qaddreppointimg.h"
#include "raster/worldfile.h"
#include "support/fittedreference.h"
#include "support/sxfwriter.h"
#include "support/typedfilenames.h"

namespace test_userfilewrites_cases {

using desk::Desk;
using Icon = TUserPrompter::Icon;

namespace {

using desk::ReadBytes;
using desk::WriteBytes;
using desk::FolderBytes;

// What writes leave beside the files they replace while they run: hidden temporaries and
// kept old files, and the temporaries of the writers before them.
QStringList SideFiles(const QString& folder) {
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("part~"))) out << name;
    return out;
}

// The bytes of the given files of a folder ("" for one that is not there).
std::map<QString, QByteArray> Files(const QString& folder, const QStringList& names) {
    std::map<QString, QByteArray> out;
    for (const QString& name : names) out[name] = ReadBytes(folder + QLatin1Char('/') + name);
    return out;
}

// The limit every file the program writes passes, for the life of the object: a disk
// that takes `bytes` more.
struct FullDisk {
    explicit FullDisk(long long bytes) { SetFileWriteLimitForTest(FailAfterBytes(bytes)); }
    ~FullDisk() { SetFileWriteLimitForTest({}); }
};

// The questions put through the scripted prompter under the title of a replace question.
QStringList Questions(const TScriptedPrompter& said) {
    QStringList out;
    for (const auto& s : said.shown)
        if (s.icon == Icon::Question && s.title == QStringLiteral("Подтвердите")) out << s.text;
    return out;
}

QString Question(const QStringList& files) {
    return files.size() == 1
               ? QStringLiteral("Файл %1 уже существует, заменить?").arg(files[0])
               : QStringLiteral("Файлы уже существуют:\n%1\nЗаменить их?").arg(files.join('\n'));
}

// ---- A photo transformed ("Привязка снимка...", "Трансформировать") ----

// A 12 x 8 photo in img/ with its fitted reference file, in the main window's raster window
// with "Привязка снимка..." open on it.
struct PhotoDesk {
    apptest::AppWorld world;
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* said = nullptr;
    QPointer<QAddRepPointImg> dialog;
    QString img;

    PhotoDesk() {
        TestApp();
        img = world.dir.filePath("img");
        QDir().mkpath(img);
        const QString photo = img + "/scene.01.tif";
        auto im = ImImageCreate(12, 8, kImRGB);
        std::fill(im->data.begin(), im->data.end(), uint8_t(90));
        ImFileSave(photo, "TIFF", *im);
        WriteFittedReference(img + "/scene.01.itc", 12, 8, 37.0, 37.1, 39.0);
        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w = world.StartWindow(std::move(script));
        if (!w) return;
        MapChild* child = w->CreateMapChild();
        if (!child || !child->OpenRastrForBinding(photo, w->resourceStore)) return;
        w->ShowRastrWindow(child, photo);
        w->ui.bindingImageAct->setChecked(true);
        w->bindingImage();
        dialog = w->repPointImgDialog;
    }
    ~PhotoDesk() {
        if (dialog) dialog->pushButton_Close->click();
        if (w) w->mdiArea->closeAllSubWindows();
    }

    // The output chosen with the dialog's file button, the replace question, when one
    // comes, answered with `replace`, then "Трансформировать" at the resolution proposed
    // ("Продолжить"). The last message shown.
    QString Transform(const QString& out, bool replace) {
        said->shown.clear();
        said->names = {out};
        said->answers = {replace};
        QTest::mouseClick(dialog->pushButton_File, Qt::LeftButton);
        said->answers.clear();
        said->choices = {1};
        QTest::mouseClick(dialog->pushButton_transf, Qt::LeftButton);
        for (auto it = said->shown.rbegin(); it != said->shown.rend(); ++it)
            if (it->icon != Icon::Question) return it->text;
        return QString();
    }
};

// ---- "Сохранить изображение в файл..." ----

// Runs the fragment dialog that comes up while it lives as the user does: "Сохранить",
// the file dialog answered by FileDialogAnswers (its "replace?" with "Yes"), the dialog's
// message read and closed, and "Отменить" when the dialog stays after its message.
struct FragmentDialogHand {
    QStringList messages;
    bool saveClicked = false;
    QTimer timer;
    FragmentDialogHand() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (box->buttons().isEmpty()) return;
                QAbstractButton* button = box->button(QMessageBox::Yes);
                if (box->windowTitle() == QStringLiteral("Сохранение фрагмента изображения")) {
                    messages << box->text();
                    button = box->buttons().first();
                }
                if (button) QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
            auto* frag = qobject_cast<QSaveFrag*>(modal);
            if (!frag) return;
            const char* name = nullptr;
            if (!saveClicked) {
                saveClicked = true;
                name = "pushButtonSave";
            } else if (!messages.isEmpty()) {
                name = "pushButtonCancel";
            }
            if (auto* button = name ? frag->findChild<QPushButton*>(QLatin1String(name)) : nullptr)
                QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        });
        timer.start(5);
    }
};

// A picture of a few hundred bytes that reads back.
QByteArray SmallPng() {
    QImage image(24, 24, QImage::Format_RGB32);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) image.setPixel(x, y, qRgb(x * 10, y * 10, (x * y) % 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// ---- "Импорт из SXF..." ----

const QString kTopo = QString::fromUtf8("Цифровая карта местности");

// The code tables where the technological file names them.
void WriteSxfTables(const Desk& d) {
    const QString tables = d.world.folders.baseDir + QStringLiteral("/SXF");
    WriteBytes(tables + "/imp_tk_100000.txt", "31120000*0=31120000*2\n");
    WriteBytes(tables + "/imp_khar.txt", "@9=9\n*=*\n");
}

}  // namespace

// "Трансформировать" into a name whose world file, reference block or image already lie in
// the folder, in any spelling: one question names every one of them; "Нет" leaves every
// file as it was and writes nothing, "Да" replaces them all in their own spelling and adds
// no second file of another case. Before, scan.bmp took scan.tif's world file and block
// with no question.
TEST(UserFileWrites, TransformAsksAboutEveryFileItReplaces) {
    const QByteArray oldTfw(36, '1'), oldItt(512, '\x07'), oldImage("not really a tiff");
    const struct {
        const char* name;
        std::map<QString, QByteArray> existing;  // in img/
        const char* output;
        QStringList asked;  // the files the question names, in img/
        bool replace;
        QStringList replaced;  // the output's files as they stand in img/ after "Да"
    } rows[] = {
        {"another raster's companions, Нет",
         {{"scan.tif", oldImage}, {"scan.tfw", oldTfw}, {"scan.itt", oldItt}},
         "scan.bmp",
         {"scan.itt", "scan.tfw"},
         false,
         {}},
        {"another raster's companions, Да",
         {{"scan.tif", oldImage}, {"scan.tfw", oldTfw}, {"scan.itt", oldItt}},
         "scan.bmp",
         {"scan.itt", "scan.tfw"},
         true,
         {"scan.bmp", "scan.itt", "scan.tfw"}},
        {"a trio copied from Windows",
         {{"SCAN.TIF", oldImage}, {"SCAN.TFW", oldTfw}, {"Scan.Itt", oldItt}},
         "scan.tif",
         {"SCAN.TIF", "Scan.Itt", "SCAN.TFW"},
         true,
         {"SCAN.TIF", "Scan.Itt", "SCAN.TFW"}},
        {"nothing there", {}, "scan.tif", {}, true, {"scan.tif", "scan.itt", "scan.tfw"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PhotoDesk p;
        ASSERT_TRUE(p.dialog);
        for (const auto& [name, bytes] : row.existing) WriteBytes(p.img + "/" + name, bytes);
        // Every spelling of the output's three files that could be made.
        QStringList watched;
        for (const char* name : {"scan.tif", "scan.bmp", "scan.itt", "scan.tfw", "SCAN.TIF", "SCAN.TFW",
                                 "Scan.Itt", "SCAN.ITT", "SCAN.BMP"})
            watched << QString::fromLatin1(name);
        const std::map<QString, QByteArray> before = Files(p.img, watched);

        const QString told = p.Transform(p.img + "/" + row.output, row.replace);
        QStringList asked;
        for (const QString& name : row.asked) asked << p.img + "/" + name;
        EXPECT_EQ(Questions(*p.said), asked.isEmpty() ? QStringList() : QStringList{Question(asked)});
        EXPECT_EQ(SideFiles(p.img), QStringList());
        const std::map<QString, QByteArray> after = Files(p.img, watched);
        if (row.replaced.isEmpty()) {
            EXPECT_EQ(after, before) << "every file as it was, nothing added";
            EXPECT_EQ(told, QString()) << "nothing told after the answer";
            continue;
        }
        EXPECT_EQ(told, QString("Трансформирование выполнено "));
        for (const QString& name : watched) {
            const bool existed = row.existing.count(name) > 0;
            const bool replaced = row.replaced.contains(name);
            if (replaced) EXPECT_FALSE(after.at(name).isEmpty()) << name.toStdString() << " written";
            if (!replaced && existed)
                EXPECT_EQ(after.at(name), before.at(name)) << name.toStdString() << " untouched";
            if (!replaced && !existed)
                EXPECT_TRUE(after.at(name).isEmpty())
                    << name.toStdString() << ": no file of another spelling";
            if (replaced && existed)
                EXPECT_NE(after.at(name), before.at(name)) << name.toStdString() << " replaced";
        }
        std::shared_ptr<ImImage> back;
        EXPECT_EQ(ImFileRead(p.img + "/" + row.replaced[0], back), 1) << "the new image reads";
        const TRepPointBlock block = ReadReferenceBlock(p.img + "/" + row.replaced[1]);
        EXPECT_EQ(block.PointCount, 4) << "the new block";
        EXPECT_EQ(ReadBytes(p.img + "/" + row.replaced[2]), WorldFileText(block.CoefLin)) << "its world file";
    }
}

// "Трансформировать" of a photo into a name whose image, world file and reference block
// lie in the folder, the name typed into Qt's save dialog of the dialog's file button: one
// question names the three; "Нет" leaves the dialog open for another name, "Да" takes the
// name, and the transformation asks nothing more about them and replaces them. Before, Qt
// asked about the image, and "Трансформировать" asked again about all three.
TEST(UserFileWrites, TransformAsksOnceAboutTheFilesItReplaces) {
    using namespace typednames;
    PhotoDesk p;
    ASSERT_TRUE(p.dialog);
    // The dialog's own boxes and Qt's file dialog, as the program shows them.
    p.dialog->prompter = nullptr;
    const QString out = p.img + "/out.tif", itt = p.img + "/out.itt", tfw = p.img + "/out.tfw";
    const std::map<QString, QByteArray> old = {
        {out, "the old image"}, {itt, QByteArray(512, '\x07')}, {tfw, QByteArray(36, '1')}};
    for (const auto& [file, bytes] : old) WriteBytes(file, bytes);
    const QString question = Question({out, itt, tfw});

    TypedFileNames choice({TypeName(out), PressButton(QStringLiteral("Нет")), TypeName(out),
                           PressButton(QStringLiteral("Да"))});
    QTest::mouseClick(p.dialog->pushButton_File, Qt::LeftButton);
    EXPECT_TRUE(choice.Done()) << choice.unexpected.join('|').toStdString();
    EXPECT_EQ(choice.boxes, QStringList({question, question}));
    EXPECT_EQ(choice.dialogTitles.size(), 2) << "the dialog stays after Нет";
    EXPECT_EQ(choice.unexpected, QStringList());
    EXPECT_EQ(p.dialog->lineE_FileNameMap->text(), out);
    for (const auto& [file, bytes] : old) EXPECT_EQ(ReadBytes(file), bytes) << "nothing written yet";

    TypedFileNames transform({PressButton(QStringLiteral("Продолжить")), PressButton(QStringLiteral("OK"))});
    QTest::mouseClick(p.dialog->pushButton_transf, Qt::LeftButton);
    EXPECT_TRUE(transform.Done()) << transform.unexpected.join('|').toStdString();
    EXPECT_EQ(transform.unexpected, QStringList()) << "no second question";
    ASSERT_EQ(transform.boxes.size(), 2);
    EXPECT_EQ(transform.boxes[1], QString("Трансформирование выполнено "));
    for (const auto& [file, bytes] : old)
        EXPECT_NE(ReadBytes(file), bytes) << file.toStdString() << " replaced";
    const TRepPointBlock block = ReadReferenceBlock(itt);
    EXPECT_EQ(block.PointCount, 4) << "the new block";
    EXPECT_EQ(ReadBytes(tfw), WorldFileText(block.CoefLin)) << "its world file";
}

// "Трансформировать" over an old trio that cannot be written whole, the replace question
// answered "Да": a full disk at the world file, or a folder in the way of it. The old
// image, block and world file stay byte for byte, no temporary is left, and the user is
// told which file was not written and why. Before, the image and the block were new beside
// the old world file.
TEST(UserFileWrites, TransformWritesItsThreeFilesWholeOrNotAtAll) {
    const struct {
        const char* name;
        bool folderAtTheWorldFile;
        long long disk;  // bytes the disk takes, -1 any number
    } rows[] = {
        {"full disk at the world file", false, kRefBlockSize + 20},
        {"a folder where the world file goes", true, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PhotoDesk p;
        ASSERT_TRUE(p.dialog);
        WriteBytes(p.img + "/out.tif", "the old image");
        WriteBytes(p.img + "/out.itt", QByteArray(512, '\x07'));
        if (row.folderAtTheWorldFile)
            QDir().mkpath(p.img + "/out.tfw");
        else
            WriteBytes(p.img + "/out.tfw", QByteArray(36, '1'));
        const QStringList watched = {"out.tif", "out.itt", "out.tfw"};
        const std::map<QString, QByteArray> before = Files(p.img, watched);
        QString told;
        {
            std::unique_ptr<FullDisk> disk = row.disk >= 0 ? std::make_unique<FullDisk>(row.disk) : nullptr;
            told = p.Transform(p.img + "/out.tif", true);
        }
        EXPECT_EQ(Questions(*p.said).size(), 1);
        EXPECT_EQ(told.toStdString(), ("Не выполнено,ошибка! \nне записан файл " + p.img + "/out.tfw\n" +
                                       SystemErrorText(row.folderAtTheWorldFile ? EISDIR : ENOSPC))
                                          .toStdString());
        EXPECT_EQ(Files(p.img, watched), before);
        EXPECT_TRUE(QFileInfo(p.img + "/out.tfw").isDir() == row.folderAtTheWorldFile);
        EXPECT_EQ(SideFiles(p.img), QStringList());
    }
}

// "Трансформировать" into the photo the binding's own window shows, or into an image
// another raster window shows: refused with the reason (what shows the file: a raster
// window) and the image, before anything is asked; every file of the folder as it was.
// Before, the photo (and its reference block and world file) was replaced under the
// windows that show it.
TEST(UserFileWrites, TransformLeavesTheImagesWindowsShow) {
    const struct {
        const char* name;
        const char* output;  // in img/
    } rows[] = {
        {"the photo of this window", "scene.01.tif"},
        {"an image another window shows", "other.tif"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PhotoDesk p;
        ASSERT_TRUE(p.dialog);
        auto im = ImImageCreate(6, 4, kImRGB);
        ASSERT_EQ(ImFileSave(p.img + "/other.tif", "TIFF", *im), 1);
        MapChild* other = p.w->CreateMapChild();
        ASSERT_TRUE(other && other->OpenRastrForBinding(p.img + "/other.tif", p.w->resourceStore));
        p.w->ShowRastrWindow(other, p.img + "/other.tif");
        const std::map<QString, QByteArray> before = FolderBytes(p.img);

        const QString out = p.img + "/" + row.output;
        const QString told = p.Transform(out, true);
        EXPECT_EQ(Questions(*p.said), QStringList()) << "nothing asked";
        EXPECT_EQ(told, QStringLiteral("Не выполнено,ошибка! \nФайл открыт как растр\n") +
                            QFileInfo(out).canonicalFilePath());
        EXPECT_EQ(FolderBytes(p.img), before) << "every file as it was";
    }
}

// "Сохранить изображение в файл...", a rectangle dragged, "Сохранить" and a name: a full
// disk leaves the old picture byte for byte and is told with the system's reason; a name
// whose suffix names no picture format is refused before the file is touched, and so is a
// member of the set the window shows, with the hold's reason; a name typed without a
// suffix takes the chosen filter's. Before, the first cut the old
// picture under "Запись выполнена успешно" and the others emptied or overwrote the file.
TEST(UserFileWrites, FragmentPictureReplacesAFileOnlyWhole) {
    const QString failed = QStringLiteral("Запись не выполнена -  файл  %1:\n");
    const struct {
        const char* name;
        const char* file;  // beside the sheet; empty: the sheet's records file
        bool oldPicture;
        long long disk;  // -1 any number of bytes
        QString reason;  // after the failure text; empty: written
    } rows[] = {
        {"full disk", "old.png", true, 100, QString::fromLocal8Bit(std::strerror(ENOSPC))},
        {"no picture format", "old.pic", true, -1,
         QStringLiteral("Ошибка при определении  формата изображения")},
        // The dialog adds the chosen filter's suffix: pic.png is written.
        {"no suffix", "pic", false, -1, QString()},
        {"a member of the set shown", "", false, -1, GetErrorText(kErrMapShownHere)},
        {"a new picture", "new.png", false, -1, QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        ASSERT_NE(d.Open(d.sheet), nullptr);
        const QString folder = QFileInfo(d.sheet).absolutePath();
        const QString file = *row.file ? folder + "/" + row.file : d.sheet.left(d.sheet.size() - 3) + "s06";
        if (row.oldPicture) WriteBytes(file, SmallPng());
        const QByteArray before = ReadBytes(file);
        const std::map<char, desk::FileStamp> set = desk::SetStamps(d.sheet);

        FragmentDialogHand hand;
        apptest::FileDialogAnswers answers({file});
        {
            std::unique_ptr<FullDisk> disk = row.disk >= 0 ? std::make_unique<FullDisk>(row.disk) : nullptr;
            d.Act("saveAsAct")->trigger();
            d.Drag(d.At(2000, 3000), d.At(7000, 8000));
        }
        ASSERT_TRUE(hand.saveClicked);
        if (row.reason.isEmpty()) {
            const QString written = QFileInfo(file).suffix().isEmpty() ? file + ".png" : file;
            EXPECT_EQ(hand.messages,
                      QStringList{QStringLiteral("Запись выполнена успешно - файл  %1:\n").arg(written)})
                << hand.messages.join("|").toStdString();
            EXPECT_FALSE(QImageReader(written).read().isNull()) << "the picture reads back";
            if (written != file) EXPECT_EQ(ReadBytes(file), before) << "the file without the suffix as it was";
            continue;
        }
        EXPECT_EQ(hand.messages, QStringList{failed.arg(file) + row.reason})
            << hand.messages.join("|").toStdString();
        EXPECT_EQ(ReadBytes(file), before) << "the old file as it was";
        EXPECT_TRUE(desk::SetStamps(d.sheet) == set) << "the set as it was";
        EXPECT_EQ(SideFiles(folder), QStringList()) << "nothing left beside it";
    }
}

// The search results saved ("Поиск по наименованию", "Сохранить") over a member of the set
// the window shows: refused with the hold's reason; onto a full disk over an old report:
// the old report stays and the failure names the file and the reason. Before, the
// report truncated the file in place and a full disk was no failure.
TEST(UserFileWrites, SearchReportReplacesAFileOnlyWhole) {
    const struct {
        const char* name;
        const char* file;  // beside the sheet; empty: the sheet's metric file
        long long disk;
        bool refused;  // by the hold, else by the disk (or written when the disk takes all)
    } rows[] = {
        {"a member of the set shown", "", -1, true},
        {"full disk over an old report", "found.html", 200, false},
        {"a new report", "new.html", -1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.Open(d.sheet);
        ASSERT_NE(child, nullptr);
        const QString folder = QFileInfo(d.sheet).absolutePath();
        const QString file = *row.file ? folder + "/" + row.file : d.sheet.left(d.sheet.size() - 3) + "m06";
        if (row.disk >= 0) WriteBytes(file, "<html>the old report</html>\n");
        const QByteArray before = ReadBytes(file);
        const std::map<char, desk::FileStamp> set = desk::SetStamps(d.sheet);

        d.Act("findNameAct")->trigger();
        ASSERT_NE(child->searchNameDialog, nullptr);
        child->searchNameDialog->lineEditName->setText(QStringLiteral("*"));
        QTest::mouseClick(child->searchNameDialog->pushButtonOK, Qt::LeftButton);
        QSearchResult* result = child->searchResult;
        ASSERT_NE(result, nullptr);
        ASSERT_GT(result->model->rowCount(), 0);
        d.said->shown.clear();
        d.said->names = {file};
        {
            std::unique_ptr<FullDisk> disk = row.disk >= 0 ? std::make_unique<FullDisk>(row.disk) : nullptr;
            QTest::mouseClick(result->pushButtonSave, Qt::LeftButton);
        }
        const QStringList warnings = d.said->Texts(Icon::Warning);
        if (row.refused) {
            EXPECT_EQ(warnings, QStringList{QStringLiteral("Не выполнено\n") +
                                            GetErrorText(kErrMapShownHere) + "\n" + file});
        } else if (row.disk >= 0) {
            EXPECT_EQ(warnings,
                      QStringList{WriteFailureText(file, QString::fromLocal8Bit(std::strerror(ENOSPC)))});
        } else {
            EXPECT_EQ(warnings, QStringList());
            EXPECT_TRUE(ReadBytes(file).startsWith("\xEF\xBB\xBF<html>\n"));
            continue;
        }
        EXPECT_EQ(ReadBytes(file), before) << "the old file as it was";
        EXPECT_TRUE(desk::SetStamps(d.sheet) == set) << "the set as it was";
        EXPECT_EQ(SideFiles(folder), QStringList()) << "nothing left beside it";
    }
}

// "Сохранить настройки программы..." and "Создать район..." named as a member of the set a
// window shows: refused with the hold's reason, the set byte for byte. Before, the
// profile or the passport was written over the sheet's semantics or metric, and the sheet
// no longer opened.
TEST(UserFileWrites, ProfileAndRegionPassportLeaveASetAWindowShows) {
    const struct {
        const char* name;
        const char* action;
        char letter;  // the member named
        Icon icon;
        int code;
        bool passport;  // told as the region passport's failures are
    } rows[] = {
        {"profile", "saveAct", 'h', Icon::Critical, kErrMapShownHere, false},
        {"region passport", "createRegAct", 'm', Icon::Critical, kErrMapHeldElsewhere, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        ASSERT_NE(d.Open(d.sheet), nullptr);
        const QString member = d.sheet.left(d.sheet.size() - 3) + QLatin1Char(row.letter) + "06";
        const std::map<char, desk::FileStamp> before = desk::SetStamps(d.sheet);
        // A dialog the command would go on with (the region's meridian) is cancelled.
        QTimer dialogs;
        QObject::connect(&dialogs, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
        });
        dialogs.start(5);
        d.said->shown.clear();
        if (row.passport) d.said->nameLists.push_back({d.sheet});
        d.said->names = {member};
        d.Act(row.action)->trigger();
        const QString reason = GetErrorText(row.code);
        EXPECT_EQ(
            d.said->Texts(row.icon),
            QStringList{row.passport ? reason + "\n" + member : "Не выполнено\n" + reason + "\n" + member});
        EXPECT_TRUE(desk::SetStamps(d.sheet) == before) << "the set as it was";
    }
}

// "Импорт из SXF..." of one file into a folder where files of its output lie, other than
// the name the save dialog asked about: one question names every one, in its spelling;
// "Нет" leaves them all and makes nothing, "Да" replaces them where they lie. Before, a
// user's K3700700.txt was replaced by the protocol, and a set without its passport by the
// new set, with no question.
TEST(UserFileWrites, SxfImportOfOneFileAsksAboutEveryFileItReplaces) {
    const struct {
        const char* name;
        QStringList existing;
        const char* chosen;
        QStringList asked;  // in the order the question names them
        bool replace;
        QStringList written;  // the folder's files afterwards (besides the source)
    } rows[] = {
        {"the user's text, Нет", {"K3700700.txt"}, "K3700700.p06", {"K3700700.txt"}, false, {"K3700700.txt"}},
        {"the user's text, Да",
         {"K3700700.txt"},
         "K3700700.p06",
         {"K3700700.txt"},
         true,
         {"K3700700.h06", "K3700700.m06", "K3700700.p06", "K3700700.s06", "K3700700.txt"}},
        {"a set without its passport, Нет",
         {"K3700700.s06", "K3700700.h06", "K3700700.m06"},
         "K3700700.p06",
         {"K3700700.s06", "K3700700.h06", "K3700700.m06"},
         false,
         {"K3700700.h06", "K3700700.m06", "K3700700.s06"}},
        {"a set copied from Windows, Да",
         {"K3700700.S06", "K3700700.H06", "K3700700.M06", "K3700700.P06", "K3700700.TXT"},
         "K3700700.p06",
         {"K3700700.S06", "K3700700.H06", "K3700700.M06", "K3700700.P06", "K3700700.TXT"},
         true,
         {"K3700700.H06", "K3700700.M06", "K3700700.P06", "K3700700.S06", "K3700700.TXT"}},
        {"only the name the dialog asked about",
         {"K3700700.p06"},
         "K3700700.p06",
         {},
         true,
         {"K3700700.h06", "K3700700.m06", "K3700700.p06", "K3700700.s06", "K3700700.txt"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        WriteSxfTables(d);
        const QString source = d.world.dir.filePath("in/k37007.sxf");
        QDir().mkpath(QFileInfo(source).absolutePath());
        ASSERT_TRUE(sxfw::Save(apptest::Std(source), sxfw::OneLineSheet("0.K-37-007")));
        const QString out = d.world.dir.filePath("out");
        std::map<QString, QByteArray> old;
        for (const QString& name : row.existing) {
            old[name] = "the user's own " + name.toUtf8();
            WriteBytes(out + "/" + name, old[name]);
        }
        d.said->nameLists.push_back({source});
        d.said->names = {kTopo, out + "/" + row.chosen};
        d.said->answers = {row.replace};
        d.Act("import_SXF")->trigger();

        QStringList asked;
        for (const QString& name : row.asked) asked << out + "/" + name;
        EXPECT_EQ(Questions(*d.said), asked.isEmpty() ? QStringList() : QStringList{Question(asked)});
        const std::map<QString, QByteArray> after = FolderBytes(out);
        QStringList names;
        for (const auto& [name, bytes] : after) names << name;
        EXPECT_EQ(names, row.written);
        for (const auto& [name, bytes] : old)
            EXPECT_EQ(after.at(name) == bytes, !row.replace) << name.toStdString();
        EXPECT_EQ(d.said->Texts(Icon::Information).isEmpty(), !row.replace);
    }
}

// "Импорт из SXF..." of several files into a folder: a source any of whose output files
// already lies there (a protocol of the user's, a set without its passport, a whole set)
// is passed over and its files stay byte for byte; the others are converted. One box ends
// the batch: how many files were converted, and each source passed over with the file
// that stands in the way; a batch that converted nothing is not told as done. Before,
// every source passed over brought two boxes (the reason, then "Прерван процесс
// конвертирования…"), and the batch ended with "Конвертация завершена" all the same.
TEST(UserFileWrites, SxfBatchPassesOverASourceWhoseFilesExist) {
    const QStringList kSet9 = {"K3700900.p06", "K3700900.s06", "K3700900.h06", "K3700900.m06", "K3700900.txt"};
    const struct {
        const char* name;
        bool ninthThere;  // the third source's whole set lies there too
    } rows[] = {{"two of three passed over", false}, {"every source passed over", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        WriteSxfTables(d);
        const QString in = d.world.dir.filePath("in"), out = d.world.dir.filePath("out");
        QDir().mkpath(in);
        QStringList sources;
        for (const char* sheet : {"007", "008", "009"}) {
            sources << in + "/k37" + sheet + ".sxf";
            ASSERT_TRUE(
                sxfw::Save(apptest::Std(sources.last()), sxfw::OneLineSheet(std::string("0.K-37-") + sheet)));
        }
        WriteBytes(out + "/K3700700.txt", "the user's own notes\n");
        for (const char* member : {"K3700800.s06", "K3700800.h06", "K3700800.m06"})
            WriteBytes(out + "/" + member, member);
        if (row.ninthThere)
            for (const QString& member : kSet9) WriteBytes(out + "/" + member, member.toUtf8());
        const std::map<QString, QByteArray> before = FolderBytes(out);

        d.said->nameLists.push_back(sources);
        d.said->names = {kTopo, out};
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("import_SXF")));

        QStringList passedOver = {sources[0] + " (" + out + "/K3700700.txt)",
                                  sources[1] + " (" + out + "/K3700800.s06)"};
        if (row.ninthThere) passedOver << sources[2] + " (" + out + "/K3700900.p06)";
        const QString end = (row.ninthThere ? QStringLiteral("Конвертация не выполнена")
                                            : QStringLiteral("Конвертация завершена ")) +
                            QStringLiteral("\nКонвертировано файлов: %1 из 3").arg(row.ninthThere ? 0 : 1) +
                            QStringLiteral("\nНе конвертированы файлы SXF, выходные файлы которых уже существуют:\n") +
                            passedOver.join('\n');
        // The boxes (the choosers asked through the same script are no boxes).
        const QStringList warnings = d.said->Texts(Icon::Warning), notes = d.said->Texts(Icon::Information);
        EXPECT_EQ(warnings.size() + notes.size(), 1) << d.Boxes().join('|').toStdString();
        EXPECT_EQ(row.ninthThere ? warnings : notes, QStringList{end});
        EXPECT_EQ(d.w->ui.statusBar->currentMessage(), row.ninthThere ? QStringLiteral("Конвертация не выполнена")
                                             : QStringLiteral("Конвертация завершена"));
        const std::map<QString, QByteArray> after = FolderBytes(out);
        for (const auto& [name, bytes] : before) EXPECT_EQ(after.at(name), bytes) << name.toStdString();
        for (const QString& member : kSet9) EXPECT_TRUE(after.count(member)) << member.toStdString();
        EXPECT_EQ(after.size(), before.size() + (row.ninthThere ? 0 : 5));
    }
}

}  // namespace test_userfilewrites_cases
