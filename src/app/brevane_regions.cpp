// The main window's region-passport commands: each runs one operation of a fresh
// passport worker, which asks and reports through the window's prompter (the program's
// dialogs; a script under test). A command the worker ends without a word is ended by
// one here: what was made or changed, or that the passport stayed as it was.

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <set>
#include <string>
#include <vector>

#include "app/brevane.h"
#include "app/tellingprompter.h"
#include "inspect/dialoglayer.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/pathtext.h"
#include "model/treg.h"
#include "regions/tcreatpasportreg.h"
#include "regions/ui/tdialogmeridianinput.h"
#include "regions/ui/tdialognamelistinput.h"

namespace {

// What a passport file is before and after a command.
struct PassportStamp {
    bool exists = false;
    QByteArray bytes;
    bool operator==(const PassportStamp& o) const { return exists == o.exists && bytes == o.bytes; }
};

PassportStamp StampOf(const QString& path) {
    PassportStamp s;
    QFile f(path);
    s.exists = f.exists();
    if (s.exists && f.open(QIODevice::ReadOnly)) s.bytes = f.readAll();
    return s;
}

// The passport chooser's answer, stamped the moment it is given, before the worker
// touches the file.
class TStampingPrompter : public TTellingPrompter {
public:
    using TTellingPrompter::TTellingPrompter;
    QString OpenFileName(const QString& title, const QString& folder, const QString& filter) override {
        const QString file = TTellingPrompter::OpenFileName(title, folder, filter);
        if (!file.isEmpty()) before = StampOf(file);
        return file;
    }
    PassportStamp before;
};

void Inform(Brevane* window, const QString& text) {
    window->Prompter()->Message(TUserPrompter::Icon::Information, Brevane::tr("ТЕРВАН"), text);
}

// The end of a command that changes a chosen passport: said only when it succeeded
// (a failure has had its box) and the worker told nothing itself.
void TellPassportChange(Brevane* window, const TStampingPrompter& said, int result, const QString& changed,
                        const QString& removed) {
    if (result < 1 || said.told > 0 || said.lastOpened.isEmpty()) return;
    const PassportStamp after = StampOf(said.lastOpened);
    const QString name = QFileInfo(said.lastOpened).absoluteFilePath();
    if (after == said.before)
        Inform(window, Brevane::tr("Паспорт района не изменен") + QStringLiteral("\n") + name);
    else if (!after.exists)
        Inform(window, removed + QStringLiteral("\n") + name);
    else
        Inform(window, changed + QStringLiteral("\n") + name);
}

}  // namespace

void Brevane::createReg() {
    TDialogMeridianInput meridian;
    TTellingPrompter said(Prompter());
    TCreatPasportReg worker(settingsPath, &said, &meridian);
    worker.CreateReg();
    // A made passport is named; its failures and cancellations have had their boxes.
    if (said.failures == 0 && !worker.NameReg.isEmpty() && QFileInfo::exists(worker.NameReg))
        Inform(this, tr("Сформирован паспорт региона") + QStringLiteral("\n") +
                         QFileInfo(worker.NameReg).absoluteFilePath());
}

void Brevane::addZapReg() {
    TDialogNameListInput names(this);
    TStampingPrompter said(Prompter());
    TCreatPasportReg worker(settingsPath, &said, nullptr, &names);
    const int result = worker.AddZapReg();
    worker.ShowResult(result);
    TellPassportChange(this, said, result, tr("Листы присоединены к паспорту района"),
                       tr("Паспорт района удален"));
}

void Brevane::deleteZapReg() {
    TDialogNameListInput names(this);
    TStampingPrompter said(Prompter());
    TCreatPasportReg worker(settingsPath, &said, nullptr, &names);
    const int result = worker.DeleteZapReg();
    worker.ShowResult(result);
    if (result == 1 && !said.lastOpened.isEmpty() && !(StampOf(said.lastOpened) == said.before))
        DropSheetsLeftOutOf(said.lastOpened);
    TellPassportChange(this, said, result, tr("Листы удалены из паспорта района"),
                       tr("Удалены все листы, паспорт района удален"));
}

void Brevane::DropSheetsLeftOutOf(const QString& passport) {
    const QString changed = QFileInfo(passport).absoluteFilePath();
    const std::vector<std::string> heldNames = PassportSheetNames(QFile::encodeName(changed).toStdString());
    const std::set<std::string> held(heldNames.begin(), heldNames.end());
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        auto* child = qobject_cast<MapChild*>(sub->widget());
        if (!child) continue;
        for (int i = 0; i < child->adminMaps->Count(); ++i) {
            auto* region = dynamic_cast<TReg*>(child->adminMaps->GetMap(i));
            if (!region || QFileInfo(PathText(region->GetFileName())).absoluteFilePath() != changed) continue;
            QVector<TObj*> gone;
            for (int k = 0; k < region->Size(); ++k)
                if (TObj* sheet = region->At(k); sheet && held.count(SheetRecordName(sheet)) == 0) gone.append(sheet);
            if (gone.isEmpty()) continue;
            // Whatever the docks and the windows hold of the sheets goes while they
            // are still in the region.
            for (TObj* sheet : gone)
                if (layerDialog) layerDialog->RemoveMapEntries(sheet);
            DropPlaneEntries(gone);
            // The region keeps its bounds, so that the view and the overview stay where
            // they are; only what is drawn in them changes.
            const TRectD bounds = region->Bounds;
            for (TObj* sheet : gone) region->Remove(region->IndexOf(sheet), true);
            region->Bounds = bounds;
            child->RefreshMap();
            child->RefreshNavImage(region);
        }
    }
    UpdateNavigator();
    updateTask();
}
