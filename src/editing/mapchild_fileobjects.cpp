// Objects made outside the drawing modes: objects read from a text file into the active
// user map, tactical objects built from the point lists of a text file, and the
// replacement of a tactical object's sign by another type.

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <vector>

#include "editengine/polyline.h"
#include "editengine/tmapeditor.h"
#include "editing/selectioncommands.h"
#include "editing/signreplace.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/tacticalbuilder.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/tf20map.h"
#include "model/totoobj.h"
#include "model/tplane.h"
#include "model/tuserprompter.h"
#include "model/tvobj.h"

namespace {

QString Title() { return QObject::tr("ТЕРВАН"); }

void ShowBox(MapChild* w, TUserPrompter::Icon icon, const QString& text) {
    if (w->prompter) {
        w->prompter->Message(icon, Title(), text);
        return;
    }
    if (icon == TUserPrompter::Icon::Critical)
        QMessageBox::critical(w, Title(), text, QMessageBox::Ok);
    else
        QMessageBox::warning(w, Title(), text, QMessageBox::Ok);
}

QString ChooseTextFile(MapChild* w, const QString& folder, const QString& filter) {
    const QString title = QObject::tr("Выбрать файл");
    if (w->prompter) return w->prompter->OpenFileName(title, folder, filter);
    return QFileDialog::getOpenFileName(nullptr, title, folder, filter);
}

bool AskReplaceOtherKind(MapChild* w) {
    const QString title = QObject::tr("Замена знака");
    const QString text = QObject::tr("Типы объектов не совпадают.Заменить?");
    if (w->prompter) return w->prompter->Ask(title, text);
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, w);
    box.button(QMessageBox::Yes)->setText(QObject::tr("Да"));
    box.button(QMessageBox::No)->setText(QObject::tr("Нет"));
    return box.exec() == QMessageBox::Yes;
}

void Done(MapChild* w) { emit w->SendStatusBar(QObject::tr("Операция  выполнена"), 0); }

// The first active vector or user map when it is a user map.
TF20Map* ActiveUserMap(MapChild* w) {
    TObj* map = w->adminMaps->GetActiveVectorMap();
    return map && map->Type == kObjUserMap ? dynamic_cast<TF20Map*>(map) : nullptr;
}


bool InGroup(const TVObj* obj) { return (obj->LinkFlags & (kGroupHead | kGroupMember)) != 0; }

// The style of the new sign without the caption box (14), the change mark (16) and the
// size step (17), which stay the object's own.
void TakeSignStyle(TSignStyle& style, const TSignStyle& sign) {
    const uint8_t box = style.CaptionBox, mark = style.ChangeMark, step = style.SizeStep;
    style = sign;
    style.CaptionBox = box;
    style.ChangeMark = mark;
    style.SizeStep = step;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Objects and point lists from text files.

void MapChild::CreatNewObjOfFile(QString settingsFile) {
    TF20Map* map = ActiveUserMap(this);
    if (!map) {
        ShowBox(this, TUserPrompter::Icon::Warning, tr("Операция только для пользовательской карты"));
        modeEditTask = ModeEditTask::NoEdit;
        emit changeEditMode(0);
        return;
    }
    if (!RequireActiveLayer(this, map)) return;
    const QString remembered =
        QSettings(settingsFile, QSettings::IniFormat).value(QStringLiteral("NameMap"), QStringLiteral("NoMap")).toString();
    const QString file =
        ChooseTextFile(this, QFileInfo(remembered).path(), tr("Текстовые файлы (*.txt);; Все файлы (*.*)"));
    if (file.isEmpty()) {
        ShowBox(this, TUserPrompter::Icon::Warning, tr("Не выбран Файл"));
        return;
    }
    const int code = editEngine->CreateObjsFromTextFile(map, file);
    if (code == 1) Done(this);
    FinishEditOp(code);
}

void MapChild::AddPointOfFile() {
    TF20Map* map = ActiveUserMap(this);
    if (!map) return;
    const QString folder = QFileInfo(QString::fromStdString(map->GetFileName())).path();
    const QString file = ChooseTextFile(this, folder, tr("Текстовые файлы (*.txt)"));
    if (file.isEmpty()) {
        ShowBox(this, TUserPrompter::Icon::Critical, tr("Операция не выполнена,не выбран Файл"));
        return;
    }
    // A file without records, or one that does not read, creates nothing and says
    // nothing; the lists read before a bad record still count.
    std::vector<std::vector<TPnt>> lists;
    editEngine->ReadPointListsFromTextFile(map, file, lists);
    if (lists.empty()) return;
    editObjs.clear();
    for (const std::vector<TPnt>& list : lists) {
        QVector<QPointF> points;
        for (const TPnt& p : list) points.append(QPointF(p.X, p.Y));
        editObjs.append(points);
    }
    // Without a builder nothing is made, and that is said.
    const bool built = otoBuilder != nullptr;
    if (built)
        for (const QVector<QPointF>& points : editObjs)
            if (!points.isEmpty()) otoBuilder->CreateObject(points);
    editObjs.clear();
    specInputKind = ModeSpecInput::None;
    if (built)
        Done(this);
    else
        emit SendStatusBar(tr("Операция не выполнена"), 0);
    RefreshActiveMap(map);
}

// ---------------------------------------------------------------------------------------
// Sign replacement.

void MapChild::editreplaceSign() {
    if (!currentObj) return;
    // The current object is usually an identify hit; the copy of its own lives until
    // the replacement whatever becomes of the hit list meanwhile.
    replaceCopy.reset(currentObj->Clone());
    emit vvodspecUZ();
    emit SendStatusBar(tr("Выберите знак"), 0);
    currentObj = replaceCopy;
    emit sigObjOTOReplace(1);
}

void MapChild::slotObjOTOReplace(TOtoObj* newSign, QString semNew, bool replaceSemantics) {
    if (!currentObj || !newSign) return;
    auto* layer = dynamic_cast<TPlane*>(currentObj->Parent);
    if (!layer) return;
    auto* map = dynamic_cast<TF20Map*>(layer->OwnerMap());
    if (!map || map->Type != kObjUserMap) {
        // The whole word: the text once came cut to a 32-byte buffer.
        ShowBox(this, TUserPrompter::Icon::Critical, tr("Операция не выполнена\nПользовательская карта не активна"));
        return;
    }
    if (selectedObjs.isEmpty()) selectedObjs.append(currentObj->Clone());
    const std::string newSem = ToCp1251(semNew);

    for (TObj* selected : selectedObjs) {
        const auto* copy = dynamic_cast<const TVObj*>(selected);
        if (!copy) continue;
        if (InGroup(copy)) {
            ShowBox(this, TUserPrompter::Icon::Critical, tr("Операция не выполнена,объект в группе"));
            continue;
        }
        TVObj* old = layer->FindObjectByNumber(copy->Number);
        if (!old || old->Deleted) continue;
        if (newSign->Kind != old->Kind && !AskReplaceOtherKind(this)) continue;

        auto* clone = dynamic_cast<TVObj*>(old->Clone());
        if (!clone) continue;
        clone->Number = -1;  // the layer numbers it
        if (!layer->Insert(clone, -1)) {
            delete clone;
            continue;
        }
        TakeSignStyle(clone->Style, newSign->Style);
        clone->Code = newSign->Code;
        clone->FontName = newSign->FontName;
        if (auto* oto = dynamic_cast<TOtoObj*>(clone)) oto->Form = newSign->Form;
        clone->Kind = newSign->Kind;

        std::vector<double> points = AdaptPointsToKind(ReadAllMetric(*old), old->Kind, newSign->Kind);
        std::string sem;
        old->ReadSem(sem);
        if (replaceSemantics)
            sem = newSem;
        else
            CarryItem19(newSem, sem);
        SetObjBoundsFromPoints(points.data(), int(points.size()), clone);
        clone->SetPoints(int(points.size() / 2), points.data());
        const int stored = clone->WriteNew(points.data(), int(points.size() * sizeof(double)), sem, int(sem.size()));
        if (stored < 1) {
            // The old object stays; the clone never reached the files.
            clone->Deleted = 1;
            ShowBox(this, TUserPrompter::Icon::Critical, GetErrorText(stored));
            continue;
        }
        old->Deleted = 1;
        old->SetRecordActive(0);
        layer->RecalcBounds();
        editEngine->PushOtkat(map, old->Number, 0, clone->Number, 1);
    }

    map->RecalcBounds();
    if (modeFun == ModeFun::PickObjects) adminMaps->ClearHits();
    currentObj = nullptr;
    replaceCopy.reset();
    ClearSelection();
    slotSetMode(ModeFun::None);
    RefreshActiveMap(map);
}
