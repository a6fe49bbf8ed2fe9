// User maps that did not exist before, made by a map window: a user-map file set beside
// a shown map, opened as a memory-only map (the landing-site search writes there); the
// memory-only operational map over the main map's area (the network slots use it); and
// a file set over the region of the window's main map (the main window's command).

#include <QFileInfo>
#include <QGraphicsScene>
#include <QProgressBar>
#include <memory>

#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tf20map.h"
#include "model/tfilef20s_v6.h"
#include "model/tmapstyle.h"
#include "model/totomap.h"
#include "model/totoobj.h"
#include "model/tparammap.h"
#include "model/tpasportreg0.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tsethold.h"
#include "model/userfiles.h"
#include "model/ui/tdialogprompter.h"
#include "tactical/tcreatusermap.h"

namespace {

// The window's prompter, or Qt's boxes over the window (kept in `boxes`).
TUserPrompter* PrompterOf(MapChild* window, std::unique_ptr<TDialogPrompter>& boxes) {
    if (window->prompter) return window->prompter;
    boxes = std::make_unique<TDialogPrompter>(window);
    return boxes.get();
}

QString FileOf(TObj* source) {
    if (auto* region = dynamic_cast<TReg*>(source))
        return QFile::decodeName(QByteArray::fromStdString(region->FileName));
    if (auto* map = dynamic_cast<TMap*>(source))
        return QFile::decodeName(QByteArray::fromStdString(map->GetFileName()));
    return QString();
}

QString BesidePath(const QString& file, const QString& extension) {
    const QFileInfo info(file);
    return info.path() + QLatin1Char('/') + info.baseName() + extension;
}

// The tactical sign set a tactical map is drawn with; false (with the message) when
// it cannot be had. The store is shared by every window and only grows: emptying its
// "LIBQOR" and "TABLIBQOR" sections to read them again would free library bytes that
// other windows draw with and a load thread reads without a lock, so what is there
// stays and what is missing is read.
bool LoadTacticalSet(TUserPrompter* ask, TResFStore* store) {
    if (store) {
        store->LoadOtoLibs();
        store->LoadOtoTexts();
    }
    if (store && store->Count("LIBQOR") > 0 && store->Count("TABLIBQOR") > 0) return true;
    ask->Message(TUserPrompter::Icon::Critical, QString(),
                 QStringLiteral("Не  найдена библиотека знаков ОТО  "));
    return false;
}

// Why a new user map of the window may not be written as `path`, or 0: not over a set
// that another window or program holds, nor over one of the window's own sheets; the
// window's own user map may be replaced. With `replaced`, the one user map the command
// replaces (the window's tactical user map, or none): a set another user map of the
// window shows is refused as shown here, for the new map would not open beside it.
int NewSetRefusal(const MapChild* window, const QString& path, const TObj* const* replaced = nullptr) {
    const std::string name = QFile::encodeName(path).toStdString();
    int refused = window->RefuseNewSet(path);
    TSetHold* own = window->OwnUserMapHold(path);
    if (refused == 0 && replaced && own) {
        const auto* map = dynamic_cast<const TF20Map*>(*replaced);
        if (!map || map->Hold.get() != own) refused = kErrMapShownHere;
    }
    if (refused == 0) refused = TSetHold::RefuseReplacing(name, own);
    return refused;
}

// Whether a new user map of the window may be written as `path` (NewSetRefusal); the
// refusal is told.
bool NewSetAllowed(const MapChild* window, TUserPrompter* ask, const QString& path,
                   const TObj* const* replaced = nullptr) {
    const int refused = NewSetRefusal(window, path, replaced);
    if (refused == 0) return true;
    ask->Message(TUserPrompter::Icon::Warning, QStringLiteral("ТЕРВАН"),
                 TCreatUserMap::RefusalText(refused, path));
    return false;
}

// The passport of the set a name chosen for a new user map of one kind gives: its own
// extension whatever was chosen (a tactical map is ".ppc" even when "x.pvc" was typed).
QString NewSetOfKind(const QString& chosen, bool tactical) {
    const QString extension = tactical ? QStringLiteral("ppc") : QStringLiteral("pvc");
    const QString derived = TCreatUserMap::DerivedName(chosen, extension);
    if (derived.isEmpty() || QFileInfo(derived).suffix().compare(extension, Qt::CaseInsensitive) == 0) return derived;
    const QString suffix = QFileInfo(derived).suffix();
    return derived.left(derived.size() - suffix.size()) + (suffix[0].isUpper() ? extension.toUpper() : extension);
}

// A copy of the main map's parameters for a map shown over it.
void TakeMainParam(TMap& map, const TParamMap& main) {
    *map.Param = main;
    map.Param->Flags &= uint8_t(~(kParamMainMap | kParamActiveMap));
}

}  // namespace

TF20Map* MapChild::CreateUserMapFile(TObj* source, bool tactical) {
    std::unique_ptr<TDialogPrompter> boxes;
    TUserPrompter* ask = PrompterOf(this, boxes);
    const QString sourceFile = FileOf(source);
    if (sourceFile.isEmpty()) return nullptr;
    QString path = BesidePath(sourceFile, tactical ? QStringLiteral(".ppc") : QStringLiteral(".pvc"));

    // A set that may not be replaced is refused before the user is asked whether to
    // replace it; the set writer asks the hold again on the name it writes.
    if (!NewSetAllowed(this, ask, path)) return nullptr;
    QStringList agreed;
    if (QFileInfo::exists(path)) {
        const int answer = ask->Choose(QStringLiteral("Подтвердите"),
                                       QStringLiteral("Файл %1 уже существует, заменить?").arg(path),
                                       {QStringLiteral("Да"), QStringLiteral("Нет")});
        if (answer != 0) {
            const QString filter = tactical ? tr("Пользовательские карты ОТО") + QStringLiteral("(*.ppc)")
                                            : tr("Карты пользовательских данных") + QStringLiteral("(*.pvc)");
            // The set is that of the name chosen, of this map's kind, whatever extension
            // was typed; the question before a replacement names its files.
            const auto filesOf = [this, tactical](const QString& chosen) {
                const QString set = NewSetOfKind(chosen, tactical);
                if (set.isEmpty() || NewSetRefusal(this, set) != 0) return QStringList();
                return TCreatUserMap::SetFilesOf(set, QString());
            };
            const QString chosen =
                ask->SaveFileNameOf(tr("Сохранить карту как..."), QFileInfo(sourceFile).path(), filter, filesOf, &agreed);
            path = NewSetOfKind(chosen, tactical);
            if (!chosen.isEmpty() && path.isEmpty()) {
                ask->Message(TUserPrompter::Icon::Warning, QStringLiteral("ТЕРВАН"), NoBaseNameText(chosen));
                return nullptr;
            }
        }
        if (path.isEmpty()) return nullptr;
        if (!NewSetAllowed(this, ask, path)) return nullptr;
    }

    TCreatUserMap creator(ask, OwnUserMapHold(path));
    creator.AgreeToReplace(agreed);
    if (!creator.CreateEmptyFiles(path, source, tactical, &path)) return nullptr;

    TResFStore* store = adminMaps->GetMainMapResources();
    const TParamMap* mainParam = adminMaps->GetMainParamMap();
    if (tactical && !LoadTacticalSet(ask, store)) return nullptr;
    if (!store || !mainParam) return nullptr;

    std::unique_ptr<TF20Map> map = tactical ? std::make_unique<TOtoMap>() : std::make_unique<TF20Map>();
    const std::string file = QFile::encodeName(path).toStdString();
    map->SetFileName(file);
    TFileF20S_v6 reader(file);
    if (reader.Open(file, *map) < 0) return nullptr;
    map->Style->Init(store);
    TakeMainParam(*map, *mainParam);
    map->Store = store;
    double meridian = mainParam->AxialMeridian;
    if (progressBar) progressBar->show();
    const int read = reader.ReadMap(file, *map, &meridian, true);
    if (read >= 1) TakeObjectsIntoMemory(*map);
    map->CloseFiles(true, false, false);

    TF20Map* shown = nullptr;
    if (read >= 1) {
        TF20Map* candidate = map.get();
        // From now on the map lives in memory only (and is shown as such).
        candidate->StorageFlags = MemoryOnlyMask;
        if (LoadMap(path, candidate, progressBar, QString(), QString(), true, 2) == 1) {
            map.release();
            shown = candidate;
        }
    }
    if (progressBar) progressBar->hide();
    scene->update();
    return shown;
}

TOtoMap* MapChild::CreateVirtMap(TObj* source, bool reloadSet) {
    const QString path = BesidePath(FileOf(source), QStringLiteral(".ppc"));
    TResFStore* store = adminMaps->GetMainMapResources();
    std::unique_ptr<TDialogPrompter> boxes;
    if (reloadSet && !LoadTacticalSet(PrompterOf(this, boxes), store)) return nullptr;

    TRectD bounds;
    double corners[8] = {};
    int32_t scale = 0;
    if (auto* region = dynamic_cast<TReg*>(source);
        region && region->Type == kObjRegion && region->Passport) {
        const TPasportReg0& r = *region->Passport;
        bounds = TRectD(r.Rect[0], r.Rect[1], r.Rect[2], r.Rect[3]);
        std::copy(r.Corners, r.Corners + 8, corners);
        scale = r.Scale;
    } else if (auto* vector = dynamic_cast<TMap*>(source); vector && vector->Type == kObjVectorMap) {
        bounds = vector->Bounds;
        std::copy(vector->Corners, vector->Corners + 8, corners);
        scale = vector->Scale;
    } else {
        return nullptr;
    }
    const TParamMap* mainParam = adminMaps->GetMainParamMap();
    if (!mainParam || !store) return nullptr;

    auto map = std::make_unique<TOtoMap>();
    map->StorageFlags = MemoryOnlyMask;
    map->Title = Cp1251("Оперативная карта");
    map->SetFileName(kOperationalMapFile);
    map->SheetName = "0N35000000000000";
    map->Frame = TMapFrame();
    map->SheetRect = bounds;
    std::copy(corners, corners + 8, map->Corners);
    map->Scale = scale;
    map->Style->Init(store);
    TakeMainParam(*map, *mainParam);
    map->Store = store;

    auto addPlane = [&map](const char* name, const char* code, bool active) {
        auto* plane = new TPlane;
        plane->SetName(Cp1251(name));
        plane->SetCode(code);
        plane->SetActive(active);
        plane->Style.PlaneFlags() |= TPlaneStyle::kAntialias;
        map->Insert(plane, -1);
        return plane;
    };
    TPlane* system = addPlane("Системный", "00000000", false);
    addPlane("Обстановка", "T0000000", true);

    auto* frame = new TOtoObj;
    frame->Code = "14000000";
    frame->Code2 = "00000000";
    frame->Kind = '2';
    frame->LinkStatus = '0';
    frame->Flag = '0';
    frame->LinkNumber = 0;
    frame->SetSignStyle(13, 1, 0, 2);
    system->Insert(frame, -1);
    const double ring[10] = {bounds.x1, bounds.y1, bounds.x2, bounds.y1, bounds.x2,
                             bounds.y2, bounds.x1, bounds.y2, bounds.x1, bounds.y1};
    frame->WriteMetric(ring, int(sizeof ring));
    frame->Extent = bounds;
    frame->FirstPnt = TPnt(bounds.x1, bounds.y1);
    frame->LastPnt = TPnt(bounds.x1, bounds.y1);
    frame->ExtendBounds(bounds, true);
    system->ExtendBounds(bounds, true);
    map->RecalcBounds();

    TOtoMap* shown = map.get();
    if (LoadMap(path, shown, progressBar, QString(), QString(), true, 2) != 1)
        shown = nullptr;
    else
        map.release();
    if (progressBar) progressBar->hide();
    scene->update();
    return shown;
}

bool MapChild::CreateUserMapFromWindow(QString& name, TFilesBefore* before) {
    TObj* main = adminMaps->GetMainMap();
    if (!main) return false;
    const QString passport = FileOf(main);
    std::unique_ptr<TDialogPrompter> boxes;
    TUserPrompter* ask = PrompterOf(this, boxes);
    // The map the new one replaces in the window (the command opens it in its place):
    // the user map of files, never the operational map.
    const TObj* replaced = adminMaps->GetFileUserMap();
    QStringList agreed;
    if (name.isEmpty()) {
        // The set is the one the name gives (DerivedName); the question before a
        // replacement names its files as they lie on disk, and none is asked about for a
        // set that is then refused.
        const auto filesOf = [this, &replaced](const QString& chosen) {
            const QString set = TCreatUserMap::DerivedName(chosen, QStringLiteral("ppc"));
            if (set.isEmpty() || NewSetRefusal(this, set, &replaced) != 0) return QStringList();
            return TCreatUserMap::SetFilesOf(set, QString());
        };
        name = ask->SaveFileNameOf(tr("Сохранить файл как..."), QFileInfo(passport).path(),
                                   tr("Пользовательские карты ОТО ") + QStringLiteral("(*.ppc);;") +
                                       tr("Карты пользовательских данных ") + QStringLiteral("(*.pvc)"),
                                   filesOf, &agreed);
    }
    if (name.isEmpty()) return false;
    // The writer asks the hold on the name it derives and writes: the window's own user
    // map may be replaced, no other set a map holds. A name that gives no set is refused
    // by the writer.
    const QString derived = TCreatUserMap::DerivedName(name, QStringLiteral("ppc"));
    if (!derived.isEmpty() && !NewSetAllowed(this, ask, derived, &replaced)) return false;
    // What the new map is drawn with is there before its files are written: a map that
    // would not open is not made.
    if (!derived.isEmpty() && NeedsTacticalSignSet(derived)) {
        QString missing;
        if (LoadTacticalSignSet(adminMaps->GetMainMapResources(), &missing) < 0) {
            ask->Message(TUserPrompter::Icon::Critical, QString(), missing);
            return false;
        }
    }
    if (before) *before = TFilesBefore(TCreatUserMap::SetFilesOf(derived, QString()));
    TCreatUserMap creator(ask, OwnUserMapHold(derived));
    creator.AgreeToReplace(agreed);
    return creator.CreateFiles(passport, name, 5, 1, 3);
}
