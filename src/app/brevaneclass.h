/*
 * Describes a main window's form as two flat tables, one row type for actions and one for the
 * layout of menus and tool bars, and gives a class that holds pointers to the finished widgets.
 * Control starts at setupUi, which fills the pointers, while retranslateUi works on what setupUi
 * has made. The pointers start as null, so the form has to be built before a member is used or an
 * item is looked up by name. The same item can be reached in two ways, through its member in code
 * or through its name as a string.
 */
#pragma once
// The main window's form: 176 actions, eleven menus with seven sub-menus, three tool
// bars and the status bar, built from one table so that texts, shortcuts, icons,
// check states and slot connections are kept in one place.

#include <QString>

// Only pointers to these classes occur below, so forward declarations are enough and the Qt
// headers stay out of every includer. Code that calls through a member has to include that class's
// own header.
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QWidget;

// How an action is created: not checkable, checkable, or checkable and checked.
enum ActionCheck { kNotCheckable, kCheckable, kChecked };
// Which signal of the action reaches its slots.
enum ActionSignal { kTriggered, kToggled };

// A plain aggregate, so a row can be a brace list in field order. Seven of its members share the
// type const char*, so a field inserted or swapped among them shifts the meaning of positional
// rows without a compiler error. The struct owns no text: the strings must outlive the row, as
// literals do.
struct ActionSpec {
    const char* name;
    const char* text;
    const char* shortcut;
    const char* icon;  // file under ":/Brevane/Resources/"
    // One value of three states, so "checked but not checkable" can't be written in a row.
    ActionCheck check;
    // The choice matters when code sets the state: in Qt, setChecked() emits toggled if the state
    // changes but does not emit triggered. An action that is not checkable emits no toggled, so
    // kToggled makes sense only together with kCheckable or kChecked.
    ActionSignal signal;
    // For example, "first;second" means that first runs before second. Qt calls the slots of one
    // signal in the order they were connected, so connecting from left to right keeps this order.
    // The names are text, so the compiler does not notice a renamed slot.
    const char* slotList;  // main-window slots separated by ';', in calling order
    // When an action has no icon text or tool tip set, Qt derives them from its text.
    const char* iconText;
    const char* toolTip;
    const char* statusTip;
    const char* whatsThis;
};

// Entries of the menu and tool-bar layout table.
enum LayoutKind { kMenuStart, kAction, kSeparator, kSubMenu };
// An action entry has no field for its owner, so position decides it: an item belongs to the
// nearest kMenuStart above it. For example, start A, action B, separator, start C, action D puts B
// and the separator in A, and D in C. Moving a row past a kMenuStart therefore moves the item to
// another menu or tool bar.
struct LayoutEntry {
    const char* name;     // the menu or tool bar (kMenuStart) or the action (kAction)
    const char* subMenu;  // kSubMenu: the sub-menu placed here
    // Read this first, because it decides which of the two names above has a meaning.
    LayoutKind kind;
};

// Not a QObject and without a destructor: destroying the form deletes no widget, and a copy points
// at the same widgets as the original.
class BrevaneClass {
public:
    // Builds the whole form on the main window and connects the actions to its slots.
    void setupUi(QMainWindow* window);
    // Sets every text of the form (translation context "BrevaneClass").
    void retranslateUi(QMainWindow* window);

    // Static, so the table can be read without a form. A bare pointer carries no length, hence the
    // count parameter.
    static const ActionSpec* Actions(int* count);
    static const LayoutEntry* Layout(int* count);
    // Upper and lower case must count in the name: cutMapAct and CutMapAct are two different
    // actions.
    QAction* ActionByName(const QString& name) const;
    // A kMenuStart name may mean a menu or a tool bar, and these have separate lookups.
    QMenu* MenuByName(const QString& name) const;
    QToolBar* ToolBarByName(const QString& name) const;

    QAction* openMapAct = nullptr;
    QAction* toolsAct = nullptr;
    QAction* statBarAct = nullptr;
    QAction* navigatorAct = nullptr;
    QAction* layersAct = nullptr;
    QAction* windowLayersAct = nullptr;
    QAction* geodCK42Act = nullptr;
    QAction* gausKrugAct = nullptr;
    QAction* modelAct = nullptr;
    QAction* scalePlusAct = nullptr;
    QAction* scaleMinusAct = nullptr;
    QAction* identObjAct = nullptr;
    QAction* objSprAct = nullptr;
    QAction* hightAct = nullptr;
    QAction* pasteAct = nullptr;
    QAction* openDocAct = nullptr;
    QAction* saveAct = nullptr;
    QAction* saveAsAct = nullptr;
    QAction* printPreviewAct = nullptr;
    QAction* exitAct = nullptr;
    QAction* cutAct = nullptr;
    QAction* copyAct = nullptr;
    QAction* closeAct = nullptr;
    QAction* closeAllAct = nullptr;
    QAction* tileAct = nullptr;
    QAction* cascadeAct = nullptr;
    QAction* nextAct = nullptr;
    QAction* previousAct = nullptr;
    QAction* aboutAct = nullptr;
    QAction* helpAct = nullptr;
    QAction* zoneAct = nullptr;
    QAction* relfProfileAct = nullptr;
    QAction* areaAct = nullptr;
    QAction* distanceAct = nullptr;
    QAction* objectDistanceAct = nullptr;
    QAction* objectLenghtAct = nullptr;
    QAction* pointObjectDistanceAct = nullptr;
    QAction* slopAngleAct = nullptr;
    QAction* horizontAngleAct = nullptr;
    QAction* findAct = nullptr;
    QAction* findNameAct = nullptr;
    QAction* delObjAct = nullptr;
    QAction* moveObjAct = nullptr;
    QAction* moveTurnObjAct = nullptr;
    QAction* modifPointAct = nullptr;
    QAction* manualInputAct = nullptr;
    QAction* pointInputAct = nullptr;
    QAction* otkatObjAct = nullptr;
    QAction* formMtrAct = nullptr;
    QAction* allMapAct = nullptr;
    QAction* addMapAct = nullptr;
    QAction* addUserMapAct = nullptr;
    QAction* geodWGSAct = nullptr;
    QAction* utmWGS84Act = nullptr;
    QAction* objectEditorAct = nullptr;
    QAction* objectViewEditorAct = nullptr;
    QAction* libuzSignAct = nullptr;
    QAction* libuzLineAct = nullptr;
    QAction* libuzFillAct = nullptr;
    QAction* addZapRegAct = nullptr;
    QAction* delZapRegAct = nullptr;
    QAction* createRegAct = nullptr;
    QAction* saveGraphicReportAct = nullptr;
    QAction* openGraphicReportAct = nullptr;
    QAction* scaleItemAct = nullptr;
    QAction* rotateItemAct = nullptr;
    QAction* editTextItemAct = nullptr;
    QAction* loadPixFromFileAct = nullptr;
    QAction* editItemsAct = nullptr;
    QAction* saveObjAct = nullptr;
    QAction* loadOptionsAct = nullptr;
    QAction* openZoneKorrAct = nullptr;
    QAction* objProfileAct = nullptr;
    QAction* import_SXF = nullptr;
    QAction* import_MID_MIF = nullptr;
    QAction* import_Shape = nullptr;
    QAction* addImageAct = nullptr;
    QAction* addRastrAct = nullptr;
    QAction* addMatrAct = nullptr;
    QAction* addMapGragientsAct = nullptr;
    QAction* addMapExposureAct = nullptr;
    QAction* SelectRamkaAct = nullptr;
    QAction* legendMatrAct = nullptr;
    QAction* legendMapAct = nullptr;
    QAction* MatrRelAct = nullptr;
    QAction* MatrAreaAct = nullptr;
    QAction* MatrQualityAct = nullptr;
    QAction* Frag3DAct = nullptr;
    QAction* Map3DAct = nullptr;
    QAction* ControlSemAct = nullptr;
    QAction* ZaramNomAct = nullptr;
    QAction* ZaramRegAct = nullptr;
    QAction* TranslateProjectAct = nullptr;
    QAction* DocumentAct = nullptr;
    QAction* specSituationAct = nullptr;
    QAction* reserveMapsAct = nullptr;
    QAction* floodZoneAct = nullptr;
    QAction* searchSitesAct = nullptr;
    // Differs from CutMapAct further down only in its first letter, so a slip compiles and reaches
    // the other action.
    QAction* cutMapAct = nullptr;
    QAction* routeCalkAct = nullptr;
    QAction* typeLocalityAct = nullptr;
    QAction* documViewAct = nullptr;
    QAction* statMapAct = nullptr;
    QAction* action_38 = nullptr;
    QAction* bindingImageAct = nullptr;
    QAction* bindingRastrAct = nullptr;
    QAction* rotateImageAct = nullptr;
    QAction* brightImageAct = nullptr;
    QAction* dynamicMarkAct = nullptr;
    QAction* JoinMapAct = nullptr;
    QAction* CreateSignAct = nullptr;
    QAction* CreateLineAct = nullptr;
    QAction* CreateAreaAct = nullptr;
    QAction* CreateKlassifAct = nullptr;
    QAction* CreateUserMapAct = nullptr;
    QAction* viewZoneAct = nullptr;
    QAction* openUserMapAct = nullptr;
    QAction* SetkaBLAct = nullptr;
    QAction* SetkaGKAct = nullptr;
    QAction* copyKoordAct = nullptr;
    QAction* edmapFilterObjAct = nullptr;
    QAction* edmapFilterSplnObjAct = nullptr;
    QAction* edmapConLineAct = nullptr;
    QAction* edmapClipLineAct = nullptr;
    QAction* edmapRepTr1_2Act = nullptr;
    QAction* edmapGroupingObjAct = nullptr;
    QAction* edmapRepNewTrajectAct = nullptr;
    QAction* edmapRepTr1_FAct = nullptr;
    QAction* edmapRepTr1_GAct = nullptr;
    QAction* edmapNoGroupingObjAct = nullptr;
    QAction* action_6 = nullptr;
    QAction* edmapManualSplnInputAct = nullptr;
    QAction* action_8 = nullptr;
    QAction* edmapDuplicatingObjAct = nullptr;
    QAction* edmapInputPodObjAct = nullptr;
    QAction* edmapPointInputAct = nullptr;
    QAction* edmapQwicEditObjAct = nullptr;
    QAction* edmapQwicScaleObjAct = nullptr;
    QAction* edmapChangeSemObjAct = nullptr;
    QAction* exportSXFAct = nullptr;
    QAction* newObjToolBarAct = nullptr;
    QAction* editParamAct = nullptr;
    QAction* computeParamAct = nullptr;
    QAction* exportShapeAct = nullptr;
    QAction* exporMifAct = nullptr;
    QAction* ChoiceObjAct = nullptr;
    QAction* OpenImageAct = nullptr;
    QAction* relfProfileMAct = nullptr;
    QAction* MapUclonAction = nullptr;
    QAction* MapAspectSklonAction = nullptr;
    QAction* ObjIncAct = nullptr;
    QAction* Prim1Act = nullptr;
    QAction* PrimNetAct = nullptr;
    QAction* SosedNearAct = nullptr;
    QAction* SosedDistAct = nullptr;
    QAction* mapPalAct = nullptr;
    QAction* CutMapAct = nullptr;
    QAction* SaveTxtAct = nullptr;
    QAction* hotKeyAct = nullptr;
    QAction* findPointAngleAct = nullptr;
    QAction* edmapObjFromFileAct = nullptr;
    QAction* IdentObjsAct = nullptr;
    QAction* RegionInteresAct = nullptr;
    QAction* UpdateSpecKlassifAct = nullptr;
    QAction* NetworkAct = nullptr;
    QAction* edmapLongLineAct = nullptr;
    QAction* edmapCutLineAct = nullptr;
    QAction* delMatrAct = nullptr;
    QAction* CreateTopoMapAct = nullptr;
    QAction* geodPZ90Act = nullptr;
    QAction* gausKrugPZ90Act = nullptr;
    QAction* OpenAtlasAct = nullptr;
    QAction* CloseAtlasAct = nullptr;
    QAction* AtlasPlusAct = nullptr;
    QAction* AtlasMinusAct = nullptr;
    QAction* CreateAtlasAct = nullptr;

    QWidget* centralWidget = nullptr;
    QStatusBar* statusBar = nullptr;
    QToolBar* editItemsToolBar = nullptr;
    QToolBar* objectEditorToolBar = nullptr;
    QToolBar* mainToolBar = nullptr;
    QMenuBar* menuBar = nullptr;

    // Top-level menus and sub-menus share this list and one type; nesting is expressed by the
    // kSubMenu entries of the layout.
    QMenu* menu = nullptr;
    QMenu* createReg = nullptr;
    QMenu* viewMenu = nullptr;
    QMenu* coordSystemMenu = nullptr;
    QMenu* windowMenu = nullptr;
    QMenu* mapMenu = nullptr;
    QMenu* taskMenu = nullptr;
    QMenu* editObjectMenu = nullptr;
    QMenu* objOperationsMenu = nullptr;
    QMenu* objsOperationsMenu = nullptr;
    QMenu* menu_3D = nullptr;
    QMenu* menu_SpecTask = nullptr;
    QMenu* menu_Image = nullptr;
    QMenu* menu_Application = nullptr;
    QMenu* menu_Matr = nullptr;
    QMenu* optionMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QMenu* menu_2 = nullptr;

private:
    // Returns the address of a member rather than its value, so that the caller can store a new
    // action in it. "Slot" here means a storage place, not a Qt slot.
    QAction** ActionSlot(int index);
};
