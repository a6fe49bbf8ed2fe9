// What a command leaves when it has ended, as the user sees it: no drawing of it stays on
// the map ("Сохранить изображение", the region of interest unticked), the status bar
// after "Закрыть всё" holds nothing of the closed maps, and commands that used to end
// without a word say what they did or why not ("Высот рельефа", "Динамический маркер",
// "Импорт из SXF...").

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include "desk.h"
#include "raster/imimage.h"
#include "support/sxfwriter.h"

namespace test_commandends_cases {

using desk::Desk;
using Icon = TUserPrompter::Icon;

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// The pixels of a widget as they stand on the screen now (the window's backing store),
// not as a fresh rendering would draw them: a drawing that was never repainted away shows.
QImage OnScreen(QWidget* widget) {
    Settle();
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

long Differing(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size()) return -1;
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// Closes the modal dialogs that come up while it lives, keeping what the widget showed
// while the last one was up.
struct DialogCloser {
    int closed = 0;
    QImage underDialog;
    QTimer timer;
    explicit DialogCloser(QWidget* watched) {
        QObject::connect(&timer, &QTimer::timeout, [this, watched] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                timer.stop();
                underDialog = OnScreen(watched);
                ++closed;
                d->reject();
                timer.start(5);
            }
        });
        timer.start(5);
    }
};

void WriteText(const QString& path, const QByteArray& text, bool append = false) {
    QFile f(path);
    ASSERT_TRUE(f.open(append ? QIODevice::Append : QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

// Each drawing a command puts on the map is gone from the screen when the command ends.
TEST(CommandEnds, NoDrawingStaysOnTheMap) {
    struct Case {
        const char* name;
        const char* action;
        bool untickToEnd;  // the command ends by its action unticked, else by itself
    } cases[] = {
        {"fragment image", "saveAsAct", false},
        {"region of interest", "RegionInteresAct", true},
    };
    for (const Case& c : cases) {
        Desk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.Open(d.sheet);
        ASSERT_NE(child, nullptr);
        const QImage before = OnScreen(child->viewport());
        ASSERT_FALSE(before.isNull());
        DialogCloser closer(child->viewport());
        d.Act(c.action)->trigger();
        d.Drag(d.At(2000, 3000), d.At(7000, 8000));
        const QImage shown = closer.closed > 0 ? closer.underDialog : OnScreen(child->viewport());
        EXPECT_GT(Differing(before, shown), 0) << c.name << ": the drawing was shown";
        if (c.untickToEnd) d.Act(c.action)->trigger();
        EXPECT_EQ(Differing(before, OnScreen(child->viewport())), 0) << c.name;
    }
}

// "Закрыть всё": the cursor read-out, the height, the task read-out and the scale of the
// closed maps leave the status bar.
TEST(CommandEnds, CloseAllEmptiesTheMapFields) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.sheet);
    ASSERT_NE(child, nullptr);
    d.Send(QEvent::MouseMove, d.At(5000, 5000));
    d.w->updateStatusBar(QStringLiteral("H= 120 м"), 3);
    d.w->updateStatusBar(QStringLiteral("D= 1500.0 м"), 4);
    ASSERT_TRUE(d.Field(5).startsWith(QStringLiteral("1:")));
    ASSERT_FALSE(d.Field(1).trimmed().isEmpty());
    d.Act("closeAllAct")->trigger();
    Settle();
    ASSERT_TRUE(d.w->mdiArea->subWindowList().isEmpty());
    for (int field : {1, 2, 3, 4, 5}) EXPECT_TRUE(d.Field(field).trimmed().isEmpty()) << field;
}

// "Высот рельефа" runs the utility on the folder of the map in the active window (not of
// the last map opened by the dialog) and says so; without a map window it says why not.
TEST(CommandEnds, MatrixBuilderRunsOnTheActiveMap) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    // The utility the technological file names, standing in for the matrix builder.
    const QString utility = d.world.folders.baseDir + QStringLiteral("/FormMtr");
    const QString args = d.world.dir.filePath(QStringLiteral("formmtr.txt"));
    WriteText(utility, "#!/bin/sh\necho \"$@\" > \"" + args.toUtf8() + "\"\n");
    QFile(utility).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The last map chosen in a dialog lay elsewhere.
    QSettings(d.w->settingsPath, QSettings::IniFormat)
        .setValue(QStringLiteral("NameMap"), d.world.dir.filePath(QStringLiteral("elsewhere/other.p06")));

    // Without a map window: refused with a word, when the command can be given at all.
    if (d.Act("MatrRelAct")->isEnabled()) {
        d.Act("MatrRelAct")->trigger();
        EXPECT_EQ(d.said->Texts(Icon::Warning).size(), 1);
        EXPECT_FALSE(QFile::exists(args));
    }

    ASSERT_NE(d.Open(d.sheet), nullptr);
    d.Act("MatrRelAct")->trigger();
    const QString folder = QFileInfo(d.sheet).absolutePath();
    ASSERT_TRUE(apptest::SpinUntil([&] { return QFile::exists(args) && QFileInfo(args).size() > 0; }, 20000));
    QFile f(args);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(), folder + QStringLiteral(" 3"));
    EXPECT_TRUE(d.w->ui.statusBar->currentMessage().contains(folder))
        << d.w->ui.statusBar->currentMessage().toStdString();
}

// "Динамический маркер" without a bound raster tells why it does not run and stays off.
TEST(CommandEnds, DynamicMarkerWithoutABoundRaster) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* map = d.Open(d.sheet);
    ASSERT_NE(map, nullptr);
    QMdiSubWindow* mapSub = d.w->mdiArea->activeSubWindow();

    d.Act("dynamicMarkAct")->trigger();
    EXPECT_EQ(d.said->Texts(Icon::Warning), QStringList{QString::fromUtf8("Нет открытого снимка")});
    EXPECT_FALSE(d.Act("dynamicMarkAct")->isChecked());
    EXPECT_EQ(map->markerMode, 0);

    // A raster opened in its window, never bound.
    const QString raster = d.world.dir.filePath(QStringLiteral("scan.tif"));
    auto im = ImImageCreate(40, 30, kImGray);
    ASSERT_EQ(ImFileSave(raster, "TIFF", *im), 1);
    MapChild* rasterWindow = d.w->CreateMapChild();
    ASSERT_NE(rasterWindow, nullptr);
    rasterWindow->prompter = d.said;
    ASSERT_TRUE(rasterWindow->OpenRastrForBinding(raster, d.w->resourceStore));
    d.w->ShowRastrWindow(rasterWindow, raster);
    ASSERT_EQ(rasterWindow->coorPr, nullptr);
    d.w->mdiArea->setActiveSubWindow(mapSub);
    d.Act("dynamicMarkAct")->trigger();
    EXPECT_EQ(d.said->Texts(Icon::Warning).value(1), QString::fromUtf8("Снимок не привязан к карте"));
    EXPECT_FALSE(d.Act("dynamicMarkAct")->isChecked());
    EXPECT_EQ(map->markerMode, 0);
}

// "Импорт из SXF..." of one file ends with a box as of several; a file that is no SXF
// file is told, not reported as converted.
TEST(CommandEnds, SxfImportOfOneFileSaysHowItEnded) {
    struct Case {
        const char* name;
        const char* file;
        Icon icon;
        QString text;
    } cases[] = {
        {"one SXF sheet", "map.sxf", Icon::Information, QString::fromUtf8("Конвертация завершена успешно")},
        {"not an SXF file", "map.txt", Icon::Warning, QString()},
    };
    for (const Case& c : cases) {
        Desk d;
        ASSERT_NE(d.w, nullptr);
        // The code tables where the technological file has them.
        const QString tables = d.world.folders.baseDir + QStringLiteral("/SXF");
        QDir().mkpath(tables);
        for (const char* name : {"imp_tk_100000.txt", "imp_oto_all.txt", "imp_tp_100000.txt"})
            WriteText(tables + QLatin1Char('/') + QLatin1String(name), "31120000*0=31120000*2\n");
        WriteText(tables + QStringLiteral("/imp_khar.txt"), "@9=9\n*=*\n");
        const QString source = d.world.dir.filePath(QLatin1String(c.file));
        ASSERT_TRUE(sxfw::Save(source.toStdString(), sxfw::OneLineSheet()));
        d.said->nameLists.push_back({source});
        d.said->names = {QString::fromUtf8("Цифровая карта местности"), d.world.dir.filePath(QStringLiteral("m.p06"))};
        d.Act("import_SXF")->trigger();
        const QStringList told = d.said->Texts(c.icon);
        ASSERT_EQ(told.size(), 1) << c.name << ": " << d.Boxes().join('|').toStdString();
        if (!c.text.isEmpty()) EXPECT_EQ(told[0], c.text) << c.name;
        if (c.icon == Icon::Warning) {
            EXPECT_TRUE(told[0].contains(source)) << c.name << told[0].toStdString();
        }
    }
}

// The file dialogs of "Открыть карту..." and "Открыть снимок..." with nothing remembered
// under their own key start in the maps' folder (the last map's, else the base folder)
// and offer no name; a remembered file is offered as it is.
TEST(CommandEnds, FileDialogsStartInTheMapsFolder) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    const QString base = QFileInfo(d.world.folders.baseDir).absoluteFilePath();
    const QString maps = QFileInfo(d.sheet).absolutePath();
    struct Case {
        const char* name;
        const char* action;
        QString nameMap;  // empty: none remembered
        QString folder, offered;
    } cases[] = {
        {"first map", "openMapAct", QString(), base, QString()},
        {"first raster", "OpenImageAct", d.sheet, maps, QString()},
        {"map again", "openMapAct", d.sheet, maps, QFileInfo(d.sheet).fileName()},
    };
    for (const Case& c : cases) {
        QSettings settings(d.w->settingsPath, QSettings::IniFormat);
        settings.remove(QStringLiteral("NameMap"));
        settings.remove(QStringLiteral("NameImage"));
        if (!c.nameMap.isEmpty()) settings.setValue(QStringLiteral("NameMap"), c.nameMap);
        settings.sync();
        QString folder, offered;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            folder = dialog->directory().absolutePath();
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) offered = edit->text();
            dialog->reject();
        });
        timer.start(5);
        d.Act(c.action)->trigger();
        timer.stop();
        EXPECT_EQ(QFileInfo(folder).canonicalFilePath(), QFileInfo(c.folder).canonicalFilePath()) << c.name;
        EXPECT_EQ(offered, c.offered) << c.name;
    }
}

}  // namespace test_commandends_cases
