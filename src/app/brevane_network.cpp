// The main window's commands around the operational map, and the state of the
// connection to the exchange server.

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "network/networkmodule.h"
#include "network/ui/networkwindowlink.h"

namespace {

// The changes the map windows keep for the exchange server while it is not reached.
int KeptNetworkChanges(QMdiArea* area) {
    int n = 0;
    for (QMdiSubWindow* sub : area->subWindowList())
        if (auto* child = qobject_cast<MapChild*>(sub->widget()))
            if (auto* link = dynamic_cast<TNetworkWindowLink*>(child->NetworkLink()))
                n += link->KeptChanges();
    return n;
}

QString NetworkDownText(int kept) {
    if (kept <= 0) return Brevane::tr("Сервер обмена: нет связи");
    return Brevane::tr("Сервер обмена: нет связи; изменений, ожидающих передачи: %1").arg(kept);
}

}  // namespace

// The buffer-zone command: checked, the window's operational map and task 1; unchecked,
// no task. A command whose operational map is refused (told by the window) is not
// armed: the window keeps the task and tool it had, without the prompt to pick objects,
// and the check marks show that task again.
void Brevane::loadZone() {
    MapChild* child = activeMapChild();
    if (!child) return;
    if (ui.zoneAct->isChecked()) {
        if (!child->load_Zone(userDir)) {
            ui.zoneAct->setChecked(false);
            updateTaskAction(int(child->modeFunTask));
            return;
        }
        child->setTaskMode(ModeFunTask::LoadZone);
    } else {
        child->setTaskMode(ModeFunTask::NoTask);
    }
}

void Brevane::createNetworkState() {
    networkState = new QLabel(ui.statusBar);
    networkState->setObjectName(QStringLiteral("networkState"));
    networkState->setIndent(3);
    ui.statusBar->addPermanentWidget(networkState);
    networkState->hide();
    NetworkModule* module = NetworkModule::Instance();
    // Queued: every map window has taken the module's signals before it is asked.
    connect(module, &NetworkModule::clientConnected, this, &Brevane::networkConnected, Qt::QueuedConnection);
    connect(module, &NetworkModule::clientDisconnected, this, [this](const QString& reason) {
        // Told once in the message field; the state stays at the right.
        updateStatusBar(tr("Потеряна связь с сервером обмена: %1").arg(reason), 0);
        networkLost(reason, NetworkModule::Instance()->ReconnectPauseMs());
    });
    connect(module, &NetworkModule::connectAttemptFailed, this, &Brevane::networkLost);
}

void Brevane::networkConnected() {
    NetworkModule* module = NetworkModule::Instance();
    if (module->GetMode() != 1) return;
    // The loss told in the message field is answered there.
    if (!networkState->isHidden() && networkState->text().startsWith(tr("Сервер обмена: нет связи")))
        updateStatusBar(tr("Связь с сервером обмена восстановлена"), 0);
    networkState->setText(tr("Сервер обмена: связь есть"));
    networkState->setToolTip(QString());
    networkState->show();
    // The shared user map again, into the network layer each window already has; a
    // window without an operational map yet gets one first (a user map of files it
    // shows is none).
    bool mapWindow = false;
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        auto* child = qobject_cast<MapChild*>(sub->widget());
        if (!child) continue;
        mapWindow = true;
        if (!child->adminMaps->GetOperationalMap()) child->createNetworkUserMap();
    }
    if (mapWindow) module->Send(NetUserMap, QByteArray(4, '\0'));
}

void Brevane::networkLost(const QString& reason, int pauseMs) {
    // A program that never reached the server works alone without a word, as before.
    if (networkState->isHidden()) return;
    networkState->setText(NetworkDownText(KeptNetworkChanges(mdiArea)));
    QString tip = reason;
    if (pauseMs >= 0)
        tip += QStringLiteral("\n") + tr("Повторное подключение через %1 с").arg((pauseMs + 999) / 1000);
    networkState->setToolTip(tip);
}

void Brevane::networkKeptChanged() {
    if (networkState->isHidden() || NetworkModule::Instance()->GetMode() == 1) return;
    networkState->setText(NetworkDownText(KeptNetworkChanges(mdiArea)));
}
