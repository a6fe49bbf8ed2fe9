// The group commands of a map window (make, dissolve and show a group, add objects to
// it and take one out) and object templates: the selection saved as a template file
// and a template placed at a press on a user map.

#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <memory>

#include "editengine/tmapeditor.h"
#include "editing/editsupport.h"
#include "editing/selectioncommands.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tuserprompter.h"
#include "model/tvobj.h"
#include "model/ui/tdialogprompter.h"
#include "model/userfiles.h"

using editsupport::InformationBox;
using editsupport::NonNullObjs;
using editsupport::Prompt;
using editsupport::ResetViewTool;
using editsupport::WarningBox;

namespace {

// The commands here work on selectedObjs, to which the current object is added as a clone, and
// hand that list to an operation of editEngine whose return code decides the message. Two commands
// only open an operation that a later step completes. insObjInGroup leaves a reference to the
// group in the engine's clipboard, and CreatNewObjOfShablon leaves a path in shablonFile.
// InsertShablonAt needs that path, so it must run after CreatNewObjOfShablon, and it places the
// template at pressPoint.
const char* const kNoFound = "NoFound";

QString SaveName(MapChild* w, const QString& title, const QString& folder, const QString& filter) {
    // A prompter set on the window answers in place of the file dialog. Either way an empty string
    // means that no file was chosen, and callers must test for it.
    if (w->prompter) return w->prompter->SaveFileName(title, folder, filter);
    return AskSaveFileName(nullptr, title, folder, filter);
}

QString OpenName(MapChild* w, const QString& title, const QString& folder, const QString& filter) {
    if (w->prompter) return w->prompter->OpenFileName(title, folder, filter);
    return QFileDialog::getOpenFileName(nullptr, title, folder, filter);
}

QString MapFileName(const TMap* map) {
    const std::string name = map->GetFileName();
    // The name's bytes are decoded in the local 8-bit encoding, not as UTF-8, which
    // QString::fromStdString would assume.
    return QString::fromLocal8Bit(name.data(), qsizetype(name.size()));
}

bool IsGroupHead(const TObj* obj) {
    // The cast yields null both for a null pointer and for an object that is no TVObj, so either
    // one counts as not being a head.
    const auto* v = dynamic_cast<const TVObj*>(obj);
    return v && (v->LinkFlags & kGroupHead) != 0;
}


}  // namespace

void MapChild::editcreatgrop() {
    if (selectedObjs.size() < 2) return;
    const QVector<TObj*> objs = NonNullObjs(selectedObjs);
    // One null entry stops the whole command, so no partial group is made: of three entries with
    // one null, objs holds two and the method returns before the engine or the edit mode is
    // touched.
    if (objs.size() < selectedObjs.size()) return;
    const int code = editEngine->CreateGroup(objs);
    modeEditTask = ModeEditTask::GroupingObj;
    if (code > 0) InformationBox(this, tr("Группирование выполнено"));
    ResetViewTool(this);
    FinishEditOp(code);
}

void MapChild::editnocreatgrop() {
    if (!currentObj || modeFun == ModeFun::None) return;
    modeEditTask = ModeEditTask::NoGroupingObj;
    selectedObjs.append(currentObj->Clone());
    // Stays -1 when the selection holds a null entry: Ungroup is then not called, and FinishEditOp
    // receives the failure.
    int code = -1;
    const QVector<TObj*> objs = NonNullObjs(selectedObjs);
    if (objs.size() == selectedObjs.size()) {
        code = editEngine->Ungroup(objs);
        if (code <= 0)
            EditErrorDialog(tr("Операция не выполнена"));
        else
            InformationBox(this, tr("Разгруппирование выполнено"));
    }
    ResetViewTool(this);
    FinishEditOp(code);
}

void MapChild::visualObjGroup() {
    if (!currentObj) return;
    inputPoints.clear();
    selectedObjs.append(currentObj->Clone());
    // Keeps the old pointers, because ExpandToGroups reads them and refills selectedObjs. They are
    // freed only after the call, which must therefore leave none of them in the list.
    const QVector<TObj*> before = selectedObjs;
    editEngine->ExpandToGroups(selectedObjs);
    qDeleteAll(before);
    scene->update();
}

void MapChild::insObjInGroup() {
    modeEditTask = ModeEditTask::InsObjInGroup;
    editEngine->clipboard.clear();
    editsupport::GroupFill(this);
    if (!selectedObjs.isEmpty()) {
        TBufObj entry;
        // A reference is stored rather than the pointer, since ClearSelection below drops the
        // selected clones. FinishInsertIntoGroup resolves it against the window's maps when the
        // insertion is finished.
        entry.source = TObjRef::Of(dynamic_cast<const TVObj*>(selectedObjs.front()));
        editEngine->clipboard.push_back(entry);
    }
    ClearSelection();
    currentObj = nullptr;
    Prompt(this, tr("Укажите объект "));
}

void MapChild::delObjOfGroupObj() {
    if (!currentObj) return;
    // Clearing first means that the current object alone is taken out, whatever was selected
    // before.
    ClearSelection();
    selectedObjs.append(currentObj->Clone());
    if (editEngine->RemoveFromGroup(selectedObjs) <= 0) {
        EditCriticalBox(tr("Операция не выполнена"), tr("ТЕРВАН"));
    } else {
        InformationBox(this, tr("Удаление из группы выполнено"));
        Prompt(this, tr("Операция  выполнена"));
    }
    currentObj = nullptr;
    ClearSelection();
    slotSetMode(ModeFun::None);
}

void MapChild::editsaveScablon() {
    // A selected group head stands for its whole group.
    std::unique_ptr<TObj> head;
    if (!selectedObjs.isEmpty() && IsGroupHead(selectedObjs.front())) {
        // Cloned before ClearSelection drops the original; GroupFill then collects the group from
        // the clone.
        head.reset(selectedObjs.front()->Clone());
        ClearSelection();
    }
    editsupport::GroupFill(this, head.get());
    auto* map = dynamic_cast<TMap*>(adminMaps->GetUserMap());
    if (!map) {
        ResetViewTool(this);
        FinishEditOp(kErrUserMapOnly);
        return;
    }
    const std::string iniPath = map->Store ? map->Store->IniPath() : std::string();
    const QString folder =
        QString::fromStdString(TResFStore::ReadIniValue("SHABLON", "DirShablon", kNoFound, iniPath));
    QString start = QFileInfo(MapFileName(map)).absolutePath();
    // A folder text containing kNoFound is the default handed to ReadIniValue, not a path, so the
    // dialog then starts in the folder of the map's own file.
    if (!folder.contains(QLatin1String(kNoFound))) start = folder;
    const QString name = SaveName(this, tr("Сохранить шаблон в файл..."), start,
                                  tr("Текстовые файлы ") + QStringLiteral("(*.ini)"));
    // A template that was not written ends as a failure, not as a success, told with the
    // file and why; none is written over a file a window shows (a member of a map set, a
    // region's passport...).
    int code = 1;
    QString failure;
    // An empty name, as after a cancelled dialog, writes nothing and ends with code 1 and no
    // failure text.
    if (!name.isEmpty()) {
        if (const int refused = RefuseWritingOver(name)) {
            code = refused;
            failure = ShownSetRefusalText(refused, name);
        } else {
            QString reason;
            code = editEngine->SaveShablon(selectedObjs, name, &reason);
            if (code < 0) failure = WriteFailureText(name, reason);
        }
    }
    ResetViewTool(this);
    FinishEditOp(code, failure);
}

void MapChild::CreatNewObjOfShablon(QString folder) {
    modeEditTask = ModeEditTask::InsShablonObj;
    const TObj* map = adminMaps->GetActiveVectorMap();
    // Takes back the InsShablonObj mode set above, so that a refused command does not leave the
    // window waiting for an insertion point.
    auto refuse = [this](const QString& text) {
        WarningBox(this, text);
        modeEditTask = ModeEditTask::NoEdit;
        emit changeEditMode(0);
    };
    if (!map || map->Type != kObjUserMap) {
        refuse(tr("Операция только для пользовательской карты"));
        return;
    }
    // path() drops the last component, so the argument is treated as a file path: "/a/b/t.ini"
    // opens the dialog in "/a/b".
    shablonFile = OpenName(this, tr("Выбрать файл"), QFileInfo(folder).path(),
                           tr("Файлы настроек ") + QStringLiteral("(*.ini)"));
    if (shablonFile.isEmpty()) {
        refuse(tr("Не выбран Файл"));
        return;
    }
    Prompt(this, tr("Укажите точку для вставки объекта"));
    viewport()->setCursor(crossCursor);
}

void MapChild::InsertShablonAt(QPointF point) {
    TObj* target = point.isNull() ? adminMaps->GetActiveVectorMap() : adminMaps->GetActiveMapAt(point);
    auto* map = dynamic_cast<TMap*>(target);
    if (!map) return;
    // With no active layer this call may activate the map's first layer of code "1..." and warn
    // the user. It gives null, and the insertion stops, when there is no such layer either.
    if (!RequireActiveLayer(this, map)) return;
    const int code = editEngine->CreateObjFromShablon(map, pressPoint, shablonFile);
    // Must come before setSceneRect, which takes the rectangle recalculated here.
    adminMaps->RecalcExtents();
    scene->setSceneRect(adminMaps->sceneRect);
    if (code == 1) Prompt(this, tr("Операция  выполнена"));
    FinishEditOp(code);
}
