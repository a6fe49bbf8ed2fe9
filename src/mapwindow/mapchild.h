#pragma once
// The map window: a graphics view with a scene of its own that shows the maps of its
// stack from their cached render images, zooms and scrolls by re-rendering those
// images, keeps the window's mode variables and reports to the main window only by
// signals.
//
// The class is shared: the measuring, editing, tactical, inspection, document and
// network tools add their own members and slots to it. Painting never renders a map;
// maps are rendered when shown, on refresh, on zoom and when scrolling leaves the
// rendered area.

#include <QBasicTimer>
#include <QCursor>
#include <QDialog>
#include <QGraphicsView>
#include <QLine>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

#include "mapwindow/mapmodes.h"
#include "mapwindow/networklink.h"
#include "mapwindow/renderbuffer.h"
#include "mapwindow/twheelzoom.h"
#include "model/tobj.h"
#include "model/tpnt.h"
#include "raster/pointop.h"

class QAdminMaps;
class QBrush;
class QCalcShortWay;
class QCopyKoord;
class QGraphicsItem;
class QGraphicsScene;
class QImage;
class QPainter;
class QProgressBar;
class TMapRenderer;
class TMap;
class TMtr;
class TObj;
class TRectD;
class MapEditNotifier;
class TMapEditor;
struct TObjRef;
class TF20Map;
class TOtoMap;
class TOtoObj;
class TResFStore;
class TFilesBefore;
class TSetHold;
class TMapDocumentInput;
class TMapEditInput;
class TTacticalBuilder;
class QAddPoint;
class QCreateOTO;
class TMapObjectChooser;
class TMapPrintInput;
class TMapRegionOutline;
class TMapSignPreview;
class TMapTaskInput;
class TUserPrompter;
class QCoor_Pr;
class windowlayer;
class QSearchNameDialog;
class QSearchResult;
struct PointOp;

class MapChild : public QGraphicsView {
    Q_OBJECT

public:
    // An empty window for the shared classifier store (not owned). The options path is
    // accepted for the caller's sake and not used.
    MapChild(TResFStore* store, QString path);
    ~MapChild() override;

    // The canonical path of the window's file; empty when the file does not exist.
    void SetCurrentFile(const QString& path);
    QString GetCurrentFile() const { return currentFile; }
    // Reads the editing options again after the options file was edited.
    void ReloadOptions();
    // Starts (view tool 4, state 1) or drops the region of interest.
    void SetRegionInteres(bool on);

    // Showing maps. mode 0 renders at the map's nominal scale, 1 takes the images saved
    // with the workspace, 2 renders at the scale the map's parameters hold, 3 renders at
    // the view the parameters hold fitted into the buffer (mode 1 when the saved images
    // are missing, unreadable or older than the map's files). A saved image older than
    // the map's files is never shown.
    //
    // LoadMap answers 1 when the map is shown; then the window owns it. Otherwise the
    // map stays the caller's and the answer is -39 for a null map or a kind the window
    // cannot show, -10 for a map without extent, -4 when no render buffer could be had.
    int LoadMap(QString fileName, TObj* map, QProgressBar* bar, QString renderImageFile, QString navImageFile,
                bool log, int mode);
    // Takes both images (either may be null) whatever the result; false, and nothing
    // added to the stack, when an image is missing.
    bool ShowMap(TObj* map, QImage* renderImage, QImage* navImage, QProgressBar* bar, int mode);
    QImage* CreateRenderImage(QSizeF size, double factor);
    // Takes navImage: returns it when valid, else deletes it and renders the whole map
    // into a new image, saved beside the map's file unless saveBeside is false (null when
    // the rendering fails).
    QImage* RenderNavImage(TObj* map, QImage* navImage, bool saveBeside = true);
    // Draws a map's overview image anew from the model, when the map has one. The copy
    // beside the map's file is left alone: it stands for what the file holds, and a
    // memory-only map's changes are not in it.
    void RefreshNavImage(TObj* map);
    int AddMapImage(TObj* map, QImage* renderImage, QImage* navImage);
    int AddRenderedMap(TObj* map, QImage* renderImage, QImage* navImage);
    QRectF GetMapSceneRect(TObj* map);
    bool IsMapInView(TObj* map, QRectF view);
    void DrawMapImages(QPainter* painter, QRectF rect);
    // The navigator image file of a map file: folder, "/", base name, "_tmp_nav.PNG".
    static QString NavImageFileName(const QString& mapFile);
    // The files that showing maps could not write (the navigator's picture beside a map,
    // the drawing time in the load report) or read (a saved picture at whose name lies a
    // folder, a pipe, a device), each in the words the user is told (WriteFailureText,
    // ReadFailureText), since they were last taken; the window's owner tells them.
    QStringList TakeWriteFailures();

    // Zoom, display scale and scrolling.
    void ShowDisplayScale();
    double ZoomStepFactor(int direction) { return direction > 0 ? 2.0 : 0.5; }
    // True when the zoom drew the maps anew (false: dropped at its limit, or no main map).
    bool ZoomAtPoint(double factor, QPointF point);
    bool ZoomRender(QPointF* center, double* factor, QPointF* newCenter, QRectF* view);
    void ChooseDisplayScale();
    void SetNominalScale();
    void ScrollToPoint(QPointF* point);
    QPointF* PanRender(QPointF* result, QPointF* from, QPointF* to, QRectF* view);
    QRectF GetVisibleSceneRect();
    // Before planes or maps of this window are deleted or emptied: drops the selection,
    // found-list, edit-list and identify entries that belong to any of the nodes (a
    // plane, a map or a region), and the current object when it does, so that nothing
    // freed is touched afterwards. The route dialog and its builds let go of maps among
    // them (a running build stops first), and NodesLeaving tells every other holder.
    void DropEntriesOf(const QVector<TObj*>& nodes);
    void SceneToMap(double x, double y, double* mapX, double* mapY);
    void MapToScene(double mapX, double mapY, double* x, double* y);
    // Scales every top-level item but the marker, in size and position.
    void ScaleItems(double factor, QList<QGraphicsItem*> items);

    // The set-up of an edit mode, run by setEditMode; the editing tools register it. A
    // negative answer is shown with its error text and leaves no edit mode.
    void ApplyEditMode(int mode);
    void SetEditModeSetup(std::function<int(int)> setup) { editModeSetup = std::move(setup); }
    // Asked as the window closes: false keeps it open (the main window asks there what
    // becomes of user maps whose objects their files do not hold).
    void SetCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }
    // The common end of every edit operation with the engine's answer: a negative one
    // is shown with its error text (or `text` when given); then the edit state is
    // emptied, the active map re-rendered and the window leaves its edit mode.
    void FinishEditOp(int code, const QString& text = QString());
    // Fills editObjs with the scene points of the objects; with priz the ten-point grip
    // frame around their joint bounds comes first. False at an empty entry.
    bool ObjMetrToVec(QVector<TObj*>* objs, bool priz = false);
    // The boxes of the edit modes: through the prompter when one is set, else Qt's
    // message box (title "ТЕРВАН" unless given) or error-message dialog.
    void EditCriticalBox(const QString& text, const QString& title);
    void EditErrorDialog(const QString& text);
    // The renderer the window draws with (not owned); null restores the library's.
    void SetRenderer(TMapRenderer* renderer);
    // How render buffers are allocated; empty restores plain allocation.
    void SetImageAllocator(RenderImageAllocator allocator) { imageAllocator = std::move(allocator); }
    // Empties the selection, deleting its copies.
    void ClearSelection();

    // Input dispatch: the handlers of the tasks, edit modes, printing and the object
    // information dialog (none owned; null skips that step).
    void SetTaskInput(TMapTaskInput* handler) { taskInput_ = handler; }
    void SetEditInput(TMapEditInput* handler) { editInput_ = handler; }
    void SetPrintInput(TMapPrintInput* handler) { printInput_ = handler; }
    void SetObjectChooser(TMapObjectChooser* chooser) { objectChooser_ = chooser; }
    void SetRegionOutlineInput(TMapRegionOutline* handler) { regionOutline_ = handler; }
    void SetDocumentInput(TMapDocumentInput* handler) { documentInput_ = handler; }
    // The link to the exchange server (not owned); null sends nothing.
    void SetNetworkLink(TNetworkLink* link) { networkLink_ = link; }
    TNetworkLink* NetworkLink() const { return networkLink_; }
    // The installed print input (null when none), for the task handlers of task 21.
    TMapPrintInput* PrintInput() const { return printInput_; }
    // Ends the outline of task 27: a polygon is closed, the points go to the dialog with
    // the main map's parameters, and the window leaves the outline input.
    void FinishRegionOutline();
    void TaskMousePress(QMouseEvent* event);
    void TaskMouseRightPress(QMouseEvent* event);
    void TaskMouseMove(QMouseEvent* event);
    void TaskMouseRelease(QMouseEvent* event);
    void TaskMouseDoubleClick(QMouseEvent* event);
    void EditMousePress(QMouseEvent* event, bool* pointEntryStartedFlag, bool* taskRectDraggingFlag);
    void EditMouseRightPress(QMouseEvent* event, bool* pointEntryStartedFlag);
    void EditMouseMove(QMouseEvent* event, bool taskRectDraggingFlag, bool pointEntryStartedFlag);
    void EditMouseRelease(QMouseEvent* event, bool* pointEntryStartedFlag, bool* taskRectDraggingFlag);
    void EditMouseDoubleClick(QMouseEvent* event, bool* pointEntryStartedFlag);
    void EditKeyPress(QKeyEvent* event);
    void ContextMenuEdit(QPoint globalPos);
    void ContextMenuGroupObj(QPoint globalPos);
    // The point menu of edit code 1 at the cursor; the argument is not used.
    void ContextMenuPoint(QPoint globalPos);
    void PickPrintObject();
    void CreateSaveFragDialog();
    // Opens the object information dialog on the identify hits; an accepted object
    // becomes currentObj and the other hits are hidden.
    void ShowObjectInfo();
    // The window's own share of an object it handed out (the current object or a hit),
    // else a new copy of it; null for null. The chooser and its dialog get plain
    // pointers; what they answer goes back into currentObj through this.
    std::shared_ptr<TObj> ShareOrCopy(TObj* obj) const;
    // Drops from the pick (the hit list and the current object) every object that is no
    // longer live in its layer: the picks are copies taken before an edit, and one of a
    // deleted object would go on being drawn and offered to the selection menu.
    void DropDeletedPicks();
    // Ends the blink of found objects: the timer stops and the selection is drawn
    // highlighted again. The search windows call it when they close.
    void StopFoundBlink();

    // Foreground overlays.
    enum FrameShape { PlainFrame, EllipseFrame, RectangleFrame };
    // The printed nomenclature of the sheet under a scene point, also sent to status
    // field 3; empty (status bar untouched) over a raster main map or where no sheet is.
    QString ReportSheetNomenclature(const QPointF& scenePoint);
    void DrawInputLine(QPainter* painter, const QVector<QPointF>& points, bool closed);
    void DrawInputPointMarks(QPainter* painter);
    void DrawModifyLine(QPainter* painter);
    void DrawInputFrame(QPainter* painter, const QRectF& rect, FrameShape shape);
    void DrawSignRectInput(QPainter* painter, const QVector<QPointF>& points);
    void DrawMeasureLine(QPainter* painter);
    void DrawObjectHighlight(QPainter* painter, QVector<TObj*> objects, double dx, double dy);
    void DrawIdentifyHits(QPainter* painter);
    void DrawEditLines(QPainter* painter);
    void DrawGrips(QPainter* painter);
    void DrawActiveGrip(QPainter* painter);
    void DrawBufferZones(QPainter* painter);
    void DrawRegionInteres(QPainter* painter, const QVector<TPnt>& contour);
    // The route overlay of task 43 (the process's road graph) and the reference points.
    void DrawRouteOverlay(QPainter* painter);
    void DrawRefPoints(QPainter* painter);
    void DrawRouteEndMark(QPainter* painter, int x, int y, QColor colour, QString label);
    void DrawObstacleMark(QPainter* painter, int x, int y);
    void DrawObstacleLine(QPainter* painter, const QVector<QPointF>& points);
    void DrawObstacleArea(QPainter* painter, const QVector<QPointF>& points);
    void DrawRefPointMark(QPainter* painter, QPointF point, QColor colour, QString label);
    // Scene point, map point and geodetic coordinates (radians, the map's datum)
    // through the active vector map (the first sheet of an active region). Each
    // answers whether it converted; the outputs stay untouched when it did not (no
    // such map, or a point the projection cannot take).
    bool SceneToGeo(double x, double y, double* B, double* L);
    bool GeoToScene(double B, double L, double* x, double* y);
    bool GeoToMap(double B, double L, double* mapX, double* mapY);
    bool MapToGeo(double mapX, double mapY, double* B, double* L);
    // Scene point to zoned plane coordinates (X north, Y zone x 1000000 + 500000 +
    // easting) through the active map that holds the point; false (outputs untouched)
    // without one.
    bool SceneToZoned(double x, double y, double* X, double* Y);
    // Heights of the relief matrices: the nearest cell of the first matrix, in list
    // order, with data at the geodetic point (no interpolation); false without one.
    // height is 0 then.
    bool GetHeightAtGeo(double B, double L, double* height);
    // The same at a scene point; false also when the point has no geodetic position.
    bool GetHeightAtScenePoint(QPointF scenePoint, double* height);
    // The first relief matrix with data at the geodetic point, or null.
    TMtr* ReliefMatrixAtGeo(double B, double L);
    // The cursor read-out: the point in the read-out system into status fields 1 and
    // 2; with copy also to the listeners of SendKoordinates.
    void ReportKoordinates(const QPointF& scenePoint, ModeCoord system, bool copy);
    // The cursor read-out (fields 1 to 3) of this window's maps, as a mouse move would
    // give it, when the window comes in front or its maps change: blank when the cursor
    // is not over the window.
    void RefreshReadout();
    // How selected and picked objects are drawn over the cached images; empty restores
    // the map drawing library's object painter.
    using ObjectListDrawer =
        std::function<bool(QPainter*, const QVector<TObj*>&, int flags, double dx, double dy)>;
    void SetObjectListDrawer(ObjectListDrawer drawer) { objectListDrawer_ = std::move(drawer); }
    // The grip indices of the edit engine into the first and the second edit point
    // list; -1 for none.
    int gripIndex = -1;
    int gripIndex2 = -1;

    // The scale list offered by ChooseDisplayScale, and the entry it preselects for the
    // current display scale.
    static const QStringList& DisplayScaleList();
    int DisplayScaleListIndex() const;

    // Opening further maps and height matrices into the window.
    //
    // A user map file (".ppc" tactical, ".pvc" user data) over the main map: the
    // number of objects read (the map is then the active one), 0 for a file without
    // objects, -8 without a main map, -46 when a user map of that path is open, -1 for
    // another suffix, or the reader's code. Only a map that is shown stays.
    int OpenUserMap(QString fileName, TResFStore* store, QProgressBar* bar);
    // Whether a user map (of either kind) of exactly this path is in the window.
    bool HasOpenUserMap(const QString& fileName) const;
    // The hold of the window's own user map on the set of `fileName`, which a new user
    // map of the window may replace; null when no user map of the window holds it (a
    // sheet the window shows is never replaced: see TSetHold).
    TSetHold* OwnUserMapHold(const QString& fileName) const;
    // kErrMapShownHere when a map the window shows other than its user maps (a sheet, a
    // region's sheet) holds the set of `fileName`, which a new user map must not replace;
    // else 0 (what other windows and programs hold the set writer asks itself).
    int RefuseNewSet(const QString& fileName) const;
    // Whether a writer of a single file working for this window may put it at `fileName`:
    // RefuseWritingOverShownSet with the window's maps and the other files it holds (its
    // height matrices), so that what this window shows is refused as shown here.
    int RefuseWritingOver(const QString& fileName) const;
    // Why a map of the window takes no edit, for the status bar: the reason of the first
    // sheet shown read only (which says how to make it editable where that is reopening
    // it); empty when every map takes edits.
    QString ReadOnlyNote() const;
    // The points and characteristics of the objects of a map just read from its set,
    // taken from its open metric and semantics files into the objects: a map that is to
    // live in memory only draws, picks and saves them from there.
    static void TakeObjectsIntoMemory(TF20Map& map);
    // User maps the window makes (the tactical library implements them). A user map
    // file set beside `source` (a region, vector or user map), opened memory-only and
    // shown; null on failure.
    TF20Map* CreateUserMapFile(TObj* source, bool tactical);
    // The memory-only operational map over the area of `source` (a vector map or a
    // region), shown; null for another source or on failure.
    TOtoMap* CreateVirtMap(TObj* source, bool reloadSet);
    // A user-map file set over the region of the window's main map; `name` is asked for
    // when empty and becomes the created path. False when nothing was made. `before`,
    // when given, takes the files of the set as they were before it was written, to be
    // put back when the new map does not open.
    bool CreateUserMapFromWindow(QString& name, TFilesBefore* before = nullptr);
    // A sheet or region from the load thread over the window's active region, which is
    // hidden: 1 (the window owns the map), or -1 (message shown; the map stays the
    // caller's) or LoadMap's failure.
    int AddLoadedMap(QString fileName, TObj* map, QProgressBar* bar);
    // Relief (".mvr") and terrain matrices: 1; -1 for an empty list; -2 at the first
    // missing file (those before stay loaded). A file that does not open or fails the
    // matrix checks is skipped. Only a regular file is opened, never waited on: for a name
    // at which a folder, a pipe or a device lies, refused gets why after the text.
    int LoadMatrices(const QStringList& files, QStringList* refused = nullptr);
    // As LoadMatrices; a failure is reported in status field 0. Files that did not open
    // or failed the checks of a matrix go to refused (the file, a tab and the reason).
    void AddMatrices(const QStringList& files, QStringList* refused = nullptr);
    // The checks a matrix must pass before it is used: a grid of rows and columns, a
    // cell type of its own (float or byte), a positive cell size and a grid rectangle
    // of finite, ordered corners. 1, or kErrFormat.
    static int CheckMatrix(const TMtr& matrix);
    void CloseAllMatrices();
    // File names of the relief matrices, then of the others.
    QStringList GetMatrixNames();

    // The coordinate pick-up window of the latest copyKoordinate (null once closed).
    QPointer<QCopyKoord> copyDialog;

    // The window's shortest-route dialog, made by the first ShowCalcShortWay; it is a
    // child of the window and goes before the window's maps do.
    QPointer<QCalcShortWay> routeDialog;
    // Shows the route dialog for the active region or vector map: 1; -1 (warned) when
    // the active map is none of them. Its title names the window; a dialog not shown yet
    // is placed where it covers no other window's route dialog shown.
    int ShowCalcShortWay();
    void PlaceRouteDialog(QCalcShortWay* dialog);

public slots:
    // Opens a new coordinate pick-up window fed by SendKoordinates.
    void copyKoordinate();

public:
    // Raster windows and geo-referenced overlays.
    //
    // Makes the image the only map of this new, empty window, in pixel coordinates (main
    // and active map, read-out in raster pixels); false when it is not shown (a load
    // failure is told in a warning box).
    bool OpenRastrForBinding(const QString& fileName, TResFStore* store);
    // Lays a photo over the window's maps by its world file (".tfw" for TIF, ".bpw" for
    // BMP, asked for otherwise) or transform file (".itt"); tells its own failures. Needs
    // a main map and an active vector map, else does nothing.
    void LoadGeoImage(const QString& fileName);
    // The same for a raster map: shown as an ARGB32 copy whose key colour is transparent;
    // its world file is ".bpw" for BMP and ".tfw" for any other image.
    void LoadGeoRastr(const QString& fileName);
    // Transfer-marker mode: 0 off (the marker leaves the scene), 1 on, 2 image side,
    // 3 map side.
    void SetMarkerMode(int mode);
    // Binding pick mode: 3 a pixel of the raster window, 4 a point on the map.
    void SetImageMode(int mode);
    // A pick or refresh is over: markers shown unless pr_exit, arrow cursor, prompt cleared.
    void EndPointMode(bool pr_exit);
    // Places the transfer cross at latitude, longitude (degrees), scrolling to it when it
    // is out of view; false when the window is not the map side, has no map or the point
    // lies outside the main map.
    bool ShowTransfMarker(double latitude, double longitude);
    // Takes the transfer cross off the scene; false when there was none.
    bool RemoveTransfMarker();

    // Shows the map-list dock's widget and, when it is visible, lists this window's
    // maps in it (the map-inspection library implements it).
    void InitWindowLayers(windowlayer* dock);

    // The search by name and its results window (the map-inspection library implements
    // these; the windows connect to them). find_key only records task 13 and makes the
    // results window; its two paths are not used.
    void find_key(QString m_patchtexnKti, QString m_patchUser);
    void findByName();
    void slotFormSearchByName();
    void slotCloseSearchNameDialog();
    // 0 from "Показать": restarts the blink on the results window's show list; the
    // selection takes copies of the shown objects, and a single one is centred (on a
    // blink that refills the selection, only brought into view).
    void slotFindShow(int flag);
    void slotCloseSearchResult();
    // Scrolls the object's first point to the middle of the view; unless `always`, only
    // when it lies outside the view.
    void CenterOnFoundObject(TObj* obj, bool always);
    QSearchNameDialog* searchNameDialog = nullptr;  // child window, made on first use
    QSearchResult* searchResult = nullptr;          // child window, made on first use
public:
    // What the analysis tasks hand over when their input is complete: the landing-site
    // search over a map rectangle (task 35), the 3D views of the dragged fragment in
    // taskRect (36) and around a scene point (37), and the identification of user-map
    // objects in a map rectangle (53). Rectangles: x1 west, y1 south, x2 east, y2 north.
    void SearchSites(const TRectD& mapRect);
    void Show3DFragment();
    void Show3DAtPoint(QPointF scenePoint);
    void IdentObjsInRect(const TRectD& mapRect);
    // Set when a pick for the binding dialogs has been delivered (SendPoint).
    bool bindPointSent = false;

public:
    // The characteristics of a picked object (edit code 25), edited in the
    // characteristics dialog against the classifier of the object's map; always ends the
    // edit operation once the dialog has run (the editing library implements it).
    void EditObjSemantics(TObj* obj);
    // Tactical input (the tactical library implements these). InitOTOTreel makes the
    // window's builder for the dock's dialog on first use: false, with a message, when
    // the window shows no user map. slotSpecSituationPoint enters the input state of a
    // drawing method and sign shape; slotIdentOtoMap points the builder at the window's
    // current user map. They are connected by function pointer, not as slots.
    bool InitOTOTreel(QCreateOTO* dialog);
    void slotSpecSituationPoint(int oper, int typesh, int num = 0);
    void slotIdentOtoMap();
    // Opens (or shows again) the keyboard point-input dialog for tactical input.
    void OpenKeyboardPointInput();
    // The points typed in the keyboard dialog become one tactical object; the dialog goes.
    // A dialog without points stays open and nothing happens.
    void slotEndAddPoint();

public slots:
    // The azimuth dialogs' edits: zoned plane points (X north, Y zoned easting) in,
    // updateAzim (distance, degrees, minutes, seconds) out; pr_task 1 solves the
    // inverse geodetic problem on the active vector map's ellipsoid, any other the
    // directional angle in the plane. Nothing without an active vector map.
    void SlotPointFromAngle(QPointF pt1, QPointF pt2, int pr_task);
    // Point 2 from point 1, a distance and a geodetic azimuth: updatePoint2 (X, Y).
    void SlotPointFromAngleU(QPointF pt1, double geoLine, int g, int m, double s);

public slots:
    // To the exchange server through the network link: a new tactical object (kind 6),
    // the objects a deletion took, each by its map and its number there (kind 10, the
    // shared ones only), and the points entered for the pending geometry request in map
    // coordinates, which also clears netMetricsRequest.
    void sendInsertObjectNetwork(TObj* obj);
    void sendDeleteObjectNetwork(QVector<TDeletedObject> objects);
    void sendMetricsNetwork(QVector<QPointF> mapPoints, int geometryType);
    // A geometry request of the exchange server (kind 20): the sign input state for
    // the requested shape (3 line, 4 rectangle, 5 circle, else one point) with its
    // prompt, the entered points and input rectangle emptied, the cross cursor, and
    // netMetricsRequest set until sendMetricsNetwork.
    void receiveMetricsNetworkReq(quint32 type);

public:
    // The operational map for the network layer (the network library implements
    // these): createNetworkUserMap empties the layer "T0000000" of the virtual map and
    // builds a further operational map over the main map, which then becomes the active
    // one in place of an active region; load_Zone builds it for the buffer-zone command
    // (its argument is not used). A failure is told with "Не выполнено,не создана
    // виртуальная карта"; load_Zone then answers false (true when it was made, or with
    // no active map to make it from).
    void createNetworkUserMap();
    bool load_Zone(QString pachfile);

public:
    // Objects outside the drawing modes (the editing library implements these; they
    // are connected by function pointer, not as slots). CreatNewObjOfFile reads objects
    // from a text file chosen by the user into the active layer of the active user map,
    // the chooser starting in the folder remembered under NameMap of the settings file.
    // AddPointOfFile hands each point list of a chosen text file to the tactical-object
    // builder.
    void CreatNewObjOfFile(QString settingsFile);
    void AddPointOfFile();
    // The sign replacement: editreplaceSign starts it on the current object (the
    // tactical dock then chooses the new type); slotObjOTOReplace replaces every
    // selected tactical object by a copy with the new sign, adapting its points to the
    // new kind, with an undo record each.
    void editreplaceSign();
    void slotObjOTOReplace(TOtoObj* newSign, QString semNew, bool replaceSemantics);

public slots:
    // The reference points of the window's converter as numbered pixel markers; shown
    // unless pr_exit. Without a converter nothing changes.
    void RefreshVecPointsImage(bool pr_exit = false);
    // The same for the map side: kind 1 markers from the converter's latitudes and
    // longitudes (radians).
    void RefreshVecPointsMap(bool pr_exit = false);

signals:
    void scaleItem(bool scale_mode);
    void rotateItem(bool scale_mode);
    void scaleRotateModeChanged(bool scale_mode);
    void IdSObject(int num_col, int num_uz, int num_lib);
    void SendPointPMap(double lat, double lon, double h);
    void SendPointCMap(double lat, double lon, double h);
    void SendPoint(int mod, QPointF pnt, double dLosgk = 0, char map_ed = '0');
    void SendMousePoint(QPointF);
    void sigObjOTOReplace(int);
    void updateAzim(double, int, int, double);
    void updatePoint2(double, double);
    void loadAtlasNew(QString);
    void loadNetworkUserMap(QString fname);
    void updateNetworkUserMap();
    void startNetworkServer(QString);
    void startNetwork(QString);
    void finishNetwork();
    void SendStatusBar(QString text, int pos);
    void ScrollChange();
    void CloseChild();
    void changeMode(int mod);
    void changeEditMode(int mod);
    void changeTaskMode(int mod);
    void changeImageMode(int mod);
    void changeMarkerMode(int mod);
    void IdObject(int num_col, int num_uz, int num_lib);
    void SendKoordinates(QString textx, QString texty, int system);
    void CopyKoordWClosed();
    void viewDocReg(QStringList);
    void vvodspecUZ();
    void SendPointTransf(int mod, QPointF pnt);
    // Found-list entries were dropped (their layer or map went away).
    void FoundListDropped();
    // An edit operation has ended (FinishEditOp) or the Delete key has deleted objects:
    // whoever names objects of the window's maps looks them up again.
    void EditFinished();
    // Planes, maps or regions of this window are about to be deleted or emptied (every
    // map of the window as it goes): whoever holds a pointer to one of them, or into
    // one, lets go of it now, while they still exist (see LiesUnder).
    void NodesLeaving(const QVector<TObj*>& nodes);
    // The window made a layer of the map active by itself (a paste without an active
    // layer takes the map's first layer of code "1..."): the layers dock shows it.
    void ActiveLayerSet(TObj* map);
    // The window made an operational map (for the exchange with the server or the
    // buffer-zone command): the commands that need a user map in the window follow.
    void OperationalMapMade();

public slots:
    // Text and picture items, legend files and the task log, served by the installed
    // document input (nothing happens without one). The scale and rotate modes go to
    // every item through the signals scaleItem and rotateItem.
    void Cut_Item();
    void Copy();
    void PasteItem();
    void SetScaleItemMode(bool on);
    void SetRotateItemMode(bool on);
    void EditTextItem();
    void LoadPixFromFile();
    bool SaveGraphicReport(QString fileName);
    // The bytes of the window's legend file (its text and picture items); empty without.
    QByteArray GraphicReportBytes();
    void OpenGraphicReport(QString fileName);
    bool OpenReportData(bool on);
    // Appends a line of one blank, then each line followed by a blank, to
    // "report_execute.txt" beside the main map's file (the object information dialog's
    // reports).
    void slotSaveReport(QStringList* lines);
    // A stock report's lines, passed on with viewDocReg.
    void viewZapasTKDoc(QStringList lines);

public slots:
    // Printing and fragment images, served by the installed print input.
    void printPreview();
    void saveFragtoFile();
    void PrintModeChange(int mode);

public slots:
    void slotSetMode(ModeFun mode);
    void setTaskMode(ModeFunTask mode);
    void SetTaskModeNo(int mode = 0);
    void setEditMode(ModeEditTask mode);
    void setCoordMode(ModeCoord mode);
    void setModeVid(ModeVid mode);
    void noModeVid(ModeVid mode);
    void ClosePalitra();

    void OnRefreshMap(int pr = 0);
    bool RefreshMap();
    bool RefreshActiveMap(TObj* map);
    void RefreshMapsbyID(QVector<TObj*>* VecObj);

    // Makes the object current (its share when the window handed it out, see
    // ShareOrCopy) and hides every other hit.
    void GetCurrentObj(TObj* obj);

    void sliderUp(int act = 0);
    void SetSceneColor(QColor color);
    // Draws the window's memory-only map (the operational map, landing sites) anew into
    // its image and its overview.
    void RefreshVirtMap();

private slots:
    void slotCloseDialog();
    void ApplyPendingWheelZoom();

protected:
    void timerEvent(QTimerEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

public:
    // Mode variables.
    ModeFun modeFun = ModeFun::None;
    ModeFunTask modeFunTask = ModeFunTask::NoTask;
    ModeEditTask modeEditTask = ModeEditTask::NoEdit;
    int editStep = 0;
    ModeCoord modeCoord = ModeCoord::GeoSK42;
    int refEllipsoid = 1;
    ModeSpecInput specInputKind = ModeSpecInput::None;
    // What the sign input of specInputKind asks for in status field 0 ("Вводите точки
    // линии"); a zoom while the sign is entered leaves it there.
    QString signInputPrompt;
    // The view tools whose clicks zoom.
    bool ZoomToolOn() const { return modeFun == ModeFun::ZoomIn || modeFun == ModeFun::ZoomOut; }
    // Whether the current object is on the screen as picked: the pick tool is on and
    // draws its hits. A command of the keys acts on the current object only then.
    bool PickShown() const;
    int modeVid = VidNone;
    int imageMode = 0;
    // The print preview of this window (made by the print input, closed with the window)
    // and whether user maps print with fixed-size signs.
    QPointer<QDialog> printPreviewDialog;
    uint8_t userMapFlag = 0;
    // The visible part of the scene: the viewport shifted by the scroll bars.
    QRectF VisibleSceneRect() const;
    // Cuts the preview off from the window, closes it and lets it go later.
    void ClosePrintPreview();

    // Interaction state.
    QVector<QVector<QPointF>> editObjs;
    QVector<TObj*> selectedObjs;  // owned copies
    int markerMode = 0;
    bool showPointOps = false;
    QVector<TObj*> foundObjs;
    QPointF editPressPoint;
    // The object of the current operation: always a copy, never a map's own object (a
    // hit of the pick tool, or a copy the window made). A hit is shared with the stack's
    // hit list, so emptying or replacing that list (the tool switched off, a task or a
    // new pick started, a map removed) never frees an object the window still uses.
    std::shared_ptr<TObj> currentObj;
    TMtr* readoutMatrix = nullptr;
    QVector<TMtr*> reliefMatrices;  // owned
    QVector<TMtr*> otherMatrices;   // owned
    QVector<TPnt> regionInteresContour;
    int regionInteresState = 0;
    QCursor zoomInCursor;
    QCursor zoomOutCursor;
    QCursor crossCursor;
    // The picking cursor of the reference-point modes (the same picture, hot spot in
    // its centre).
    QCursor pointCursor;
    QGraphicsItem* markerItem = nullptr;
    QAdminMaps* adminMaps = nullptr;          // owned
    TMapEditor* editEngine = nullptr;         // owned, made with the window
    MapEditNotifier* editNotifier = nullptr;  // owned, the engine's boxes
    QGraphicsScene* scene = nullptr;          // owned
    QRectF renderRect;                        // scene area the render images cover
    QProgressBar* progressBar = nullptr;      // the main window's, not owned
    QString currentFile;
    QBrush* backgroundBrush = nullptr;  // owned
    bool scrollPending = false;
    bool multiPick = false;
    // Set by every edit set-up: in code 8 presses pick while it is set and drag after.
    bool moveNeedsPick = false;
    QLine measureLine;
    QRectF taskRect;
    bool inputRectDragging = false;
    bool taskRectDragging = false;
    bool measureLineShown = false;
    bool pointEntryStarted = false;
    QRectF inputRect;
    QPointF pressPoint;
    QPointF cursorPoint;
    double displayScale = 1.0;
    QVector<QPointF> inputPoints;
    QVector<QPointF> inputPoints2;
    QBasicTimer blinkTimer;
    QString tooltipText;
    bool blinkPhase = true;
    int heldKey = 0;
    // The slope indicator (made by the measuring tasks on first use), owned. It reads
    // the relief matrices it was made with, so it is dropped when they change.
    QWidget* slopeWidget = nullptr;
    void DropSlopeWidget();
    // A geometry request of the exchange server is pending: set by
    // receiveMetricsNetworkReq, cleared by sendMetricsNetwork. The sign input knows the
    // flag as netGeomRequest, the exchange side as netMetricsRequest; both name one flag.
    bool netGeomRequest = false;
    bool& netMetricsRequest = netGeomRequest;
    // The reference-point markers drawn while showPointOps is set; the window owns them.
    std::vector<std::unique_ptr<PointOp>> pointOps;
    // The pixel-to-geodetic converter of a raster window, read from the image's ".itc";
    // shared with the main window and the binding dialogs.
    std::shared_ptr<QCoor_Pr> coorPr;
    // When set (not owned), the raster commands warn and ask for files through it
    // instead of Qt's boxes over this window.
    TUserPrompter* prompter = nullptr;
    TMapSignPreview* specSign = nullptr;  // drawer of the tactical sign being entered, owned
    // The window's tactical-object builder, made on first use by the tactical tools and
    // deleted with the window (a child QObject of it); null until then.
    TTacticalBuilder* otoBuilder = nullptr;
    // The open keyboard point-input dialog (at most one; a child of the window), null
    // when none. It converts with a map of the window: the map's leaving closes it.
    QPointer<QAddPoint> addPointDialog;
    // The command the dialog serves: its points go to that command alone, and another
    // command that needs the dialog ends it first and opens one of its own.
    enum class PointInputUse { None, MoveToPoint, SignInput };
    PointInputUse addPointUse = PointInputUse::None;
    // Shows a new keyboard point-input dialog for `use`, converting with `map`: it
    // closes, and `onMapLeaving` runs, when the map leaves the window.
    QAddPoint* OpenAddPointDialog(TMap* map, PointInputUse use, const QString& title,
                                  std::function<void()> onMapLeaving);
    // Lets go of the dialog: it converts nothing more, is hidden and is freed once the
    // event under way is done (it may be its own button's click); the move to a point
    // forgets its objects.
    void DropAddPointDialog();
    // The objects "Перемещение в точку" moves, named as the command found them: the
    // dialog's "Выполнить" looks them up as they are then, and the dialog closes, saying
    // why, once none of them is left (deleted, its layer deleted or cleared, replaced by
    // another command's copy).
    std::vector<TObjRef> moveToPointObjs;
    // The installed object information chooser (null when none).
    TMapObjectChooser* ObjectChooser() const { return objectChooser_; }

    // The commands of the selection and group menus on the current object and the
    // selection, and the point menu of code 1 (the editing library implements them).
    void editcutobjs();
    void editcopyobjs();
    void editpasteobjspoint();
    void editpasteobjs();
    void editdel();
    void editduplicat();
    void editmove();
    void editmovetoPoint();
    void slotmovetoPoin();
    void editSelectObjOfOneType();
    void editchangeroute();
    void editscalePlus();
    void editscaleMinus();
    void editsprav();
    void editmodif();
    void editcansel();
    void insAct();
    void delAct();
    void contAct();
    void canselAct();
    void endAct();
    // Pastes the clipboard at a scene point (the null point: in place, into the active
    // vector or user map).
    void PasteAtPoint(QPointF point);
    // Steps the size of the current caption or sign up (direction > 0) or down.
    void ScaleCaption(int direction);
    // The entries that are not null.
    static QVector<TObj*> NonNullObjs(const QVector<TObj*>& objs);

    // Quick edit and the group and template commands (the editing library implements
    // them). The quick-edit menu, at a global position, finishes codes 7, 8, 15 to 18,
    // 20 and 26; its actions call the func... methods.
    void ContextMenuQwicEditObj(QPoint globalPos);
    void funcendAct();
    void funccanselAct();
    void funcinsAct();
    void funcdelAct();
    void funccontAct();
    void funcfilterlAct();
    void funcfilterSplnAct();
    void funcscaleplusAct();
    void funcscaleminusActAct();
    void editcreatgrop();
    void editnocreatgrop();
    void visualObjGroup();
    void insObjInGroup();
    void delObjOfGroupObj();
    void editsaveScablon();
    // Chooses a template file below the folder for edit mode 31; InsertShablonAt places
    // it at a press of that mode.
    void CreatNewObjOfShablon(QString folder);
    void InsertShablonAt(QPointF point);
    QString shablonFile;
    // The copy of the object whose sign is being replaced, held from editreplaceSign
    // until the replacement (the current object points at it meanwhile).
    std::shared_ptr<TObj> replaceCopy;

    // Counted for the benchmark and the tests: maps drawn into render images.
    int renderCount = 0;

private:
    QStringList writeFailures_;
    void SetViewCursor(const QCursor& cursor);
    // The raster commands' boxes: a warning (through the prompter when one is set) and
    // Qt's error-message dialog.
    void RasterWarning(const QString& text);
    void RasterError(const QString& text);
    void LoadGeoOverlay(const QString& fileName, bool photo);
    void SendPrompt(const QString& text) { emit SendStatusBar(text, 0); }
    // The prompt of a sign input, kept for the zooms that come while it runs.
    void PromptSignInput(const QString& text) {
        signInputPrompt = text;
        SendPrompt(text);
    }
    // Status field 0 when nothing else is said: the sign input's prompt while a sign is
    // entered, else blank.
    QString IdlePrompt() const {
        return specInputKind != ModeSpecInput::None && !signInputPrompt.isEmpty() ? signInputPrompt : QStringLiteral(" ");
    }
    // ClosePalitra's work; with `blankPrompt` false status field 0 keeps its text.
    void LeavePalette(bool blankPrompt);
    // Ends a sign's input with its entered points and guide line, and repaints.
    void DropSignInput();
    // Empties the hit list as the pick tool is left, and repaints.
    void DropHits();
    // The chooser on the hits; what it takes becomes currentObj, and the other hits are
    // hidden. False when nothing was taken.
    bool ChooseAmongHits();
    // Before the selection menu of a right press: an object at the point that is neither
    // the current object nor selected becomes the current object alone, as a pick makes
    // it (the chooser asks among several); the press on one of those, or on no object,
    // keeps them and the hit list. False, with nothing changed, when the chooser took
    // nothing, or when the press is on an object of another map than the active one
    // (which status field 0 then says).
    bool TakeObjectAt(QPointF scenePoint);
    // Whether the hit test finds an object at the point; the hit list stays as it was.
    bool AnyObjectAt(QPointF scenePoint);
    // A zoom's share of the edit under way: its scene points scaled by the zoom factor.
    void ScaleEditPoints(double factor);
    // Clears a map's render image and draws the map into it.
    bool RenderInto(TObj* map, QImage* image, bool clear);
    // Re-renders around the view when it has left the rendered area; true when it did.
    bool FollowView(const QRectF& view);
    // Draws every map anew with its image centred on the view (kept within the maps),
    // whatever the images held; false without a main map or a usable scale.
    bool RenderAround(const QRectF& view);
    // Draws every map anew over the visible rectangle `n` (at the scale the parameters
    // hold), moved within the maps and by less than a pixel so that the images' corner
    // lies on a whole scene pixel; all maps take the rectangle and the scroll rectangle.
    void RenderAt(TRectD n);
    // Makes the render images of all maps anew, larger than a view they no longer cover
    // (one larger than the render buffer), each map's screen and visible rectangles
    // taking the new size at the scale they had. Nothing is drawn into them: true when
    // they were made, and the caller draws. When they cannot be had the old images stay
    // and status field 0 says so.
    bool GrowRenderImages(QSize view);
    // The size of the window's render images: the render buffer's, or that of the images
    // already there where they grew past it.
    QSize RenderImageSize() const;
    // The scene area the render images cover: the main map's image where it lies
    // (`renderRect` without one).
    QRectF RenderedArea() const;
    // The maps in display order: order byte 0 up to the map count, stack order within.
    QVector<int> DisplayOrder() const;

    TResFStore* store_ = nullptr;
    TMapRenderer* renderer_ = nullptr;
    RenderImageAllocator imageAllocator;
    std::function<int(int)> editModeSetup;
    std::function<bool()> closeGuard_;
    TWheelZoom wheelZoom_;
    TMapTaskInput* taskInput_ = nullptr;
    TMapEditInput* editInput_ = nullptr;
    TNetworkLink* networkLink_ = nullptr;
    TMapPrintInput* printInput_ = nullptr;
    TMapObjectChooser* objectChooser_ = nullptr;
    TMapRegionOutline* regionOutline_ = nullptr;
    TMapDocumentInput* documentInput_ = nullptr;
    // The outline input of task 27; true when the event was taken.
    bool RegionOutlinePress(QMouseEvent* event, bool right);
    bool RegionOutlineMove(QMouseEvent* event);
    // The clicks of task 43 for the route dialog; true when the event was taken.
    bool RouteTaskPress(QMouseEvent* event, bool right);
    // The window closing: the road-graph record drops the obstacles, start and end of
    // maps no other window shows.
    void DropRouteMarksOfClosing();
    // The map windows of the process that are not being destroyed.
    static QList<MapChild*>& LiveWindows();
    ObjectListDrawer objectListDrawer_;
    double pendingWheelFactor_ = 1.0;
    QPointF pendingWheelPoint_;
    bool wheelZoomQueued_ = false;
    // Set when the destructor starts: nothing is drawn from then on (the classifier
    // store the maps draw with may be gone already, when the main window goes).
    bool closing_ = false;
    // Texts sent to status field 0 so far (counted, not kept): a press can tell whether
    // its handlers wrote there.
    unsigned fieldZeroWrites_ = 0;
};
