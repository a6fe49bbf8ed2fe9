#include "app/brevane.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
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
#include "model/tresfstore.h"

namespace {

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
    ui.setupUi(this);

    mdiArea = new QMdiArea(this);
    setCentralWidget(mdiArea);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &Brevane::updateMenus);

    windowMapper = new QSignalMapper(this);
    connect(windowMapper, &QSignalMapper::mappedObject, this,
            [this](QObject* object) { setActiveSubWindow(qobject_cast<QWidget*>(object)); });

    createActions();
    updateWindowMenu();
    connect(ui.windowMenu, &QMenu::aboutToShow, this, &Brevane::updateWindowMenu);
    ui.menuBar->addSeparator();

    createDockWindows();
    createStatusBar();
    createProgressBar();
    createToolButtons();
    readSettings();
    setIconSize(QSize(36, 36));
    updateMenus();
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &Brevane::updateTask);
    resourceStore = nullptr;
    loadThread = nullptr;
    helpAssistant = new THelpAssistant;
}

Brevane::~Brevane() {
    // The MDI area outlives this object's own part of the destruction and activates
    // windows as they close; nothing of it may reach the main window's slots then.
    if (mdiArea) disconnect(mdiArea, nullptr, this, nullptr);
    // A load still reading with the store must end before the store goes; one that
    // does not end within the bound keeps the store alive rather than read freed memory.
    const bool loadEnded = StopLoadThread(kLoadStopWaitMs);
    if (loadEnded) delete resourceStore;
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
    if (!InitSettings(dir)) return -2;
    rasterFileName.clear();
    mapFileName.clear();
    return 1;
}

bool Brevane::InitSettings(const QString& dir) {
    settingsPath = SettingsPathFor(dir, currentUser.name);
    QString techPath = FindTechnologicalFile(settingsPath, dir);
    QSettings settings(settingsPath, QSettings::IniFormat);
    if (techPath == QLatin1String("NoINI")) {
        techPath = QFileDialog::getOpenFileName(nullptr, tr("Открыть файл"), dir,
                                                tr("Файлы настройки(*.ini);; Все файлы (*.*)"));
        if (techPath.isEmpty()) {
            QMessageBox::warning(nullptr, tr("ТЕРВАН"),
                                 tr("Файл настройки %1:\n%2.").arg(QStringLiteral("tervan.ini"), tr("не найден")),
                                 QMessageBox::Ok);
            return false;
        }
        settings.setValue(QStringLiteral("NAMEINI"), techPath);
    }
    settings.setValue(QStringLiteral("NAMEOPTION"), optionsPath);

    resourceStore = new TResFStore(QFile::encodeName(techPath).toStdString(),
                                   QFile::encodeName(optionsPath).toStdString());
    // Relative classifier names are looked up where the program was started from its own folder.
    resourceStore->SetResourceFolder(QFile::encodeName(dir).toStdString());
    const int rc = resourceStore->LoadMain();
    if (rc >= 0) return true;
    const QString kind = QString::fromStdString(TResFStore::KindName(rc));
    QMessageBox::critical(this, QString(), tr("Не загружены технологические файлы ") + kind, QMessageBox::Ok);
    settings.setValue(kind, rc);
    return false;
}

QString Brevane::GetRememberedFileName(const QString& settingsFile, const QString& key, const QString& filter,
                                       bool forceDialog, bool remember) {
    QSettings settings(settingsFile, QSettings::IniFormat);
    const QString stored = settings.value(key, QStringLiteral("NoMap")).toString();
    if (!stored.contains(QLatin1String("NoMap")) && !forceDialog) return stored;
    QString chosen = QFileDialog::getOpenFileName(this, tr("Открыть файл"), stored, filter);
    if (!chosen.isEmpty() && remember) settings.setValue(key, QFileInfo(chosen).absoluteFilePath());
    return chosen;
}

void Brevane::createActions() {
    connect(ui.exitAct, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    connect(ui.closeAllAct, &QAction::triggered, mdiArea, &QMdiArea::closeAllSubWindows);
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
        const char* title;
        QAction* formAction;
        void (Brevane::*slot)(bool);
    } docks[] = {
        {&layersDock, &layersWidget, "Слои карты", ui.layersAct, &Brevane::layers},
        {&mapListDock, &mapListWidget, "Список карт", ui.windowLayersAct, &Brevane::windowLayers},
        {&navigatorDock, &navigatorWidget, "Навигатор", ui.navigatorAct, &Brevane::navigator},
        {&specSituationDock, &specSituationWidget, "Спецобстановка", ui.specSituationAct, &Brevane::specSituation},
    };
    for (auto& d : docks) {
        auto* dock = new QDockWidget(tr(d.title), this);
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
        addDockWidget(Qt::RightDockWidgetArea, dock);
        *d.widget = new QWidget(this);
        dock->setWidget(*d.widget);
        connect(dock->toggleViewAction(), &QAction::triggered, this, d.slot);
        connect(dock->toggleViewAction(), &QAction::toggled, d.formAction, &QAction::setChecked);
        dock->hide();
        *d.dock = dock;
    }
    tabifyDockWidget(layersDock, mapListDock);
    tabifyDockWidget(mapListDock, navigatorDock);
    tabifyDockWidget(navigatorDock, specSituationDock);
}

void Brevane::createStatusBar() {
    QStatusBar* bar = ui.statusBar;
    statusField0 = StatusLabel(tr("Готов                   "), bar);
    statusField0->setMinimumSize(statusField0->sizeHint());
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
    if (!state.isEmpty()) restoreState(state, 0);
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
    // The scale chooser of the active map window opens from field 5 once map windows
    // exist; the press is consumed either way.
    return true;
}

void Brevane::closeEvent(QCloseEvent* event) {
    writeSettings();
    if (!mdiArea->subWindowList().isEmpty()) {
        mdiArea->closeAllSubWindows();
        if (mdiArea->activeSubWindow())
            event->ignore();
        else
            event->accept();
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

// Filled in with the map window and the workspace.
void Brevane::readMapSettings() {}
void Brevane::updateMenus() {}
void Brevane::updateTask() {}
void Brevane::RefreshActivMap() {}
void Brevane::UpdateActivWindow(int) {}
void Brevane::RefreshRect(QRectF) {}
void Brevane::ToggleEditItemsToolBar(bool) {}
void Brevane::ToggleObjectEditorToolBar(bool) {}
// The exchange server's plane messages are not acted on by the main window.
void Brevane::InsertPlaneNetwork(TPlane*) {}
void Brevane::ClearPlaneNetwork(QString) {}
void Brevane::DeletePlaneNetwork(QString) {}
void Brevane::LoadPlaneNetwork(TPlane*) {}
void Brevane::LoadObjectPlaneNetwork(TObj*) {}

// Commands whose subsystems are not in the program yet do nothing.
void Brevane::DocumentSlot() {}
void Brevane::Frag3DView() {}
void Brevane::IdentObjs() {}
void Brevane::Map3DView() {}
void Brevane::Network() {}
void Brevane::SelectRamka() {}
void Brevane::addImage() {}
void Brevane::addMap() {}
void Brevane::addMtr() {}
void Brevane::addRastr() {}
void Brevane::addUserMap() {}
void Brevane::addZapReg() {}
void Brevane::allMap() {}
void Brevane::area() {}
void Brevane::bindingImage() {}
void Brevane::bindingRastrMap() {}
void Brevane::computeParam() {}
void Brevane::copy() {}
void Brevane::copyKoordinates() {}
void Brevane::createReg() {}
void Brevane::createUserMap() {}
void Brevane::cut() {}
void Brevane::delMtr() {}
void Brevane::deleteZapReg() {}
void Brevane::distance() {}
void Brevane::documentView() {}
void Brevane::editItems() {}
void Brevane::editParam() {}
void Brevane::editTextItem() {}
void Brevane::edmapChangeSemObj() {}
void Brevane::edmapClipLine() {}
void Brevane::edmapConLine() {}
void Brevane::edmapCutLine() {}
void Brevane::edmapDelObj() {}
void Brevane::edmapDuplicatingObj() {}
void Brevane::edmapFilterObj() {}
void Brevane::edmapFilterSplnObj() {}
void Brevane::edmapGroupingObj() {}
void Brevane::edmapInputPodObj() {}
void Brevane::edmapLongLine() {}
void Brevane::edmapManualInput() {}
void Brevane::edmapManualSplnInput() {}
void Brevane::edmapModifPoint() {}
void Brevane::edmapMoveObj() {}
void Brevane::edmapMoveTurnObj() {}
void Brevane::edmapNoGroupingObj() {}
void Brevane::edmapObjFromFile() {}
void Brevane::edmapOtkatObj() {}
void Brevane::edmapPointInput() {}
void Brevane::edmapQwicEditObj() {}
void Brevane::edmapQwicScaleObj() {}
void Brevane::edmapRepNewTraject() {}
void Brevane::edmapRepTr1_2() {}
void Brevane::edmapRepTr1_F() {}
void Brevane::edmapRepTr1_G() {}
void Brevane::edmapSaveObj() {}
void Brevane::findName() {}
void Brevane::find_key() {}
void Brevane::formMatrRel() {}
void Brevane::gausKrug() {}
void Brevane::gausKrugPZ90() {}
void Brevane::geodCK42() {}
void Brevane::geodPZ90() {}
void Brevane::geodWGS() {}
void Brevane::hight() {}
void Brevane::horizontAngle() {}
void Brevane::identObj() {}
void Brevane::importSXF() {}
void Brevane::importShapefile() {}
void Brevane::layers(bool) {}
void Brevane::loadOptions() {}
void Brevane::loadPixFromFile() {}
void Brevane::loadZone() {}
void Brevane::markerslot() {}
void Brevane::model() {}
void Brevane::navigator(bool) {}
void Brevane::objProfile() {}
void Brevane::objSpr() {}
void Brevane::objectDistance() {}
void Brevane::objectEditor() {}
void Brevane::objectLenght() {}
void Brevane::objectViewEditor() {}
void Brevane::openGraphicReport() {}
void Brevane::openMap() {}
void Brevane::openRastr() {}
void Brevane::openUserMap() {}
void Brevane::paste() {}
void Brevane::pointObjectDistance() {}
void Brevane::printPreview() {}
void Brevane::relfProfile() {}
void Brevane::relfProfileM() {}
void Brevane::rotateItem(bool) {}
void Brevane::routeCalc() {}
void Brevane::saveAs() {}
void Brevane::saveGraphicReport() {}
void Brevane::saveOptions() {}
void Brevane::saveTxtAs() {}
void Brevane::scaleItem(bool) {}
void Brevane::scaleMinus() {}
void Brevane::scalePlus() {}
void Brevane::searchSites() {}
void Brevane::setkaBL() {}
void Brevane::setkaGK() {}
void Brevane::slopAngle() {}
void Brevane::slotFindPointfromAngle() {}
void Brevane::slotRegionInteres() {}
void Brevane::specSituation(bool) {}
void Brevane::utmWGS84() {}
void Brevane::windowLayers(bool) {}
