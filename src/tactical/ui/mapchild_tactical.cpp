// Tactical input of a map window: the builder made for the dock's dialog, the input
// states a chosen type switches the window into, and the builder kept on the window's
// current user map.

#include <QMessageBox>

#include "editing/qaddpoint.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/tf20map.h"
#include "model/totoobj.h"
#include "model/tuserprompter.h"
#include "render/drawmap.h"
#include "tactical/myswichspec.h"
#include "tactical/otorequest.h"
#include "tactical/ui/qcreateoto.h"
#include "tactical/ui/qcreateototreel.h"

namespace {

// The user map tactical objects go into: the window's user map, else its first
// memory-only map (a user-data map opened beside the main map), as the main window
// counts user maps when it enables "Спецобстановка".
TF20Map* TacticalUserMap(const QAdminMaps& maps) {
    TObj* user = maps.GetUserMap();
    if (user == nullptr) user = maps.GetVirtualMap();
    return dynamic_cast<TF20Map*>(user);
}

// A method and sign shape with no input: no input runs, and none of an earlier sign
// goes on (its clicks would make an object of the type just chosen); the user is told
// why, and the dock's dialog stays open for another choice.
void RefuseSignInput(MapChild& window, int oper, int typesh) {
    window.specInputKind = ModeSpecInput::None;
    window.inputPoints.clear();
    if (QVector<QPointF>* sign = window.specSign ? window.specSign->EnteredPoints() : nullptr) sign->clear();
    window.measureLine = QLine();
    window.viewport()->setCursor(Qt::ArrowCursor);
    QString name, code;
    if (auto* builder = dynamic_cast<QCreateOTOTreel*>(window.otoBuilder)) {
        name = FromCp1251(builder->objInfo.name);
        code = FromCp1251(builder->objInfo.code);
        if (builder->dialog) builder->dialog->RefuseRequest();
    }
    const QString text = SignInputRefusal(name, code, oper, typesh);
    emit window.SendStatusBar(text.left(text.indexOf(QLatin1Char(':'))), 0);
    if (window.prompter)
        window.prompter->Message(TUserPrompter::Icon::Warning, QStringLiteral("ТЕРВАН"), text);
    else
        QMessageBox::warning(&window, QStringLiteral("ТЕРВАН"), text);
}

}  // namespace

bool MapChild::InitOTOTreel(QCreateOTO* dialog) {
    TF20Map* user = TacticalUserMap(*adminMaps);
    if (user == nullptr) {
        const QString text = QStringLiteral("Нет открытой пользовательской карты");
        if (prompter)
            prompter->Message(TUserPrompter::Icon::Information, QStringLiteral("ТЕРВАН"), text);
        else
            QMessageBox::information(this, QStringLiteral("ТЕРВАН"), text);
        return false;
    }
    if (otoBuilder) return true;
    auto* builder = new QCreateOTOTreel(user, dialog, this);
    otoBuilder = builder;
    connect(builder, &QCreateOTOTreel::GoPointMap, this, &MapChild::slotSpecSituationPoint);
    if (dialog) connect(dialog, &QCreateOTO::ReturnObjInfo, builder, &QCreateOTOTreel::GetObjInfo);
    connect(builder, &QCreateOTOTreel::GoMapOTORefresh, this, &MapChild::RefreshActiveMap);
    connect(builder, &QCreateOTOTreel::IdentOtoMap, this, &MapChild::slotIdentOtoMap);
    connect(builder, &QCreateOTOTreel::CreateObjectNetwork, this, &MapChild::sendInsertObjectNetwork);
    connect(this, &MapChild::sigObjOTOReplace, builder, &QCreateOTOTreel::GetObjReplace);
    connect(builder, &QCreateOTOTreel::ObjOTOReplace, this, &MapChild::slotObjOTOReplace);
    return true;
}

void MapChild::slotIdentOtoMap() {
    if (auto* builder = dynamic_cast<QCreateOTOTreel*>(otoBuilder))
        builder->userMap = TacticalUserMap(*adminMaps);
}

void MapChild::slotSpecSituationPoint(int oper, int typesh, int num) {
    TF20Map* user = TacticalUserMap(*adminMaps);
    if (user == nullptr) return;
    if (!SignInputHasRule(oper, typesh)) {
        RefuseSignInput(*this, oper, typesh);
        return;
    }
    QString prompt = QStringLiteral(" ");
    const double sizeFactor = GetSignSizeFactor(*user, 1.0);
    const double scaleFactor = GetNominalScaleFactor(*user, -1.0);
    auto* drawer = dynamic_cast<MyswichSpec*>(specSign);
    auto prime = [&](int kind, int shape) {
        if (drawer) drawer->Init(num, kind, shape, sizeFactor, scaleFactor);
    };
    auto enter = [&](int state, const char* text) {
        specInputKind = ModeSpecInput(state);
        prompt = QString::fromUtf8(text);
    };

    if (typesh == 5) {
        enter(3, "Вводите 2 точки подписи");
    } else {
        if (oper == 1) enter(1, "Вводите 1 точку ");
        if (oper == 4) enter(4, "Вводите точки области");
        if (oper == 3) {
            if (typesh == 1 || typesh == 2 || typesh == 9 || typesh == 10 || typesh == 11 || typesh == 12) {
                enter(2, "Вводите 2 точки ");
                prime(2, typesh);
            } else if (typesh == 3 || typesh == 4) {
                enter(4, "Вводите точки линии");
            }
        }
        if (typesh == 6) {
            enter(8, "Вводите точки линии");
            prime(8, 6);
        } else if (typesh == 8) {
            enter(10, "Вводите 3 точки ");
            prime(10, 8);
        } else if (typesh == 7) {
            enter(9, "Вводите 2 точки ");
            prime(9, 7);
        }
        switch (oper) {
            case 6:
                enter(5, "Введите точку и радиус круга");
                inputRect = QRectF();
                break;
            case 7:
                enter(6, "Введите квадрат");
                inputRect = QRectF();
                break;
            case 11: enter(7, "Введите точки прямоугольника"); break;
            case 8: enter(11, "Вводите точки линии"); break;
            case 9:
                specInputKind = ModeSpecInput::KeyboardInput;
                prime(12, typesh);
                inputPoints.clear();
                OpenKeyboardPointInput();
                return;
            case 10:
                // The point lists of a chosen text file go to the builder.
                specInputKind = ModeSpecInput::KeyboardInput;
                AddPointOfFile();
                return;
            default: break;
        }
    }
    inputPoints.clear();
    PromptSignInput(prompt);
    measureLine = QLine();
    viewport()->setCursor(crossCursor);
}

void MapChild::OpenKeyboardPointInput() {
    if (addPointDialog && addPointUse == PointInputUse::SignInput) {
        // A dialog hidden by its own "Закрыть" comes back, so keyboard input is not lost.
        addPointDialog->show();
        addPointDialog->raise();
        return;
    }
    if (addPointDialog) {
        // The dialog serves another command ("Перемещение в точку" of an object of
        // another map): that command ends, and the sign's points get a dialog that
        // converts with the user map and hands them to the sign.
        DropAddPointDialog();
        FinishEditOp(0);
    }
    // The user map leaving the window ends the sign's keyboard input with it.
    QAddPoint* dialog = OpenAddPointDialog(TacticalUserMap(*adminMaps), PointInputUse::SignInput,
                                           QStringLiteral("Ввод координат с клавиатуры"), [this] {
                                               DropSignInput();
                                               SendPrompt(IdlePrompt());
                                           });
    dialog->points = inputPoints;
    connect(dialog, &QAddPoint::SigEndAddPoint, this, &MapChild::slotEndAddPoint);
}

void MapChild::slotEndAddPoint() {
    QAddPoint* dialog = addPointDialog;
    if (!dialog || addPointUse != PointInputUse::SignInput || dialog->points.isEmpty()) return;
    if (otoBuilder) otoBuilder->CreateObject(dialog->points);
    dialog->points.clear();
    specInputKind = ModeSpecInput::None;
    emit SendStatusBar(QStringLiteral("Операция  выполнена"), 0);
    // Freed later: this runs inside the click of the dialog's own button.
    if (addPointDialog == dialog) DropAddPointDialog();
}
