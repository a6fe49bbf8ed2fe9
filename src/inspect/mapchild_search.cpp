// The map window's part of the search by name: the dialog, the results window, the
// blink of the shown objects and the report of the object information dialog.

#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextStream>

#include "inspect/namesearch.h"
#include "inspect/qsearchnamedialog.h"
#include "inspect/qsearchresult.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/waitcursor.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/treg.h"
#include "model/tviewtransform.h"
#include "model/tvobj.h"
#include "model/ui/tdialogprompter.h"

namespace {

void CreateSearchResult(MapChild* window, Qt::WindowFlags hints) {
    if (window->searchResult) return;
    auto* result = new QSearchResult(window, &window->foundObjs);
    result->setWindowFlags(result->windowFlags() | hints);
    result->prompter = window->prompter;
    QObject::connect(result, &QSearchResult::FindShowSign, window, &MapChild::slotFindShow);
    QObject::connect(result, &QSearchResult::CloseSearchResultSign, window, &MapChild::slotCloseSearchResult);
    // Entries dropped with their layer or map leave the show list and the table.
    QObject::connect(window, &MapChild::FoundListDropped, result, &QSearchResult::FoundListChanged);
    window->searchResult = result;
}

}  // namespace

void MapChild::find_key(QString, QString) {
    modeFunTask = ModeFunTask::FindKey;
    CreateSearchResult(this, Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
}

void MapChild::findByName() {
    modeFunTask = ModeFunTask::FindByName;
    CreateSearchResult(this, Qt::WindowSystemMenuHint);
    if (!searchNameDialog) {
        searchNameDialog = new QSearchNameDialog(this);
        searchNameDialog->setWindowFlags(searchResult->windowFlags() | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint);
        searchNameDialog->prompter = prompter;
        connect(searchNameDialog, &QSearchNameDialog::CloseSearchNameDialogSign, this,
                &MapChild::slotCloseSearchNameDialog);
        connect(searchNameDialog, &QSearchNameDialog::FormSearchByNameSign, this, &MapChild::slotFormSearchByName);
    }
    searchResult->hide();
    searchNameDialog->setVisible(true);
    searchNameDialog->showNormal();
}

void MapChild::slotFormSearchByName() {
    if (searchNameDialog && modeFunTask != ModeFunTask::LoadZone) {
        WaitCursor wait;
        SearchByName(adminMaps ? adminMaps->GetActiveMap() : nullptr, searchNameDialog->pattern, &foundObjs);
    }
    if (!foundObjs.isEmpty()) {
        CreateSearchResult(this, Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
        // The dialog steps aside by hiding: minimised, it takes its transient parent, the
        // main window, along with it under several window managers. The search command
        // shows it again.
        if (searchNameDialog && modeFunTask != ModeFunTask::LoadZone) searchNameDialog->hide();
        searchResult->FillTable(&foundObjs);
        searchResult->setVisible(true);
        searchResult->showNormal();
    } else if (searchNameDialog && !searchNameDialog->patternMissing) {
        TDialogPrompter boxes(nullptr);
        (prompter ? prompter : &boxes)
            ->Message(TUserPrompter::Icon::Warning, tr("Внимание!!!"), tr("Не найдены объекты по заданному условию!"));
    }
}

void MapChild::slotCloseSearchNameDialog() {
    setTaskMode(ModeFunTask::NoTask);
    modeFunTask = ModeFunTask::NoTask;
}

void MapChild::slotFindShow(int flag) {
    if (!searchResult || searchResult->showList.isEmpty()) return;
    if (flag == 0) {
        blinkTimer.stop();
        blinkTimer.start(200, this);
        blinkPhase = true;
        ClearSelection();
    }
    if (selectedObjs.isEmpty()) {
        // The selection holds copies of its own: clearing it never frees a found entry.
        for (TObj* obj : searchResult->showList)
            if (obj) selectedObjs.append(obj->Clone());
        // "Показать" centres a single object; a blink that refills a selection emptied
        // meanwhile only brings it back into view.
        if (selectedObjs.size() == 1) CenterOnFoundObject(selectedObjs.first(), flag == 0);
    }
    scene->update();
}

void MapChild::slotCloseSearchResult() {}

void MapChild::CenterOnFoundObject(TObj* obj, bool always) {
    auto* v = dynamic_cast<TVObj*>(obj);
    const TParamMap* param = adminMaps ? adminMaps->GetMainParamMap() : nullptr;
    if (!v || !param) {
        scene->update();
        return;
    }
    const TPnt first = v->GetFirstPnt();
    double sx = 0.0, sy = 0.0;
    TViewTransform(*param).MapToScreenScrolled(first.X, first.Y, &sx, &sy);
    const QRect vp = viewport()->rect();
    const double w = vp.right() - vp.left() + 1;
    const double h = vp.bottom() - vp.top() + 1;
    const QRectF visible(horizontalScrollBar()->sliderPosition(), verticalScrollBar()->sliderPosition(), w, h);
    if (!always && visible.contains(QPointF(sx, sy))) {
        scene->update();
        return;
    }
    // Where the scroll bars end, the view stops short of this and the object stays off
    // the middle, towards the map's edge.
    QPointF corner(sx - w / 2.0, sy - h / 2.0);
    ScrollToPoint(&corner);
}
