// The workspace of the main window: saving the open map and document windows into
// "UserSaveParam.ini" of the user folder with a map list and the cached images of each
// map window, the auto-save, and the restore that reopens each saved map window from a
// restore-mode load and shows its main map from the saved images.

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTextDocument>
#include <QTime>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <future>

#include "app/brevane.h"
#include "app/workspacefile.h"
#include "documents/textchild.h"
#include "inspect/layerlist.h"
#include "inspect/windowlayerrules.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/mythreadloadw.h"
#include "model/pathtext.h"
#include "model/tf20map.h"
#include "model/tfilef20s_v6.h"
#include "model/timmap.h"
#include "model/tmap.h"
#include "model/tmapstyle.h"
#include "model/tobj.h"
#include "model/tparammap.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tsetjournal.h"
#include "model/userfiles.h"
#include "model/usersettings.h"
#include "network/networkmodule.h"

namespace {

// The key of the per-user settings under which the profile last loaded or saved is
// remembered.
const QString kNameProfile = QStringLiteral("NameProfile");

// The profile last loaded or saved: where both profile dialogs start next.
void RememberProfile(const QString& settingsPath, const QString& profile) {
    const QString absolute = QFileInfo(profile).absoluteFilePath();
    ChangeUserSettings(settingsPath,
                       [&absolute](QSettings& settings) { settings.setValue(kNameProfile, absolute); });
}

// Level 1 of zlib: the saved images are large and mostly blank, and the save should
// cost little time; the files stay small all the same.
constexpr int kSavedImageQuality = 80;

// A map window still to be rebuilt, or a document to reopen, in creation order.
struct RestoreJob {
    WorkspaceChild child;
    QStringList list;    // the map list; empty for a document
    int mainEntry = -1;  // start of the main map's group of five
    // Without a main map: start of the image's group of a raster window.
    int rasterEntry = -1;
    // A step inside a rebuilt window, which `window` names: with `addedEntry` the map of
    // that group ("map") added to it, without, the window's maps put back in their saved
    // order and shown as they were saved.
    bool inWindow = false;
    QPointer<MapChild> window;
    int addedEntry = -1;
    // Pixels per unit of the main map when the window was built, before maps were added.
    double pixelsPerUnit = 0.0;
};

}  // namespace

// What one save's writing ended with: 1, or -1 with the file not written and why.
struct WorkspaceWrite {
    int result = 0;
    QString file, reason;
};

// What a save still writes and what a restore still has to rebuild.
struct WorkspaceState {
    std::future<WorkspaceWrite> pendingWrite;
    int lastWriteResult = 0;
    // The number of the save whose writing is pending, its ini, whether its failure is
    // told when it is taken (the workspace's own saves; a profile's caller tells its
    // own), and the documents it could not write back.
    quint64 saves = 0;
    quint64 pendingNumber = 0;
    QString pendingIni;
    bool pendingTold = false;
    QStringList pendingDocFailures;
    // What the last save's writing failed with, as the user is told it; empty after one
    // that succeeded.
    QString lastFailure;
    // A failure of the workspace's own saves was told and none has succeeded since: the
    // auto-save that fails again says nothing more.
    bool failureTold = false;

    QVector<RestoreJob> jobs;
    RestoreJob current;
    MyThreadLoadW* currentThread = nullptr;
    QStringList matrices;
    // The remembered matrices the restore has told it could not open: each window loads
    // them, the user hears of each once.
    QStringList matricesTold;
    WorkspaceDocks docks;
    QString toActivate;
    // The window saved as active: found by itself, since two windows may show one file.
    QPointer<QMdiSubWindow> activeWindow;
    // Scroll positions are applied again at the end: windows made later change the
    // size of the ones before, and the views follow.
    QVector<std::pair<QPointer<MapChild>, QPoint>> scrolls;
    bool restoring = false;
};

namespace {

WorkspaceState& StateOf(std::shared_ptr<WorkspaceState>& state) {
    if (!state) state = std::make_shared<WorkspaceState>();
    return *state;
}

// Gives a rebuilt map window the place it had: tiled or cascaded windows come back where
// they were, a maximised one maximised again, and un-maximised it takes its saved size
// rather than the size of a window that never had one.
void PlaceSubWindow(QMdiSubWindow* sub, const WorkspaceChild& c) {
    if (!c.placed || !c.size.isValid() || c.size.isEmpty()) return;
    const bool maximized = c.windowState & Qt::WindowMaximized;
    sub->setWindowState(Qt::WindowNoState);
    sub->setGeometry(QRect(c.pos, c.size));
    if (maximized) sub->setWindowState(Qt::WindowMaximized);
}

// A user map's file that the restore can open again: a user map's suffix (".ppc",
// ".pvc") and on disk, whatever its folders are called.
bool IsUserMapFile(const QString& file) {
    const QString suffix = QFileInfo(file).suffix();
    return (suffix.contains(QLatin1String("pc"), Qt::CaseInsensitive) ||
            suffix.contains(QLatin1String("vc"), Qt::CaseInsensitive)) &&
           QFileInfo(file).isFile();
}

// Whether a map list's entry names the operational map, which lives in memory only
// under the name "VirtMap" and has no file to open again: that name alone, or with the
// folder the program ran in, as a list may spell it. A user map's file is never named
// so, for it has a user map's suffix.
bool NamesOperationalMap(const QString& file) {
    return QFileInfo(file).fileName() == QLatin1String(kOperationalMapFile);
}

// The map list of one map window: a group of five per map that can be reopened, and the
// images to save for them in the snapshot.
// The same map in two windows gets images of its own in each.
QStringList WorkspaceMapList(MapChild* child, int window, const QString& folder, WorkspaceFile& save,
                             QVector<WorkspaceMapView>* views) {
    QStringList list;
    bool legendDone = false;
    QAdminMaps* maps = child->adminMaps;
    for (int i = 0; i < maps->Count(); ++i) {
        TObj* map = maps->GetMap(i);
        if (!map) continue;
        QString kind, file, stem;
        const bool main =
            QAdminMaps::GetParamMap(map) && (QAdminMaps::GetParamMap(map)->Flags & kParamMainMap);
        switch (map->Type) {
            case kObjRaster:
                kind = QStringLiteral("img_map");
                file = PathText(static_cast<TMap*>(map)->GetFileName());
                stem = WorkspaceFile::BaseName(file) + QStringLiteral("_img");
                break;
            case kObjRegion:
                kind = main ? QStringLiteral("main_map") : QStringLiteral("map");
                file = PathText(static_cast<TReg*>(map)->GetFileName());
                stem = WorkspaceFile::BaseName(file);
                break;
            case kObjVectorMap: {
                // A single sheet is saved like a region. One kept in memory only is a user
                // data map opened from its file, which the restore opens again; one
                // without a file of its own is not saved.
                auto* sheet = dynamic_cast<TF20Map*>(map);
                if (!sheet) continue;
                file = PathText(sheet->GetFileName());
                if (sheet->IsMemoryOnly()) {
                    if (!IsUserMapFile(file)) continue;
                    kind = QStringLiteral("user_map");
                    stem = WorkspaceFile::BaseName(file) + QStringLiteral("_user");
                    break;
                }
                kind = main ? QStringLiteral("main_map") : QStringLiteral("map");
                stem = WorkspaceFile::BaseName(file);
                break;
            }
            case kObjUserMap:
                // The operational map is the exchange server's, in memory only; every
                // user map of files is saved, in whatever folder.
                if (QAdminMaps::IsOperationalMap(map)) continue;
                file = PathText(static_cast<TMap*>(map)->GetFileName());
                kind = QStringLiteral("user_map");
                stem = WorkspaceFile::BaseName(file) + QStringLiteral("_user");
                break;
            default:
                continue;
        }
        if (file.isEmpty()) continue;
        if (map->Type != kObjRaster) {
            // Display attributes changed in the map-list dock go back into the sheets.
            TFileF20S_v6 writer;
            writer.WriteBackAttributes(*map);
        }
        const QString prefix = save.ImagePrefix(folder, stem, window, file);
        const TImage* image = maps->GetImageOfMap(map);
        // The window's text and picture items: one legend file per window, named in the
        // main map's group; "UnName" where none is written (no items, or another map).
        QString legend = QString::fromLatin1(WorkspaceFile::kUnName);
        if (kind == QLatin1String("main_map") && !legendDone) {
            legendDone = true;
            const QByteArray items = child->GraphicReportBytes();
            if (!items.isEmpty()) {
                legend = prefix + QStringLiteral(".lgd");
                save.AddFile(legend, items);
            }
        }
        const QStringList group = WorkspaceFile::MapGroup(kind, file, prefix, legend);
        if (image && image->image) save.AddImage(group[2], *image->image);
        if (image && image->navImage) save.AddImage(group[3], *image->navImage);
        // A map added to the window is shown again as it was: its eye and transparency in
        // the map list.
        if (kind == QLatin1String("map"))
            views->append({int(list.size() / WorkspaceFile::kGroupSize), map->Visible == 1, StoredTransparency(map)});
        list << group;
    }
    return list;
}

// The file a map of a window's stack was opened from, as a map list names it.
QString StackMapFile(const TObj* map) {
    return QFileInfo(MapListFilePath(map)).absoluteFilePath();
}

// The number of the group of five of `list` that saved `map`: the first group of its
// file not given to another map yet; -1 for none.
int SavedGroupOf(const TObj* map, const QStringList& list, QVector<bool>& taken) {
    const QString file = StackMapFile(map);
    if (file.isEmpty()) return -1;
    for (int g = 0; (g + 1) * WorkspaceFile::kGroupSize <= list.size(); ++g) {
        if (taken.value(g) || QFileInfo(list[g * WorkspaceFile::kGroupSize + 1]).absoluteFilePath() != file) continue;
        taken[g] = true;
        return g;
    }
    return -1;
}

// The maps of a rebuilt window after its added maps came: the saved scale, the saved
// order of the list and the saved look of each map.
void ArrangeRestoredWindow(MapChild* child, const RestoreJob& job) {
    QAdminMaps* maps = child->adminMaps;
    // Adding a map fits the view to the added map's scale: the window goes back to the
    // scale it was saved at (the saved scroll positions are set at the end of the restore).
    TParamMap* main = maps->GetMainParamMap();
    if (main && job.pixelsPerUnit > 1e-12 && main->PixelsPerUnit > 1e-12 &&
        std::fabs(job.pixelsPerUnit / main->PixelsPerUnit - 1.0) > 1e-9)
        child->ZoomAtPoint(job.pixelsPerUnit / main->PixelsPerUnit, child->GetVisibleSceneRect().center());

    // The maps in the order of the saved list; maps it does not name stay above them in
    // the order they have.
    QVector<bool> taken(int(job.list.size() / WorkspaceFile::kGroupSize), false);
    QVector<std::pair<int, TObj*>> ranked;
    for (int i = 0; i < maps->Count(); ++i) {
        TObj* map = maps->GetMap(i);
        const int group = SavedGroupOf(map, job.list, taken);
        ranked.append({group < 0 ? int(taken.size()) + i : group, map});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < ranked.size(); ++i) {
        const int at = maps->IndexOfMap(ranked[i].second);
        if (at != i) maps->SwapMaps(i, at);
    }

    // Each map shown as it was saved: the added ones by their own settings, the main map
    // by the window's, whose eye the additions closed.
    std::fill(taken.begin(), taken.end(), false);
    for (int i = 0; i < maps->Count(); ++i) {
        TObj* map = maps->GetMap(i);
        const int group = SavedGroupOf(map, job.list, taken);
        bool shown = true;
        int alpha = 255;
        if (map && QAdminMaps::GetParamMap(map) == main) {
            // Its transparency byte was given back when the window was built; its picture,
            // drawn again by the zoom, takes it again.
            shown = job.child.bview;
            alpha = StoredTransparency(map);
        } else {
            auto view = std::find_if(job.child.mapViews.begin(), job.child.mapViews.end(),
                                     [group](const WorkspaceMapView& v) { return v.group == group; });
            if (group < 0 || view == job.child.mapViews.end()) continue;
            shown = view->bview;
            alpha = view->transp;
        }
        map->Visible = shown ? 1 : 0;
        StoreTransparency(map, uint8_t(alpha));
        if (TImage* cache = maps->GetImage(i); cache && cache->image && alpha > 0 && alpha < 255)
            ApplyTransparency(*cache->image, alpha);
    }
    child->scene->update();
}

}  // namespace

QString Brevane::WorkspaceFilePath() const {
    return QDir::cleanPath(WorkspaceFile::WorkspacePath(appDir, currentUser.name));
}

bool Brevane::IsRestoringWorkspace() const {
    return workspaceState && workspaceState->restoring;
}

int Brevane::WaitWorkspaceSaved() {
    WorkspaceState& st = StateOf(workspaceState);
    if (!st.pendingWrite.valid()) return st.lastWriteResult;
    const WorkspaceWrite done = st.pendingWrite.get();
    st.lastWriteResult = done.result;
    st.lastFailure = done.result == 1 ? QString()
                                      : tr("Настройки программы не сохранены в файл ") + st.pendingIni +
                                            QLatin1Char('\n') + WriteFailureText(done.file, done.reason);
    QStringList failures;
    if (done.result != 1) failures << st.lastFailure;
    failures << st.pendingDocFailures;
    st.pendingDocFailures.clear();
    if (!st.pendingTold) return st.lastWriteResult;
    // The workspace's own saves (the auto-save, the save at the end) tell a failure once:
    // the next save that fails again says nothing until one has succeeded.
    if (failures.isEmpty()) {
        st.failureTold = false;
    } else if (!st.failureTold) {
        st.failureTold = true;
        Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), failures.join(QStringLiteral("\n\n")));
    }
    return st.lastWriteResult;
}

QString Brevane::WorkspaceSaveFailure() const {
    return workspaceState ? workspaceState->lastFailure : QString();
}

void Brevane::EndWorkspaceWrite() {
    if (workspaceState && workspaceState->pendingWrite.valid()) workspaceState->pendingWrite.wait();
}

void Brevane::SaveWorkspace() {
    // Without the program's folder there is no user folder to save into.
    if (appDir.isEmpty()) {
        WaitWorkspaceSaved();
        StateOf(workspaceState).lastWriteResult = -1;
        return;
    }
    SaveWorkspaceTo(WorkspaceFilePath(), true);
}

void Brevane::SaveWorkspaceTo(const QString& target, bool tellFailure) {
    // The files of the previous save are complete before they are written again.
    WaitWorkspaceSaved();
    WorkspaceState& st = StateOf(workspaceState);
    QStringList docFailures;

    const QString iniPath = QFileInfo(target).absoluteFilePath();
    const QString folder = QFileInfo(iniPath).absolutePath();
    WorkspaceFile save;
    // A profile's files are named after its whole file name; the workspace of the user
    // folder keeps the plain names. Either way a file of that name that another
    // workspace, profile or the user has is not written over: the name moves on.
    if (appDir.isEmpty() || QDir::cleanPath(iniPath) != QFileInfo(WorkspaceFilePath()).absoluteFilePath())
        save.SetFilePrefix(WorkspaceFile::ProfilePrefix(iniPath));
    save.KeepFilesOfOthers(iniPath);
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    save.SetHead(uint(mdiArea->windowState()), int(windows.size()));

    QMdiSubWindow* active = mdiArea->activeSubWindow();
    for (int n = 0; n < windows.size(); ++n) {
        QWidget* widget = windows[n]->widget();
        WorkspaceChild c;
        c.index = n;
        if (auto* child = qobject_cast<MapChild*>(widget)) {
            const QStringList list = WorkspaceMapList(child, n, folder, save, &c.mapViews);
            const QString name = child->accessibleName();
            c.admin = save.MapListPath(folder, name, n);
            save.AddMapList(c.admin, list);

            // A window without a main map has nothing to reopen; the others are saved.
            TObj* main = child->adminMaps->GetMainMap();
            TParamMap* param = QAdminMaps::GetParamMap(main);
            if (!main || !param) continue;
            // The shown layer and object codes of the main map, which the restore gives
            // back to the main map, whichever map of the window is active.
            for (const std::string& code : ShownLayerCodes(main))
                c.codes.append(FromCp1251(code));
            c.transp = 255;
            c.fileName = name;
            if (main->Type == kObjVectorMap) {
                auto* m = static_cast<TMap*>(main);
                if (m->Style) c.transp = m->Style->Opacity();
                c.bview = main->Visible == 1;
                c.fileName = PathText(m->GetFileName());
            } else if (main->Type == kObjRegion) {
                auto* r = static_cast<TReg*>(main);
                c.transp = r->Style.Opacity();
                c.bview = main->Visible == 1;
                c.fileName = PathText(r->GetFileName());
            }
            const TRectD& v = param->VisibleRect;
            const TRectD& o = param->OffsetRect;
            const QRectF view = child->GetVisibleSceneRect();
            const double bound[4] = {v.x1, v.x2, v.y1, v.y2};
            const double offset[4] = {o.x1, o.x2, o.y1, o.y2};
            const double rect[4] = {view.left(), view.left() + view.width(), view.top(),
                                    view.top() + view.height()};
            std::copy(bound, bound + 4, c.boundWind);
            std::copy(offset, offset + 4, c.boundWindP);
            std::copy(rect, rect + 4, c.rectw);
            c.size = windows[n]->size();
            c.pos = windows[n]->pos();
            c.type = QStringLiteral("map");
            c.scaleNav = child->adminMaps->navScale;
            c.windowState = uint(windows[n]->windowState());
            c.activ = windows[n] == active;
            save.SetChild(c);
        } else if (auto* doc = qobject_cast<TextChild*>(widget)) {
            const QString file = doc->accessibleName();
            if (file.isEmpty()) continue;
            c.type = QStringLiteral("doc");
            c.fileName = file;
            save.SetChild(c);
            // Only a changed document is written back: an unchanged one is already its file.
            // One that cannot be written is told with the save.
            QString failure;
            if (doc->document()->isModified() && !doc->SaveFile(file, &failure)) docFailures << failure;
        }
    }

    auto posY = [](QDockWidget* dock) { return dock->pos().y() > 0; };
    WorkspaceDocks docks;
    docks.showLayers = posY(layersDock);
    docks.showWindowLayers = posY(mapListDock);
    docks.showNavigator = posY(navigatorDock);
    docks.showSpecsituation = posY(specSituationDock);
    docks.checkLayers = ui.layersAct->isChecked();
    docks.checkWindowLayers = ui.windowLayersAct->isChecked();
    docks.checkNavigator = ui.navigatorAct->isChecked();
    docks.checkSpecsituation = ui.specSituationAct->isChecked();
    docks.showEditBar = ui.objectEditorAct->isChecked();
    docks.showEditItemsBar = ui.editItemsAct->isChecked();
    // The names this ini has given stay its own: a save names its files again under the
    // same names, and removes none of them, for a copy of the ini may still name them.
    save.RecordOwnFiles();
    save.SetTail(docks);

    // Encoding the images is the slow part: it runs beside the event loop on copies that
    // share the pixels, and the files become the workspace together. A failure of the
    // workspace's own save is taken (and told) on the GUI thread as soon as it is known.
    const quint64 number = ++st.saves;
    st.pendingNumber = number;
    st.pendingIni = iniPath;
    st.pendingTold = tellFailure;
    if (tellFailure) {
        st.pendingDocFailures = docFailures;
    } else if (!docFailures.isEmpty()) {
        Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), docFailures.join(QStringLiteral("\n\n")));
    }
    const bool docFailed = !docFailures.isEmpty();
    st.pendingWrite = std::async(std::launch::async, [this, save = std::move(save), iniPath, number, tellFailure,
                                                      docFailed] {
        WorkspaceWrite done;
        done.result = save.Write(iniPath, kSavedImageQuality, &done.file, &done.reason);
        // The main window waits for this write before it goes (EndWorkspaceWrite).
        if (tellFailure && (done.result != 1 || docFailed))
            QMetaObject::invokeMethod(
                this,
                [this, number] {
                    WorkspaceState& state = StateOf(workspaceState);
                    if (state.pendingNumber == number && state.pendingWrite.valid()) WaitWorkspaceSaved();
                },
                Qt::QueuedConnection);
        return done;
    });
}

void Brevane::AutoSaveProcess() {
    if (autoSaveTimer.isActive()) autoSaveTimer.stop();
    SaveWorkspace();
    const double minutes = resourceStore ? resourceStore->ReadOption("SaveTimer", 15.0f) : 15.0;
    autoSaveTimer.start(WorkspaceFile::AutoSaveIntervalMs(minutes));
}

void Brevane::saveOptions() {
    // Both dialogs start at the profile last loaded or saved, else in the folder of the
    // maps: never in whatever folder the program happened to be started from.
    const QString name = Prompter()->SaveFileName(
        tr("Сохранить файл как"),
        StartOfFileDialog(QSettings(settingsPath, QSettings::IniFormat), kNameProfile),
        tr("Файл профиля карты ") + QStringLiteral("(*.ini)"));
    if (name.isEmpty()) return;
    // Not over a file a window shows (a member of a map set, a region's passport, a
    // raster's world file...): the map would no longer open.
    MapChild* active = activeMapChild();
    if (const int refused = active ? active->RefuseWritingOver(name) : RefuseWritingOverShownSet(name)) {
        Prompter()->Message(TUserPrompter::Icon::Critical, tr("ТЕРВАН"), ShownSetRefusalText(refused, name));
        return;
    }
    // The profile is written into the file chosen, and the user learns when it was not:
    // which file and why (the profile written before stays as it was).
    SaveWorkspaceTo(name, false);
    if (WaitWorkspaceSaved() != 1) {
        Prompter()->Message(TUserPrompter::Icon::Critical, tr("ТЕРВАН"), WorkspaceSaveFailure());
        return;
    }
    RememberProfile(settingsPath, name);
}

void Brevane::loadOptions() {
    const QString name = Prompter()->OpenFileName(
        tr("Открыть  файл"), StartOfFileDialog(QSettings(settingsPath, QSettings::IniFormat), kNameProfile),
        tr("Файл профиля карты ") + QStringLiteral("(*.ini);;") + tr("Все файлы") + QStringLiteral("(*.*)"));
    if (name.isEmpty()) return;
    RememberProfile(settingsPath, name);
    RestoreWorkspace(name, true);
}

void Brevane::readMapSettings() {
    // What a first save of the workspace or of a profile cut by a kill left in the user's
    // folder is reached by no reading (the files were never in place): it goes now.
    if (!appDir.isEmpty()) {
        QString told;
        RecoveredWhole(RecoverUnreachedWrites(QFileInfo(WorkspaceFilePath()).absolutePath()), &told);
        if (!told.isEmpty()) Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), told);
    }
    if (!RestoreWorkspace(WorkspaceFilePath())) ClearMtrSettings();
}

bool Brevane::RestoreWorkspace(const QString& fileName, bool tellNothing) {
    WorkspaceState& st = StateOf(workspaceState);
    if (st.restoring) return false;
    // A save of the workspace (or of a profile) cut between its renames by a kill is
    // undone before anything of it is read: the ini and the map lists it names come from
    // one save.
    QString told;
    const bool whole = RecoveredWhole(RecoverGroupWrites(fileName), &told);
    if (!whole) told += QStringLiteral("\n") + fileName;
    if (!told.isEmpty()) Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), told);
    if (!whole) return false;
    const QString notLoaded = tr("Настройки программы не загружены из файла ") + fileName;
    const QString noWindows = tr("в файле нет сохраненных окон");
    WorkspacePlan plan;
    QString reason;
    if (WorkspaceFile::ReadPlan(fileName, &plan, &reason) == 0) {
        // A file that is no workspace is told; one without windows only when the user chose it.
        if (reason.isEmpty() && tellNothing)
            reason = QFileInfo::exists(fileName) ? noWindows : tr("файл не найден");
        if (!reason.isEmpty())
            Prompter()->Message(TUserPrompter::Icon::Critical, tr("ТЕРВАН"), notLoaded + QStringLiteral("\n") + reason);
        return false;
    }

    // A window whose list cannot be read is left out and told, with the others in one
    // box; the others come back.
    QStringList lost;
    QVector<RestoreJob> jobs;
    for (const WorkspaceChild& c : plan.children) {
        RestoreJob job;
        job.child = c;
        if (c.type == QLatin1String("doc")) {
            if (!c.fileName.isEmpty()) jobs.append(job);
            continue;
        }
        if (c.type != QLatin1String("map")) continue;
        if (c.admin.isEmpty()) {
            lost << tr("окно карты %1: список карт не назван").arg(c.fileName);
            continue;
        }
        if (WorkspaceFile::ReadMapList(c.admin, &job.list, &reason) < 0) {
            lost << tr("окно карты %1: список карт %2 - %3").arg(c.fileName, c.admin, reason);
            continue;
        }
        for (int at = 0; at + WorkspaceFile::kGroupSize <= job.list.size(); at += WorkspaceFile::kGroupSize) {
            if (job.list[at] == QLatin1String("main_map")) {
                job.mainEntry = at;
                break;
            }
            if (job.list[at] == QLatin1String("img_map") && job.rasterEntry < 0 &&
                !job.list[at + 1].isEmpty())
                job.rasterEntry = at;
        }
        // A whole list without a map that opens a window (a window of a user map alone)
        // names no window to reopen.
        if (job.mainEntry >= 0 || job.rasterEntry >= 0) jobs.append(job);
    }
    if (!lost.isEmpty()) {
        const QString head = jobs.isEmpty() ? notLoaded : tr("Не все окна восстановлены из файла ") + fileName;
        Prompter()->Message(TUserPrompter::Icon::Critical, tr("ТЕРВАН"),
                            head + QStringLiteral(":\n") + lost.join(QStringLiteral("\n")));
    } else if (jobs.isEmpty() && tellNothing) {
        Prompter()->Message(TUserPrompter::Icon::Critical, tr("ТЕРВАН"), notLoaded + QStringLiteral("\n") + noWindows);
    }
    if (jobs.isEmpty()) return false;

    // A restore replaces the windows it restores: an open window showing the file of a
    // saved one closes first, so no map or document comes up twice. A changed document
    // stays as it is, with its changes, and is not opened again; nor is a window that
    // refuses to close.
    auto fileOf = [](const RestoreJob& job) {
        const QString file = job.child.type == QLatin1String("doc") ? job.child.fileName
                             : job.mainEntry >= 0                     ? job.list[job.mainEntry + 1]
                                                                      : job.list[job.rasterEntry + 1];
        return QFileInfo(file).canonicalFilePath();
    };
    QSet<QString> restored;
    for (const RestoreJob& job : jobs)
        if (const QString file = fileOf(job); !file.isEmpty()) restored.insert(file);
    QSet<QString> kept;
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        QWidget* widget = sub->widget();
        const QString name = widget ? widget->accessibleName() : QString();
        if (name.isEmpty() || !restored.contains(name)) continue;
        auto* doc = qobject_cast<TextChild*>(widget);
        if ((doc && doc->document()->isModified()) || !sub->close()) {
            kept.insert(name);
            continue;
        }
        if (mdiArea->subWindowList().contains(sub)) mdiArea->removeSubWindow(sub);
        sub->deleteLater();
    }
    if (!kept.isEmpty())
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                                  [&](const RestoreJob& job) { return kept.contains(fileOf(job)); }),
                   jobs.end());
    if (jobs.isEmpty()) return false;

    st.jobs = jobs;
    st.docks = plan.docks;
    st.matrices = SelectMtrFiles(settingsPath, QStringLiteral("NameMtr"), MtrFileFilter(), false);
    st.toActivate = QSettings(settingsPath, QSettings::IniFormat)
                        .value(QStringLiteral("NameMap"), QStringLiteral("NoMap"))
                        .toString();
    st.scrolls.clear();
    st.matricesTold.clear();
    st.activeWindow = nullptr;
    st.restoring = true;
    ContinueRestore();
    return true;
}

void Brevane::ContinueRestore() {
    WorkspaceState& st = StateOf(workspaceState);
    while (!st.jobs.isEmpty()) {
        RestoreJob job = st.jobs.takeFirst();
        if (job.child.type == QLatin1String("doc")) {
            RestoreDocument(job.child.fileName);
            continue;
        }
        if (job.inWindow) {
            if (!job.window) continue;  // the window has gone
            if (job.addedEntry < 0) {
                ArrangeRestoredWindow(job.window, job);
                updateTask();
                continue;
            }
        } else if (job.mainEntry < 0) {
            // A raster window needs no load thread: its image is its only map.
            RestoreRastrWindow(job.list[job.rasterEntry + 1]);
            continue;
        }
        // One load at a time: the next starts when this one's window is built, so no
        // load replaces another whose map has not been taken yet.
        const QString file = job.list[job.inWindow ? job.addedEntry + 1 : job.mainEntry + 1];
        st.current = job;
        st.currentThread = nullptr;
        progressBar->show();
        StartMapLoad(file, job.inWindow ? QStringList() : st.matrices, true, false);
        if (loadThread && loadThread->FileName == file) {
            st.currentThread = loadThread;
            return;
        }
        // The passport could not be read (it was reported): on to the next window.
        progressBar->hide();
    }
    FinishRestore();
}

void Brevane::threadLoad_save() {
    WorkspaceState& st = StateOf(workspaceState);
    auto* thread = dynamic_cast<MyThreadLoadW*>(sender());
    if (!thread || thread != st.currentThread) {
        updateMenus();
        return;
    }
    st.currentThread = nullptr;
    if (thread != loadThread) {
        // Another load took its place before its map was taken: that window is lost,
        // and the rest of the restore would only replace the other load in turn.
        st.jobs.clear();
        FinishRestore();
        return;
    }
    thread->wait();
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    std::unique_ptr<TObj> map;
    if (thread->Result >= 0) map = thread->TakeLoadedMap();
    const QString file = thread->FileName;
    const QStringList matrices = thread->MatrixNames;
    const int result = thread->Result;
    loadThread = nullptr;
    thread->deleteLater();
    if (st.current.inWindow) {
        // A map the window held besides its main map, added to it again.
        if (!map)
            ReportFailedLoad(file, result);
        else if (st.current.window)
            AddRestoredMap(st.current.window, file, map.release());
    } else if (map) {
        const RestoreJob& job = st.current;
        MapChild* child = RestoreMapWindow(job.child, job.list[job.mainEntry + 2],
                                           job.list[job.mainEntry + 3], file, matrices, map.release());
        // The text and picture items from the window's legend file.
        const QString legend = job.list[job.mainEntry + 4];
        if (child && !legend.isEmpty() && legend != QLatin1String(WorkspaceFile::kUnName)) {
            child->prompter = Prompter();
            child->OpenGraphicReport(legend);
        }
        // The rasters and photos that lay over the map, by their world or transform files,
        // and the user maps opened into the window.
        for (int at = 0; child && at + WorkspaceFile::kGroupSize <= job.list.size();
             at += WorkspaceFile::kGroupSize) {
            const QString& kind = job.list[at];
            const QString& entry = job.list[at + 1];
            if (entry.isEmpty()) continue;
            if (kind == QLatin1String("img_map")) {
                child->prompter = Prompter();
                child->LoadGeoImage(entry);
            } else if (kind == QLatin1String("user_map") && !NamesOperationalMap(entry)) {
                child->prompter = Prompter();
                OpenUserMapInWindow(entry, child);
            }
        }
        // The regions and sheets added to the window are loaded next, one at a time, each
        // into this window; then the window's maps take their saved order and look.
        QVector<RestoreJob> added;
        for (int at = 0; child && at + WorkspaceFile::kGroupSize <= job.list.size(); at += WorkspaceFile::kGroupSize) {
            if (job.list[at] != QLatin1String("map") || job.list[at + 1].isEmpty()) continue;
            RestoreJob step = job;
            step.inWindow = true;
            step.window = child;
            step.addedEntry = at;
            added.append(step);
        }
        if (!added.isEmpty()) {
            RestoreJob arrange = job;
            arrange.inWindow = true;
            arrange.window = child;
            const TParamMap* main = child->adminMaps->GetMainParamMap();
            arrange.pixelsPerUnit = main ? main->PixelsPerUnit : 0.0;
            added.append(arrange);
            st.jobs = added + st.jobs;
        }
    }
    progressBar->hide();
    ContinueRestore();
}

void Brevane::AddRestoredMap(MapChild* child, const QString& fileName, TObj* loaded) {
    std::unique_ptr<TObj> map(loaded);
    // A map is added over the window's active region, as "Карту..." adds it; a
    // user map opened into the window may have taken the active mark from the main map.
    QAdminMaps* maps = child->adminMaps;
    TObj* active = maps->GetActiveMap();
    if (!active || active->Type != kObjRegion) {
        TObj* main = maps->GetMainMap();
        if (main && main->Type == kObjRegion) {
            if (active) SetMapActive(active, false);
            SetMapActive(main, true);
        }
    }
    active = maps->GetActiveMap();
    int rc = kErrOpenFile;
    if (active && active->Type == kObjRegion) rc = child->AddLoadedMap(fileName, map.get(), progressBar);
    TellWriteFailures(child);
    if (rc == 1) {
        map.release();
        return;
    }
    Prompter()->Message(TUserPrompter::Icon::Critical, tr("ТЕРВАН"),
                        tr("Карта не загружена: ") + fileName + QStringLiteral("\n") + GetErrorText(rc));
}

MapChild* Brevane::RestoreMapWindow(const WorkspaceChild& c, const QString& image, const QString& navImage,
                                    const QString& fileName, const QStringList& matrices, TObj* map) {
    WorkspaceState& st = StateOf(workspaceState);
    TParamMap* param = QAdminMaps::GetParamMap(map);
    TMapStyle* style = nullptr;
    if (map->Type == kObjRegion)
        style = &static_cast<TReg*>(map)->Style;
    else if (map->Type == kObjVectorMap)
        style = static_cast<TMap*>(map)->Style;
    if (!param || !style) {
        delete map;
        return nullptr;
    }
    MapChild* child = CreateMapChild();
    if (!child) {
        delete map;
        return nullptr;
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) PlaceSubWindow(sub, c);
    child->adminMaps->navScale = c.scaleNav;
    child->SetCurrentFile(fileName);
    mapFileName = fileName;
    style->Opacity() = uint8_t(c.transp & 0xFF);
    map->Visible = c.bview ? 1 : 0;
    // The layers and objects shown when the workspace was saved, before the map is drawn.
    std::vector<std::string> codes;
    for (const QString& code : c.codes) codes.push_back(ToCp1251(code));
    ShowLayerCodes(map, codes);
    param->VisibleRect = TRectD(c.boundWind[0], c.boundWind[2], c.boundWind[1], c.boundWind[3]);
    param->OffsetRect = TRectD(c.boundWindP[0], c.boundWindP[2], c.boundWindP[1], c.boundWindP[3]);
    param->Flags |= kParamMainMap;
    const int ellipsoid = param->Ellipsoid;

    progressBar->setFormat(tr("Отображение... %p%"));
    progressBar->show();
    const int shown = child->LoadMap(fileName, map, progressBar, image, navImage, true, 1);
    TellWriteFailures(child);
    if (shown != 1) {
        // Nothing to show: the map is not kept, nor an empty window.
        delete map;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
            mdiArea->removeSubWindow(sub);
            sub->deleteLater();
        }
        return nullptr;
    }
    child->setWindowTitle(tr("Окно Карты") + fileName);
    child->setAccessibleName(QFileInfo(fileName).canonicalFilePath());
    ui.statusBar->showMessage(tr("Карта загружена"), 2000);
    child->setCoordMode(ModeCoord::GeoSK42);
    child->refEllipsoid = ellipsoid;
    QStringList refused;
    if (!matrices.isEmpty() && child->LoadMatrices(matrices, &refused) < 0)
        ui.statusBar->showMessage(tr("Матрица не загружена"), 2000);
    // A remembered matrix gone since is noted in the status bar, and a file that is no
    // matrix passed over, as before; what lies at its name and is no file (a folder, a
    // pipe) is told with why, as "Открыть  матрицы..." tells it, once in the restore.
    QStringList tell;
    for (const QString& entry : refused) {
        const QFileInfo info(entry.section(QLatin1Char('\t'), 0, 0));
        if (info.exists() && !info.isFile() && !st.matricesTold.contains(entry)) tell << entry;
    }
    st.matricesTold << tell;
    if (!tell.isEmpty())
        Prompter()->Message(
            TUserPrompter::Icon::Warning, tr("ТЕРВАН"),
            tr("Матрица не загружена") + QStringLiteral(":\n") +
                tell.join(QLatin1Char('\n')).replace(QLatin1Char('\t'), QStringLiteral("\n")));
    child->show();
    if (mdiArea->activeSubWindow() == child->parentWidget()) ShowReadOnlyNote(child);
    const QPoint scroll(int(c.rectw[0]), int(c.rectw[2]));
    child->horizontalScrollBar()->setValue(scroll.x());
    child->verticalScrollBar()->setValue(scroll.y());
    st.scrolls.append({QPointer<MapChild>(child), scroll});
    if (c.activ) {
        st.toActivate = fileName;
        st.activeWindow = qobject_cast<QMdiSubWindow*>(child->parentWidget());
    }
    return child;
}

void Brevane::RestoreRastrWindow(const QString& fileName) {
    MapChild* child = CreateMapChild();
    if (!child) return;
    child->prompter = Prompter();
    if (!child->OpenRastrForBinding(fileName, resourceStore)) {
        // The image was reported; no empty window stands for it.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
            mdiArea->removeSubWindow(sub);
            sub->deleteLater();
        }
        return;
    }
    ShowRastrWindow(child, fileName);
}

void Brevane::RestoreDocument(const QString& fileName) {
    TextChild* child = CreateTextChild();
    if (!child->LoadFile(fileName)) {
        // The file was reported unreadable: no window stands for it.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
            mdiArea->removeSubWindow(sub);
            sub->deleteLater();
        }
        return;
    }
    child->setAccessibleName(QFileInfo(fileName).canonicalFilePath());
    child->setWindowTitle(tr("Окно Документа") + fileName);
    child->show();
}

void Brevane::FinishRestore() {
    WorkspaceState& st = StateOf(workspaceState);
    st.restoring = false;
    QMdiSubWindow* sub = st.activeWindow ? st.activeWindow.data() : FindMapWindow(st.toActivate);
    st.activeWindow = nullptr;
    if (sub) mdiArea->setActiveSubWindow(sub);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const auto& [child, scroll] : st.scrolls) {
        if (!child) continue;
        child->horizontalScrollBar()->setValue(scroll.x());
        child->verticalScrollBar()->setValue(scroll.y());
    }
    st.scrolls.clear();
    // A restore that made a map window asks the exchange server for the shared user map.
    bool mapWindow = false;
    for (QMdiSubWindow* w : mdiArea->subWindowList())
        if (qobject_cast<MapChild*>(w->widget())) mapWindow = true;
    if (mapWindow && NetworkModule::Instance()->GetMode() == 1)
        NetworkModule::Instance()->RequestNetworkUserMap();
    if (sub) {
        const WorkspaceDocks& d = st.docks;
        bool raise[4] = {};  // layers, map list, navigator, tactical situation
        if (d.checkLayers) {
            ui.layersAct->setEnabled(true);
            ui.layersAct->setChecked(true);
            layers(true);
            raise[0] = d.showLayers;
        }
        if (d.checkWindowLayers) {
            ui.windowLayersAct->setEnabled(true);
            ui.windowLayersAct->setChecked(true);
            windowLayers(true);
            raise[1] = d.showWindowLayers;
        }
        if (d.checkNavigator) {
            ui.navigatorAct->setEnabled(true);
            ui.navigatorAct->setChecked(true);
            navigator(true);
            raise[2] = d.showNavigator;
        }
        if (d.checkSpecsituation) {
            specSituation(true);
            raise[3] = d.showSpecsituation;
        }
        if (d.showEditBar) {
            ui.objectEditorAct->setChecked(true);
            ui.objectEditorToolBar->show();
        }
        if (d.showEditItemsBar) {
            ui.editItemsAct->setChecked(true);
            ui.editItemsToolBar->show();
        }
        // The layers dock ends on top of a stack of docks.
        QDockWidget* order[4] = {specSituationDock, navigatorDock, mapListDock, layersDock};
        const bool raised[4] = {raise[3], raise[2], raise[1], raise[0]};
        for (int i = 0; i < 4; ++i)
            if (raised[i]) order[i]->raise();
    }
    updateMenus();
}
