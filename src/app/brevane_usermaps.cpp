// The main window's user-map commands: opening a user map into the active map window in
// place of the one it shows, adding one beside those it shows, and creating a new user
// map file set from a region passport or from the window's main map.

#include <QFile>
#include <QFileInfo>
#include <vector>

#include "app/brevane.h"
#include "inspect/dialoglayer.h"
#include "inspect/layerexchange.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/loadmap.h"
#include "model/sheetshortfall.h"
#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tsethold.h"
#include "model/tuserprompter.h"
#include "model/userfiles.h"
#include "tactical/tcreatusermap.h"

namespace {

const char* const kNameUser = "NameUser";
const char* const kNameAddUserMap = "NameAddUserMap";

QString UserMapFileFilter() {
    return Brevane::tr("Пользовательские карты ОТО ") + QStringLiteral("(*.ppc *.PPC)") + QStringLiteral(";;") +
           Brevane::tr("Карты пользовательских данных ") + QStringLiteral("(*.pvc *.PVC)");
}

QString NewUserMapFilter() {
    return Brevane::tr("Пользовательские карты ОТО ") + QStringLiteral("(*.ppc);;") +
           Brevane::tr("Карты пользовательских данных ") + QStringLiteral("(*.pvc)");
}

}  // namespace

int Brevane::OpenUserMapInWindow(QString fileName, MapChild* window, const std::function<QString()>& unmake) {
    if (!window) return kErrOpenFile;
    const bool madeNow = bool(unmake);
    // A map just made is unmade before its failure is told, so that the folder is as it
    // was while the box is open; what could not be put back is told with it.
    auto critical = [this, &unmake](QString text) {
        if (unmake)
            if (const QString left = unmake(); !left.isEmpty())
                text += QStringLiteral("\n") + tr("Файлы пользовательской карты не восстановлены: ") + left;
        Prompter()->Message(TUserPrompter::Icon::Critical, QString(), text);
    };
    if (NeedsTacticalSignSet(fileName)) {
        QString missing;
        if (const int rc = LoadTacticalSignSet(resourceStore, &missing); rc < 0) {
            critical(missing);
            return rc;
        }
    }
    const std::string path = QFile::encodeName(fileName).toStdString();
    const int rc = window->OpenUserMap(fileName, resourceStore, progressBar);
    // What the opening of a set that did not open met (a member at whose name lies a
    // folder or a pipe) is told in the box of its failure, unless its damage is told file
    // by file; a map that opened tells it on its own.
    QStringList met;
    if (rc < 0) {
        met = window->TakeWriteFailures();
        met.removeDuplicates();
    } else {
        TellWriteFailures(window);
    }
    if (rc < 0 || (rc == 0 && madeNow)) {
        // A damaged set is told file by file, with what could be read of it; other
        // failures by their code, and a map just made with its file as well.
        QStringList lines = DamagedSetLines(path, true);
        if (lines.isEmpty() && !madeNow) {
            critical((QStringList{GetErrorText(rc)} + met).join(QStringLiteral("\n")));
            return rc;
        }
        if (lines.isEmpty()) {
            const QString reason = GetErrorText(rc == 0 ? int(kErrNoGeoObjects) : rc);
            lines << (reason.isEmpty() ? tr("код ошибки %1").arg(rc) : reason) << met;
        }
        lines.prepend(tr("Пользовательская карта не загружена: ") + fileName);
        critical(lines.join(QStringLiteral("\n")));
        return rc;
    }
    if (TObj* user = window->adminMaps->GetUserMap()) FillLayersDock(user);
    // A set read in part (records cut off its records file, blocks beyond the end of
    // the metric or characteristics) shows what was read whole; the user is told which
    // files are damaged and how much is missing, as for a sheet.
    for (TObj* m : window->adminMaps->maps) {
        const auto* opened = dynamic_cast<const TF20Map*>(m);
        if (!opened || opened->GetFileName() != path) continue;
        if (opened->UnreadObjects <= 0 && opened->BareObjects <= 0) break;
        const QStringList lines =
            SetDamageLines(CheckSheetFiles(path), true) + SheetShortfallLines(*opened, QString());
        Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"),
                            fileName + QStringLiteral("\n") + lines.join(QStringLiteral("\n")));
        break;
    }
    return rc;
}

bool Brevane::KeepUserMap(TObj* map) {
    TLayerExchange exchange(Prompter());
    return exchange.KeepChanges(map);
}

bool Brevane::KeepUserMapsOf(MapChild* window) {
    if (!window) return true;
    const std::vector<TObj*> maps(window->adminMaps->maps.begin(), window->adminMaps->maps.end());
    for (TObj* map : maps)
        if (!KeepUserMap(map)) return false;
    return true;
}

void Brevane::openUserMap(QString fileName) { ReplaceUserMap(fileName, true); }

int Brevane::ReplaceUserMap(QString fileName, bool ask, const std::function<QString()>& unmake) {
    MapChild* child = activeMapChild();
    if (!child) return 0;
    if (fileName.isEmpty()) fileName = GetRememberedFileName(settingsPath, kNameUser, UserMapFileFilter(), true, true);
    if (fileName.isEmpty()) {
        Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), tr("Нет пользовательских данных "));
        return 0;
    }

    // The new map is opened first; the one it replaces goes only once the new one is
    // shown, so a failed open loses nothing. While it is opened the old map answers to
    // no file name, so the same file can be opened again in its place. Objects the old
    // map's files do not hold are asked about before anything is opened. The map
    // replaced is the user map of files the window shows: its operational map, which
    // holds the exchange server's objects, stays.
    auto* old = dynamic_cast<TF20Map*>(child->adminMaps->GetFileUserMap());
    if (old && ask && !KeepUserMap(old)) return 0;
    const std::string oldName = old ? old->GetFileName() : std::string();
    if (old) old->SetFileName(std::string());
    const int rc = OpenUserMapInWindow(fileName, child, unmake);
    if (old) old->SetFileName(oldName);
    if (old && rc > 0) {
        child->DropEntriesOf({old});
        if (layerDialog) layerDialog->RemoveMapEntries(old);
        const int index = child->adminMaps->IndexOfMap(old);
        if (index >= 0) child->adminMaps->RemoveMap(index);
        child->adminMaps->RecalcExtents();
        if (TObj* user = child->adminMaps->GetUserMap()) FillLayersDock(user);
        child->RefreshMap();
    }
    // A user map that takes no edit says why, as a sheet does.
    if (rc > 0) ShowReadOnlyNote(child);
    updateTask();
    updateMenus();
    return rc;
}

void Brevane::addUserMap() {
    MapChild* child = activeMapChild();
    if (!child) return;
    const QString fileName = GetRememberedFileName(settingsPath, kNameAddUserMap, UserMapFileFilter(), true, true);
    if (fileName.isEmpty()) {
        Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), tr("Нет пользовательских данных "));
        return;
    }
    if (OpenUserMapInWindow(fileName, child) > 0) ShowReadOnlyNote(child);
    updateTask();
    updateMenus();
}

void Brevane::createUserMap() {
    QString name;
    bool made = false;
    // The files of the set as they were, put back when the new map does not open.
    TFilesBefore before;
    if (MapChild* child = activeMapChild()) {
        // The set is made over the area of a region passport: a window of a sheet (or
        // of a photo) has none to give, and the user is told so before anything is asked.
        const TObj* main = child->adminMaps->GetMainMap();
        if (!main || main->Type != kObjRegion) {
            Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"),
                                tr("Не выполнено\nПользовательская карта создается по паспорту района: "
                                   "откройте район в окне карты"));
            return;
        }
        // The new map replaces the one the window shows: what that one holds unsaved is
        // asked about before a set is made.
        if (!KeepUserMap(child->adminMaps->GetFileUserMap())) return;
        // The window asks through the main window's prompter for this command.
        TUserPrompter* own = child->prompter;
        if (!own) child->prompter = Prompter();
        made = child->CreateUserMapFromWindow(name, &before);
        child->prompter = own;
    } else {
        const QString passport = Prompter()->OpenFileName(tr("Открыть паспорт района топоосновы "), appDir,
                                                          tr("Файл паспорта района ") + QStringLiteral(" (*.rag)"));
        if (passport.isEmpty()) return;
        // The question before a replacement names the files of the set the name gives;
        // none for a set that a map holds, which the writer refuses.
        const auto filesOf = [](const QString& chosen) {
            const QStringList files = TCreatUserMap::SetFilesOf(chosen, QStringLiteral("ppc"));
            if (files.isEmpty() || TSetHold::RefuseReplacing(QFile::encodeName(files[1]).toStdString(), nullptr) != 0)
                return QStringList();
            return files;
        };
        QStringList agreed;
        name = Prompter()->SaveFileNameOf(tr("Сохранить пользовательскую карту как..."), QFileInfo(passport).path(),
                                          NewUserMapFilter(), filesOf, &agreed);
        if (name.isEmpty()) return;
        // Not over a set that a map holds: the writer asks the hold on the name it writes.
        TCreatUserMap creator(Prompter());
        creator.AgreeToReplace(agreed);
        made = creator.CreateFiles(passport, name, 5, 1, 3);
    }
    if (!made) return;
    MapChild* child = activeMapChild();
    // A map that does not open is not left behind: the set is put back as it was.
    const int opened =
        ReplaceUserMap(name, false, [&before, child, &name] { return before.PutBack(child->OwnUserMapHold(name)); });
    if (opened <= 0) return;
    // A new user map holds only its frame's layer: that layer takes the signs, so it is
    // the active one from the start, as the layers dock shows.
    auto* user = child ? dynamic_cast<TMap*>(child->adminMaps->GetFileUserMap()) : nullptr;
    if (!user || user->GetActivePlane()) return;
    if (TPlane* plane = user->FindPlaneByCodeLetter("1")) {
        plane->SetActive(true);
        FillLayersDock(user);
    }
}

void Brevane::loadNetworkUserMap(QString fname) { openUserMap(fname); }
