/*
 * Prepares a map window for an edit mode given by its number, and carries out the undo code at
 * once. SetupEditMode first resets the state the modes share, then branches: object modes start
 * picking with emptied lists, point input requires relief matrices, and unlisted codes get an
 * arrow cursor and a blank prompt. The outcome is left in window fields such as modeEditTask,
 * multiPick and editStep. Undo notes which maps the newest journal record concerns, lets the
 * engine reverse it, redraws and closes the operation itself.
 */
#include "editing/editmodesetup.h"

#include <QGraphicsScene>
#include <vector>

#include "editengine/tmapeditor.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/tmap.h"
#include "model/tobj.h"

namespace {

void Prompt(MapChild* window, const QString& text) { emit window->SendStatusBar(text, 0); }

// The maps of the window a journal record names, so that they are drawn again after
// the undo (the record's map need not be the active one).
std::vector<TObj*> MapsOfRecord(MapChild* window, const TOtkatRec& rec) {
    // ExpandMaps turns the window's map entries into the TMap objects that the record's references
    // are compared with.
    std::vector<TObj*> nodes(window->adminMaps->maps.begin(), window->adminMaps->maps.end());
    std::vector<TObj*> out;
    for (TMap* map : ExpandMaps(nodes)) {
        // One combined test, so a map the record names twice, say as first and second, is still
        // listed once.
        if (rec.firstMap.Matches(map) || rec.secondMap.Matches(map) || rec.thirdMap.Matches(map))
            out.push_back(map);
    }
    return out;
}

// Undoes the newest journal record, on the map it was made in and nowhere else: a
// record whose map is no longer in the window is refused by the engine.
int Undo(MapChild* window) {
    TMapEditor* engine = window->editEngine;
    // Without an engine or a journal record this value stands, so the operation ends as an
    // ordinary success with no message.
    int result = 1;
    const int sheetIndex = engine ? engine->PeekOtkat() : -1;
    if (sheetIndex != -1) {
        std::vector<TObj*> touched;
        // Collected before Otkat runs, because the record belongs to the engine's journal, which
        // the undo may change.
        if (const TOtkatRec* rec = engine->NewestOtkat()) touched = MapsOfRecord(window, *rec);
        const std::vector<TObj*> maps(window->adminMaps->maps.begin(), window->adminMaps->maps.end());
        result = engine->Otkat(maps);
        if (result > 0) {
            const TObj* active = window->adminMaps->GetActiveMap();
            // The restore message needs both an active region and a sheet index above 0: index 2
            // in a region gives it, index 0 gives the general text.
            if (active && active->Type == kObjRegion && sheetIndex > 0)
                Prompt(window, QObject::tr("Операция  восстановления выполнена"));
            else
                Prompt(window, QObject::tr("Операция  выполнена"));
            for (TObj* map : touched)
                if (map != window->adminMaps->GetActiveMap()) window->RefreshActiveMap(map);
        }
    }
    // Reached on every path, including a refused undo, whose code is passed on.
    window->FinishEditOp(result);
    window->viewport()->setCursor(Qt::ArrowCursor);
    return result;
}

}  // namespace

// The shared resets run for every code, before the branch. Leaving the old view tool first means a
// picking mode then enters PickObjects from a neutral state.
int SetupEditMode(MapChild* window, int mode) {
    window->modeEditTask = ModeEditTask(mode);
    window->slotSetMode(ModeFun::None);
    window->moveNeedsPick = true;
    window->pointEntryStarted = false;

    switch (ModeEditTask(mode)) {
        case ModeEditTask::ModifPoint:
        case ModeEditTask::MoveTurnObj:
        case ModeEditTask::DelObj:
        case ModeEditTask::MoveObj:
        case ModeEditTask::ClipLine:
        case ModeEditTask::ConLine:
        case ModeEditTask::QwicEditObj:
        case ModeEditTask::QwicScaleObj:
        case ModeEditTask::FilterObj:
        case ModeEditTask::FilterSplnObj:
        case ModeEditTask::GroupingObj:
        case ModeEditTask::NoGroupingObj:
        case ModeEditTask::RepTr1_2:
        case ModeEditTask::RepNewTraject:
        case ModeEditTask::ChangeSemObj:
        case ModeEditTask::LongLine:
        case ModeEditTask::CutLine:
            // Picking with view tool 3 (its own prompt "Укажите объект").
            window->slotSetMode(ModeFun::PickObjects);
            window->ClearSelection();
            window->editObjs.clear();
            window->inputPoints.clear();
            window->taskRectDragging = false;
            window->currentObj = nullptr;
            if (mode == int(ModeEditTask::ConLine)) {
                // Sent after slotSetMode so that it replaces the tool's own prompt.
                Prompt(window, QObject::tr("Укажите объекты "));
                window->multiPick = true;
            } else if (mode == int(ModeEditTask::GroupingObj)) {
                Prompt(window, QObject::tr("Укажите объекты левую клавишу мыши"));
                window->multiPick = true;
            } else if (mode == int(ModeEditTask::RepTr1_2)) {
                // The "c" before "нажатой" is a Latin letter, as the program has always shown it.
                Prompt(window, QObject::tr("Укажите объекты c нажатой левой кнопкой мыши"));
                window->multiPick = true;
            } else if (mode == int(ModeEditTask::QwicEditObj)) {
                window->editStep = 1;
            } else if (mode == int(ModeEditTask::RepNewTraject)) {
                window->editStep = 0;
            }
            return 1;
        case ModeEditTask::PointInput:
            // The missing matrix is reported through the signal and the return code; cursor and
            // prompt are not set, though the shared resets have already been made.
            if (window->reliefMatrices.isEmpty()) {
                emit window->changeEditMode(mode);
                return kErrNoMatrix;
            }
            window->viewport()->setCursor(window->crossCursor);
            Prompt(window, QObject::tr("Укажите точку пересечения"));
            return 1;
        case ModeEditTask::OtkatObj:
            return Undo(window);
        default:
            window->viewport()->setCursor(Qt::ArrowCursor);
            // A single space overwrites the prompt of the previous mode.
            Prompt(window, QObject::tr(" "));
            return 1;
    }
}
