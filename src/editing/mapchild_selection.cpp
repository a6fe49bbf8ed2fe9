// The map window's commands on the current object and the selection: clipboard, paste,
// deletion, transfer into the active layer, moves, one-type selection, reversal,
// caption size, object information, point modification and cancel. Each gathers its
// objects from the window, calls one operation of the edit engine and reports.

#include <QGraphicsScene>
#include <QMessageBox>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "editing/editsupport.h"
#include "editing/qaddpoint.h"
#include "editing/selectioncommands.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/nodetree.h"
#include "model/semantics.h"
#include "model/tf20map.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tuserprompter.h"
#include "model/tvobj.h"

namespace {

void Prompt(MapChild* w, const QString& text) { emit w->SendStatusBar(text, 0); }
QString Title() { return MapChild::tr("ТЕРВАН"); }
void CrossCursor(MapChild* w) {
    w->viewport()->setCursor(w->crossCursor);
}

TMap* AsMap(TObj* node) {
    return dynamic_cast<TMap*>(node);
}
TPlane* PlaneOf(const TObj* obj) {
    return obj ? dynamic_cast<TPlane*>(obj->Parent) : nullptr;
}

std::vector<TObj*> WindowMaps(const MapChild* w) {
    return std::vector<TObj*>(w->adminMaps->maps.begin(), w->adminMaps->maps.end());
}

void RecalcScene(MapChild* w) {
    w->adminMaps->RecalcExtents();
    w->scene->setSceneRect(w->adminMaps->sceneRect);
}

// The points of the object's metric as scene points.
QVector<QPointF> ScenePoints(MapChild* w, const TVObj& obj) {
    const std::vector<double> xy = ReadAllMetric(obj);
    QVector<QPointF> out;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        double x = 0, y = 0;
        w->MapToScene(xy[i], xy[i + 1], &x, &y);
        out.append(QPointF(x, y));
    }
    return out;
}

// The objects "Перемещение в точку" was chosen for, live as they are now, in the order
// the command took them: those deleted, replaced by a copy or gone with their layer or
// map are left out.
std::vector<TVObj*> LiveMoveObjects(MapChild* w) {
    std::vector<TVObj*> out;
    const std::vector<TObj*> maps = WindowMaps(w);
    for (const TObjRef& ref : w->moveToPointObjs)
        if (TVObj* obj = ref.Resolve(maps); obj && !obj->Deleted) out.push_back(obj);
    return out;
}

// Why none of the move's objects is left: a copy took an object's place (another
// command moved or reshaped it: the engine's journal holds the object made deleted and
// the copy made live in one record), or it was deleted.
QString MoveGoneReason(MapChild* w) {
    const std::vector<TObj*> maps = WindowMaps(w);
    for (const TObjRef& ref : w->moveToPointObjs) {
        TMap* map = nullptr;
        if (!ref.Resolve(maps, &map)) continue;
        for (const auto& rec : w->editEngine->journal)
            if (rec && rec->kind == 1 && rec->firstNumber == ref.number && rec->thirdNumber != 0 &&
                rec->firstMap.Matches(map))
                return MapChild::tr("Перемещение в точку прервано: объект изменен другой командой");
    }
    return MapChild::tr("Перемещение в точку прервано: объект удален");
}

// The map that takes an object's copy when `at` is the active map where the object is:
// the object's own sheet when both are sheets of one region (where sheets meet, a
// point lies in both, and the first sheet found need not hold the object), else `at`.
TMap* OwnSheetOr(TMap* at, const TObj* obj) {
    TMap* own = MapOfPlane(PlaneOf(obj));
    if (own && at && own != at && own->Parent && own->Parent == at->Parent &&
        dynamic_cast<TReg*>(own->Parent))
        return own;
    return at;
}

// The map a paste goes to. At a point: the active map there. In place (the null point):
// the active map at the first source's own place, so that the copies of a region's
// objects go into the sheet the objects lie in and not into the region's first sheet;
// the first active vector or user map when that finds none.
TMap* PasteTarget(MapChild* w, QPointF point) {
    if (!point.isNull()) return AsMap(w->adminMaps->GetActiveMapAt(point));
    for (const TBufObj& entry : w->editEngine->clipboard) {
        const TVObj* source = entry.source.Resolve(WindowMaps(w));
        if (!source) continue;
        double sx = 0, sy = 0;
        w->MapToScene(source->FirstPnt.X, source->FirstPnt.Y, &sx, &sy);
        if (TMap* at = AsMap(w->adminMaps->GetActiveMapAt(QPointF(sx, sy)))) return OwnSheetOr(at, source);
        break;
    }
    return AsMap(w->adminMaps->GetActiveVectorMap());
}

// The copies a paste made become the selection, which is drawn over every layer: a
// copy in place, or in a layer drawn beneath another's fill (the sea over a line), is
// seen. The status bar says how many went into which layer, and when that layer is
// not shown.
void ShowPasted(MapChild* w, const TPlane* layer) {
    w->ClearSelection();
    for (const TObjRef& ref : w->editEngine->pastedObjs)
        if (const TVObj* copy = ref.Resolve(WindowMaps(w))) w->selectedObjs.append(copy->Clone());
    QString text = MapChild::tr("Вставлено в слой %1 объектов: %2")
                       .arg(editsupport::LayerName(layer))
                       .arg(w->editEngine->pastedObjs.size());
    if (layer && layer->Visible != 1) text += MapChild::tr(", слой не отображается");
    Prompt(w, text);
}

void CutOrCopy(MapChild* w, bool copy) {
    TMapEditor* engine = w->editEngine;
    engine->clipboard.clear();
    GroupFill(w);
    bool complete = true;
    for (TObj* obj : w->selectedObjs)
        if (!PlaneOf(obj)) {
            complete = false;
            break;
        }
    engine->FillClipboard(w->selectedObjs, copy);
    // An object without a layer stops the command where it stands.
    if (!complete) return;
    LeaveViewToolKeepingCurrent(w);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Shared helpers

TPlane* RequireActiveLayer(MapChild* w, TMap* map) {
    if (!map) return nullptr;
    if (TPlane* active = map->GetActivePlane()) return active;
    // The map's first layer of code "1..." takes the objects and stays active; the box
    // names it, so that the user knows where to find them.
    TPlane* first = map->FindPlaneByCodeLetter("1");
    QString text = MapChild::tr("Не указан активный слой");
    if (first) text += QLatin1Char('\n') + MapChild::tr("Объекты помещаются в слой %1").arg(editsupport::LayerName(first));
    CommandWarning(w, text);
    if (first) {
        first->SetActive(true);
        emit w->ActiveLayerSet(map);
    }
    return first;
}

void GroupFill(MapChild* w) {
    editsupport::GroupFill(w);
}

void SingleFill(MapChild* w) {
    if (w->selectedObjs.isEmpty() && w->currentObj) w->selectedObjs.append(w->currentObj->Clone());
}

void LeaveViewToolKeepingCurrent(MapChild* w) {
    editsupport::ResetViewTool(w);
}

void CommandWarning(MapChild* w, const QString& text) {
    editsupport::WarningBox(w, text);
}

void CommandInformation(MapChild* w, const QString& text) {
    editsupport::InformationBox(w, text);
}

QVector<TObj*> MapChild::NonNullObjs(const QVector<TObj*>& objs) {
    QVector<TObj*> out;
    for (TObj* obj : objs)
        if (obj) out.append(obj);
    return out;
}

// ---------------------------------------------------------------------------------------
// Clipboard and paste

void MapChild::editcutobjs() {
    CutOrCopy(this, false);
}

void MapChild::editcopyobjs() {
    CutOrCopy(this, true);
}

void MapChild::editpasteobjspoint() {
    // The clicks from now on are the points of the paste: the pick tool is put down, so
    // that a click neither picks nor pastes over a pick.
    slotSetMode(ModeFun::None);
    modeEditTask = ModeEditTask::PasteObjPoint;
    Prompt(this, tr("Укажите точку для вставки объекта"));
    CrossCursor(this);
}

void MapChild::editpasteobjs() {
    editcopyobjs();
    PasteAtPoint(QPointF());
}

void MapChild::PasteAtPoint(QPointF point) {
    TMap* map = PasteTarget(this, point);
    if (!map) return;
    if (!RequireActiveLayer(this, map)) return;
    if (editEngine->clipboard.empty()) return;
    // The sources are looked up among the maps the window holds now: an entry whose
    // map was closed or replaced since the copy resolves to nothing.
    const std::vector<TBufObj> entries = editEngine->clipboard;
    const int r = editEngine->PasteObjs(map, entries, point, WindowMaps(this));
    RecalcScene(this);
    if (r != 0) {
        // The paste mode stays, so the next press pastes the same objects again.
        if (r < 0) EditCriticalBox(GetErrorText(r), Title());
        if (r > 0) ShowPasted(this, map->GetActivePlane());
        RefreshActiveMap(adminMaps->GetActiveMap());
        return;
    }
    // A cut is pasted once: the clipboard goes with the operation. The objects moved
    // are shown where they went, selected, as the copies of a paste are.
    TPlane* layer = map->GetActivePlane();
    editEngine->clipboard.clear();
    slotSetMode(ModeFun::None);
    FinishEditOp(0);
    ShowPasted(this, layer);
}

// ---------------------------------------------------------------------------------------
// Deletion and transfer

void MapChild::editdel() {
    if (!currentObj) return;
    SingleFill(this);
    const QVector<TObj*> objs = NonNullObjs(selectedObjs);
    int code = 0;
    if (!objs.isEmpty()) {
        code = editEngine->DeleteObjs(objs);
        if (code >= 0) {
            sendDeleteObjectNetwork(editsupport::DeletedObjects(this));
            if (code == 1) {
                if (objs.size() < selectedObjs.size()) EditCriticalBox(tr("Удалены не все объекты"), Title());
                Prompt(this, tr("Операция  выполнена"));
            } else {
                EditCriticalBox(tr("Удалены не все объекты"), Title());
            }
        }
    }
    RecalcScene(this);
    slotSetMode(ModeFun::None);
    FinishEditOp(code);
}

void MapChild::editduplicat() {
    TMap* pressed = AsMap(adminMaps->GetActiveMapAt(pressPoint));
    int code = 1;
    QString done;
    if (pressed) {
        if (currentObj) SingleFill(this);
        // Each object goes into the active layer of the map that holds it (see
        // OwnSheetOr); the maps in the order of their first object.
        std::vector<std::pair<TMap*, TMapEditor::Selection>> byMap;
        for (TObj* obj : selectedObjs) {
            TMap* map = OwnSheetOr(pressed, obj);
            auto entry =
                std::find_if(byMap.begin(), byMap.end(), [map](const auto& e) { return e.first == map; });
            if (entry == byMap.end()) entry = byMap.insert(byMap.end(), {map, {}});
            entry->second.push_back(obj);
        }
        if (byMap.empty()) byMap.push_back({pressed, {}});
        for (const auto& [map, objs] : byMap)
            if (!map->GetActivePlane()) {
                // The operation stays open: the user sets a layer and chooses again.
                CommandInformation(this, tr("Укажите активный слой"));
                return;
            }
        code = 0;
        std::vector<int32_t> touched;
        TPlane* active = nullptr;
        for (const auto& [map, objs] : byMap) {
            active = map->GetActivePlane();
            const int r = editEngine->MoveToActiveLayer(map, objs, active);
            if (r < 0) {
                code = r;
                break;
            }
            if (r > 0) code = 1;
            touched.insert(touched.end(), editEngine->touchedNumbers.begin(),
                           editEngine->touchedNumbers.end());
        }
        if (code == 0) {
            // Nothing was transferred: every object lies in the active layer already, or
            // none is in the map any more.
            const TPlane* already = nullptr;
            for (const TObj* obj : selectedObjs)
                if (const TPlane* plane = PlaneOf(obj);
                    plane && plane == OwnSheetOr(pressed, obj)->GetActivePlane())
                    already = plane;
            EditErrorDialog(already ? tr("Операция не выполнена: объект уже находится в активном слое %1")
                                          .arg(editsupport::LayerName(already))
                                    : tr("Операция не выполнена: ") + GetErrorText(kErrNoObject));
        }
        if (code > 0)
            done = tr("Перенесено в слой %1 объектов: %2")
                       .arg(editsupport::LayerName(active))
                       .arg(touched.size());
    }
    slotSetMode(ModeFun::None);
    FinishEditOp(code);
    // The layer the objects went into: it may be drawn beneath another (a line under
    // the sea), where the object is no longer seen.
    Prompt(this, done.isEmpty() ? tr("  ") : done);
}

// ---------------------------------------------------------------------------------------
// Moves

void MapChild::editmove() {
    if (!currentObj) {
        pointEntryStarted = false;
        return;
    }
    modeEditTask = ModeEditTask::MoveObj;
    GroupFill(this);
    inputPoints.clear();
    editObjs.clear();
    if (!ObjMetrToVec(&selectedObjs, false)) {
        FinishEditOp(0);
        return;
    }
    moveNeedsPick = false;
    slotSetMode(ModeFun::None);
    currentObj = nullptr;
    CrossCursor(this);
    Prompt(this, tr("Укажите точку и перемещайте мышь с нажатой левой кнопкой"));
    pointEntryStarted = false;
}

void MapChild::editmovetoPoint() {
    if (!currentObj) return;
    GroupFill(this);
    inputPoints.clear();
    editObjs.clear();
    if (!ObjMetrToVec(&selectedObjs, false)) {
        FinishEditOp(0);
        return;
    }
    slotSetMode(ModeFun::None);
    currentObj = nullptr;
    Prompt(this, tr("Укажите точку"));
    TMap* map = AsMap(adminMaps->GetActiveVectorMap());
    if (!map) {
        CommandWarning(this, tr("Не выбрана активная карта"));
        FinishEditOp(0);
        return;
    }
    // A dialog of a sign's keyboard input (shown or hidden by its "Закрыть") converts
    // with the user map and hands its points to the sign: that input ends, and the move
    // gets a dialog of its own.
    if (addPointDialog && addPointUse != PointInputUse::MoveToPoint) {
        DropAddPointDialog();
        DropSignInput();
    }
    if (!addPointDialog) {
        // The map leaving the window (removed, replaced, the window closed) ends the move.
        QAddPoint* dialog =
            OpenAddPointDialog(map, PointInputUse::MoveToPoint, tr("Ввод координат с клавиатуры"), [this] {
                inputPoints.clear();
                FinishEditOp(0);
                SendPrompt(IdlePrompt());
            });
        connect(dialog, &QAddPoint::SigEndAddPoint, this, &MapChild::slotmovetoPoin);
        // The objects going with their layers or maps, or gone after an edit, end the
        // move there and then: nothing is left for "Выполнить" to move.
        connect(this, &MapChild::NodesLeaving, dialog, [this, dialog](const QVector<TObj*>& nodes) {
            if (addPointDialog != dialog || closing_) return;
            const std::vector<TVObj*> live = LiveMoveObjects(this);
            if (!std::all_of(live.begin(), live.end(),
                             [&nodes](const TVObj* obj) { return LiesUnder(obj, nodes); }))
                return;
            const bool layers = std::all_of(nodes.begin(), nodes.end(), [](const TObj* node) {
                return dynamic_cast<const TPlane*>(node);
            });
            DropAddPointDialog();
            Prompt(this, layers ? tr("Перемещение в точку прервано: объект удален")
                                : tr("Перемещение в точку прервано: карта объекта закрыта"));
        });
        connect(this, &MapChild::EditFinished, dialog, [this, dialog] {
            if (addPointDialog != dialog || !LiveMoveObjects(this).empty()) return;
            const QString why = MoveGoneReason(this);
            DropAddPointDialog();
            Prompt(this, why);
        });
        // Closed by the user ("Закрыть", Escape, the title bar): the move is given up,
        // and no other command finds the dialog still holding it.
        connect(dialog, &QDialog::finished, this, [this, dialog] {
            if (addPointDialog != dialog) return;
            DropAddPointDialog();
            FinishEditOp(0);
            SendPrompt(IdlePrompt());
        });
    } else {
        addPointDialog->show();
        addPointDialog->raise();
    }
    // The move is of the objects chosen now (an open dialog is reused for them).
    moveToPointObjs.clear();
    for (const TObj* obj : selectedObjs)
        if (const auto* v = dynamic_cast<const TVObj*>(obj)) moveToPointObjs.push_back(TObjRef::Of(v));
    inputPoints.clear();
}

QAddPoint* MapChild::OpenAddPointDialog(TMap* map, PointInputUse use, const QString& title,
                                        std::function<void()> onMapLeaving) {
    auto* dialog = new QAddPoint(map, this);
    addPointDialog = dialog;
    addPointUse = use;
    dialog->setWindowTitle(title);
    connect(this, &MapChild::SendKoordinates, dialog, &QAddPoint::mouseKoordinates);
    connect(this, &MapChild::NodesLeaving, dialog,
            [this, dialog, onMapLeaving = std::move(onMapLeaving)](const QVector<TObj*>& nodes) {
                // A dialog let go of converts with no map any more.
                if (addPointDialog != dialog || !dialog->map || !LiesUnder(dialog->map, nodes)) return;
                // Nothing converts with the map from here on; the dialog goes.
                DropAddPointDialog();
                // A window going ends everything by itself.
                if (!closing_ && onMapLeaving) onMapLeaving();
            });
    dialog->show();
    return dialog;
}

void MapChild::DropAddPointDialog() {
    QAddPoint* dialog = addPointDialog;
    addPointDialog = nullptr;
    addPointUse = PointInputUse::None;
    moveToPointObjs.clear();
    if (!dialog) return;
    dialog->map = nullptr;
    dialog->hide();
    dialog->deleteLater();
}

void MapChild::slotmovetoPoin() {
    QAddPoint* dialog = addPointDialog;
    if (!dialog || addPointUse != PointInputUse::MoveToPoint) return;
    int code = 1;
    QString gone;
    if (!dialog->points.isEmpty()) {
        // The objects as they are now, not as the command found them: another command
        // may have deleted them or taken their layer meanwhile.
        const std::vector<TVObj*> live = LiveMoveObjects(this);
        if (live.empty()) {
            gone = MoveGoneReason(this);
            code = 0;
        } else {
            QVector<TObj*> objs;
            for (const TVObj* obj : live) objs.append(obj->Clone());
            const QVector<QPointF> from = ScenePoints(this, *live.front());
            if (from.isEmpty()) {
                EditErrorDialog(tr("Операция не выполнена"));
                code = 0;
            } else {
                double x = 0, y = 0;
                MapToScene(dialog->points.first().x(), dialog->points.first().y(), &x, &y);
                inputPoints = {from.first(), QPointF(x, y)};
                code = editEngine->MoveObjs(objs, inputPoints);
                if (code <= 0) {
                    EditErrorDialog(tr("Операция не выполнена"));
                } else {
                    Prompt(this, tr("Операция  выполнена"));
                    if (live.size() < moveToPointObjs.size())
                        EditErrorDialog(tr("Перемещены не все объекты"));
                }
            }
            qDeleteAll(objs);
        }
        dialog->points.clear();
        // The dialog's own button is still delivering the signal that brought us here:
        // it goes once that has returned.
        DropAddPointDialog();
    }
    inputPoints.clear();
    FinishEditOp(code);
    if (!gone.isEmpty()) Prompt(this, gone);
}

// ---------------------------------------------------------------------------------------
// One-type selection, reversal, caption size

void MapChild::editSelectObjOfOneType() {
    TMap* map = AsMap(adminMaps->GetActiveMapAt(pressPoint));
    const auto* current = dynamic_cast<const TVObj*>(currentObj.get());
    if (!current || !map) return;
    const std::string code = current->Code;
    const char kind = current->Kind;
    ClearSelection();
    editEngine->SelectObjsOfOneType(map, code, kind, selectedObjs);
    scene->update();
}

void MapChild::editchangeroute() {
    if (!currentObj || !MapOfPlane(PlaneOf(currentObj.get()))) return;
    inputPoints.clear();
    selectedObjs.append(currentObj->Clone());
    editEngine->ReverseDirection(selectedObjs);
    slotSetMode(ModeFun::None);
    currentObj = nullptr;
    ClearSelection();
    RefreshActiveMap(adminMaps->GetActiveMap());
}

void MapChild::editscalePlus() {
    ScaleCaption(1);
}

void MapChild::editscaleMinus() {
    ScaleCaption(-1);
}

void MapChild::ScaleCaption(int direction) {
    const auto* current = dynamic_cast<const TVObj*>(currentObj.get());
    TPlane* plane = PlaneOf(currentObj.get());
    TMap* map = MapOfPlane(plane);
    if (!current || !plane || !map) return;
    TVObj* live = plane->FindObjectByNumber(current->Number);
    if (!live) return;
    const TSignStyle before = live->Style;
    TSignStyle& style = live->Style;
    const std::string code = live->Code;
    const char k = live->Kind;
    // Whether the object's kind has a size this command steps; one that has none is
    // told so, as nothing would change on the screen or in the files.
    bool takes = false;
    bool changed = false;
    bool captionHeight = false;
    if (!code.empty() && code[0] == '9') {
        const TResFStore* store = editEngine->resStore ? editEngine->resStore : map->Store;
        const int maximum = int(store ? store->ReadOption("FontHeightMax", 96) : 96);
        const int step = int(store ? store->ReadOption("FontHeightMin", 48) : 48);
        takes = k == kKindText || k == kKindCompactText || k == kKindSpacedText;
        const int height = style.PenWidth;
        if (takes && direction > 0 && height < maximum) {
            style.PenWidth = int16_t(height + step);
            changed = true;
        } else if (takes && direction <= 0 && height > step) {
            style.PenWidth = int16_t(height - step);
            changed = true;
        }
        captionHeight = changed;
    } else if (k == kKindLine && (style.LibraryKind == 2 || style.LibraryKind == 12) && style.SignNumber >= 1 &&
               style.SignNumber <= 10 && !(style.AuxCode >= 6 && style.AuxCode <= 8)) {
        // Line numbers 1 to 10 are plain lines of that width; the numbers above are
        // other lines (cased roads, patterns) that a step would replace by another.
        takes = true;
        if (direction > 0 && style.SignNumber < 10) {
            ++style.SignNumber;
            changed = true;
        } else if (direction < 0 && style.SignNumber > 1) {
            --style.SignNumber;
            changed = true;
        }
    } else if (k == kKindCondLine && style.LibraryKind == 11 && map->Type == kObjUserMap &&
               !(style.AuxCode >= 6 && style.AuxCode <= 8)) {
        // The size step is drawn, and kept with the style, by user maps only.
        takes = true;
        if (direction > 0 && style.SizeStep <= 4) {
            ++style.SizeStep;
            changed = true;
        } else if (direction < 0 && style.SizeStep > 1) {
            --style.SizeStep;
            changed = true;
        }
    }
    if (!takes) {
        EditCriticalBox(tr("Объект данного типа не обрабатывается"), Title());
        return;
    }
    if (!changed) return;

    // What is drawn is in the sheet's files at once, not only when the workspace is
    // saved: a window closed or a map opened again shows the same. Item 214 of a
    // caption's semantics carries its height; the semantics write also writes the
    // record's style. The change mark goes into the record with the style: a load that
    // styles the sheet from the classifier keeps a style the user set.
    TOtkatRec::StyleState undo = TOtkatRec::StyleState::Of(*live);
    undo.style = before;
    style.ChangeMark = kStyleChanged;
    int written = 1;
    if (captionHeight && SemLengthOf(*live) > 0) {
        std::string text = WorkingText(*live);
        ReplaceSemValue(text, "/214:", std::string(), "/214:", std::to_string(style.PenWidth));
        std::string back = StoredText(text);
        written = live->WriteSem(back, int(back.size()));
    } else {
        written = live->UpdateRecord();
    }
    if (written < 0) {
        live->Style = before;
        live->SemOffset = undo.semOffset;
        live->SemLength = undo.semLength;
        live->SemText = undo.semText;
        EditCriticalBox(GetErrorText(written), Title());
        return;
    }
    if (auto* f20 = dynamic_cast<TF20Map*>(map)) f20->StorageFlags |= 5;
    // "Отмена операции" takes the step back.
    editEngine->PushStyleOtkat(map, *live, undo);
    RefreshActiveMap(map);
}

// ---------------------------------------------------------------------------------------
// Information, modification, cancel

void MapChild::editsprav() {
    if (!currentObj) return;
    TMapObjectChooser* chooser = ObjectChooser();
    if (!chooser) return;
    // Held through the dialog's own event loop, whatever becomes of currentObj there.
    const std::shared_ptr<TObj> shown = currentObj;
    TObj* chosen = nullptr;
    if (chooser->ChooseObject(this, QVector<TObj*>{shown.get()}, &chosen) && chosen)
        currentObj = chosen == shown.get() ? shown : ShareOrCopy(chosen);
}

void MapChild::editmodif() {
    modeEditTask = ModeEditTask::ModifPoint;
    ClearSelection();
    if (!currentObj) return;
    inputPoints.clear();
    selectedObjs.append(currentObj->Clone());
    if (auto* v = dynamic_cast<TVObj*>(currentObj.get())) inputPoints = ScenePoints(this, *v);
    LeaveViewToolKeepingCurrent(this);
    pointEntryStarted = false;
    editStep = 2;
    editEngine->gripIndex = -1;
    editEngine->vertexIndex = -1;
    CrossCursor(this);
    Prompt(this, tr("Укажите точку метрики,и перемещайте мышь с нажатой левой клавишей"));
    scene->update();
}

void MapChild::editcansel() {
    viewport()->setCursor(Qt::ArrowCursor);
    currentObj = nullptr;
    ClearSelection();
    editObjs.clear();
    editEngine->clipboard.clear();
    inputPoints.clear();
    if (modeFun == ModeFun::PickObjects) {
        adminMaps->ClearHits();
        slotSetMode(ModeFun::None);
    }
    RefreshActiveMap(adminMaps->GetActiveMap());
    modeEditTask = ModeEditTask::NoEdit;
    emit changeEditMode(0);
}

// ---------------------------------------------------------------------------------------
// The point menu's items: they set the sub-step of code 1 that the mouse then serves.

void MapChild::insAct() {
    editStep = 4;
    CrossCursor(this);
    Prompt(this, tr("Вставьте точку "));
}

void MapChild::delAct() {
    editStep = 3;
    CrossCursor(this);
    Prompt(this, tr("Удалите точку "));
}

void MapChild::contAct() {
    editStep = 2;
    editEngine->gripIndex = -1;
    CrossCursor(this);
    Prompt(this, tr("Укажите точку,и перемещайте мышь с нажатой левой кнопкой"));
}

void MapChild::canselAct() {
    editStep = 1;
    Prompt(this, tr("  "));
}

void MapChild::endAct() {
    editStep = 5;
}
