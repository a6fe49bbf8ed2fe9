#pragma once
// The main window: the MDI frame of map and document windows, with the form's menus
// and tool bars, four docks, a six-field status bar and a progress bar.

#include <QMainWindow>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "app/brevaneclass.h"
#include "mapwindow/mapmodes.h"
#include "app/tlistpersons.h"
#include "model/tuserprompter.h"
#include "model/tobj.h"

class QCoor_Pr;
class QSettings;
class QAddRepPointImg;
class QAddRepPoint;
class QDockWidget;
class QCreateOTO;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class QSignalMapper;
class MapChild;
class MyThreadLoadW;
class TextChild;
class QToolButton;
class QActionGroup;
class TResFStore;
class THelpAssistant;
class TPlane;
class TObj;
class TDocumentInput;
class TPrintInput;
class TTaskInput;
class TEditInput;
class DialogLayer;
class windowlayer;
class qNavigator;
struct WorkspaceChild;
struct WorkspaceState;

class Brevane : public QMainWindow {
    Q_OBJECT
public:
    explicit Brevane(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~Brevane() override;

    // Start-up: 1, or -2 when the settings start-up failed.
    int Init(const QString& appDir);
    // Finds the technological file and loads the classifier store; false on failure
    // (the message has been shown).
    bool InitSettings(const QString& appDir);
    // The file remembered under key in the settings file, or one chosen in a dialog.
    // Where a file dialog for `key` starts: the file remembered under it, else the folder
    // of the last map, else the base folder.
    QString StartOfFileDialog(const QSettings& settings, const QString& key) const;
    QString GetRememberedFileName(const QString& settingsFile, const QString& key, const QString& filter,
                                  bool forceDialog, bool remember);
    QString GetOptionsPath() const { return optionsPath; }

    // Opens a user map file into a map window: the tactical sign set is loaded first for
    // a ".ppc" name, failures are told in boxes, and on success the layers dock lists the
    // window's user map. The result of MapChild::OpenUserMap, or the store's code when
    // the tactical sign set is missing. For a map just made by the command that creates
    // user maps, `unmake` puts its files back as they were (giving what it could not put
    // back, empty when done): a map that does not open is unmade before the box, which
    // names its file as well as the reason.
    int OpenUserMapInWindow(QString fileName, MapChild* window, const std::function<QString()>& unmake = {});
    // kErrMapShownHere when the set of `member` is shown by the active map window and by
    // no other, else 0: what an import into it is refused with. A file a window holds
    // that is no set's (RefuseWritingOverHeldFile) is refused as well, as shown here when
    // the active window holds it.
    int RefuseAsShownHere(const QString& member);
    // Before a user map is discarded (its window closes, another replaces it): when its
    // layers hold objects its files do not, asks whether to save them. False when the
    // user cancels or a save did not succeed: the map is then kept.
    bool KeepUserMap(TObj* map);
    bool KeepUserMapsOf(MapChild* window);
    // "Закрыть всё" and the close of the program: every window's question is asked
    // before any window closes, so that one "Отмена" keeps every window. True when all
    // sub windows have closed.
    bool CloseAllSubWindows();

    // Map windows. The active sub window's map window, or null.
    MapChild* activeMapChild() const;
    // Sets the coordinate read-out system of the active map window, when there is one.
    void SetActiveCoordMode(ModeCoord mode);
    // A new, empty, maximized map window (not shown yet).
    MapChild* CreateMapChild();
    // Shows a loaded map (the window takes it) in a new map window; null without a map
    // or when the map could not be shown (the map is then deleted).
    MapChild* OpenLoadedMap(const QString& fileName, const QStringList& matrixFiles, TObj* map);
    // Starts loading a sheet or region passport in the load thread; restore and add
    // choose the finish handler.
    void StartMapLoad(const QString& fileName, const QStringList& matrixNames, bool restore, bool add);
    // The sub window whose widget shows the file (by canonical path), or null; a file
    // that does not exist is shown by none.
    QMdiSubWindow* FindMapWindow(const QString& fileName) const;
    // A new document window, active, not shown yet.
    TextChild* CreateTextChild();
    // The height matrices remembered for the user in the settings file: NameMtr holds
    // the first, group Mtr the others under "0" .. MaxNum - 1.
    //
    // Lets the user choose matrix files, remembers them and answers the chosen files
    // that were not remembered before (key is "NameMtr"); every file chosen, as an
    // absolute path, goes to chosen when given.
    QStringList ChooseNewMtrFiles(const QString& settingsFile, const QString& key, QStringList* chosen = nullptr);
    // The remembered files, read back without asking (no caller asks); the numbered
    // entries are renumbered without gaps.
    QStringList SelectMtrFiles(const QString& settingsFile, const QString& key, const QString& filter, bool ask);
    // Forgets the remembered height matrices and disables closing them.
    void ClearMtrSettings();
    // The filter of the matrix file dialog.
    static QString MtrFileFilter();
    // Starts the matrix-building program on the map folder and tells the user its
    // result when it ends; when it does not start, the reason in the user's words.
    QString StartMatrixBuild(const QString& program, const QString& mapFolder);

    // The file choosers and message boxes of the shell's own operations (opening maps
    // and matrices, failed and partial loads, profiles): Qt dialogs over this window
    // unless another prompter is handed in (tests answer from a script).
    TUserPrompter* Prompter() const { return prompter_.get(); }
    void SetPrompter(std::unique_ptr<TUserPrompter> prompter) { prompter_ = std::move(prompter); }

    BrevaneClass ui;

    QMdiArea* mdiArea = nullptr;
    QSignalMapper* windowMapper = nullptr;
    QDockWidget* layersDock = nullptr;
    QDockWidget* mapListDock = nullptr;
    QDockWidget* navigatorDock = nullptr;
    QDockWidget* specSituationDock = nullptr;
    // The dock widgets of the map-inspection and tactical subsystems; plain widgets
    // until those subsystems provide theirs.
    QWidget* layersWidget = nullptr;
    QWidget* mapListWidget = nullptr;
    QWidget* navigatorWidget = nullptr;
    QWidget* specSituationWidget = nullptr;
    // The tactical object dialog, the widget of the dock "Спецобстановка".
    QCreateOTO* createOTO = nullptr;
    // The layers dock's widget (layersWidget is the same object).
    DialogLayer* layerDialog = nullptr;
    // The map-list dock's and the navigator's widgets (children of this window).
    windowlayer* mapList = nullptr;
    qNavigator* navigatorView = nullptr;
    QActionGroup* coordSystemGroup = nullptr;
    MyThreadLoadW* loadThread = nullptr;
    // Sheets read so far by the running load: written by the loader's worker threads,
    // reset when a load starts and when its map is shown.
    std::atomic<int> loadProgress{0};
    // The load's callbacks reach this window only while the gate is open: a load that
    // does not stop when the window goes reads on past it, and must find no window.
    struct LoadGate {
        std::mutex lock;
        bool open = true;
    };
    std::shared_ptr<LoadGate> loadGate = std::make_shared<LoadGate>();
    static inline int loadStopWaitForTest_ = -1;
    QTimer autoSaveTimer;
    QToolButton* objsOperationsButton = nullptr;
    QToolButton* objOperationsButton = nullptr;
    QToolButton* repTrajectButton = nullptr;
    QToolButton* newObjInputButton = nullptr;
    THelpAssistant* helpAssistant = nullptr;
    QLabel* statusField0 = nullptr;
    // Status field 0 says why the window in front takes no edit on a map of it, for as
    // long as that window is in front and nothing else was said there since.
    void ShowReadOnlyNote(MapChild* child);
    QString readOnlyNote;
    QLabel* statusField1 = nullptr;
    QLabel* statusField2 = nullptr;
    QLabel* statusField3 = nullptr;
    QLabel* statusField4 = nullptr;
    QLabel* statusField5 = nullptr;
    // The state of the connection to the exchange server, at the right of the status
    // bar; hidden until the connection first comes up or is lost.
    QLabel* networkState = nullptr;
    QProgressBar* progressBar = nullptr;
    bool mtrRemembered = false;

    QString appDir;
    QString userDir;
    QString optionsPath;
    TPerson currentUser;
    QString settingsPath;
    TResFStore* resourceStore = nullptr;

    QString rastrFileName;
    QString mapFileName;
    // The converter of the last raster window opened with its reference file; shared
    // with that window and the binding dialogs, so no holder frees one another uses.
    std::shared_ptr<QCoor_Pr> coorPr;
    // The open raster-map binding dialog, empty once it has ended or gone.
    QPointer<QAddRepPoint> repPointDialog;
    // A raster window newly made and showing its image: the status message, its name and
    // title, the raster read-out, rastrFileName and the tiled windows.
    void ShowRastrWindow(MapChild* child, const QString& fileName);
    // The open photo binding dialog, at most one; null once it is gone, however it ended.
    QPointer<QAddRepPointImg> repPointImgDialog;

    // The workspace: saved into UserSaveParam.ini of the user folder with a map list and
    // the cached images of each map window; the files are written beside the event loop.
    void SaveWorkspace();
    // The same into another workspace file (a profile chosen by the user): its map lists
    // and images go beside it, under names that begin with the profile's whole file name.
    // No save writes over a file of those names that its ini's previous save did not name.
    // tellFailure: a failure of the save (its files, a document it writes back) is told
    // to the user once, as soon as it is known, and not again until a save succeeded (the
    // workspace's own saves); else the caller tells it (WorkspaceSaveFailure) and the
    // documents not written back are told at once.
    void SaveWorkspaceTo(const QString& iniPath, bool tellFailure);
    // The result of the last save's writing once it is done: 1, or -1 when a file could
    // not be written (0 before any save). Then the previous save's files are as they were.
    int WaitWorkspaceSaved();
    // What the last save's failure is told with: the workspace file, the file that could
    // not be written and why; empty after a save that succeeded.
    QString WorkspaceSaveFailure() const;
    // Waits for a save's writing still running, telling nothing (the window goes).
    void EndWorkspaceWrite();
    // Starts reopening the windows of a workspace file; false when it names no window
    // that can be reopened. The windows whose map lists cannot be read are told in one
    // box, each with its list and the reason, and so is a file that is not read at all;
    // `tellNothing` (a profile the user chose) also tells a file without windows.
    bool RestoreWorkspace(const QString& fileName, bool tellNothing = false);
    // Whether a restore still has windows to rebuild.
    bool IsRestoringWorkspace() const;
    QString WorkspaceFilePath() const;

    // How long closing waits for a running map load before it gives up on it.
    static constexpr int kLoadStopWaitMs = 30000;
    // Another bound for the tests (negative: kLoadStopWaitMs again).
    static void SetLoadStopWaitForTest(int ms) { loadStopWaitForTest_ = ms; }

signals:
    void ChangeValue(int value);

public slots:
    // The exchange server is reached: map windows ask for the shared user map.
    void networkConnected();
    // The connection to the exchange server was lost, or an attempt to reach it again failed.
    void networkLost(const QString& reason, int pauseMs);
    // A map window keeps more or fewer changes for the exchange server while it is not
    // reached: the state at the right says how many wait.
    void networkKeptChanged();
    void updateStatusBar(const QString& text, int pos);
    void updateStatus();
    void updateTool();
    void updateProgBar(int value);
    void updateWindowMenu();
    void setActiveSubWindow(QWidget* window);
    void slotMinDialogOto();
    void copyKoordinatesBthMode();
    void showDocumentation();
    void ShowHotKey();
    void slotAbout();
    void readMapSettings();
    // Finish handlers of the load thread: an ordinary load, and one that adds to the
    // active map window.
    void threadLoad();
    void threadLoad_add();
    // Finish handler of a load that reopens a saved map window.
    void threadLoad_save();
    void threadLoadAtlas(QString fileName);
    void open();
    void CloseDockWidget();
    void updateAction(int mod);
    void updateEditAction(int mod);
    void updateTaskAction(int mod);
    void updateImageAction(int mod);
    void Updatelayers();
    void UpdateNavigator();
    // Slots of the geo-referencing, item and tactical tools and the workspace that map
    // windows are connected to; filled in with those tools.
    void GetRepPoint(int mod, QPointF point);
    void TransfRepPoint(int mod, QPointF point);
    void scaleRotateModeChanged(bool scaleMode);
    void slotShowDialogOto();
    void AutoSaveProcess();

    // Map windows in the main window and the docks (filled in with the map window).
    void updateMenus();
    void updateTask();
    void RefreshActivMap();
    void UpdateActivWindow(int index);
    void RefreshRect(QRectF rect);
    void ToggleEditItemsToolBar(bool visible);
    void ToggleObjectEditorToolBar(bool visible);
    void InsertPlaneNetwork(TPlane* plane);
    void ClearPlaneNetwork(QString name);
    void DeletePlaneNetwork(QString name);
    void LoadPlaneNetwork(TPlane* plane);
    void LoadObjectPlaneNetwork(TObj* obj);
    // Before the layers dock deletes or empties planes: every map window drops what it
    // holds of them.
    void DropPlaneEntries(QVector<TObj*> planes);
    // Lists the layers of `map` (of the active map window) in the layers dock.
    void FillLayersDock(TObj* map);

    // Menu and tool-bar commands; each comes to life with the subsystem that does
    // its work.
    void DocumentSlot();
    void Frag3DView();
    void IdentObjs();
    void Map3DView();
    void Network();
    void SelectRamka();
    void addImage();
    void addMap();
    void addMtr();
    void addRastr();
    void addUserMap();
    void addZapReg();
    void allMap();
    void area();
    void bindingImage();
    void bindingRastrMap();
    // Ends a binding: the binding actions unchecked and the binding dialog released.
    void CloseImageDialog();
    void computeParam();
    void copy();
    void copyKoordinates();
    void createReg();
    void createUserMap();
    void cut();
    void delMtr();
    void deleteZapReg();
    void distance();
    void documentView();
    void editItems();
    void editParam();
    void editTextItem();
    void edmapChangeSemObj();
    void edmapClipLine();
    void edmapConLine();
    void edmapCutLine();
    void edmapDelObj();
    void edmapDuplicatingObj();
    void edmapFilterObj();
    void edmapFilterSplnObj();
    void edmapGroupingObj();
    void edmapInputPodObj();
    void edmapLongLine();
    void edmapManualInput();
    void edmapManualSplnInput();
    void edmapModifPoint();
    void edmapMoveObj();
    void edmapMoveTurnObj();
    void edmapNoGroupingObj();
    void edmapObjFromFile();
    void edmapOtkatObj();
    void edmapPointInput();
    void edmapQwicEditObj();
    void edmapQwicScaleObj();
    void edmapRepNewTraject();
    void edmapRepTr1_2();
    void edmapRepTr1_F();
    void edmapRepTr1_G();
    void edmapSaveObj();
    // Editing slots that no action calls.
    void EdmapMovementObj();
    void edmapInputNewPodObj();
    void edmapColorObj();
    void findName();
    void find_key();
    void formMatrRel();
    void gausKrug();
    void gausKrugPZ90();
    void geodCK42();
    void geodPZ90();
    void geodWGS();
    void hight();
    void horizontAngle();
    void identObj();
    void importSXF();
    void importShapefile();
    void layers(bool);
    void loadOptions();
    void loadPixFromFile();
    void loadZone();
    void markerslot();
    void model();
    void navigator(bool);
    void objProfile();
    void objSpr();
    void objectDistance();
    void objectEditor();
    void objectLenght();
    void objectViewEditor();
    void openGraphicReport();
    void openMap();
    void openRastr();
    // Opens a user map into the active map window in place of the one it shows; asks
    // for the file when no name is given.
    void openUserMap(QString fileName = QString());
    // Reserved for the shared user map of the exchange server; nothing connects it.
    void loadNetworkUserMap(QString fname);
    void paste();
    void pointObjectDistance();
    void printPreview();
    void relfProfile();
    void relfProfileM();
    void rotateItem(bool);
    void routeCalc();
    void saveAs();
    void saveGraphicReport();
    void saveOptions();
    void saveTxtAs();
    void scaleItem(bool);
    void scaleMinus();
    void scalePlus();
    void searchSites();
    void setkaBL();
    void setkaGK();
    void slopAngle();
    void slotFindPointfromAngle();
    void slotRegionInteres();
    void specSituation(bool);
    void utmWGS84();
    void windowLayers(bool);
    // A binding dialog has ended (the photo dialog here, the raster-map dialog in
    // CloseImageDialog): the binding actions are unchecked and both dialogs are let go once
    // the signal has been delivered.
    void ClosePhotoDialog();
    // A binding dialog asks for a point: cou > 0 a pixel in the raster window (mode 3),
    // else a point on the map window (mode 4).
    void AddRepPoint(int cou);
    // The map point of a binding pair is picked next: every map window that can give one
    // waits for it (mode 4), the remembered map's in front; without one the status bar says
    // so.
    void StartMapPick();
    // Redraw the reference markers of the raster-map dialog (raster window) and of the photo
    // dialog (map window and raster window); pr_exit hides them.
    void UpdatePointsRastrOp(bool pr_exit = false);
    void UpdateWindowsPointsOp(bool pr_exit = false);

public:
    // Installed on the status bar: mouse presses there are consumed; a left press on
    // the scale field opens the active map window's scale chooser.
    bool eventFilter(QObject* object, QEvent* event) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // "Открыть пользовательскую карту..." with a name: the new map replaces the one the
    // active window shows; `ask` asks first about the old one's unsaved objects.
    // The result of the open (0 without a window or a name); `unmake` as for
    // OpenUserMapInWindow.
    int ReplaceUserMap(QString fileName, bool ask, const std::function<QString()>& unmake = {});
    // Print preview and fragment images of every map window.
    std::unique_ptr<TPrintInput> printInput;
    std::unique_ptr<TDocumentInput> documentInput;
    // The task mouse handling of every map window.
    std::unique_ptr<TTaskInput> taskInput;
    std::unique_ptr<TEditInput> editInput;  // the edit mouse of every map window
    // Set while the windows whose questions have all been answered are being closed:
    // their close guards do not ask again.
    bool closingAnswered_ = false;
    // Asks about the unsaved user-map objects of every map window in turn; false at the
    // first "Отмена" (or failed save).
    bool KeepUserMapsOfAllWindows();
    // Closes every sub window without asking again; true when none is left open.
    bool CloseAnsweredSubWindows();
    void createActions();
    // The commands that act on a map window (or a document window) say so in status
    // field 0 when there is none in front, instead of doing nothing unseen.
    void ConnectWindowlessAnswers();
    void createDockWindows();
    // Connects the map-list dock and the navigator to the main window's slots.
    void ConnectMapViews();
    void WatchMapChild(MapChild* child);
    void createStatusBar();
    // Shows the connection's state at the right of the status bar and follows it.
    void createNetworkState();
    void createProgressBar();
    void createToolButtons();
    void readSettings();
    void writeSettings();
    // Waits for a running map load to end, asking it to stop; false when it did not
    // end within the bound.
    bool StopLoadThread(int waitMs);
    // Steps of a workspace restore: the next saved window, one map window from its
    // finished load and its saved images, one document, and the end.
    void ContinueRestore();
    // The rebuilt window, or null.
    MapChild* RestoreMapWindow(const WorkspaceChild& saved, const QString& image, const QString& navImage,
                               const QString& fileName, const QStringList& matrices, TObj* map);
    // A map that a rebuilt window held besides its main map, added to it again as
    // "Карту..." adds one (the map is taken); a map that cannot be added is told.
    void AddRestoredMap(MapChild* window, const QString& fileName, TObj* map);
    // A saved raster window, reopened from its image alone.
    void RestoreRastrWindow(const QString& fileName);
    // The regions of the passport `passport` shown in any map window lose the sheets the
    // passport no longer holds, and their windows are drawn again: what they show is
    // what the files hold, and so is the picture a save keeps of them.
    void DropSheetsLeftOutOf(const QString& passport);
    void RestoreDocument(const QString& fileName);
    void FinishRestore();
    std::shared_ptr<WorkspaceState> workspaceState;
    // Tells the user that a load failed: its file, the loader's own message when it
    // gave one, and why (FailedLoadReason).
    void ReportFailedLoad(const QString& fileName, int result);
    // Why a map did not load: the damaged files of a sheet's set with what they cost,
    // else the text of the result code.
    QString FailedLoadReason(const QString& fileName, int result) const;
    // Tells the user what a load that succeeded could not read: sheets of a region,
    // objects of a sheet. Empty when nothing is missing.
    QString LoadShortfall(const QString& fileName, const TObj* map, int declaredSheets) const;
    std::unique_ptr<TUserPrompter> prompter_;
    // The message the running load's loader gave, shown with its failure.
    QString loadCriticalText;
    // The files the running load, and the showing of its map, could not write: told
    // with the load's end, each once.
    QStringList loadUnwritten;
    // Those texts, one to a line, forgotten once taken; empty when there are none.
    QString TakeUnwritten();
    // Tells at once the files a window could not write as it showed a restored map.
    void TellWriteFailures(MapChild* child);
    // The per-user settings file (settingsPath) is listened to from InitSettings on: a
    // write of it that failed is told once (the file and why), and not again until one
    // has succeeded, as the workspace's own saves tell theirs.
    void ListenToUserSettings();
    void TellUserSettingsWrite(bool written, const QString& reason);
    int userSettingsListener_ = 0;
    bool userSettingsFailureTold_ = false;
};
