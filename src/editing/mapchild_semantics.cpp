// Edit code 25: the characteristics of a picked object, edited in the characteristics
// dialog against the classifier of the object's map and written back in place.

#include <memory>

#include "editing/qqorharobj.h"
#include "editing/tprizn.h"
#include "mapwindow/mapchild.h"
#include "model/cp1251.h"
#include "model/semantics.h"
#include "model/tf20map.h"
#include "model/tobj.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"

namespace {

// Byte 5 of a user-map object's style from the value of item 19.
uint8_t ShadeFromItem19(int n) {
    switch (n) {
        case 3: return 10;
        case 4: return 5;
        case 5: return 11;
        case 6: return 13;
        case 7: return 14;
        default: return 0;
    }
}

}  // namespace

void MapChild::EditObjSemantics(TObj* obj) {
    if (obj == nullptr) return;
    auto* plane = dynamic_cast<TPlane*>(obj->Parent);
    auto* picked = dynamic_cast<TVObj*>(obj);
    if (plane == nullptr || picked == nullptr) return;
    TVObj* live = plane->FindObjectByNumber(picked->Number);
    TMap* map = plane->OwnerMap();
    if (live == nullptr || map == nullptr || map->Store == nullptr) return;

    // A map that takes no write (read only, or written by another window since this one
    // read it) says why before the dialog: what the user typed would be stored nowhere.
    if (const auto* file = dynamic_cast<const TF20Map*>(map))
        if (const int refused = file->WriteRefusal()) {
            slotSetMode(ModeFun::None);
            currentObj = nullptr;
            FinishEditOp(refused);
            return;
        }

    const bool userMap = map->Type == kObjUserMap;
    const TResF* priznRes = PriznResource(*map->Store, userMap);
    const TResF* objRes = ObjTypeResource(*map->Store, userMap);
    if (priznRes == nullptr || objRes == nullptr) return;
    const QVector<TPrizn> prizns = ReadPriznText(ResourceText(*priznRes));
    bool found = false;
    const QVector<ObjTypeLine> lines = ReadObjTypeLines(ResourceText(*objRes), &found);
    if (!found) return;

    const QString code = QString::fromStdString(live->Code.str());
    QString requiredText, possibleText, name;
    if (const ObjTypeLine* line = FindObjTypeLine(lines, QChar(live->Kind), code)) {
        requiredText = line->Required();
        possibleText = line->Possible();
        name = line->Name();
    }

    std::string stored;
    live->ReadSem(stored);
    QString semantics = FromCp1251(stored);
    // Whatever follows the last item's closing "/" (padding, a damaged tail) is dropped.
    const int lastSlash = semantics.lastIndexOf(QLatin1Char('/'));
    if (lastSlash > 0 && lastSlash < semantics.size() - 1) semantics.truncate(lastSlash + 1);
    if (name.isEmpty()) name = FromCp1251(live->FontName.str());

    QString result;
    {
        QQorHarObj dialog(code, live->Kind, name, requiredText, possibleText, &prizns, semantics, false, nullptr);
        dialog.SetPrompter(prompter);
        if (dialog.Run() != QDialog::Accepted)
            semantics.clear();
        else if (dialog.semString.size() > 2)
            semantics = dialog.semString;
    }

    int outcome = 1;
    if (!semantics.isEmpty()) {
        const TSignStyle style = live->Style;
        std::string sem = ToCp1251(semantics);
        if (userMap) {
            // Searched as "/19:" behind a leading "/", so a first item counts too.
            std::string v;
            GetSemValue(sem, "19:", &v);
            if (!v.empty()) {
                const int n = QString::fromStdString(v).toInt();
                live->Style.ShadeIndex = ShadeFromItem19(n);
                for (const ObjTypeLine& line : lines) {
                    if (line.Code() != code) continue;
                    std::string required = ToCp1251(line.Required().replace(QLatin1Char(','), QLatin1Char('/')));
                    if (!required.empty() && required.back() != '/') required += '/';
                    std::string r;
                    GetSemValue(required, "19:", &r);
                    if (r.empty() || QString::fromStdString(r).toInt() != n) continue;
                    if (line.SignNumber() >= 1) live->Style.SignNumber = int16_t(line.SignNumber());
                    break;
                }
            }
        }
        // A write that fails leaves the object as its files keep it, and says so.
        const int written = live->WriteSem(sem, int(sem.size()));
        if (written < 0) {
            live->Style = style;
            outcome = written;
        }
        live->RecalcBounds();
    }

    slotSetMode(ModeFun::None);
    currentObj = nullptr;
    FinishEditOp(outcome);
}
