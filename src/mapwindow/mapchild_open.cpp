// Opening further maps and height matrices into a map window: user maps read from their
// files, a sheet or region loaded into a window whose active map is a region, and the
// window's relief and terrain matrices.

#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "editengine/tmapeditor.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/regularfile.h"
#include "model/tf20map.h"
#include "model/tfilef20s_v6.h"
#include "model/theldfile.h"
#include "model/tmapstyle.h"
#include "model/tmtr.h"
#include "model/totomap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tsethold.h"
#include "model/tvobj.h"
#include "model/userfiles.h"

namespace {

// Storage flags of a map that lives in memory only (all bits of 0xC8 set).
constexpr uint32_t kUserMapStorage = 200;

}  // namespace

// A map that lives in memory only draws, picks and saves its objects from the points and
// semantics they hold, never from its files: those of a map read from a set are taken
// into the objects while the set's files are open. An object whose blocks are not in
// the files whole keeps none (the reader has marked it deleted already).
void MapChild::TakeObjectsIntoMemory(TF20Map& map) {
    const long metricSize = FileSizeOf(map.MetricFile);
    const long semSize = FileSizeOf(map.SemFile);
    std::vector<unsigned char> raw;
    std::vector<double> xy;
    for (int i = 0; i < map.Size(); ++i) {
        auto* plane = dynamic_cast<TPlane*>(map.At(i));
        if (!plane) continue;
        for (int k = 0; k < plane->Size(); ++k) {
            auto* obj = dynamic_cast<TVObj*>(plane->At(k));
            if (!obj || obj->Deleted) continue;
            const uint32_t length = obj->MetricLength / 16 * 16;
            if (length != 0 && metricSize >= 0 && uint64_t(obj->MetricOffset) + length <= uint64_t(metricSize)) {
                raw.resize(length);
                if (ReadFileAt(map.MetricFile, long(obj->MetricOffset), raw.data(), raw.size())) {
                    xy.resize(length / 8);
                    for (size_t n = 0; n < xy.size(); ++n) xy[n] = bytecodec::GetF64(raw.data() + n * 8);
                    // The bounds cover the points even where the record's extent does
                    // not (sets written with a wrong one), and keep what it adds (a
                    // caption's box).
                    const TRectD kept = obj->Bounds;
                    obj->SetPoints(int(xy.size() / 2), xy.data());
                    if (kept.x1 != 0.0 || kept.y1 != 0.0 || kept.x2 != 0.0 || kept.y2 != 0.0)
                        obj->Bounds.Unite(kept);
                }
            }
            if (obj->SemLength != 0 && semSize >= 0 && uint64_t(obj->SemOffset) + obj->SemLength <= uint64_t(semSize)) {
                std::string text(obj->SemLength, '\0');
                if (ReadFileAt(map.SemFile, long(obj->SemOffset), text.data(), text.size())) obj->SemText = text;
            }
        }
        plane->RecalcBounds();
    }
    map.RecalcBounds();
}

bool MapChild::HasOpenUserMap(const QString& fileName) const {
    // Tactical user maps (type 8) and user data maps (memory-only vector maps) alike.
    const std::string path = QFile::encodeName(fileName).toStdString();
    for (TObj* m : adminMaps->maps) {
        auto* map = dynamic_cast<TF20Map*>(m);
        if (!map || map->GetFileName() != path) continue;
        if (map->Type == kObjUserMap || map->IsMemoryOnly()) return true;
    }
    return false;
}

TSetHold* MapChild::OwnUserMapHold(const QString& fileName) const {
    const std::string key = TSetHold::KeyOf(QFile::encodeName(fileName).toStdString());
    for (TObj* m : adminMaps->maps)
        if (auto* map = dynamic_cast<TF20Map*>(m);
            map && map->Hold && (map->Type == kObjUserMap || map->IsMemoryOnly()) && map->Hold->Key() == key)
            return map->Hold.get();
    return nullptr;
}

int MapChild::RefuseNewSet(const QString& fileName) const {
    const std::string key = TSetHold::KeyOf(QFile::encodeName(fileName).toStdString());
    for (const TMap* m : ExpandMaps({adminMaps->maps.begin(), adminMaps->maps.end()}))
        if (const auto* map = dynamic_cast<const TF20Map*>(m);
            map && map->Hold && map->Type != kObjUserMap && !map->IsMemoryOnly() && map->Hold->Key() == key)
            return kErrMapShownHere;
    return 0;
}

int MapChild::RefuseWritingOver(const QString& fileName) const {
    // The window's matrices are held with its map stack as their holder (LoadMatrices).
    return RefuseWritingOverShownSet(fileName, adminMaps->maps, adminMaps);
}

QString MapChild::ReadOnlyNote() const {
    for (const TMap* m : ExpandMaps({adminMaps->maps.begin(), adminMaps->maps.end()}))
        if (const auto* map = dynamic_cast<const TF20Map*>(m); map && map->ReadOnly)
            return GetErrorText(map->ReadOnlyReason != 0 ? map->ReadOnlyReason : kErrReadOnlyMap);
    return QString();
}

int MapChild::OpenUserMap(QString fileName, TResFStore* store, QProgressBar* bar) {
    TObj* mainMap = adminMaps->GetMainMap();
    if (!mainMap) return kErrNoMainMap;
    if (HasOpenUserMap(fileName)) return kErrMapLoaded;
    const TParamMap* mainParam = adminMaps->GetMainParamMap();
    if (!mainParam) return kErrNoMainMap;

    const QString suffix = QFileInfo(fileName).suffix();
    std::unique_ptr<TF20Map> map;
    if (suffix.contains(QLatin1String("pc"), Qt::CaseInsensitive)) map = std::make_unique<TOtoMap>();
    if (suffix.contains(QLatin1String("vc"), Qt::CaseInsensitive)) map = std::make_unique<TF20Map>();
    if (!map) return kErrOpenFile;
    map->StorageFlags = kUserMapStorage;

    const std::string path = QFile::encodeName(fileName).toStdString();
    map->SetFileName(path);
    TFileF20S_v6 reader(path);
    int rc = reader.Open(path, *map);
    if (rc < 0) {
        // What the set's opening has to tell (a member that is no file) is told with it.
        writeFailures_ << reader.WriteFailures();
        return rc;
    }

    if (bar) bar->show();
    map->Style->Init(store);
    *map->Param = *mainParam;
    map->Store = store;
    map->Frame = TMapFrame();
    if (bar) bar->setFormat(tr("Загрузка OTO...") + "%p%");

    // The objects come into the main map's zone.
    double meridian = mainParam->AxialMeridian;
    rc = reader.ReadMap(path, *map, &meridian, true);
    writeFailures_ << reader.WriteFailures();
    if (rc > 0) TakeObjectsIntoMemory(*map);
    map->CloseFiles(true, false, false);

    if (rc > 0) {
        if (bar) bar->setFormat(tr("Отображение...") + "%p%");
        TF20Map* shown = map.get();
        const int shownRc = LoadMap(fileName, shown, bar, QString(), QString(), true, 2);
        if (shownRc == 1) {
            map.release();
            if (TObj* active = adminMaps->GetActiveMap())
                if (TParamMap* p = QAdminMaps::GetParamMap(active)) p->Flags &= ~kParamActiveMap;
            shown->Param->Flags |= kParamActiveMap;
            shown->Param->Flags &= ~kParamMainMap;
            // What a tactical map holds now is what its files hold: from here on what
            // is created, changed or deleted in it is the user's unsaved work.
            if (shown->Type == kObjUserMap) shown->KeptLayers.KeepAll(*shown);
        } else {
            // A map that could not be shown is not kept.
            rc = shownRc;
        }
    }
    if (bar) bar->hide();
    scene->update();
    return rc;
}

int MapChild::AddLoadedMap(QString fileName, TObj* map, QProgressBar* bar) {
    TObj* active = adminMaps->GetActiveMap();
    auto* region = dynamic_cast<TReg*>(active);
    if (!region || active->Type != kObjRegion) {
        QMessageBox::critical(this, tr("Ошибка"), tr("Не выполнено\n,Установите активной топокарту!"),
                              QMessageBox::Ok);
        return kErrOpenFile;
    }
    TParamMap& a = region->Param;
    const double formerPixelsPerUnit = a.PixelsPerUnit;

    TParamMap* m = nullptr;
    if (map && map->Type == kObjVectorMap) {
        auto* sheet = dynamic_cast<TMap*>(map);
        if (!sheet || !sheet->Param) return kErrOpenFile;
        m = sheet->Param;
        sheet->Store = region->Store;
        if (sheet->Style) sheet->Style->Init(region->Store);
    } else if (auto* loadedRegion = dynamic_cast<TReg*>(map)) {
        m = &loadedRegion->Param;
    }
    if (!m) return kErrOpenFile;

    m->VisibleRect = a.VisibleRect;
    m->ScreenRect = a.ScreenRect;
    m->OffsetRect = a.OffsetRect;
    m->Flags &= ~(kParamMainMap | kParamActiveMap);
    m->SetScale(-1);
    const int nominal = m->NominalScale;

    if (bar) bar->setFormat(tr("Отображение...") + "%p%");
    const int rc = LoadMap(fileName, map, bar, QString(), QString(), true, 2);
    if (bar) bar->hide();
    if (rc != 1) return rc;

    adminMaps->KeepUserMapOnTop(map);
    if (nominal > 0 && formerPixelsPerUnit > 1e-12)
        ZoomAtPoint(a.PixelsPerCm * 100.0 / nominal / formerPixelsPerUnit, GetVisibleSceneRect().center());

    region->Param.Flags &= ~kParamActiveMap;
    region->Visible = 0;
    m->Flags |= kParamActiveMap;
    modeFunTask = ModeFunTask::NoTask;
    emit SendStatusBar(QStringLiteral(" "), 0);
    scene->update();
    return rc;
}

int MapChild::CheckMatrix(const TMtr& m) {
    const bool cells = m.Rows > 0 && m.Columns > 0 && (m.CellType == TMtr::kCellFloat || m.CellType == TMtr::kCellByte);
    const bool grid = std::isfinite(m.GridX1) && std::isfinite(m.GridY1) && std::isfinite(m.GridX2) &&
                      std::isfinite(m.GridY2) && m.GridX2 > m.GridX1 && m.GridY2 > m.GridY1;
    return cells && m.CellSize > 0.0 && grid ? 1 : kErrFormat;
}

void MapChild::DropSlopeWidget() {
    delete slopeWidget;
    slopeWidget = nullptr;
}

int MapChild::LoadMatrices(const QStringList& files, QStringList* refused) {
    if (files.isEmpty()) return kErrOpenFile;
    // The indicator keeps the matrix list of its making; it is made anew at its next use.
    DropSlopeWidget();
    auto refuse = [refused](const QString& name, int rc, const QString& why = QString()) {
        if (refused)
            *refused << name + QLatin1Char('\t') + GetErrorText(rc) +
                            (why.isEmpty() ? QString() : "\n" + why);
    };
    for (const QString& name : files) {
        if (name.isEmpty()) continue;
        if (!QFileInfo::exists(name)) {
            refuse(name, kErrReadFile);
            return kErrReadFile;
        }
        // A relief matrix is told by its file's suffix, whatever the folders are called.
        const bool relief = QFileInfo(name).suffix() == QLatin1String("mvr");
        auto matrix = std::make_unique<TMtr>();
        TOpenRefusal refusal;
        if (matrix->Open(QFile::encodeName(name).toStdString(), true, &refusal) < 0) {
            refuse(name, kErrReadFile, refusal.notAFile ? refusal.why : QString());
            continue;
        }
        // A file that opens but is no matrix (another file renamed) is not used.
        if (const int rc = CheckMatrix(*matrix); rc < 0) {
            refuse(name, rc);
            continue;
        }
        // Held for this window while it shows the matrix: no writer of another file of
        // the user's puts anything in its place.
        matrix->FileHold = THeldFile::Take(matrix->FileName, adminMaps, THeldFile::Kind::Matrix);
        (relief ? reliefMatrices : otherMatrices).append(matrix.release());
    }
    if (!reliefMatrices.isEmpty()) readoutMatrix = reliefMatrices.first();
    return 1;
}

void MapChild::AddMatrices(const QStringList& files, QStringList* refused) {
    if (LoadMatrices(files, refused) < 0) emit SendStatusBar(tr("Матрица не загружена"), 0);
}

void MapChild::CloseAllMatrices() {
    // Closed with the matrices it reads, before they are freed.
    DropSlopeWidget();
    qDeleteAll(reliefMatrices);
    reliefMatrices.clear();
    qDeleteAll(otherMatrices);
    otherMatrices.clear();
    readoutMatrix = nullptr;
}

QStringList MapChild::GetMatrixNames() {
    QStringList names;
    for (const TMtr* m : reliefMatrices) names << QFile::decodeName(QByteArray::fromStdString(m->FileName));
    for (const TMtr* m : otherMatrices) names << QFile::decodeName(QByteArray::fromStdString(m->FileName));
    return names;
}
