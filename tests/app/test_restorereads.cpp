// The files a saved workspace names besides its pictures and legends, as the user meets
// them at the next start: the region passport of a window, a member of a sheet's set, a
// member of a user map's set, a photo laid over a map and its world file, the image of a
// raster window, a height matrix, a document. A named pipe or a folder put at one of
// their names neither keeps the start waiting nor is read: the user is told once which
// file and why, and the rest of the workspace comes back (the window without that sheet,
// user map, photo or matrix, or not at all where its own map or document is the one
// refused). What lies at the name is left as it is. The commands that open the same files
// ("Открыть карту...", "Открыть  матрицы...", "Открыть снимок (растровую карту)...", a
// document, a user map, a photo) read them by the same readers and tell the same.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desk.h"
#include "documents/textchild.h"
#include "filedialoganswers.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/matrixfixture.h"
#include "mapwindow/qadminmaps.h"
#include "menuclicks.h"
#include "modalcloser.h"
#include "model/cobjcontainer.h"
#include "model/errortext.h"
#include "model/replacedfile.h"
#include "model/tf20map.h"
#include "model/treg.h"
#include "raster/imimage.h"
#include "support/fittedreference.h"
#include "support/pipereleaser.h"
#include "support/notafile.h"

namespace test_restorereads_cases {

namespace {

using desk::Desk;

using notafile::Kind;
using notafile::KindAt;

// Every file under `folder`, by its path below it, with its bytes.
std::map<QString, QByteArray> Tree(const QString& folder) {
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        out[QDir(folder).relativeFilePath(file)] = desk::ReadBytes(file);
    }
    return out;
}

// `folder` made to hold exactly `files` again.
void PutBack(const QString& folder, const std::map<QString, QByteArray>& files) {
    QDir(folder).removeRecursively();
    for (const auto& [name, bytes] : files) desk::WriteBytes(folder + "/" + name, bytes);
}

// The windows of the main window in creation order, each as what it shows: a map window
// by its file, the sheets of its main map that hold objects, its user maps, its photos
// and its matrices; a document or raster window by its file.
QStringList Windows(Brevane& w) {
    QStringList out;
    for (QMdiSubWindow* sub : w.mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* widget = sub->widget();
        const QString name = QFileInfo(widget->accessibleName()).fileName();
        if (qobject_cast<TextChild*>(widget)) {
            out << "doc " + name;
            continue;
        }
        auto* child = qobject_cast<MapChild*>(widget);
        if (!child) continue;
        TObj* main = child->adminMaps->GetMainMap();
        if (main && main->Type == kObjRaster) {
            out << "raster " + name;
            continue;
        }
        int sheets = 0, users = 0, photos = 0;
        if (auto* region = dynamic_cast<TReg*>(main))
            for (int i = 0; i < region->Size(); ++i)
                if (auto* sheet = dynamic_cast<CObjContainer*>(region->At(i)); sheet && sheet->Size() > 0)
                    ++sheets;
        for (int i = 0; i < child->adminMaps->Count(); ++i) {
            TObj* map = child->adminMaps->GetMap(i);
            if (!map || map == main) continue;
            if (map->Type == kObjRaster) ++photos;
            if (auto* user = dynamic_cast<TF20Map*>(map); user && user->IsMemoryOnly()) ++users;
        }
        QString text = "map " + name;
        if (dynamic_cast<TReg*>(main)) text += QStringLiteral(" sheets %1").arg(sheets);
        if (users) text += QStringLiteral(" user maps %1").arg(users);
        if (photos) text += QStringLiteral(" photos %1").arg(photos);
        text +=
            QStringLiteral(" matrices %1").arg(child->reliefMatrices.size() + child->otherMatrices.size());
        out << text;
    }
    return out;
}

// The command chosen from the menu where it has an entry there, else clicked on its tool
// bar where that is shown, else (a tool bar the user shows first) triggered.
bool Choose(Brevane& w, QAction* action) {
    if (!action || !action->isEnabled()) return false;
    if (apptest::ChooseFromMenu(w.ui.menuBar, action)) return true;
    for (QToolButton* button : apptest::ToolButtonsOf(w, action))
        if (button->isVisible() && button->isEnabled()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    action->trigger();
    return true;
}

// The command chosen, its file dialogs answered by `files` in turn.
bool Command(Desk& d, const char* action, const QStringList& files) {
    apptest::FileDialogAnswers answers(files);
    return Choose(*d.w, d.Act(action)) && answers.files.isEmpty();
}

// The files of the tests: a region of two sheets, a user map over it, a photo with its
// world file, an image with its reference file for a raster window, a relief matrix and a
// document, beside the desk's single sheet.
struct Files {
    QString folder, rag, userMap, img, photo, scan, matrix, doc;

    explicit Files(Desk& d) {
        folder = d.world.dir.filePath("maps/r");
        rag = apptest::WriteTwoSheetRegion(folder, folder + "/reg.rag", 0.0);
        auto spec = fixtures::SampleSheet(apptest::Std(folder), "U3701", 0, 0, 55.0, 37.0);
        spec.Suffix = "pc";
        spec.Objects.resize(1);
        userMap = QString::fromStdString(fixtures::WriteF20SSheet(spec).Passport);
        img = d.world.dir.filePath("img");
        QDir().mkpath(img);
        photo = img + "/photo.tif";
        scan = img + "/scan.tif";
        WriteImage(photo);
        desk::WriteBytes(img + "/photo.tfw",
                         "  10.0\r\n  0.0\r\n  0.0\r\n -10.0\r\n  7372100.0\r\n  6097500.0\r\n");
        WriteImage(scan);
        WriteFittedReference(img + "/scan.itc", 12, 8, 37.0, 37.1, 39.0);
        MatrixFixture relief;
        relief.SetGrid(4, 4, 100, 0.0, 400.0);
        relief.Fill([](int r, int c) { return double(r + c); });
        matrix = d.world.dir.filePath("relief.mvr");
        WriteMatrixFile(apptest::Std(matrix), relief);
        doc = d.world.dir.filePath("notes.txt");
        desk::WriteBytes(doc, "first line\n");
    }
    // A member of a set by the letter of its suffix.
    static QString Member(const QString& passport, char letter) {
        return passport.left(passport.size() - 3) + QLatin1Char(letter) + passport.right(2);
    }
    // A 12 x 8 photo.
    static void WriteImage(const QString& path) {
        auto im = ImImageCreate(12, 8, kImRGB);
        std::fill(im->data.begin(), im->data.end(), uint8_t(90));
        ImFileSave(path, "TIFF", *im);
    }
};

// A pipe or a folder put at `file` while it lives, the file set aside; the file back
// after.
class PutInPlace {
public:
    PutInPlace(const QString& file, Kind kind) : file_(file), kind_(kind) {
        ok_ = QFile::rename(file_, file_ + ".aside") && notafile::PutAt(file_, kind);
    }
    ~PutInPlace() {
        if (kind_ == Kind::Pipe)
            QFile::remove(file_);
        else
            QDir().rmdir(file_);
        QFile::rename(file_ + ".aside", file_);
    }
    PutInPlace(const PutInPlace&) = delete;
    PutInPlace& operator=(const PutInPlace&) = delete;
    bool Ok() const { return ok_; }

private:
    QString file_;
    Kind kind_;
    bool ok_ = false;
};

using notafile::KindRow;
using notafile::Kinds;

}  // namespace

// The workspace: a region of two sheets with a user map, a photo over it and a relief
// matrix; a single sheet; a document; a raster window. Saved by "Выход"; then, for each
// row, a pipe or a folder put at one file it names and the program started again. Before,
// a pipe at any of these names kept the start waiting in open() for ever (the region
// passport, the single sheet's metric, the user map's characteristics, the photo's world
// file, the matrix, the document, and the load report the loads append to; the region
// sheet's records were read as a file cut short, the images refused without a reason),
// and a folder was passed over without a word or read as a damaged file, or (the
// document) stopped the start at a message box. A load report that does not open is no
// failure, as before: nothing is told of it.
TEST(RestoreReads, WhatIsNoFileAtANamedFileIsToldOnceAndTheRestComesBack) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    const Files f(d);
    ASSERT_NE(d.Open(f.rag), nullptr);
    ASSERT_TRUE(Command(d, "addUserMapAct", {f.userMap}));
    ASSERT_TRUE(Command(d, "addImageAct", {f.photo}));
    d.said->nameLists.push_back({f.matrix});
    ASSERT_TRUE(Command(d, "addMatrAct", {}));
    ASSERT_NE(d.Open(d.sheet), nullptr);
    ASSERT_TRUE(Command(d, "openDocAct", {f.doc}));
    ASSERT_TRUE(Command(d, "OpenImageAct", {f.scan}));
    ASSERT_EQ(d.Told().join('|').toStdString(), "");
    ASSERT_EQ(d.Exit().join('|').toStdString(), "");
    const QString user = d.world.folders.userDir;
    const auto saved = Tree(user);

    const QString region = "map reg.rag sheets 2 user maps 1 photos 1 matrices 1";
    const QString sheet = "map N3701.p06 matrices 1", doc = "doc notes.txt", raster = "raster scan.tif";
    const QString noPhoto = "map reg.rag sheets 2 user maps 1 matrices 1";
    const QString rasterText = QString::fromUtf8("Ошибка открытия файла растрового изображения\n %1:\n");
    const struct {
        const char* name;
        QString file;
        QStringList windows;
        QString told;  // %1 the reason
        // A file the start writes into, not reads: a pipe there is held open by the test
        // to read what is written; a folder there never did harm.
        bool written = false;
    } rows[] = {
        {"nothing", QString(), {region, sheet, doc, raster}, QString()},
        {"the load report beside the region",
         f.folder + "/report_load.txt",
         {region, sheet, doc, raster},
         QString(),
         true},
        {"the region passport",
         f.rag,
         {sheet, doc, raster},
         f.rag + QString::fromUtf8(" Ошибка открытия файла паспорта района\n%1")},
        {"the records of the region's second sheet",
         f.folder + "/N3711.s06",
         {"map reg.rag sheets 1 user maps 1 photos 1 matrices 1", sheet, doc, raster},
         ReadFailureText(f.folder + "/N3711.s06", "%1")},
        {"the single sheet's metric",
         Files::Member(d.sheet, 'm'),
         {region, doc, raster},
         ReadFailureText(Files::Member(d.sheet, 'm'), "%1")},
        {"the user map's characteristics",
         Files::Member(f.userMap, 'h'),
         {"map reg.rag sheets 2 photos 1 matrices 1", sheet, doc, raster},
         GetErrorText(kErrOpenSemantics) + "\n" + ReadFailureText(Files::Member(f.userMap, 'h'), "%1")},
        {"the photo", f.photo, {noPhoto, sheet, doc, raster}, rasterText.arg(f.photo) + "%1"},
        {"the photo's world file",
         f.img + "/photo.tfw",
         {noPhoto, sheet, doc, raster},
         QString::fromUtf8("Не удалось загрузить файл параметров  %1:\n").arg(f.img + "/photo.tfw") + "%1"},
        {"the raster window's image", f.scan, {region, sheet, doc}, rasterText.arg(f.scan) + "%1"},
        {"the matrix",
         f.matrix,
         {"map reg.rag sheets 2 user maps 1 photos 1 matrices 0", "map N3701.p06 matrices 0", doc, raster},
         QString::fromUtf8("Матрица не загружена:\n") + f.matrix + "\n" + GetErrorText(kErrReadFile) +
             "\n%1"},
        {"the document", f.doc, {region, sheet, raster}, "Cannot read file " + f.doc + ":\n%1."},
    };
    for (const auto& row : rows) {
        for (const KindRow& kind : Kinds()) {
            if ((row.file.isEmpty() || row.written) && kind.kind == Kind::Folder) continue;
            SCOPED_TRACE(std::string(row.name) + ", " + kind.name);
            PutBack(user, saved);
            std::unique_ptr<PutInPlace> put;
            if (!row.file.isEmpty()) {
                put = std::make_unique<PutInPlace>(row.file, kind.kind);
                ASSERT_TRUE(put->Ok());
            }
            int released = 0;
            long written = 0;
            apptest::ModalCloser boxes;
            {
                PipeReleaser releaser(
                    {row.written ? std::string() : QFile::encodeName(row.file).toStdString()});
                std::unique_ptr<PipeDrain> drain;
                if (row.written) {
                    drain = std::make_unique<PipeDrain>(QFile::encodeName(row.file).toStdString());
                    ASSERT_TRUE(drain->Open());
                }
                d.StartRestored();
                ASSERT_NE(d.w, nullptr);
                released = releaser.Released();
                if (drain) written = drain->Written();
            }
            EXPECT_EQ(released, 0) << "the start waited on the pipe";
            EXPECT_EQ(written, 0) << "the start wrote into the pipe (and waited on it for a reader)";
            EXPECT_EQ(boxes.seen.join('|').toStdString(), "") << "a box that stops the start";
            EXPECT_EQ(d.Told().join('|').toStdString(),
                      row.told.isEmpty() ? "" : row.told.arg(kind.reason).toStdString())
                << "told once, the file and why";
            EXPECT_EQ(Windows(*d.w).join('|').toStdString(), row.windows.join('|').toStdString());
            if (!row.file.isEmpty())
                EXPECT_EQ(KindAt(row.file), kind.kind == Kind::Pipe ? "pipe" : "folder")
                    << "what lies at the name stays";
            d.ReleaseMapWindows();
            d.w->mdiArea->closeAllSubWindows();
            d.w.reset();
        }
    }
}

// The commands that open the same files, each chosen from the menu with its file's name
// answered in the dialog and a pipe or a folder at the file (or at a file the opening
// reads): the user is told once, in the command's own words, which file and why, nothing
// waits on the pipe, and nothing is opened.
TEST(RestoreReads, CommandsOpeningTheFilesTellWhatIsNoFile) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    const Files f(d);
    MapChild* child = d.Open(f.rag);
    ASSERT_NE(child, nullptr);
    const QString rasterText = QString::fromUtf8("Ошибка открытия файла растрового изображения\n %1:\n");
    const struct {
        const char* name;
        const char* action;
        QString chosen;  // the name answered in the dialog
        QString file;    // where the pipe or folder lies
        QString told;    // %1 the reason
        const char* windows;
    } rows[] = {
        {"\"Открыть карту...\" of a region passport", "openMapAct", f.rag, f.rag,
         f.rag + QString::fromUtf8(" Ошибка открытия файла паспорта района\n%1"),
         "map reg.rag sheets 2 matrices 0"},
        {"\"Открыть карту...\" of a sheet without its metric", "openMapAct", d.sheet,
         Files::Member(d.sheet, 'm'),
         QString::fromUtf8("Карта не загружена: ") + d.sheet + "\n" + GetErrorText(kErrOpenMetric) + "\n" +
             ReadFailureText(Files::Member(d.sheet, 'm'), "%1"),
         "map reg.rag sheets 2 matrices 0"},
        {"\"Пользовательскую карту...\" without its characteristics", "addUserMapAct", f.userMap,
         Files::Member(f.userMap, 'h'),
         GetErrorText(kErrOpenSemantics) + "\n" + ReadFailureText(Files::Member(f.userMap, 'h'), "%1"),
         "map reg.rag sheets 2 matrices 0"},
        {"\"Добавить Снимок...\" without its world file", "addImageAct", f.photo, f.img + "/photo.tfw",
         QString::fromUtf8("Не удалось загрузить файл параметров  %1:\n").arg(f.img + "/photo.tfw") + "%1",
         "map reg.rag sheets 2 matrices 0"},
        {"\"Открыть снимок (растровую карту)...\" of an image", "OpenImageAct", f.scan, f.scan,
         rasterText.arg(f.scan) + "%1", "map reg.rag sheets 2 matrices 0"},
        {"\"Открыть снимок (растровую карту)...\" without its reference file", "OpenImageAct", f.scan,
         f.img + "/scan.itc", ReadFailureText(f.img + "/scan.itc", "%1"),
         "map reg.rag sheets 2 matrices 0|raster scan.tif"},
        {"\"Открыть  матрицы...\"", "addMatrAct", f.matrix, f.matrix,
         QString::fromUtf8("Матрица не загружена:\n") + f.matrix + "\n" + GetErrorText(kErrReadFile) + "\n%1",
         "map reg.rag sheets 2 matrices 0"},
        {"\"Открыть отчетный  документ...\"", "openDocAct", f.doc, f.doc,
         "Cannot read file " + f.doc + ":\n%1.", "map reg.rag sheets 2 matrices 0"},
    };
    for (const auto& row : rows) {
        for (const KindRow& kind : Kinds()) {
            // A file dialog goes into a folder chosen by its name: only a file the chosen
            // one names is a folder.
            if (kind.kind == Kind::Folder && row.file == row.chosen &&
                row.action != std::string("addMatrAct"))
                continue;
            SCOPED_TRACE(std::string(row.name) + ", " + kind.name);
            PutInPlace put(row.file, kind.kind);
            ASSERT_TRUE(put.Ok());
            d.said->shown.clear();
            if (row.action == std::string("addMatrAct")) d.said->nameLists.push_back({row.chosen});
            int released = 0;
            // The file dialog is answered; any other box that comes is closed and noted.
            apptest::ModalCloser boxes([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; });
            {
                PipeReleaser releaser({QFile::encodeName(row.file).toStdString()});
                apptest::FileDialogAnswers answers(
                    row.action == std::string("addMatrAct") ? QStringList() : QStringList{row.chosen});
                d.w->mdiArea->setActiveSubWindow(d.w->mdiArea->subWindowList().first());
                ASSERT_TRUE(Choose(*d.w, d.Act(row.action)));
                // A load that fails stays the window's last load: it ends with its box.
                EXPECT_TRUE(
                    apptest::SpinUntil([&] { return !d.w->loadThread || d.w->loadThread->isFinished(); }));
                apptest::SpinUntil([&] { return !d.Told().isEmpty(); }, 5000);
                released = releaser.Released();
            }
            EXPECT_EQ(released, 0) << "the command waited on the pipe";
            EXPECT_EQ(boxes.seen.filter(QRegularExpression("^(?!QFileDialog$)")).join('|').toStdString(), "");
            EXPECT_EQ(d.Told().join('|').toStdString(), row.told.arg(kind.reason).toStdString());
            // The map window keeps what it had; a raster window opened whose reference
            // file is no file stays for picking.
            EXPECT_EQ(Windows(*d.w).join('|').toStdString(), row.windows);
            EXPECT_EQ(KindAt(row.file), kind.kind == Kind::Pipe ? "pipe" : "folder");
            // A raster window that came is closed again.
            for (QMdiSubWindow* sub : d.w->mdiArea->subWindowList())
                if (sub->widget() != child) {
                    sub->close();
                    QApplication::processEvents();
                }
            ASSERT_TRUE(apptest::SpinUntil([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return d.w->mdiArea->subWindowList().size() == 1;
            }));
        }
    }
}

}  // namespace test_restorereads_cases
