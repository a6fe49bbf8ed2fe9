#include "app/brevane.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalMapper>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

#include "app/aboutdialog.h"
#include "app/startup.h"
#include "app/thelpassistant.h"
#include "documents/documentinput.h"
#include "documents/printinput.h"
#include "documents/textchild.h"
#include "editing/editmodesetup.h"
#include "editing/teditinput.h"
#include "inspect/dialoglayer.h"
#include "inspect/navigator.h"
#include "inspect/qdialogobjinfo.h"
#include "inspect/windowlayer.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/cobjcontainer.h"
#include "model/errortext.h"
#include "model/loadmap.h"
#include "model/mythreadloadw.h"
#include "model/pathtext.h"
#include "model/regularfile.h"
#include "model/tf20map.h"
#include "model/tmap.h"
#include "model/tobj.h"
#include "model/tparammap.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/ui/tdialogprompter.h"
#include "model/usersettings.h"
#include "network/networkmodule.h"
#include "network/ui/networkwindowlink.h"
#include "tactical/labelfonts.h"
#include "tactical/myswichspec.h"
#include "tactical/ui/qcreateoto.h"
#include "terrain/taskinput.h"

namespace {

// The narrowest the prompt of status field 0 becomes when a read-out needs its room.
constexpr int kPromptMinimumWidth = 60;

QLabel* StatusLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

}  // namespace

Brevane::Brevane(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    Q_INIT_RESOURCE(brevane);
    currentUser.name = QStringLiteral("UnName");
    currentUser.pass.clear();
    currentUser.positions = 0;
    prompter_ = std::make_unique<TDialogPrompter>(this);
    ui.setupUi(this);

    mdiArea = new QMdiArea(this);
    setCentralWidget(mdiArea);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &Brevane::updateMenus);

    windowMapper = new QSignalMapper(this);
    connect(windowMapper, &QSignalMapper::mappedObject, this,
            [this](QObject* object) { setActiveSubWindow(qobject_cast<QWidget*>(object)); });

    createActions();
    ConnectWindowlessAnswers();
    updateWindowMenu();
    connect(ui.windowMenu, &QMenu::aboutToShow, this, &Brevane::updateWindowMenu);
    ui.menuBar->addSeparator();

    createDockWindows();
    createStatusBar();
    createNetworkState();
    createProgressBar();
    createToolButtons();
    readSettings();
    setIconSize(QSize(36, 36));
    updateMenus();
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &Brevane::updateTask);
    // The scale and the cursor read-out are the window's in front: a raster window closed
    // or a new map window leaves nothing of itself in them.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this] {
        ShowReadOnlyNote(activeMapChild());
        if (MapChild* child = activeMapChild()) {
            child->ShowDisplayScale();
            child->RefreshReadout();
            // The mode marks are the window's in front too: a tool, a task, an edit mode
            // or the heights of a window closed before is not shown as on in this one.
            updateAction(int(child->modeFun));
            updateEditAction(int(child->modeEditTask));
            updateImageAction(child->imageMode);
            updateTaskAction(int(child->modeFunTask));
            return;
        }
        // The last map window gone ("Закрыть всё"): no map is left to own the cursor
        // read-out, the height, the task read-out or the scale.
        for (QMdiSubWindow* sub : mdiArea->subWindowList())
            if (qobject_cast<MapChild*>(sub->widget())) return;
        for (int field : {1, 2, 3}) updateStatusBar(QString(16, QLatin1Char(' ')), field);
        updateStatusBar(QString(13, QLatin1Char(' ')), 4);
        updateStatusBar(QStringLiteral(" "), 5);
    });
    resourceStore = nullptr;
    loadThread = nullptr;
    helpAssistant = new THelpAssistant;
}

Brevane::~Brevane() {
    // No write of the settings file reaches this window from here on.
    RemoveUserSettingsListener(userSettingsListener_);
    // A workspace save still writing tells this window when it fails: it ends first.
    EndWorkspaceWrite();
    // The MDI area outlives this object's own part of the destruction and activates
    // windows as they close; nothing of it may reach the main window's slots then.
    if (mdiArea) disconnect(mdiArea, nullptr, this, nullptr);
    // Windows still open (their close not yet carried out when the event loop ended)
    // go while the store they draw with and this window's slots they signal are whole.
    if (mdiArea) qDeleteAll(mdiArea->subWindowList());
    // A load still reading with the store must end before the store goes; one that
    // does not end within the bound keeps the store alive rather than read freed memory.
    const bool loadEnded = StopLoadThread(loadStopWaitForTest_ >= 0 ? loadStopWaitForTest_ : kLoadStopWaitMs);
    {
        std::lock_guard<std::mutex> held(loadGate->lock);
        loadGate->open = false;
    }
    if (loadEnded) {
        // Its map, never taken, goes before the store it was read with.
        delete loadThread;
        loadThread = nullptr;
        delete resourceStore;
    } else if (loadThread) {
        // Still reading: it may not be destroyed with this window's children, so it
        // and the store are left to the process's end.
        loadThread->setParent(nullptr);
    }
    resourceStore = nullptr;
    delete specSituationWidget;
    specSituationWidget = nullptr;
    delete helpAssistant;
    helpAssistant = nullptr;
}

bool Brevane::StopLoadThread(int waitMs) {
    if (!loadThread || !loadThread->isRunning()) return true;
    loadThread->requestInterruption();
    return loadThread->wait(waitMs);
}

int Brevane::Init(const QString& dir) {
    appDir = dir;
    // Texts of user maps read from files get the fonts of their text types.
    RegisterFontOfTypeForReader();
    if (!InitSettings(dir)) return -2;
    rastrFileName.clear();
    mapFileName.clear();
    return 1;
}

bool Brevane::InitSettings(const QString& dir) {
    settingsPath = SettingsPathFor(dir, currentUser.name);
    // The settings are read by their name everywhere from here on: anything at it that is
    // no file (a pipe would keep every read waiting) ends the start, told why.
    TOpenRefusal refusal;
    if (!CheckRegularFile(settingsPath, &refusal) && refusal.notAFile) {
        QMessageBox::critical(nullptr, tr("ТЕРВАН"), ReadFailureText(QDir::cleanPath(settingsPath), refusal.why),
                              QMessageBox::Ok);
        return false;
    }
    ListenToUserSettings();
    QString techPath = FindTechnologicalFile(settingsPath, dir);
    const bool ask = techPath == QLatin1String("NoINI");
    if (ask) {
        techPath = QFileDialog::getOpenFileName(nullptr, tr("Открыть файл"), dir,
                                                tr("Файлы настройки(*.ini);; Все файлы (*.*)"));
        if (techPath.isEmpty()) {
            QMessageBox::warning(nullptr, tr("ТЕРВАН"),
                                 tr("Файл настройки %1:\n%2.").arg(QStringLiteral("tervan.ini"), tr("не найден")),
                                 QMessageBox::Ok);
            return false;
        }
    }
    ChangeUserSettings(settingsPath, [&](QSettings& settings) {
        if (ask) settings.setValue(QStringLiteral("NAMEINI"), techPath);
        settings.setValue(QStringLiteral("NAMEOPTION"), optionsPath);
    });

    resourceStore = new TResFStore(QFile::encodeName(techPath).toStdString(),
                                   QFile::encodeName(optionsPath).toStdString());
    // Relative classifier names are looked up where the program was started from its own folder.
    resourceStore->SetResourceFolder(QFile::encodeName(dir).toStdString());
    const int rc = resourceStore->LoadMain();
    if (rc >= 0) return true;
    const QString kind = QString::fromStdString(TResFStore::KindName(rc));
    QMessageBox::critical(this, QString(), tr("Не загружены технологические файлы ") + kind, QMessageBox::Ok);
    ChangeUserSettings(settingsPath, [&](QSettings& settings) { settings.setValue(kind, rc); });
    return false;
}

void Brevane::ListenToUserSettings() {
    RemoveUserSettingsListener(userSettingsListener_);
    // Heard on the thread that wrote (a load thread too): told on this window's own.
    userSettingsListener_ = AddUserSettingsListener(settingsPath, [this](bool written,
                                                                         const QString& reason) {
        QMetaObject::invokeMethod(
            this, [this, written, reason] { TellUserSettingsWrite(written, reason); }, Qt::QueuedConnection);
    });
}

void Brevane::TellUserSettingsWrite(bool written, const QString& reason) {
    if (written) {
        userSettingsFailureTold_ = false;
        return;
    }
    if (userSettingsFailureTold_) return;
    userSettingsFailureTold_ = true;
    const QString file = QDir::cleanPath(settingsPath);
    Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"),
                        tr("Настройки пользователя не сохранены в файл ") + file + QLatin1Char('\n') +
                            WriteFailureText(file, reason));
}

QString Brevane::StartOfFileDialog(const QSettings& settings, const QString& key) const {
    // "NoMap" is the memory's word for nothing remembered, never a name to offer.
    auto remembered = [&settings](const QString& name) {
        const QString value = settings.value(name).toString();
        return value.isEmpty() || value.contains(QLatin1String("NoMap")) ? QString() : value;
    };
    // A file remembered in a folder that has gone since is no start: the dialog would
    // fall back to the process's current folder.
    const QString own = remembered(key);
    if (!own.isEmpty() && QFileInfo(own).absoluteDir().exists()) return own;
    // Nothing chosen yet under this key: the folder of the maps, where the last map came
    // from, else the base folder that holds the program's data.
    const QString map = remembered(QStringLiteral("NameMap"));
    if (!map.isEmpty() && QFileInfo(map).absoluteDir().exists()) return QFileInfo(map).absolutePath();
    if (!appDir.isEmpty()) return QDir::cleanPath(QFileInfo(appDir).absoluteFilePath() + QStringLiteral("/.."));
    return QString();
}

QString Brevane::GetRememberedFileName(const QString& settingsFile, const QString& key, const QString& filter,
                                       bool forceDialog, bool remember) {
    QString stored, start;
    {
        const QSettings settings(settingsFile, QSettings::IniFormat);
        stored = settings.value(key, QStringLiteral("NoMap")).toString();
        start = StartOfFileDialog(settings, key);
    }
    if (!stored.contains(QLatin1String("NoMap")) && !forceDialog) return stored;
    QString chosen = QFileDialog::getOpenFileName(this, tr("Открыть файл"), start, filter);
    if (!chosen.isEmpty() && remember) {
        const QString absolute = QFileInfo(chosen).absoluteFilePath();
        ChangeUserSettings(settingsFile, [&](QSettings& settings) { settings.setValue(key, absolute); });
    }
    return chosen;
}

void Brevane::createActions() {
    // "Выход" closes the main window first, which saves the workspace with every panel
    // as the user left it, and then the other windows. A floating panel is a window of
    // its own: closed among all windows in the application's order, it could be closed
    // (hidden, its check mark taken off) before the save, and not come back.
    connect(ui.exitAct, &QAction::triggered, this, [this] {
        if (close()) QApplication::closeAllWindows();
    });
    connect(ui.closeAllAct, &QAction::triggered, this, [this] { CloseAllSubWindows(); });
    connect(ui.closeAct, &QAction::triggered, mdiArea, &QMdiArea::closeActiveSubWindow);
    connect(ui.tileAct, &QAction::triggered, mdiArea, &QMdiArea::tileSubWindows);
    connect(ui.cascadeAct, &QAction::triggered, mdiArea, &QMdiArea::cascadeSubWindows);
    connect(ui.nextAct, &QAction::triggered, mdiArea, &QMdiArea::activateNextSubWindow);
    connect(ui.previousAct, &QAction::triggered, mdiArea, &QMdiArea::activatePreviousSubWindow);
    connect(ui.aboutAct, &QAction::triggered, this, &Brevane::slotAbout);
    connect(ui.helpAct, &QAction::triggered, this, &Brevane::showDocumentation);
    connect(ui.mainToolBar, &QToolBar::visibilityChanged, ui.toolsAct, &QAction::setChecked);

    coordSystemGroup = new QActionGroup(this);
    coordSystemGroup->setExclusive(true);
    for (QAction* a : {ui.geodCK42Act, ui.geodWGSAct, ui.geodPZ90Act, ui.gausKrugAct, ui.gausKrugPZ90Act,
                       ui.utmWGS84Act, ui.modelAct})
        coordSystemGroup->addAction(a);
    ui.geodCK42Act->setChecked(true);
}

void Brevane::createDockWindows() {
    struct DockSpec {
        QDockWidget** dock;
        QWidget** widget;
        const char* name;
        const char* title;
        QAction* formAction;
        void (Brevane::*slot)(bool);
    } docks[] = {
        {&layersDock, &layersWidget, "layersDock", "Слои карты", ui.layersAct, &Brevane::layers},
        {&mapListDock, &mapListWidget, "mapListDock", "Список карт", ui.windowLayersAct, &Brevane::windowLayers},
        {&navigatorDock, &navigatorWidget, "navigatorDock", "Навигатор", ui.navigatorAct, &Brevane::navigator},
        {&specSituationDock, &specSituationWidget, "specSituationDock", "Спецобстановка", ui.specSituationAct,
         &Brevane::specSituation},
    };
    mapListWidget = mapList = new windowlayer(this);
    navigatorWidget = navigatorView = new qNavigator(this);
    for (auto& d : docks) {
        auto* dock = new QDockWidget(tr(d.title), this);
        // The saved window state finds docks by their object names; without one a
        // dock's place is not kept between runs.
        dock->setObjectName(QString::fromLatin1(d.name));
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
        addDockWidget(Qt::RightDockWidgetArea, dock);
        if (!*d.widget)
            *d.widget = d.dock == &specSituationDock ? static_cast<QWidget*>(new QCreateOTO(this))
                                                     : new QWidget(this);
        dock->setWidget(*d.widget);
        connect(dock->toggleViewAction(), &QAction::triggered, this, d.slot);
        connect(dock->toggleViewAction(), &QAction::toggled, d.formAction, &QAction::setChecked);
        dock->hide();
        *d.dock = dock;
    }
    // The layers dock shows the layers of the active map window's active map.
    layerDialog = new DialogLayer(this);
    delete layersWidget;
    layersWidget = layerDialog;
    layersDock->setWidget(layerDialog);
    // The dialog's form lets it shrink below what its row of buttons needs; in the dock it
    // keeps the width its layout asks for, so the place the docks share on the right never
    // cuts a button or its text.
    layerDialog->setMinimumWidth(
        std::max(layerDialog->minimumWidth(), layerDialog->minimumSizeHint().width()));
    connect(layerDialog, &DialogLayer::ViewPlane, this, &Brevane::RefreshActivMap);
    connect(layerDialog, &DialogLayer::ViewObject, this, &Brevane::RefreshActivMap);
    connect(layerDialog, &DialogLayer::InsertPlaneNetwork, this, &Brevane::InsertPlaneNetwork);
    connect(layerDialog, &DialogLayer::ClearPlaneNetwork, this, &Brevane::ClearPlaneNetwork);
    connect(layerDialog, &DialogLayer::DeletePlaneNetwork, this, &Brevane::DeletePlaneNetwork);
    connect(layerDialog, &DialogLayer::LoadPlaneNetwork, this, &Brevane::LoadPlaneNetwork);
    connect(layerDialog, &DialogLayer::LoadObjectPlaneNetwork, this, &Brevane::LoadObjectPlaneNetwork);
    connect(layerDialog, &DialogLayer::PlanesGoing, this, &Brevane::DropPlaneEntries);
    tabifyDockWidget(layersDock, mapListDock);
    tabifyDockWidget(mapListDock, navigatorDock);
    tabifyDockWidget(navigatorDock, specSituationDock);
    createOTO = static_cast<QCreateOTO*>(specSituationWidget);
    connect(createOTO, &QCreateOTO::MinCloseDlgOto, this, &Brevane::slotMinDialogOto);
    ConnectMapViews();
}

void Brevane::createStatusBar() {
    QStatusBar* bar = ui.statusBar;
    statusField0 = StatusLabel(tr("Готов                   "), bar);
    statusField0->setMinimumSize(statusField0->sizeHint());
    // The prompt yields its room to a task read-out that needs it (field 4 below).
    statusField0->setMinimumWidth(kPromptMinimumWidth);
    statusField5 = StatusLabel(QStringLiteral(" "), bar);
    statusField5->setFixedWidth(100);
    statusField5->setIndent(3);
    auto* scales = new QComboBox(statusField5);
    scales->addItems({QStringLiteral("10000"), QStringLiteral("25000"), QStringLiteral("50000"),
                      QStringLiteral("100000"), QStringLiteral("200000"), QStringLiteral("500000"),
                      QStringLiteral("1000000")});
    scales->hide();
    statusField5->setBuddy(scales);
    statusField1 = StatusLabel(QString(16, QLatin1Char(' ')), bar);
    statusField1->setFixedWidth(120);
    statusField1->setIndent(1);
    statusField2 = StatusLabel(QString(16, QLatin1Char(' ')), bar);
    statusField2->setFixedWidth(120);
    statusField2->setIndent(1);
    statusField3 = StatusLabel(QString(16, QLatin1Char(' ')), bar);
    statusField3->setFixedWidth(100);
    statusField3->setIndent(1);
    statusField4 = StatusLabel(QString(13, QLatin1Char(' ')), bar);
    statusField4->setMinimumSize(statusField4->sizeHint());
    statusField4->setIndent(1);
    bar->setSizeGripEnabled(false);
    bar->addWidget(statusField0, 1);
    bar->addWidget(statusField4);
    bar->addWidget(statusField5);
    bar->addWidget(statusField1);
    bar->addWidget(statusField2);
    bar->addWidget(statusField3);
    bar->installEventFilter(this);
}

void Brevane::createProgressBar() {
    progressBar = new QProgressBar(ui.statusBar);
    progressBar->setMinimumWidth(200);
    progressBar->setAlignment(Qt::AlignHCenter);
    progressBar->setGeometry(2, 1, 330, 18);
    progressBar->hide();
}

void Brevane::createToolButtons() {
    ui.editItemsToolBar->hide();
    ui.objectEditorToolBar->hide();
    auto makeButton = [this](QAction* defaultAction, QMenu* menuObj) {
        auto* button = new QToolButton(ui.objectEditorToolBar);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setDefaultAction(defaultAction);
        if (menuObj) button->setMenu(menuObj);
        return button;
    };
    objsOperationsButton = makeButton(ui.edmapConLineAct, ui.objsOperationsMenu);
    objOperationsButton = makeButton(ui.moveTurnObjAct, ui.objOperationsMenu);
    repTrajectButton = makeButton(ui.edmapRepNewTrajectAct, nullptr);
    newObjInputButton = makeButton(ui.manualInputAct, nullptr);
    ui.objectEditorToolBar->addWidget(objOperationsButton);
    ui.objectEditorToolBar->addWidget(objsOperationsButton);
    ui.objectEditorToolBar->addWidget(repTrajectButton);
    ui.objectEditorToolBar->addWidget(newObjInputButton);
    ui.objectEditorToolBar->setIconSize(QSize(32, 32));
}

void Brevane::readSettings() {
    QSettings settings(QStringLiteral("Brevane"), QStringLiteral("Window Position"));
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    const QByteArray state = settings.value(QStringLiteral("windowState")).toByteArray();
    if (state.isEmpty()) return;
    restoreState(state, 0);
    // The docks come back to their places, but hidden: what they show belongs to a map
    // window, and map windows show them.
    for (QDockWidget* dock : {layersDock, mapListDock, navigatorDock, specSituationDock}) dock->hide();
}

void Brevane::writeSettings() {
    QSettings settings(QStringLiteral("Brevane"), QStringLiteral("Window Position"));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("windowState"), saveState(0));
}

void Brevane::updateStatusBar(const QString& text, int pos) {
    QLabel* fields[] = {statusField0, statusField1, statusField2, statusField3, statusField4, statusField5};
    if (pos < 0 || pos > 5) return;
    fields[pos]->setText(text);
    // A task read-out (distances, lengths, areas, heights) is the answer the user waits
    // for: field 4 keeps room for all of it, taken from the prompt of field 0.
    if (pos == 4) {
        const int blank = statusField4->fontMetrics().horizontalAdvance(QString(13, QLatin1Char(' ')));
        statusField4->setMinimumWidth(std::max(blank, statusField4->sizeHint().width()));
    }
}

void Brevane::ShowReadOnlyNote(MapChild* child) {
    const QString note = child ? child->ReadOnlyNote() : QString();
    if (!note.isEmpty()) {
        updateStatusBar(note, 0);
        readOnlyNote = note;
    } else if (!readOnlyNote.isEmpty()) {
        // Another window's note is not this one's.
        if (statusField0->text() == readOnlyNote) updateStatusBar(tr("Готов                   "), 0);
        readOnlyNote.clear();
    }
}

void Brevane::updateStatus() { ui.statusBar->setVisible(ui.statBarAct->isChecked()); }

void Brevane::updateTool() {
    ui.mainToolBar->setVisible(ui.toolsAct->isChecked());
    ui.editItemsToolBar->setVisible(ui.editItemsAct->isChecked());
    ui.objectEditorToolBar->setVisible(mdiArea->activeSubWindow() != nullptr && ui.objectEditorAct->isChecked());
}

void Brevane::updateProgBar(int value) {
    if (loadThread && loadThread->isRunning() && progressBar) progressBar->setValue(value);
}

void Brevane::updateWindowMenu() {
    QMenu* menuObj = ui.windowMenu;
    menuObj->clear();
    for (QAction* a : {ui.closeAct, ui.closeAllAct, ui.tileAct, ui.cascadeAct, ui.nextAct, ui.previousAct})
        menuObj->addAction(a);
    menuObj->addSeparator();
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow* active = mdiArea->activeSubWindow();
    for (int i = 0; i < windows.size(); ++i) {
        QWidget* child = windows[i]->widget();
        const QString name = child ? child->accessibleName() : QString();
        QAction* entry = menuObj->addAction(QStringLiteral("%1 %2").arg(i + 1).arg(name));
        entry->setCheckable(true);
        entry->setChecked(active && child && child == active->widget());
        connect(entry, &QAction::triggered, windowMapper, qOverload<>(&QSignalMapper::map));
        windowMapper->setMapping(entry, windows[i]);
    }
}

void Brevane::setActiveSubWindow(QWidget* window) {
    if (!window) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) mdiArea->setActiveSubWindow(sub);
}

void Brevane::slotMinDialogOto() { specSituationDock->hide(); }

void Brevane::copyKoordinatesBthMode() {
    const QSignalBlocker block(ui.copyKoordAct);
    ui.copyKoordAct->setChecked(false);
}

void Brevane::showDocumentation() {
    helpAssistant->ShowDocumentation(QStringLiteral("qthelp://tervan/doc/index.html"));
}

void Brevane::ShowHotKey() { helpAssistant->ShowDocumentation(QStringLiteral("qthelp://tervan/doc/3_19.html")); }

void Brevane::slotAbout() {
    AboutDialog about;
    about.exec();
}

bool Brevane::eventFilter(QObject* object, QEvent* event) {
    if (object != ui.statusBar) return QMainWindow::eventFilter(object, event);
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton) return true;
    // A left press on the scale field opens the active map window's scale chooser; the
    // press is consumed either way.
    QWidget* under = ui.statusBar->childAt(press->position().toPoint());
    if (under && (under == statusField5 || statusField5->isAncestorOf(under)))
        if (MapChild* child = activeMapChild()) child->ChooseDisplayScale();
    return true;
}

void Brevane::closeEvent(QCloseEvent* event) {
    writeSettings();
    if (!mdiArea->subWindowList().isEmpty()) {
        // "Отмена" to a question about a user map's unsaved objects keeps the program
        // and every window: the questions come before the workspace is saved and any
        // window is closed.
        if (!KeepUserMapsOfAllWindows()) {
            event->ignore();
            return;
        }
        SaveWorkspace();
        WaitWorkspaceSaved();
        if (CloseAnsweredSubWindows())
            event->accept();
        else
            event->ignore();
        return;
    }
    QMessageBox box;
    box.setText(tr("     Действительно хотите закрыть приложение ?"));
    QPushButton* yes = box.addButton(tr("Да"), QMessageBox::ActionRole);
    box.addButton(tr("Нет"), QMessageBox::ActionRole);
    box.exec();
    if (box.clickedButton() != yes) {
        event->ignore();
        return;
    }
    if (loadThread && loadThread->isRunning()) loadThread->wait();
    event->accept();
}

void Brevane::showEvent(QShowEvent* event) { QMainWindow::showEvent(event); }

bool Brevane::KeepUserMapsOfAllWindows() {
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* child = qobject_cast<MapChild*>(sub->widget()); child && !KeepUserMapsOf(child)) return false;
    return true;
}

bool Brevane::CloseAnsweredSubWindows() {
    closingAnswered_ = true;
    mdiArea->closeAllSubWindows();
    closingAnswered_ = false;
    const QList<QMdiSubWindow*> left = mdiArea->subWindowList();
    const bool kept = std::any_of(left.begin(), left.end(), [](QMdiSubWindow* w) { return !w->isHidden(); });
    return !kept && !mdiArea->activeSubWindow();
}

bool Brevane::CloseAllSubWindows() {
    return KeepUserMapsOfAllWindows() && CloseAnsweredSubWindows();
}

// ---------------------------------------------------------------------------------------
// Map windows in the main window.

namespace {

const char* const kNameMap = "NameMap";
// Set on a load thread once its finish handler has restored the wait cursor.
const char* const kCursorRestored = "cursorRestored";

QString MapFileFilter() {
    return Brevane::tr("Районы в формате F20S") + QStringLiteral("(*.rag *.RAG)") + QStringLiteral(";;") +
           Brevane::tr("Топографические карты ") + QStringLiteral("(*.p06 *.P06)") + QStringLiteral(";;") +
           Brevane::tr("Карты формата F20S ") + QStringLiteral("(*.p** *.P**)");
}

void Warn(Brevane* window, const QString& text) {
    window->Prompter()->Message(TUserPrompter::Icon::Warning, Brevane::tr("ТЕРВАН"), text);
}

// Set on a load thread: the number of sheets its region passport declares.
const char* const kDeclaredSheets = "declaredSheets";

// The ellipsoid code a map window's read-out starts from.
int EllipsoidOf(TObj* map) {
    if (auto* region = dynamic_cast<TReg*>(map)) return region->Param.Ellipsoid;
    if (map && map->Type == kObjVectorMap)
        if (TParamMap* p = QAdminMaps::GetParamMap(map)) return p->Ellipsoid;
    return 1;
}

}  // namespace

MapChild* Brevane::activeMapChild() const {
    QMdiSubWindow* sub = mdiArea ? mdiArea->activeSubWindow() : nullptr;
    return sub ? qobject_cast<MapChild*>(sub->widget()) : nullptr;
}

MapChild* Brevane::CreateMapChild() {
    const std::pair<QAction*, QDockWidget*> docks[] = {
        {ui.layersAct, layersDock}, {ui.windowLayersAct, mapListDock}, {ui.navigatorAct, navigatorDock}};
    for (const auto& [action, dock] : docks) {
        if (action->isChecked()) action->setChecked(false);
        dock->hide();
    }
    auto* child = new MapChild(resourceStore, GetOptionsPath());
    if (!printInput) printInput = std::make_unique<TPrintInput>();
    child->SetPrintInput(printInput.get());
    child->specSign = new MyswichSpec(resourceStore);
    if (!documentInput) documentInput = std::make_unique<TDocumentInput>();
    child->SetDocumentInput(documentInput.get());
    child->SetObjectChooser(ObjInfoChooser());
    if (!taskInput) taskInput = std::make_unique<TTaskInput>();
    child->SetTaskInput(taskInput.get());
    if (!editInput) editInput = std::make_unique<TEditInput>();
    child->SetEditInput(editInput.get());
    child->SetEditModeSetup([child](int mode) { return SetupEditMode(child, mode); });
    child->SetCloseGuard([this, child] { return closingAnswered_ || KeepUserMapsOf(child); });
    TNetworkWindowLink* link = TNetworkWindowLink::Attach(child, NetworkModule::Instance());
    connect(link, &TNetworkWindowLink::KeptChanged, this, &Brevane::networkKeptChanged);
    auto* sub = new QMdiSubWindow;
    sub->setWidget(child);
    child->progressBar = progressBar;
    mdiArea->addSubWindow(sub);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowState(Qt::WindowMaximized | Qt::WindowActive);

    connect(child, &MapChild::changeMode, this, &Brevane::updateAction);
    connect(child, &MapChild::changeTaskMode, this, &Brevane::updateTaskAction);
    connect(child, &MapChild::changeEditMode, this, &Brevane::updateEditAction);
    connect(child, &MapChild::changeImageMode, this, &Brevane::updateImageAction);
    connect(child, SIGNAL(SendPoint(int,QPointF)), this, SLOT(GetRepPoint(int,QPointF)));
    connect(child, &MapChild::SendPointTransf, this, &Brevane::TransfRepPoint);
    connect(child, &MapChild::SendStatusBar, this, &Brevane::updateStatusBar);
    connect(child, &MapChild::ScrollChange, this, &Brevane::UpdateNavigator);
    connect(child, &MapChild::CloseChild, this, &Brevane::CloseDockWidget);
    // The layers dock forgets the maps of a window that closes.
    connect(child, &MapChild::CloseChild, this, [this, child] {
        if (layerDialog)
            for (TObj* map : child->adminMaps->maps) layerDialog->RemoveMapEntries(map);
    });
    // A layer the window made active is marked in the layers dock at once.
    connect(child, &MapChild::ActiveLayerSet, this, [this, child] {
        if (layerDialog && layerDialog->map && layersDock->isVisible() && child == activeMapChild())
            FillLayersDock(layerDialog->map);
    });
    connect(child, &MapChild::scaleRotateModeChanged, this, &Brevane::scaleRotateModeChanged);
    connect(child, &MapChild::CopyKoordWClosed, this, &Brevane::copyKoordinatesBthMode);
    connect(child, &MapChild::vvodspecUZ, this, &Brevane::slotShowDialogOto);
    // "Спецобстановка" and the tactical dock open to the window's operational map as soon
    // as it is made, whenever that is (the link coming up, another window opened, the
    // buffer-zone command), not at the window's next activation.
    connect(child, &MapChild::OperationalMapMade, this, &Brevane::updateMenus);

    connect(&autoSaveTimer, &QTimer::timeout, this, &Brevane::AutoSaveProcess, Qt::UniqueConnection);
    autoSaveTimer.start(900000);
    return child;
}

MapChild* Brevane::OpenLoadedMap(const QString& fileName, const QStringList& matrixFiles, TObj* map) {
    loadProgress = 0;
    progressBar->show();
    progressBar->setValue(0);
    if (!map) {
        // Nothing to show: the bar does not stay up over an empty frame.
        progressBar->hide();
        return nullptr;
    }
    // A map that cannot be shown leaves the windows as they were: the new window comes
    // maximised and in front, which takes the others out of their state.
    const QPointer<QMdiSubWindow> front = mdiArea->activeSubWindow();
    QVector<std::pair<QPointer<QMdiSubWindow>, Qt::WindowStates>> states;
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) states.append({sub, sub->windowState()});
    MapChild* child = CreateMapChild();
    progressBar->setFormat(tr("Отображение... %p%"));
    const int rc = child->LoadMap(fileName, map, progressBar, QString(), QString(), true, 0);
    loadUnwritten << child->TakeWriteFailures();
    if (rc != 1) {
        // The map stays ours when it could not be shown; an empty window is not left
        // behind.
        delete map;
        if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
            mdiArea->removeSubWindow(sub);
            sub->deleteLater();
        }
        if (front) mdiArea->setActiveSubWindow(front);
        for (const auto& [sub, state] : states)
            if (sub) sub->setWindowState(state);
        progressBar->hide();
        updateStatusBar(GetErrorText(rc), 0);
        QString text = tr("Карта не загружена: ") + fileName + QStringLiteral("\n") + FailedLoadReason(fileName, rc);
        if (const QString unwritten = TakeUnwritten(); !unwritten.isEmpty()) text += QStringLiteral("\n") + unwritten;
        Prompter()->Message(TUserPrompter::Icon::Critical, tr("ТЕРВАН"), text);
        return nullptr;
    }
    ui.statusBar->showMessage(tr("Карта загружена"), 2000);
    child->SetCurrentFile(fileName);
    child->setAccessibleName(child->GetCurrentFile());
    child->setWindowTitle(tr("Окно Карты") + fileName);
    mapFileName = child->GetCurrentFile();
    child->setCoordMode(ModeCoord::GeoSK42);
    child->refEllipsoid = EllipsoidOf(map);
    // A map opened without matrices is no failed matrix load.
    if (!matrixFiles.isEmpty() && child->LoadMatrices(matrixFiles) < 0)
        ui.statusBar->showMessage(tr("Матрица не загружена"), 2000);
    child->show();
    progressBar->hide();
    // The window came in front before its map was in it: the read-out is the new map's.
    child->RefreshReadout();
    ShowReadOnlyNote(child);
    // The exchange server's shared user map, into the window's network layer.
    if (NetworkModule::Instance()->GetMode() == 1) NetworkModule::Instance()->RequestNetworkUserMap();
    return child;
}

void Brevane::StartMapLoad(const QString& fileName, const QStringList& matrixNames, bool restore, bool add) {
    if (loadThread) {
        if (loadThread->isRunning()) loadThread->wait();
        // A region load whose handler never ran still holds its wait cursor.
        if (MyThreadLoadW::IsRegionName(loadThread->FileName) && !loadThread->property(kCursorRestored).toBool() &&
            QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        // A map the finished handler did not take goes with its thread. The thread's
        // finished() may still be queued for its handler, which must find the object
        // alive to see that it is no longer the current load.
        loadThread->deleteLater();
        loadThread = nullptr;
    }
    TReg* region = nullptr;
    int count = 1;
    int declared = 1;
    if (MyThreadLoadW::IsRegionName(fileName)) {
        const QByteArray path = QFile::encodeName(fileName);
        // Only read: a region in a folder that cannot be written opens as well. Only a
        // regular file, never waited on: a pipe at the name would keep the window (and a
        // start that restores it) waiting for ever. What lies there and is no file is
        // told with why.
        TOpenRefusal refusal;
        FILE* rag = OpenRegularStream(path, "rb", &refusal);
        if (!rag) {
            QString text = tr("%1 Ошибка открытия файла паспорта района").arg(fileName);
            if (refusal.notAFile) text += QStringLiteral("\n") + refusal.why;
            Warn(this, text);
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        region = new TReg(rag, resourceStore, path.toStdString());
        std::fclose(rag);
        region->PassportFile = nullptr;
        if (!region->Passport) {
            const bool notRegion = region->Result == kErrNotRegion;
            delete region;
            QApplication::restoreOverrideCursor();
            // A file that is no region passport is told so, as a file opened as a sheet
            // that is no passport is; no window is made for it.
            if (notRegion)
                ReportFailedLoad(fileName, kErrNotRegion);
            else
                Warn(this, tr("%1 Ошибка чтения файла паспорта района").arg(fileName));
            return;
        }
        count = region->Size();
        // A passport cut short declares sheets it holds no record for.
        declared = std::max(count, region->DeclaredSheets);
    } else if (!MyThreadLoadW::IsSheetName(fileName)) {
        Warn(this, tr("%1 Ошибка формата файла паспорта").arg(fileName));
        return;
    }

    progressBar->setRange(0, count);
    progressBar->setFormat(tr("Загрузка ...") + QStringLiteral("%p%"));
    progressBar->setValue(0);
    progressBar->show();

    loadCriticalText.clear();
    loadUnwritten.clear();
    TLoadHost host;
    host.SettingsPath = QFile::encodeName(settingsPath).toStdString();
    // Called on the load's worker threads: the count is written first, then the signal
    // reaches updateProgBar queued. Sheets read in parallel report out of order (the one
    // that counted 2 may report after the one that counted 3): only a larger count is
    // told, so the bar never steps back.
    loadProgress = 0;
    host.Progress = [this, gate = loadGate](int value) {
        std::lock_guard<std::mutex> held(gate->lock);
        if (!gate->open || value <= loadProgress) return;
        loadProgress = value;
        emit ChangeValue(value);
    };
    // The loader's message reaches the GUI thread before the load's end does: an ordinary
    // load shows it with the failure, in one box; a restore shows it at once.
    host.Critical = [this, restore, gate = loadGate](const QString& title, const QString& text) {
        std::lock_guard<std::mutex> held(gate->lock);
        if (!gate->open) return;
        QMetaObject::invokeMethod(
            this,
            [this, title, text, restore] {
                if (restore)
                    Prompter()->Message(TUserPrompter::Icon::Critical, title, text);
                else
                    loadCriticalText = text;
            },
            Qt::QueuedConnection);
    };
    // The files the load could not write reach the GUI thread before the load's end
    // does: an ordinary load tells them with its end, in one box; a restore at once.
    host.Unwritten = [this, restore, gate = loadGate](const QString& text) {
        std::lock_guard<std::mutex> held(gate->lock);
        if (!gate->open) return;
        QMetaObject::invokeMethod(
            this,
            [this, text, restore] {
                if (restore)
                    Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), text);
                else
                    loadUnwritten << text;  // told each once (TakeUnwritten)
            },
            Qt::QueuedConnection);
    };
    loadThread = new MyThreadLoadW(std::move(host), resourceStore, fileName, matrixNames, region);
    loadThread->setParent(this);
    loadThread->setProperty(kDeclaredSheets, declared);
    if (restore)
        connect(loadThread, SIGNAL(finished()), this, SLOT(threadLoad_save()));
    else if (add)
        connect(loadThread, &QThread::finished, this, &Brevane::threadLoad_add);
    else
        connect(loadThread, &QThread::finished, this, &Brevane::threadLoad);
    connect(this, &Brevane::ChangeValue, this, &Brevane::updateProgBar, Qt::UniqueConnection);
    loadThread->start(QThread::LowestPriority);
}

void Brevane::threadLoad() {
    auto* thread = dynamic_cast<MyThreadLoadW*>(sender());
    if (!thread || thread != loadThread) return;
    if (!thread->wait()) return;
    if (MyThreadLoadW::IsRegionName(thread->FileName) && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    thread->setProperty(kCursorRestored, true);
    if (thread->Result < 0) {
        // The bar does not stay up; the reasons are told, and kept in the load report.
        progressBar->hide();
        ReportFailedLoad(thread->FileName, thread->Result);
        return;
    }
    std::unique_ptr<TObj> map = thread->TakeLoadedMap();
    const QString fileName = thread->FileName;
    const QStringList matrices = thread->MatrixNames;
    const QString shortfall = LoadShortfall(fileName, map.get(), thread->property(kDeclaredSheets).toInt());
    loadThread = nullptr;
    thread->deleteLater();
    const bool shown = OpenLoadedMap(fileName, matrices, map.release()) != nullptr;
    // What could not be read, and what could not be written, in one box.
    QStringList told;
    if (shown && !shortfall.isEmpty()) told << shortfall;
    if (const QString unwritten = TakeUnwritten(); !unwritten.isEmpty()) told << unwritten;
    if (!told.isEmpty()) Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), told.join(QStringLiteral("\n")));
}

namespace {

// Texts told in one box: each once, one to a line.
QString EachOnce(QStringList texts) {
    texts.removeDuplicates();
    return texts.join(QStringLiteral("\n"));
}

}  // namespace

QString Brevane::TakeUnwritten() {
    const QString text = EachOnce(loadUnwritten);
    loadUnwritten.clear();
    return text;
}

void Brevane::TellWriteFailures(MapChild* child) {
    const QString failures = child ? EachOnce(child->TakeWriteFailures()) : QString();
    if (!failures.isEmpty()) Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), failures);
}

void Brevane::ReportFailedLoad(const QString& fileName, int result) {
    QString text = loadCriticalText.isEmpty() ? QString() : loadCriticalText + QStringLiteral("\n");
    loadCriticalText.clear();
    text += tr("Карта не загружена: ") + fileName + QStringLiteral("\n") + FailedLoadReason(fileName, result);
    if (const QString unwritten = TakeUnwritten(); !unwritten.isEmpty()) text += QStringLiteral("\n") + unwritten;
    Prompter()->Message(TUserPrompter::Icon::Critical, tr("ТЕРВАН"), text);
}

QString Brevane::FailedLoadReason(const QString& fileName, int result) const {
    // A sheet whose files are damaged is told so, file by file: a read error or an empty
    // map is the wrong reason for a set cut short. A file that is no passport at all is
    // told that, and a set left part old, part new by a write (another copy's under way,
    // or one cut whose undo failed) is told as such, not as damaged.
    if (result != kErrNotSheet && result != kErrSetBeingWritten && result != kErrCutWriteNotUndone &&
        !MyThreadLoadW::IsRegionName(fileName)) {
        const QStringList damage = DamagedSetLines(QFile::encodeName(fileName).toStdString(), false);
        if (!damage.isEmpty()) return damage.join(QStringLiteral("\n"));
    }
    return GetErrorText(result);
}

QString Brevane::LoadShortfall(const QString& fileName, const TObj* map, int declaredSheets) const {
    if (!map) return QString();
    // The texts of the load report, for the user.
    QStringList lines;
    if (const auto* region = dynamic_cast<const TReg*>(map)) {
        // The loader removes the sheets it failed to read; one whose files did not
        // open stays, empty.
        int loaded = 0;
        for (int i = 0; i < region->Size(); ++i)
            if (const auto* sheet = dynamic_cast<const CObjContainer*>(region->At(i)); sheet && sheet->Size() > 0)
                ++loaded;
        if (loaded < declaredSheets)
            lines << tr("Объявлено количество карт  ") + QString::number(declaredSheets)
                  << tr("Загружено количество карт  ") + QString::number(loaded)
                  << tr("Не все карты загружены  ");
        if (const QString missing = RegionMissingRecordsLine(*region); !missing.isEmpty()) lines << missing;
        // Sheets read in part: which, and how many objects are missing.
        for (int i = 0; i < region->Size(); ++i)
            if (const auto* sheet = dynamic_cast<const TF20Map*>(region->At(i)); sheet && sheet->Size() > 0)
                lines << SheetShortfallLines(*sheet, PathText(sheet->FileName));
    } else if (const auto* sheet = dynamic_cast<const TF20Map*>(map); sheet && map->Type == kObjVectorMap) {
        lines << SheetShortfallLines(*sheet, QString());
    }
    if (lines.isEmpty()) return QString();
    return fileName + QStringLiteral("\n") + lines.join(QStringLiteral("\n"));
}

void Brevane::threadLoad_add() {
    auto* thread = dynamic_cast<MyThreadLoadW*>(sender());
    if (!thread || thread != loadThread) return;
    if (!thread->wait()) return;
    if (MyThreadLoadW::IsRegionName(thread->FileName) && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    thread->setProperty(kCursorRestored, true);
    progressBar->hide();
    if (thread->Result < 0) {
        ReportFailedLoad(thread->FileName, thread->Result);
        return;
    }
    std::unique_ptr<TObj> map = thread->TakeLoadedMap();
    const QString fileName = thread->FileName;
    loadThread = nullptr;
    thread->deleteLater();
    MapChild* child = activeMapChild();
    if (child && map) {
        if (child->AddLoadedMap(fileName, map.get(), progressBar) == 1) map.release();
        loadUnwritten << child->TakeWriteFailures();
        updateTask();
    }
    if (const QString unwritten = TakeUnwritten(); !unwritten.isEmpty())
        Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), unwritten);
}

void Brevane::threadLoadAtlas(QString fileName) {
    const QString extension = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toUpper();
    if (extension == QLatin1String("RAG")) {
        StartMapLoad(fileName, QStringList(), false, true);
        return;
    }
    if (extension == QLatin1String("TIF") || extension == QLatin1String("BMP")) {
        MapChild* child = activeMapChild();
        if (!child) return;
        child->prompter = Prompter();
        child->LoadGeoImage(fileName);
        updateTask();
    }
}

QMdiSubWindow* Brevane::FindMapWindow(const QString& fileName) const {
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    // A file that does not exist is shown by no window, not by the first one without a
    // name.
    if (canonical.isEmpty()) return nullptr;
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget() && sub->widget()->accessibleName() == canonical) return sub;
    return nullptr;
}

void Brevane::openMap() {
    const QString fileName = GetRememberedFileName(settingsPath, kNameMap, MapFileFilter(), true, true);
    if (fileName.isEmpty()) return;
    StartMapLoad(fileName, QStringList(), false, false);
}

void Brevane::addMap() {
    MapChild* child = activeMapChild();
    if (!child) return;
    TObj* active = child->adminMaps->GetActiveMap();
    if (!active || active->Type != kObjRegion) {
        Warn(this, tr("Не выполнено\n,Установите активной топокарту!"));
        return;
    }
    const QString fileName = GetRememberedFileName(settingsPath, kNameMap, MapFileFilter(), true, true);
    if (fileName.isEmpty()) return;
    StartMapLoad(fileName, QStringList(), false, true);
}

void Brevane::updateMenus() {
    const bool anyWindow = mdiArea->activeSubWindow() != nullptr;
    MapChild* child = activeMapChild();
    const bool mapWindow = child != nullptr;
    const bool userMaps =
        mapWindow && (child->adminMaps->GetUserMap() != nullptr || child->adminMaps->GetVirtualMap() != nullptr);

    for (QAction* a : {ui.printPreviewAct, ui.closeAct, ui.closeAllAct, ui.tileAct, ui.cascadeAct, ui.nextAct,
                       ui.previousAct, layersDock->toggleViewAction(), mapListDock->toggleViewAction(),
                       navigatorDock->toggleViewAction(), ui.editItemsToolBar->toggleViewAction(),
                       ui.objectEditorToolBar->toggleViewAction()})
        a->setEnabled(anyWindow);
    ui.delMatrAct->setEnabled(mtrRemembered);
    ui.specSituationAct->setEnabled(userMaps);
    specSituationDock->toggleViewAction()->setEnabled(userMaps);
    if (!userMaps) specSituationDock->hide();
    ui.OpenAtlasAct->setEnabled(true);
    for (QAction* a : {ui.AtlasPlusAct, ui.AtlasMinusAct, ui.CloseAtlasAct}) a->setEnabled(false);
    for (QMenu* m : {ui.coordSystemMenu, ui.mapMenu, ui.taskMenu, ui.menu_SpecTask, ui.menu_Image})
        m->setEnabled(mapWindow);
    for (QAction* a : {ui.copyKoordAct, ui.saveAct, ui.saveAsAct, ui.navigatorAct, ui.layersAct, ui.windowLayersAct,
                       ui.formMtrAct, ui.addMapAct, ui.scalePlusAct, ui.scaleMinusAct, ui.identObjAct,
                       ui.IdentObjsAct, ui.objSprAct, ui.hightAct, ui.areaAct, ui.distanceAct, ui.horizontAngleAct,
                       ui.findPointAngleAct, ui.SetkaBLAct, ui.SetkaGKAct, ui.pasteAct, ui.objectEditorAct,
                       ui.objectViewEditorAct, ui.editItemsAct, ui.reserveMapsAct})
        a->setEnabled(mapWindow);
    ui.editItemsToolBar->setEnabled(mapWindow);
    ui.objectEditorToolBar->setEnabled(mapWindow);
}

void Brevane::CloseDockWidget() {
    if (!activeMapChild()) return;
    for (QDockWidget* dock : {layersDock, mapListDock, navigatorDock, specSituationDock})
        if (dock->isVisible()) dock->hide();
}

void Brevane::updateAction(int mod) {
    if (activeMapChild()) {
        ui.scalePlusAct->setChecked(mod == 1);
        ui.scaleMinusAct->setChecked(mod == 2);
        ui.identObjAct->setChecked(mod == 3);
        ui.IdentObjsAct->setChecked(mod == 3);
    }
    ui.OpenAtlasAct->setEnabled(true);
    for (QAction* a : {ui.AtlasPlusAct, ui.AtlasMinusAct, ui.CloseAtlasAct}) a->setEnabled(false);
}

void Brevane::updateEditAction(int mod) {
    if (!activeMapChild()) return;
    const std::pair<int, QAction*> actions[] = {
        {1, ui.modifPointAct},          {2, ui.moveTurnObjAct},         {3, ui.manualInputAct},
        {7, ui.delObjAct},              {8, ui.moveObjAct},             {9, ui.otkatObjAct},
        {10, ui.edmapInputPodObjAct},   {12, ui.edmapClipLineAct},      {13, ui.edmapConLineAct},
        {15, ui.edmapQwicEditObjAct},   {16, ui.edmapQwicScaleObjAct},  {17, ui.edmapFilterObjAct},
        {18, ui.edmapFilterSplnObjAct}, {20, ui.edmapGroupingObjAct},   {21, ui.edmapNoGroupingObjAct},
        {22, ui.edmapRepTr1_2Act},      {23, ui.edmapRepNewTrajectAct}, {24, ui.edmapPointInputAct},
        {25, ui.edmapChangeSemObjAct},  {29, ui.edmapLongLineAct},      {30, ui.edmapCutLineAct},
        {31, ui.edmapDuplicatingObjAct},
    };
    for (const auto& [value, action] : actions) action->setChecked(mod == value);
}

void Brevane::updateTaskAction(int mod) {
    MapChild* child = activeMapChild();
    if (!child) return;
    // A window behind the active one (closing, say) does not set the marks of the one in front.
    if (auto* from = qobject_cast<MapChild*>(sender()); from && from != child) return;
    const std::pair<int, QAction*> actions[] = {
        {1, ui.zoneAct},
        {3, ui.objProfileAct},
        {4, ui.objSprAct},
        {5, ui.SelectRamkaAct},
        {6, ui.MapUclonAction},
        {7, ui.MapAspectSklonAction},
        {8, ui.distanceAct},
        {9, ui.objectDistanceAct},
        {10, ui.objectLenghtAct},
        {11, ui.pointObjectDistanceAct},
        {12, ui.areaAct},
        {14, ui.findNameAct},
        {15, ui.horizontAngleAct},
        {16, ui.findPointAngleAct},
        {17, ui.specSituationAct},
        {20, ui.slopAngleAct},
        {24, ui.relfProfileAct},
        {25, ui.relfProfileMAct},
        {27, ui.reserveMapsAct},
        {34, ui.viewZoneAct},
        {35, ui.searchSitesAct},
        {36, ui.Frag3DAct},
        {37, ui.Map3DAct},
        {38, ui.floodZoneAct},
        {44, ui.legendMapAct},
        {47, ui.typeLocalityAct},
        {53, ui.IdentObjsAct},
        {54, ui.RegionInteresAct},
    };
    for (const auto& [value, action] : actions) action->setChecked(mod == value);
    // The heights read-out is no task: its mark is the window's overlay bit, which a
    // task started switches off.
    ui.hightAct->setChecked((child->modeVid & VidHeights) != 0);
}

void Brevane::updateImageAction(int mod) {
    if (!activeMapChild()) return;
    ui.bindingImageAct->setChecked(mod == 3);
    ui.bindingRastrAct->setChecked(mod == 4);
    ui.brightImageAct->setChecked(mod == 8);
}

void Brevane::UpdateActivWindow(int prUser) {
    MapChild* child = activeMapChild();
    if (!child) return;
    child->scene->setSceneRect(child->adminMaps->sceneRect);
    if (prUser == 1) child->RefreshMap();
    if (prUser == 2) {
        updateTool();
        child->SetTaskModeNo(0);
    }
    child->scene->update();
}


void Brevane::FillLayersDock(TObj* map) {
    if (!layerDialog) return;
    layerDialog->map = map;
    layerDialog->InitLayers();
}

void Brevane::DropPlaneEntries(QVector<TObj*> planes) {
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (auto* child = qobject_cast<MapChild*>(sub->widget())) child->DropEntriesOf(planes);
}

void Brevane::RefreshActivMap() {
    if (MapChild* child = activeMapChild()) child->RefreshMap();
}

void Brevane::RefreshRect(QRectF rect) {
    MapChild* child = activeMapChild();
    if (!child) return;
    QPointF corner = rect.topLeft();
    child->ScrollToPoint(&corner);
    // The jump sends no ScrollChange of its own: the navigator follows the real view.
    UpdateNavigator();
}

// The read-out system of the active map window.
void Brevane::SetActiveCoordMode(ModeCoord mode) {
    if (MapChild* child = activeMapChild()) child->setCoordMode(mode);
}
void Brevane::geodCK42() { SetActiveCoordMode(ModeCoord::GeoSK42); }
void Brevane::geodWGS() { SetActiveCoordMode(ModeCoord::GeoWGS84); }
void Brevane::geodPZ90() { SetActiveCoordMode(ModeCoord::GeoPZ90); }
void Brevane::gausKrug() { SetActiveCoordMode(ModeCoord::GaussSK42); }
void Brevane::gausKrugPZ90() { SetActiveCoordMode(ModeCoord::GaussPZ90); }
void Brevane::utmWGS84() { SetActiveCoordMode(ModeCoord::UtmWGS84); }
void Brevane::model() { SetActiveCoordMode(ModeCoord::MapOwn); }

void Brevane::copyKoordinates() {
    MapChild* child = activeMapChild();
    if (!child) return;
    if (ui.copyKoordAct->isChecked()) {
        child->slotSetMode(ModeFun::CopyCoordinates);
        child->copyKoordinate();
    } else {
        child->slotSetMode(ModeFun::None);
    }
}

// ---------------------------------------------------------------------------------------
// Document windows.

TextChild* Brevane::CreateTextChild() {
    auto* child = new TextChild;
    // Its questions and boxes go through the main window's, as the map windows' do.
    child->prompter = Prompter();
    auto* sub = new QMdiSubWindow;
    sub->setWidget(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    mdiArea->addSubWindow(sub);
    sub->setWindowState(Qt::WindowActive);
    return child;
}

namespace {

void OpenDocument(Brevane* window, const QString& startFolder, const QString& patterns) {
    const QString fileName = QFileDialog::getOpenFileName(window, Brevane::tr("Открыть файл"), startFolder,
                                                          Brevane::tr("Текстовые файлы ") + patterns);
    if (fileName.isEmpty()) return;
    if (QMdiSubWindow* existing = window->FindMapWindow(fileName)) {
        window->mdiArea->setActiveSubWindow(existing);
        return;
    }
    TextChild* child = window->CreateTextChild();
    if (!child->LoadFile(fileName)) {
        window->mdiArea->closeActiveSubWindow();
        return;
    }
    window->ui.statusBar->showMessage(Brevane::tr("Файл загружен"), 2000);
    child->setAccessibleName(QFileInfo(fileName).canonicalFilePath());
    child->setWindowTitle(Brevane::tr("Окно Документа") + fileName);
    child->show();
}

}  // namespace

void Brevane::documentView() {
    QString folder = QDir::currentPath();
    if (MapChild* child = activeMapChild()) folder = QFileInfo(child->GetCurrentFile()).absolutePath();
    OpenDocument(this, folder, QStringLiteral("(*.txt *.html)"));
}

void Brevane::open() { OpenDocument(this, QDir::currentPath(), QStringLiteral("(*.txt)")); }

// Filled in with the map window and the workspace.
// The exchange server's plane messages are not acted on by the main window.
void Brevane::InsertPlaneNetwork(TPlane*) {}
void Brevane::ClearPlaneNetwork(QString) {}
void Brevane::DeletePlaneNetwork(QString) {}
void Brevane::LoadPlaneNetwork(TPlane*) {}
void Brevane::LoadObjectPlaneNetwork(TObj*) {}

// Commands whose subsystems are not in the program yet do nothing.
void Brevane::saveAs() {
    if (MapChild* child = activeMapChild()) child->saveFragtoFile();
}
