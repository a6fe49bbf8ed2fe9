#pragma once
// A user's desk for the tests that go from a command to what the user sees: the main
// window started over a program folder with its classifier, boxes answered by a
// scripted prompter, a sample sheet and a region passport over it, and the mouse sent to
// the active map window at map points.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>
#include <string>

#include "app/brevane.h"
#include "appworld.h"
#include "fixtures/f20sfixture.h"
#include "menuclicks.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tsethold.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"
#include "support/testsettings.h"
#include "support/typedfilenames.h"

namespace desk {

// The bytes and modification time of a file.
struct FileStamp {
    QByteArray bytes;
    QDateTime modified;
    bool operator==(const FileStamp& o) const { return bytes == o.bytes && modified == o.modified; }
};

inline FileStamp StampOf(const QString& path) {
    FileStamp s;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) s.bytes = f.readAll();
    s.modified = QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    return s;
}

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `bytes` as the whole file, its folder made when missing (a test's fixture).
inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every file of a folder by name (hidden ones too: temporaries, journals), with its bytes.
inline std::map<QString, QByteArray> FolderBytes(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out[name] = ReadBytes(folder + QLatin1Char('/') + name);
    return out;
}

// The four files of a sheet set, by the letter of their extension.
inline std::map<char, FileStamp> SetStamps(const QString& passport) {
    std::map<char, FileStamp> out;
    const QString stem = passport.left(passport.size() - 3);
    const QString suffix = passport.right(2);
    for (char letter : {'p', 's', 'm', 'h'}) out[letter] = StampOf(stem + QLatin1Char(letter) + suffix);
    return out;
}

// Moves the files' modification times an hour back, so that a write in the same
// millisecond as the set was made still shows.
inline void AgeSet(const QString& passport) {
    const QString stem = passport.left(passport.size() - 3);
    const QString suffix = passport.right(2);
    const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
    for (char letter : {'p', 's', 'm', 'h'}) {
        QFile f(stem + QLatin1Char(letter) + suffix);
        if (f.open(QIODevice::ReadWrite)) f.setFileTime(past, QFileDevice::FileModificationTime);
    }
    // The maps holding the set would take the new times for another program's write.
    TSetHold::TakeFilesAsTheyAreForTest(QFile::encodeName(passport).toStdString());
}

// A map window as the user sees it, once the events waiting are done.
inline QImage ViewImage(MapChild* child) {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    return child->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether any pixel within `radius` of `c` differs between the two images.
inline bool DiffersNear(const QImage& a, const QImage& b, QPoint c, int radius = 6) {
    for (int y = c.y() - radius; y <= c.y() + radius; ++y)
        for (int x = c.x() - radius; x <= c.x() + radius; ++x)
            if (a.valid(x, y) && b.valid(x, y) && a.pixel(x, y) != b.pixel(x, y)) return true;
    return false;
}

// Chooses, among the objects under a press, the one of the wanted map and number.
class ChooseNumber : public TMapObjectChooser {
public:
    bool ChooseObject(MapChild*, const QVector<TObj*>& objects, TObj** chosen) override {
        for (TObj* o : objects)
            if (auto* v = dynamic_cast<TVObj*>(o); v && v->Number == number && v->OwnerMap() == sheet) {
                *chosen = o;
                return true;
            }
        return false;
    }
    const TMap* sheet = nullptr;
    int number = -1;
};

// The text of a status-bar field of the main window.
inline QString StatusField(const Brevane& w, int pos) {
    QLabel* fields[] = {w.statusField0, w.statusField1, w.statusField2,
                        w.statusField3, w.statusField4, w.statusField5};
    return fields[pos]->text();
}

// The main window reads its geometry and docks from the user's settings as it starts and
// stores them as it closes: while this lives they go to a folder of the test's own, so a
// test neither starts from another's nor leaves its own behind.
struct OwnSettingsFolder {
    QTemporaryDir dir;
    OwnSettingsFolder() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path()); }
    ~OwnSettingsFolder() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestSettingsFolder()); }
};

struct Desk {
    OwnSettingsFolder settings;
    apptest::AppWorld world;
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* said = nullptr;  // owned by the main window
    QString sheet, rag;
    fixtures::F20SSheetSpec spec;

    explicit Desk(int width = 1000, int height = 700) {
        TestApp();
        const std::string maps = apptest::Std(world.folders.baseDir) + "/maps";
        QDir().mkpath(QString::fromStdString(maps));
        spec = fixtures::SampleSheet(maps, "N3701", 0, 0, 55.0, 37.0);
        sheet = QString::fromStdString(fixtures::WriteF20SSheet(spec).Passport);
        rag = QString::fromStdString(maps + "/region.rag");
        fixtures::WriteRegionPassport(rag.toStdString(), {spec});
        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w = world.StartWindow(std::move(script));
        if (w) w->resize(width, height);
    }
    ~Desk() {
        if (!w) return;
        ReleaseMapWindows();
        w->mdiArea->closeAllSubWindows();
        w.reset();
    }

    // Opens a sheet or region as "Открыть карту..." does; the map window answers its
    // boxes through the desk's prompter.
    MapChild* Open(const QString& file) {
        if (!apptest::LoadMap(*w, file)) return nullptr;
        MapChild* child = w->activeMapChild();
        if (child) {
            child->prompter = said;
            QApplication::processEvents();
        }
        return child;
    }
    // "Файл" → "Открыть карту..." chosen from the menu and the file's name typed into its
    // file dialog; the map window that came, or null.
    MapChild* OpenByMenu(const QString& file) {
        const int before = int(w->mdiArea->subWindowList().size());
        typednames::TypedFileNames answers({typednames::TypeName(file)});
        if (!apptest::ChooseFromMenu(w->ui.menuBar, Act("openMapAct"))) return nullptr;
        if (!apptest::SpinUntil([&] { return w->mdiArea->subWindowList().size() > before && !w->loadThread; }))
            return nullptr;
        MapChild* child = w->activeMapChild();
        if (child) child->prompter = said;
        QApplication::processEvents();
        return answers.Done() && answers.unexpected.isEmpty() ? child : nullptr;
    }
    MapChild* Child() const { return w->activeMapChild(); }
    QAction* Act(const char* name) const { return w->ui.ActionByName(QLatin1String(name)); }

    // The scene point of a map point of the sample sheet.
    QPointF At(double x, double y) const {
        double sx = 0, sy = 0;
        Child()->MapToScene(x, y, &sx, &sy);
        return QPointF(sx, sy);
    }
    void Send(QEvent::Type type, QPointF scene, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers mods = Qt::NoModifier) const {
        MapChild* v = Child();
        const QPoint at = v->mapFromScene(scene);
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                             ? Qt::NoButton
                                             : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), QPointF(v->viewport()->mapToGlobal(at)), button, buttons, mods);
        QApplication::sendEvent(v->viewport(), &e);
    }
    void Click(QPointF scene, Qt::MouseButton button = Qt::LeftButton) const {
        Send(QEvent::MouseButtonPress, scene, button);
        Send(QEvent::MouseButtonRelease, scene, button);
    }
    void Drag(QPointF from, QPointF to) const {
        Send(QEvent::MouseButtonPress, from);
        Send(QEvent::MouseMove, (from + to) / 2);
        Send(QEvent::MouseMove, to);
        Send(QEvent::MouseButtonRelease, to);
    }
    // A shortcut (Ctrl and `key`) typed in the map window, or the main window without one,
    // the main window in front.
    void Shortcut(Qt::Key key) const {
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        QWidget* target = Child() ? static_cast<QWidget*>(Child()) : w.get();
        target->setFocus();
        QTest::keyClick(target, key, Qt::ControlModifier);
    }
    // The text of a status-bar field.
    QString Field(int pos) const { return StatusField(*w, pos); }
    // The main window closed and started again over the same folders, as the program
    // ends and starts anew; a new script answers its boxes.
    void Restart() {
        ReleaseMapWindows();
        w->mdiArea->closeAllSubWindows();
        w.reset();
        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w = world.StartWindow(std::move(script));
    }
    // "Выход" chosen from the menu, any question answered "Да", and the program ended: the
    // texts of the boxes its window showed since it started. Empty, with the window still
    // there, when it did not end.
    QStringList Exit() {
        if (!apptest::ExitFromMenu(*w)) return {};
        const QStringList told = Boxes();
        ReleaseMapWindows();
        w.reset();
        said = nullptr;
        return told;
    }
    // The program started again over the same folders after an Exit, a new script
    // answering, the workspace saved at its end restored.
    void StartRestored() {
        auto script = std::make_unique<TScriptedPrompter>();
        TScriptedPrompter* next = script.get();
        w = world.StartRestored(std::move(script));
        said = w ? next : nullptr;
    }

    // The active map window as the user sees it, once the events waiting are done.
    QImage Shot() const { return ViewImage(Child()); }
    // Whether any pixel within 6 of the map point differs between the two images.
    bool DiffersAt(const QImage& a, const QImage& b, QPointF mapPoint) const {
        return DiffersNear(a, b, Child()->mapFromScene(At(mapPoint.x(), mapPoint.y())));
    }

    // The map windows answer no more through the desk's prompter, which goes with the
    // main window.
    void ReleaseMapWindows() {
        for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
            if (auto* c = qobject_cast<MapChild*>(sub->widget())) c->prompter = nullptr;
    }

    // The texts of the boxes shown since the desk was made.
    QStringList Boxes() const {
        QStringList out;
        for (const auto& s : said->shown) out << s.text;
        return out;
    }
    // The same without the questions asked (the choosers and the "Да"/"Нет" boxes).
    QStringList Told() const {
        QStringList out;
        for (const auto& s : said->shown)
            if (s.icon != TUserPrompter::Icon::Question) out << s.text;
        return out;
    }
};

}  // namespace desk
