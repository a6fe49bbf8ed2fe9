/*
 * Builds a main window's form from static tables instead of one block of code per widget. One
 * table describes the actions, a parallel one says which class member holds each action, another
 * describes the menus, and a flat layout list says what stands where. setupUi walks them in a
 * fixed order: create the actions, create the bars and menus, place the entries, set the texts
 * through retranslateUi, then connect signals to the window's slots. Later steps find objects by
 * name through the class members filled by earlier steps, so that order must hold.
 */
#include "app/brevaneclass.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Every action of the main window, in the order the form creates them.
const ActionSpec kActions[] = {
    {"openMapAct", "Открыть карту...", nullptr, "open_map.png", kNotCheckable, kTriggered, "openMap()",
     "Открыть карту", "Открыть карту", "Открыть карту", nullptr},
    {"toolsAct", "Панель инструментов", nullptr, nullptr, kChecked, kTriggered, "updateTool()",
     "Панель инструментов", "Панель инструментов", "Панель инструментов", nullptr},
    {"statBarAct", "Строка состояния", nullptr, nullptr, kChecked, kTriggered, "updateStatus()",
     "Строка состояния", "Строка состояния", "Строка состояния", nullptr},
    {"navigatorAct", "Навигатор", nullptr, "navig.png", kCheckable, kTriggered, "navigator(bool)",
     "Навигатор", "Навигатор", "Навигатор", nullptr},
    {"layersAct", "Слои карты", "Ctrl+L", "layer.png", kCheckable, kTriggered, "layers(bool)",
     "Слои карты", "Слои активной карты", "Слои активной карты", nullptr},
    {"windowLayersAct", "Список карт", "Ctrl+M", "layers_1.png", kCheckable, kTriggered, "windowLayers(bool)",
     "Список карт", "Список карт", "Список карт", nullptr},
    {"geodCK42Act", "Геодезическая (CK-42)", nullptr, nullptr, kCheckable, kTriggered, "geodCK42()",
     "Система координат геодезическая (CK-42)", "Система координат геодезическая (CK-42)", "Система координат геодезическая (CK-42)", nullptr},
    {"gausKrugAct", "Прямоугольная Гаусса-Крюгера (CK-42)", nullptr, nullptr, kChecked, kTriggered, "gausKrug()",
     "Система координат Гаусса-Крюгера (CK-42)", "Система координат Гаусса-Крюгера (CK-42)", "Система координат Гаусса-Крюгера (CK-42)", nullptr},
    {"modelAct", "Система координат карты", nullptr, nullptr, kCheckable, kTriggered, "model()",
     "Система координат цифровой модели", "Система координат цифровой модели", "Система координат цифровой модели", nullptr},
    {"scalePlusAct", "Масштаб +", nullptr, "zoomin.png", kCheckable, kTriggered, "scalePlus()",
     "Масштаб +", "Масштаб +", nullptr, nullptr},
    {"scaleMinusAct", "Масштаб -", nullptr, "zoomout.png", kCheckable, kTriggered, "scaleMinus()",
     "Масштаб -", "Масштаб -", nullptr, nullptr},
    {"identObjAct", "Идентификация", "Ctrl+A", "h_point.png", kCheckable, kTriggered, "identObj()",
     "Идентификация", "Идентификация", nullptr, nullptr},
    {"objSprAct", "Справка на объект", "Ctrl+I", "drag_cursor.png", kCheckable, kTriggered, "objSpr()",
     nullptr, nullptr, "Справка на объект", nullptr},
    {"hightAct", "Высота", "Ctrl+H", "height.png", kCheckable, kTriggered, "hight()",
     "Высота", "Высота", nullptr, nullptr},
    {"pasteAct", "Вставить", "Ctrl+V", "paste.png", kCheckable, kTriggered, "paste()",
     nullptr, "Вставить из буфера обмена", "Вставить из буфера обмена", "Вставить из буфера обмена"},
    {"openDocAct", "Открыть отчетный  документ...", "Ctrl+T", "open_doc.png", kNotCheckable, kTriggered, "documentView()",
     nullptr, nullptr, "Открыть текстовый документ", nullptr},
    {"saveAct", "Сохранить настройки программы...", nullptr, "save.png", kNotCheckable, kTriggered, "saveOptions()",
     nullptr, nullptr, "Сохранить файл", nullptr},
    {"saveAsAct", "Сохранить изображение  в файл...", nullptr, "9.png", kNotCheckable, kTriggered, "saveAs()",
     nullptr, nullptr, "Сохранить фрагмент в файл ", nullptr},
    {"printPreviewAct", "Печать...", nullptr, "print.png", kNotCheckable, kTriggered, "printPreview()",
     nullptr, nullptr, "Печать документа", nullptr},
    {"exitAct", "Выход", "Ctrl+Q", "exit.png", kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, "Закрыть приложение", nullptr},
    {"cutAct", "Удалить", "Ctrl+X", "cut.png", kNotCheckable, kTriggered, "cut()",
     nullptr, "Удалить выделенный элемент", "Удалить выделенный элемент", "Удалить выделенный элемент"},
    {"copyAct", "Копировать", "Ctrl+C", "copy.png", kCheckable, kTriggered, "copy()",
     nullptr, "Копировать выделенный элемент в буфер обмена", "Копировать выделенный элемент в буфер обмена", "Копировать выделенный элемент в буфер обмена"},
    {"closeAct", "Закрыть", "Ctrl+E", nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, "Закрыть активное окно", nullptr},
    {"closeAllAct", "Закрыть всё", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, "Закрыть все окна", nullptr},
    {"tileAct", "Упорядочить", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, "Расположение всех открытых окон на экране рядом", nullptr},
    {"cascadeAct", "Каскад", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, "Расположение всех открытых окон каскадом", nullptr},
    {"nextAct", "Следующее", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, "Открыть следующее окно", nullptr},
    {"previousAct", "Предыдущее", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, "Открыть предыдущее окно", nullptr},
    {"aboutAct", "О приложении...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, "О приложении", nullptr},
    {"helpAct", "Справка...", "F1", "linguist-phrasebookopen.png", kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, "Справка", nullptr},
    {"zoneAct", "Построение буферных зон...", nullptr, "buf_zone.png", kCheckable, kTriggered, "loadZone()",
     nullptr, "Построение буферной зоны", "Построение буферной зоны", nullptr},
    {"relfProfileAct", "Профиль рельефа...", "Ctrl+P", "profile.png", kCheckable, kTriggered, "relfProfile()",
     nullptr, nullptr, "Профиль рельефа", nullptr},
    {"areaAct", "Площадь", nullptr, "square.png", kCheckable, kTriggered, "area()",
     nullptr, nullptr, "Площадь", nullptr},
    {"distanceAct", "Расстояние между точкам", nullptr, "ruler.png", kCheckable, kTriggered, "distance()",
     nullptr, "Расстояние между точками", "Расстояние между точками", nullptr},
    {"objectDistanceAct", "Расстояние между объектами", "Ctrl+D", "ruler_obj.png", kCheckable, kTriggered, "objectDistance()",
     nullptr, nullptr, "Расстояние между объектами", nullptr},
    {"objectLenghtAct", "Длина (периметр) объекта", nullptr, "ruler1_4607.png", kCheckable, kTriggered, "objectLenght()",
     nullptr, nullptr, "Длина объекта", nullptr},
    {"pointObjectDistanceAct", "Расстояние до объекта", "Ctrl+G", "ruler_point.png", kCheckable, kTriggered, "pointObjectDistance()",
     nullptr, nullptr, "Расстояние до объекта", nullptr},
    {"slopAngleAct", "Угол склона", "Ctrl+W", "Uklon.png", kCheckable, kTriggered, "slopAngle()",
     nullptr, nullptr, "Угол склона", nullptr},
    {"horizontAngleAct", "Азимут", nullptr, "Angle.png", kCheckable, kTriggered, "horizontAngle()",
     nullptr, nullptr, "Азимут", nullptr},
    {"findAct", " Поиск по ключам...", nullptr, "find.png", kCheckable, kTriggered, "find_key()",
     nullptr, "Поиск объектов по ключам", "Поиск объектов по ключам", nullptr},
    {"findNameAct", "Поиск по наименованию...", "Ctrl+F", "lupa.png", kCheckable, kTriggered, "findName()",
     nullptr, "Поиск объектов по наименованию", "Поиск объектов по наименованию", nullptr},
    {"delObjAct", "Удаление", nullptr, "tree_diagramm_delete.png", kCheckable, kTriggered, "edmapDelObj()",
     "Операции над объектом: Удаление", "Операции над объектом: Удаление", "Операции над объектом: Удаление", nullptr},
    {"moveObjAct", "Перемещение", nullptr, "move_zone.png", kCheckable, kTriggered, "edmapMoveObj()",
     "Операции над объектом: Перемещение зоны", "Перемещение объекта", "Перемещение объект", nullptr},
    {"moveTurnObjAct", "Поворот", nullptr, "tree_diagramm_move.png", kCheckable, kTriggered, "edmapMoveTurnObj()",
     "Операции над объектом: Поворот", "Операции над объектом: Поворот", "Операции над объектом: Поворот", nullptr},
    {"modifPointAct", "Модификация точки", nullptr, "move.png", kCheckable, kTriggered, "edmapModifPoint()",
     nullptr, nullptr, "Модификация точки", nullptr},
    {"manualInputAct", "Произвольный контур", nullptr, "editMap.png", kCheckable, kTriggered, "edmapManualInput()",
     "Создание нового: ручной ввод", "Создание нового: ручной ввод", "Создание нового: ручной ввод", nullptr},
    {"pointInputAct", "Ввод с клавиатуры", nullptr, "tree_diagramm_new.png", kCheckable, kTriggered, "edmapPointInput()",
     "Создание нового: ввод с клавиатуры", "Создание нового: ввод с клавиатуры", "Создание нового: ввод с клавиатуры", nullptr},
    {"otkatObjAct", "Отмена операции", "Ctrl+Z", "undo.png", kCheckable, kTriggered, "edmapOtkatObj()",
     nullptr, nullptr, "Отмена операции", nullptr},
    {"formMtrAct", "Высот рельефа", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"allMapAct", "Карта в масштабе 1:1", "=", "BAGET_180.png", kCheckable, kTriggered, "allMap()",
     nullptr, "Отобразить карту в масштабе 1:1", "Отобразить карту в масштабе 1:1", nullptr},
    {"addMapAct", "Карту...", "Alt+A", "add_map.png", kNotCheckable, kTriggered, "addMap()",
     nullptr, nullptr, "Добавить карту", nullptr},
    {"addUserMapAct", "Пользовательскую карту...", "Alt+B", "add_user_map.png", kNotCheckable, kTriggered, "addUserMap()",
     nullptr, "Добавить пользовательскую карту", "Добавить пользовательскую карту", nullptr},
    {"geodWGSAct", "Геодезическая (WGS-84)", nullptr, nullptr, kCheckable, kTriggered, "geodWGS()",
     "Система координат геодезическая (WGS-84)", "Система координат геодезическая (WGS-84)", "Система координат геодезическая (WGS-84)", nullptr},
    {"utmWGS84Act", "UTM (WGS84)", nullptr, nullptr, kCheckable, kTriggered, "utmWGS84()",
     nullptr, nullptr, "UTM (WGS84)", nullptr},
    {"objectEditorAct", "Редактор объектов", nullptr, "editMap.png", kCheckable, kTriggered, "objectEditor();updateTool()",
     nullptr, nullptr, "Редактор объектов", nullptr},
    {"objectViewEditorAct", "Редактор вида объектов...", nullptr, "Maket.png", kCheckable, kTriggered, "objectViewEditor()",
     nullptr, "Замена условного знака объектам ", "Редактор вида объектов", nullptr},
    {"libuzSignAct", "Знаки", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"libuzLineAct", "Линии", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"libuzFillAct", "Заливки", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"addZapRegAct", "Добавить карту ...", nullptr, "add_map.png", kNotCheckable, kTriggered, "addZapReg()",
     nullptr, nullptr, nullptr, nullptr},
    {"delZapRegAct", "Удалить карту...", nullptr, nullptr, kNotCheckable, kTriggered, "deleteZapReg()",
     nullptr, nullptr, nullptr, nullptr},
    {"createRegAct", "Создать район...", nullptr, "photos_alt.png", kNotCheckable, kTriggered, "createReg()",
     nullptr, nullptr, nullptr, nullptr},
    {"saveGraphicReportAct", "Сохранить документ...", nullptr, "save.png", kCheckable, kTriggered, "saveGraphicReport()",
     nullptr, nullptr, "Сохранить документ", "Сохранить документ"},
    {"openGraphicReportAct", "Загрузить документ...", nullptr, "open_doc.png", kCheckable, kTriggered, "openGraphicReport()",
     nullptr, nullptr, "Сохранить документ", nullptr},
    {"scaleItemAct", "Масштабировать", nullptr, "zoom.png", kChecked, kToggled, "scaleItem(bool)",
     nullptr, nullptr, "Масштабировать", "Масштабировать"},
    {"rotateItemAct", "Повернуть", nullptr, "rotate.png", kCheckable, kToggled, "rotateItem(bool)",
     nullptr, nullptr, "Повернуть", "Повернуть"},
    {"editTextItemAct", "Редактировать текст...", nullptr, "text.png", kCheckable, kTriggered, "editTextItem()",
     nullptr, "Редактировать текст графического текстового объекта", "Редактировать текст графического текстового объекта", "Редактировать текст графического текстового объекта"},
    {"loadPixFromFileAct", "Вставить изображение из файла...", nullptr, "add_rastr.png", kNotCheckable, kTriggered, "loadPixFromFile()",
     nullptr, "Загрузить растровый графический объект из файла", "Загрузить растровый графический объект из файла", nullptr},
    {"editItemsAct", "Редактор  отчетного документа", nullptr, "Drag.png", kCheckable, kTriggered, "editItems();updateTool()",
     nullptr, nullptr, nullptr, nullptr},
    {"saveObjAct", "Сохранение", nullptr, "csv_text.png", kNotCheckable, kTriggered, "edmapSaveObj()",
     nullptr, nullptr, nullptr, nullptr},
    {"loadOptionsAct", "Загрузить настройки программы...", nullptr, "protocol.png", kCheckable, kTriggered, "loadOptions()",
     "Загрузить настройки ", nullptr, nullptr, nullptr},
    {"openZoneKorrAct", "Загрузка зон корекции", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"objProfileAct", "Профиль объекта...", nullptr, "profile_obj.png", kCheckable, kTriggered, "objProfile()",
     nullptr, nullptr, nullptr, nullptr},
    {"import_SXF", "Импорт из SXF...", nullptr, "SXF.png", kNotCheckable, kTriggered, "importSXF()",
     nullptr, nullptr, nullptr, nullptr},
    {"import_MID_MIF", "Импорт из MID_MIF...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"import_Shape", "Импорт из Shape...", nullptr, nullptr, kNotCheckable, kTriggered, "importShapefile()",
     nullptr, nullptr, nullptr, nullptr},
    {"addImageAct", "Добавить Снимок...", "Alt+C", "add_rastr.png", kNotCheckable, kTriggered, "addImage()",
     nullptr, nullptr, nullptr, nullptr},
    {"addRastrAct", "Добавить Растровую карту...", "Alt+D", "add_rastr.png", kNotCheckable, kTriggered, "addRastr()",
     nullptr, nullptr, nullptr, nullptr},
    {"addMatrAct", "Открыть  матрицы...", "Alt+E", "add_matr.png", kNotCheckable, kTriggered, "addMtr()",
     nullptr, nullptr, nullptr, nullptr},
    {"addMapGragientsAct", "Карту уклонов", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"addMapExposureAct", "Карту экспозиции склонов", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"SelectRamkaAct", "Вырезка по рамке", nullptr, "newRect.png", kCheckable, kTriggered, "SelectRamka()",
     nullptr, nullptr, nullptr, nullptr},
    {"legendMatrAct", "Легенда матрицы", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"legendMapAct", "Легенда карты...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"MatrRelAct", "Высот рельефа", nullptr, "form_mtr.png", kNotCheckable, kTriggered, "formMatrRel()",
     nullptr, nullptr, "Создать матрицу высот рельефа", nullptr},
    {"MatrAreaAct", "Высот местности", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"MatrQualityAct", "Матрицы качеств", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"Frag3DAct", "Фрагмент", nullptr, nullptr, kCheckable, kTriggered, "Frag3DView()",
     nullptr, nullptr, nullptr, nullptr},
    {"Map3DAct", "Карта", nullptr, nullptr, kCheckable, kTriggered, "Map3DView()",
     nullptr, nullptr, nullptr, nullptr},
    {"ControlSemAct", "Создание карты геоданных", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"ZaramNomAct", "Номенклатурный лист", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"ZaramRegAct", "Позиционный район", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"TranslateProjectAct", "Преобразование проекций...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"DocumentAct", "Ведение протокола", nullptr, "protocol.png", kCheckable, kTriggered, "DocumentSlot()",
     nullptr, nullptr, nullptr, nullptr},
    {"specSituationAct", "Спецобстановка...", "Ctrl+U", "addPU.png", kCheckable, kTriggered, "specSituation(bool)",
     nullptr, "Нанесение объектов  спецобстановки", nullptr, nullptr},
    {"reserveMapsAct", "Расчет запаса топокарт...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"floodZoneAct", "Зоны затопления...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"searchSitesAct", "Поиск площадок...", nullptr, "map_edit.png", kCheckable, kTriggered, "searchSites()",
     nullptr, nullptr, nullptr, nullptr},
    {"cutMapAct", "Разграфка...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"routeCalkAct", "Расчет оптимального маршрута...", nullptr, "map.png", kNotCheckable, kTriggered, "routeCalc()",
     nullptr, nullptr, nullptr, nullptr},
    {"typeLocalityAct", "Оценка свойств местности...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"documViewAct", "Просмотр отчетных документов...", "Ctrl+P", "open_doc.png", kNotCheckable, kTriggered, "documentView()",
     nullptr, nullptr, nullptr, nullptr},
    {"statMapAct", "Статистика...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"action_38", "Отношения объектов", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"bindingImageAct", "Привязка снимка...", nullptr, nullptr, kCheckable, kTriggered, "bindingImage()",
     nullptr, nullptr, nullptr, nullptr},
    {"bindingRastrAct", "Привязка растра...", nullptr, nullptr, kCheckable, kTriggered, "bindingRastrMap()",
     nullptr, nullptr, nullptr, nullptr},
    {"rotateImageAct", "Поворот на угол...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"brightImageAct", "Яркость/Контрастность...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"dynamicMarkAct", "Динамический маркер", nullptr, "map1.png", kCheckable, kTriggered, "markerslot()",
     nullptr, nullptr, nullptr, nullptr},
    {"JoinMapAct", "Сшивка карт...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"CreateSignAct", "Редактирование знаков...", nullptr, "Maket.png", kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"CreateLineAct", "Редактирование линий...", nullptr, "Line.png", kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"CreateAreaAct", "Редактирование шаблонов...", nullptr, "brush.png", kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"CreateKlassifAct", "Редактирование классификатора", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"CreateUserMapAct", "Создать пользовательскую карту...", "Ctrl+N", "new.png", kNotCheckable, kTriggered, "createUserMap()",
     nullptr, nullptr, nullptr, nullptr},
    {"viewZoneAct", "Зоны видимости...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"openUserMapAct", "Открыть пользовательскую карту...", "Ctrl+O", "open_user_map.png", kNotCheckable, kTriggered, "openUserMap()",
     nullptr, nullptr, nullptr, nullptr},
    {"SetkaBLAct", "Градусная сетка", nullptr, "form_mtr.png", kCheckable, kTriggered, "setkaBL()",
     nullptr, nullptr, nullptr, nullptr},
    {"SetkaGKAct", "Километровая сетка", nullptr, "15.png", kCheckable, kTriggered, "setkaGK()",
     nullptr, nullptr, nullptr, nullptr},
    {"copyKoordAct", "Съем координат", "Ctrl+K", "setcoordsys.png", kCheckable, kTriggered, "copyKoordinates()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapFilterObjAct", "Фильтрация", nullptr, "filtration.png", kCheckable, kTriggered, "edmapFilterObj()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapFilterSplnObjAct", "Сглаживание", nullptr, "smooth.png", kCheckable, kTriggered, "edmapFilterSplnObj()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapConLineAct", "Объединение", nullptr, "unite.png", kCheckable, kTriggered, "edmapConLine()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapClipLineAct", "Разделение", nullptr, "divide.png", kCheckable, kTriggered, "edmapClipLine()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapRepTr1_2Act", "Согласование", nullptr, "unite2.png", kCheckable, kTriggered, "edmapRepTr1_2()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapGroupingObjAct", "Группирование", nullptr, "group1.png", kCheckable, kTriggered, "edmapGroupingObj()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapRepNewTrajectAct", "Модификация участка метрики", nullptr, "replacePart.png", kCheckable, kTriggered, "edmapRepNewTraject()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapRepTr1_FAct", "Фильтрация участка", nullptr, "filtration.png", kNotCheckable, kTriggered, "edmapRepTr1_F()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapRepTr1_GAct", "Сглаживание участка", nullptr, "smooth.png", kNotCheckable, kTriggered, "edmapRepTr1_G()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapNoGroupingObjAct", "Разгруппирование", nullptr, "ungroup.png", kCheckable, kTriggered, "edmapNoGroupingObj()",
     nullptr, nullptr, nullptr, nullptr},
    {"action_6", "Ручной ввод", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"edmapManualSplnInputAct", "Сглаживающий сплайн", nullptr, "newObj.png", kNotCheckable, kTriggered, "edmapManualSplnInput()",
     nullptr, nullptr, nullptr, nullptr},
    {"action_8", "Метрика другого объекта", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"edmapDuplicatingObjAct", "Ввод объектов из шаблонов  ", nullptr, "Array1.png", kCheckable, kTriggered, "edmapDuplicatingObj()",
     "Создание объектов из шаблонов", "Создание объектов из шаблонов", nullptr, "<html><head/><body><p>Создание  группы объектов из шаблонов объектов ОТО</p></body></html>"},
    {"edmapInputPodObjAct", "Ввод подписи", nullptr, "text.png", kCheckable, kTriggered, "edmapInputPodObj()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapPointInputAct", "Ввод точки пересечения c учетом высоты рельефа", nullptr, "newObjMet.png", kCheckable, kTriggered, "edmapPointInput()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapQwicEditObjAct", "Быстрое редактирование", "Ctrl+B", "quickReg0.png", kCheckable, kTriggered, "edmapQwicEditObj()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapQwicScaleObjAct", "Масштабирование", nullptr, "scale.png", kCheckable, kTriggered, "edmapQwicScaleObj()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapChangeSemObjAct", "Семантика", nullptr, "semantic.png", kCheckable, kTriggered, "edmapChangeSemObj()",
     nullptr, nullptr, nullptr, nullptr},
    {"exportSXFAct", "Экспорт в SXF...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"newObjToolBarAct", "Создание нового объекта", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"editParamAct", "Отображение объектов...", nullptr, "document_edit.png", kNotCheckable, kTriggered, "editParam()",
     nullptr, nullptr, nullptr, nullptr},
    {"computeParamAct", "Редактирование объектов...", nullptr, "setting_p.png", kNotCheckable, kTriggered, "computeParam()",
     nullptr, nullptr, nullptr, nullptr},
    {"exportShapeAct", "Экспорт Shape...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"exporMifAct", "Экспорт MID-MIF...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"ChoiceObjAct", "Отбор объектов по ключам...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"OpenImageAct", "Открыть снимок (растровую карту)...", nullptr, "open_rastr.png", kNotCheckable, kTriggered, "openRastr()",
     nullptr, nullptr, nullptr, nullptr},
    {"relfProfileMAct", "Профиль местности...", "Ctrl+J", nullptr, kCheckable, kTriggered, "relfProfileM()",
     nullptr, nullptr, nullptr, nullptr},
    {"MapUclonAction", "Карта уклонов", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"MapAspectSklonAction", "Карта экспозиции склонов", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"ObjIncAct", "Вхождение", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"Prim1Act", "1 уровень", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"PrimNetAct", "Сеть", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"SosedNearAct", "Ближайший ", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"SosedDistAct", "На расстоянии", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"mapPalAct", "Палитра", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"CutMapAct", "Разграфка карт...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"SaveTxtAct", "Сохранить документ...", nullptr, nullptr, kNotCheckable, kTriggered, "saveTxtAs()",
     nullptr, nullptr, nullptr, nullptr},
    {"hotKeyAct", "Горячие клавиши...", "Ctrl+F1", nullptr, kNotCheckable, kTriggered, "ShowHotKey()",
     nullptr, nullptr, nullptr, nullptr},
    {"findPointAngleAct", "Поиск точки по азимуту", nullptr, nullptr, kCheckable, kTriggered, "slotFindPointfromAngle()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapObjFromFileAct", "Ввод объектов из файла", nullptr, "document_edit.png", kCheckable, kTriggered, "edmapObjFromFile()",
     nullptr, nullptr, nullptr, nullptr},
    {"IdentObjsAct", "Идентификация по рамке", nullptr, nullptr, kCheckable, kTriggered, "IdentObjs()",
     nullptr, nullptr, nullptr, nullptr},
    {"RegionInteresAct", "Создание района интереса...", nullptr, "region.PNG", kCheckable, kTriggered, "slotRegionInteres()",
     nullptr, "Ввод контура района интереса", nullptr, nullptr},
    {"UpdateSpecKlassifAct", "Обновить классификатор", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"NetworkAct", "Многопользовательский режим", nullptr, "add-user-small.png", kNotCheckable, kTriggered, "Network()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapLongLineAct", "Удлинение", nullptr, nullptr, kCheckable, kTriggered, "edmapLongLine()",
     nullptr, nullptr, nullptr, nullptr},
    {"edmapCutLineAct", "Укорочение", nullptr, nullptr, kCheckable, kTriggered, "edmapCutLine()",
     nullptr, nullptr, nullptr, nullptr},
    {"delMatrAct", "Закрыть матрицы...", nullptr, nullptr, kNotCheckable, kTriggered, "delMtr()",
     nullptr, nullptr, nullptr, nullptr},
    {"CreateTopoMapAct", "Создать топокарту...", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"geodPZ90Act", "Геодезическая(ПЗ-90)", nullptr, nullptr, kNotCheckable, kTriggered, "geodPZ90()",
     nullptr, nullptr, nullptr, nullptr},
    {"gausKrugPZ90Act", "Прямоугольная Гаусса-Крюгера (ПЗ-90)", nullptr, nullptr, kNotCheckable, kTriggered, "gausKrugPZ90()",
     nullptr, nullptr, nullptr, nullptr},
    {"OpenAtlasAct", "Открыть атлас", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"CloseAtlasAct", "Закрыть атлас", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"AtlasPlusAct", "Перейти к крупной карте", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"AtlasMinusAct", "Перейти к мелкой карте", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"CreateAtlasAct", "Создать атлас", nullptr, nullptr, kNotCheckable, kTriggered, nullptr,
     nullptr, nullptr, nullptr, nullptr},
};

// Derived from the array itself, so a new row in kActions is picked up by the loops in setupUi and
// retranslateUi with no number to edit. The row still needs its partner at the same position in
// kActionMembers. Being in the table gives an action an object, texts and connections, but no
// place on screen: formMtrAct, for instance, has no row in kLayout, so this form creates it
// without adding it to a menu or tool bar.
constexpr int kActionCount = int(sizeof(kActions) / sizeof(kActions[0]));

// Where each action stands: the tool bars, then each menu, entries in display order.
const LayoutEntry kLayout[] = {
    {"menu", nullptr, kMenuStart},
    {nullptr, "createReg", kSubMenu},
    {"openMapAct", nullptr, kAction},
    {"openUserMapAct", nullptr, kAction},
    // Also on the object editor's tool bar; from the menu its Ctrl+N works while that
    // tool bar is hidden.
    {"CreateUserMapAct", nullptr, kAction},
    {"OpenImageAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"loadOptionsAct", nullptr, kAction},
    {"saveAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"saveAsAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"printPreviewAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"import_SXF", nullptr, kAction},
    {"import_Shape", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {nullptr, nullptr, kSeparator},
    {"exitAct", nullptr, kAction},
    {"createReg", nullptr, kMenuStart},
    {"createRegAct", nullptr, kAction},
    {"addZapRegAct", nullptr, kAction},
    {"delZapRegAct", nullptr, kAction},
    {"viewMenu", nullptr, kMenuStart},
    {"toolsAct", nullptr, kAction},
    {"statBarAct", nullptr, kAction},
    {"navigatorAct", nullptr, kAction},
    {"layersAct", nullptr, kAction},
    {"windowLayersAct", nullptr, kAction},
    {nullptr, "coordSystemMenu", kSubMenu},
    {nullptr, nullptr, kSeparator},
    {"objectEditorAct", nullptr, kAction},
    {"SetkaBLAct", nullptr, kAction},
    {"SetkaGKAct", nullptr, kAction},
    {"coordSystemMenu", nullptr, kMenuStart},
    {"geodCK42Act", nullptr, kAction},
    {"geodWGSAct", nullptr, kAction},
    {"geodPZ90Act", nullptr, kAction},
    {"gausKrugAct", nullptr, kAction},
    {"gausKrugPZ90Act", nullptr, kAction},
    {"utmWGS84Act", nullptr, kAction},
    {"modelAct", nullptr, kAction},
    {"mapMenu", nullptr, kMenuStart},
    {"scalePlusAct", nullptr, kAction},
    {"scaleMinusAct", nullptr, kAction},
    {"allMapAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"identObjAct", nullptr, kAction},
    {"IdentObjsAct", nullptr, kAction},
    {"objSprAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"addImageAct", nullptr, kAction},
    {"addRastrAct", nullptr, kAction},
    {"addMatrAct", nullptr, kAction},
    {"delMatrAct", nullptr, kAction},
    {"menu_2", nullptr, kMenuStart},
    {"areaAct", nullptr, kAction},
    {"hightAct", nullptr, kAction},
    {"distanceAct", nullptr, kAction},
    {"objectLenghtAct", nullptr, kAction},
    {"objectDistanceAct", nullptr, kAction},
    {"pointObjectDistanceAct", nullptr, kAction},
    {"slopAngleAct", nullptr, kAction},
    {"horizontAngleAct", nullptr, kAction},
    {"findPointAngleAct", nullptr, kAction},
    {"taskMenu", nullptr, kMenuStart},
    {"zoneAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"findNameAct", nullptr, kAction},
    {nullptr, "editObjectMenu", kSubMenu},
    {nullptr, nullptr, kSeparator},
    {"copyKoordAct", nullptr, kAction},
    {nullptr, "menu_3D", kSubMenu},
    {"editObjectMenu", nullptr, kMenuStart},
    {"modifPointAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {nullptr, "objsOperationsMenu", kSubMenu},
    {nullptr, "objOperationsMenu", kSubMenu},
    {"edmapRepNewTrajectAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"edmapQwicEditObjAct", nullptr, kAction},
    {"edmapQwicScaleObjAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"edmapChangeSemObjAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"otkatObjAct", nullptr, kAction},
    {"objsOperationsMenu", nullptr, kMenuStart},
    {"edmapConLineAct", nullptr, kAction},
    {"edmapClipLineAct", nullptr, kAction},
    {"edmapRepTr1_2Act", nullptr, kAction},
    {"objOperationsMenu", nullptr, kMenuStart},
    {"moveTurnObjAct", nullptr, kAction},
    {"moveObjAct", nullptr, kAction},
    {"delObjAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"edmapFilterObjAct", nullptr, kAction},
    {"edmapFilterSplnObjAct", nullptr, kAction},
    {"edmapLongLineAct", nullptr, kAction},
    {"edmapCutLineAct", nullptr, kAction},
    {"menu_3D", nullptr, kMenuStart},
    {"Frag3DAct", nullptr, kAction},
    {"Map3DAct", nullptr, kAction},
    {"menu_SpecTask", nullptr, kMenuStart},
    {"specSituationAct", nullptr, kAction},
    {"searchSitesAct", nullptr, kAction},
    {"routeCalkAct", nullptr, kAction},
    {"RegionInteresAct", nullptr, kAction},
    {"NetworkAct", nullptr, kAction},
    {"menu_Image", nullptr, kMenuStart},
    {"bindingImageAct", nullptr, kAction},
    {"bindingRastrAct", nullptr, kAction},
    {"dynamicMarkAct", nullptr, kAction},
    {"menu_Application", nullptr, kMenuStart},
    {nullptr, "menu_Matr", kSubMenu},
    {"CreateSignAct", nullptr, kAction},
    {"CreateLineAct", nullptr, kAction},
    {"CreateAreaAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"menu_Matr", nullptr, kMenuStart},
    {"MatrRelAct", nullptr, kAction},
    {"MatrAreaAct", nullptr, kAction},
    {"MatrQualityAct", nullptr, kAction},
    {"optionMenu", nullptr, kMenuStart},
    {"editParamAct", nullptr, kAction},
    {"computeParamAct", nullptr, kAction},
    {"windowMenu", nullptr, kMenuStart},
    {"closeAct", nullptr, kAction},
    {"closeAllAct", nullptr, kAction},
    {"tileAct", nullptr, kAction},
    {"cascadeAct", nullptr, kAction},
    {"nextAct", nullptr, kAction},
    {"previousAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"helpMenu", nullptr, kMenuStart},
    {"aboutAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"helpAct", nullptr, kAction},
    {"hotKeyAct", nullptr, kAction},
    {"mainToolBar", nullptr, kMenuStart},
    {"openMapAct", nullptr, kAction},
    {"createRegAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"navigatorAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"layersAct", nullptr, kAction},
    {"windowLayersAct", nullptr, kAction},
    {"scalePlusAct", nullptr, kAction},
    {"scaleMinusAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"identObjAct", nullptr, kAction},
    {"DocumentAct", nullptr, kAction},
    {"objSprAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"hightAct", nullptr, kAction},
    {"areaAct", nullptr, kAction},
    {"distanceAct", nullptr, kAction},
    {"horizontAngleAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"copyKoordAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"specSituationAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {nullptr, nullptr, kSeparator},
    {"editItemsToolBar", nullptr, kMenuStart},
    {"copyAct", nullptr, kAction},
    {"pasteAct", nullptr, kAction},
    {"cutAct", nullptr, kAction},
    {"loadPixFromFileAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"editTextItemAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"scaleItemAct", nullptr, kAction},
    {"rotateItemAct", nullptr, kAction},
    {nullptr, nullptr, kSeparator},
    {"saveGraphicReportAct", nullptr, kAction},
    {"openGraphicReportAct", nullptr, kAction},
    {"objectEditorToolBar", nullptr, kMenuStart},
    {"modifPointAct", nullptr, kAction},
    {"otkatObjAct", nullptr, kAction},
    {"edmapQwicScaleObjAct", nullptr, kAction},
    {"edmapQwicEditObjAct", nullptr, kAction},
    {"edmapChangeSemObjAct", nullptr, kAction},
    {"openDocAct", nullptr, kAction},
    {"relfProfileAct", nullptr, kAction},
    {"findAct", nullptr, kAction},
    {"manualInputAct", nullptr, kAction},
    {"pointInputAct", nullptr, kAction},
    {"addMapAct", nullptr, kAction},
    {"addUserMapAct", nullptr, kAction},
    {"objectViewEditorAct", nullptr, kAction},
    {"editItemsAct", nullptr, kAction},
    {"saveObjAct", nullptr, kAction},
    {"objProfileAct", nullptr, kAction},
    {"SelectRamkaAct", nullptr, kAction},
    {"documViewAct", nullptr, kAction},
    {"CreateUserMapAct", nullptr, kAction},
    {"edmapGroupingObjAct", nullptr, kAction},
    {"edmapRepTr1_FAct", nullptr, kAction},
    {"edmapRepTr1_GAct", nullptr, kAction},
    {"edmapNoGroupingObjAct", nullptr, kAction},
    {"edmapManualSplnInputAct", nullptr, kAction},
    {"edmapDuplicatingObjAct", nullptr, kAction},
    {"edmapInputPodObjAct", nullptr, kAction},
    {"edmapPointInputAct", nullptr, kAction},
    {"relfProfileMAct", nullptr, kAction},
    {"SaveTxtAct", nullptr, kAction},
    {"edmapObjFromFileAct", nullptr, kAction},
};

// Counts table rows, not visible entries: section headings, separators and sub-menu links are rows
// too. An action may stand in several sections, as openMapAct does in "menu" and in "mainToolBar";
// both then show the same QAction object, so its icon, enabled state and check mark stay in step
// without extra code.
constexpr int kLayoutCount = int(sizeof(kLayout) / sizeof(kLayout[0]));

// The form's members, in the order of kActions.
QAction* BrevaneClass::* const kActionMembers[] = {
    &BrevaneClass::openMapAct,
    &BrevaneClass::toolsAct,
    &BrevaneClass::statBarAct,
    &BrevaneClass::navigatorAct,
    &BrevaneClass::layersAct,
    &BrevaneClass::windowLayersAct,
    &BrevaneClass::geodCK42Act,
    &BrevaneClass::gausKrugAct,
    &BrevaneClass::modelAct,
    &BrevaneClass::scalePlusAct,
    &BrevaneClass::scaleMinusAct,
    &BrevaneClass::identObjAct,
    &BrevaneClass::objSprAct,
    &BrevaneClass::hightAct,
    &BrevaneClass::pasteAct,
    &BrevaneClass::openDocAct,
    &BrevaneClass::saveAct,
    &BrevaneClass::saveAsAct,
    &BrevaneClass::printPreviewAct,
    &BrevaneClass::exitAct,
    &BrevaneClass::cutAct,
    &BrevaneClass::copyAct,
    &BrevaneClass::closeAct,
    &BrevaneClass::closeAllAct,
    &BrevaneClass::tileAct,
    &BrevaneClass::cascadeAct,
    &BrevaneClass::nextAct,
    &BrevaneClass::previousAct,
    &BrevaneClass::aboutAct,
    &BrevaneClass::helpAct,
    &BrevaneClass::zoneAct,
    &BrevaneClass::relfProfileAct,
    &BrevaneClass::areaAct,
    &BrevaneClass::distanceAct,
    &BrevaneClass::objectDistanceAct,
    &BrevaneClass::objectLenghtAct,
    &BrevaneClass::pointObjectDistanceAct,
    &BrevaneClass::slopAngleAct,
    &BrevaneClass::horizontAngleAct,
    &BrevaneClass::findAct,
    &BrevaneClass::findNameAct,
    &BrevaneClass::delObjAct,
    &BrevaneClass::moveObjAct,
    &BrevaneClass::moveTurnObjAct,
    &BrevaneClass::modifPointAct,
    &BrevaneClass::manualInputAct,
    &BrevaneClass::pointInputAct,
    &BrevaneClass::otkatObjAct,
    &BrevaneClass::formMtrAct,
    &BrevaneClass::allMapAct,
    &BrevaneClass::addMapAct,
    &BrevaneClass::addUserMapAct,
    &BrevaneClass::geodWGSAct,
    &BrevaneClass::utmWGS84Act,
    &BrevaneClass::objectEditorAct,
    &BrevaneClass::objectViewEditorAct,
    &BrevaneClass::libuzSignAct,
    &BrevaneClass::libuzLineAct,
    &BrevaneClass::libuzFillAct,
    &BrevaneClass::addZapRegAct,
    &BrevaneClass::delZapRegAct,
    &BrevaneClass::createRegAct,
    &BrevaneClass::saveGraphicReportAct,
    &BrevaneClass::openGraphicReportAct,
    &BrevaneClass::scaleItemAct,
    &BrevaneClass::rotateItemAct,
    &BrevaneClass::editTextItemAct,
    &BrevaneClass::loadPixFromFileAct,
    &BrevaneClass::editItemsAct,
    &BrevaneClass::saveObjAct,
    &BrevaneClass::loadOptionsAct,
    &BrevaneClass::openZoneKorrAct,
    &BrevaneClass::objProfileAct,
    &BrevaneClass::import_SXF,
    &BrevaneClass::import_MID_MIF,
    &BrevaneClass::import_Shape,
    &BrevaneClass::addImageAct,
    &BrevaneClass::addRastrAct,
    &BrevaneClass::addMatrAct,
    &BrevaneClass::addMapGragientsAct,
    &BrevaneClass::addMapExposureAct,
    &BrevaneClass::SelectRamkaAct,
    &BrevaneClass::legendMatrAct,
    &BrevaneClass::legendMapAct,
    &BrevaneClass::MatrRelAct,
    &BrevaneClass::MatrAreaAct,
    &BrevaneClass::MatrQualityAct,
    &BrevaneClass::Frag3DAct,
    &BrevaneClass::Map3DAct,
    &BrevaneClass::ControlSemAct,
    &BrevaneClass::ZaramNomAct,
    &BrevaneClass::ZaramRegAct,
    &BrevaneClass::TranslateProjectAct,
    &BrevaneClass::DocumentAct,
    &BrevaneClass::specSituationAct,
    &BrevaneClass::reserveMapsAct,
    &BrevaneClass::floodZoneAct,
    &BrevaneClass::searchSitesAct,
    &BrevaneClass::cutMapAct,
    &BrevaneClass::routeCalkAct,
    &BrevaneClass::typeLocalityAct,
    &BrevaneClass::documViewAct,
    &BrevaneClass::statMapAct,
    &BrevaneClass::action_38,
    &BrevaneClass::bindingImageAct,
    &BrevaneClass::bindingRastrAct,
    &BrevaneClass::rotateImageAct,
    &BrevaneClass::brightImageAct,
    &BrevaneClass::dynamicMarkAct,
    &BrevaneClass::JoinMapAct,
    &BrevaneClass::CreateSignAct,
    &BrevaneClass::CreateLineAct,
    &BrevaneClass::CreateAreaAct,
    &BrevaneClass::CreateKlassifAct,
    &BrevaneClass::CreateUserMapAct,
    &BrevaneClass::viewZoneAct,
    &BrevaneClass::openUserMapAct,
    &BrevaneClass::SetkaBLAct,
    &BrevaneClass::SetkaGKAct,
    &BrevaneClass::copyKoordAct,
    &BrevaneClass::edmapFilterObjAct,
    &BrevaneClass::edmapFilterSplnObjAct,
    &BrevaneClass::edmapConLineAct,
    &BrevaneClass::edmapClipLineAct,
    &BrevaneClass::edmapRepTr1_2Act,
    &BrevaneClass::edmapGroupingObjAct,
    &BrevaneClass::edmapRepNewTrajectAct,
    &BrevaneClass::edmapRepTr1_FAct,
    &BrevaneClass::edmapRepTr1_GAct,
    &BrevaneClass::edmapNoGroupingObjAct,
    &BrevaneClass::action_6,
    &BrevaneClass::edmapManualSplnInputAct,
    &BrevaneClass::action_8,
    &BrevaneClass::edmapDuplicatingObjAct,
    &BrevaneClass::edmapInputPodObjAct,
    &BrevaneClass::edmapPointInputAct,
    &BrevaneClass::edmapQwicEditObjAct,
    &BrevaneClass::edmapQwicScaleObjAct,
    &BrevaneClass::edmapChangeSemObjAct,
    &BrevaneClass::exportSXFAct,
    &BrevaneClass::newObjToolBarAct,
    &BrevaneClass::editParamAct,
    &BrevaneClass::computeParamAct,
    &BrevaneClass::exportShapeAct,
    &BrevaneClass::exporMifAct,
    &BrevaneClass::ChoiceObjAct,
    &BrevaneClass::OpenImageAct,
    &BrevaneClass::relfProfileMAct,
    &BrevaneClass::MapUclonAction,
    &BrevaneClass::MapAspectSklonAction,
    &BrevaneClass::ObjIncAct,
    &BrevaneClass::Prim1Act,
    &BrevaneClass::PrimNetAct,
    &BrevaneClass::SosedNearAct,
    &BrevaneClass::SosedDistAct,
    &BrevaneClass::mapPalAct,
    &BrevaneClass::CutMapAct,
    &BrevaneClass::SaveTxtAct,
    &BrevaneClass::hotKeyAct,
    &BrevaneClass::findPointAngleAct,
    &BrevaneClass::edmapObjFromFileAct,
    &BrevaneClass::IdentObjsAct,
    &BrevaneClass::RegionInteresAct,
    &BrevaneClass::UpdateSpecKlassifAct,
    &BrevaneClass::NetworkAct,
    &BrevaneClass::edmapLongLineAct,
    &BrevaneClass::edmapCutLineAct,
    &BrevaneClass::delMatrAct,
    &BrevaneClass::CreateTopoMapAct,
    &BrevaneClass::geodPZ90Act,
    &BrevaneClass::gausKrugPZ90Act,
    &BrevaneClass::OpenAtlasAct,
    &BrevaneClass::CloseAtlasAct,
    &BrevaneClass::AtlasPlusAct,
    &BrevaneClass::AtlasMinusAct,
    &BrevaneClass::CreateAtlasAct,
};
// Row i of kActions and entry i of kActionMembers must describe the same action, because
// ActionSlot and ActionByName pair them by index alone. This check stops the build when the two
// lengths differ, for example after adding a row to only one table. It can't see a wrong order:
// with the first two members swapped it would still pass, and the action named "openMapAct" would
// be stored in toolsAct. Insert, move and delete in both tables together.
static_assert(sizeof(kActionMembers) / sizeof(kActionMembers[0]) == kActionCount);

// One row per menu, used three times: setupUi creates the object from it, MenuByName searches the
// rows by name, and retranslateUi takes the title from it. The row doesn't say where the menu
// appears; that comes from the kSubMenu rows of kLayout or, for the top level, from kMenuBarOrder.
// A new menu therefore needs a row here and an entry in one of those two, plus a kMenuStart
// section to give it contents.
struct MenuSpec {
    // Pointer to a data member, not to a menu. It is applied to the current object with this->*,
    // so one constant table can serve for writing the new menu in setupUi and for reading it back
    // in MenuByName and retranslateUi.
    QMenu* BrevaneClass::*member;
    // Serves both as the Qt object name and as the key that parent, kLayout and kMenuBarOrder
    // refer to. The match is exact, including case, so a rename has to be carried through all of
    // those places.
    const char* name;
    // Source text for the translation lookup. It isn't applied when the menu is created but in
    // retranslateUi, which lets the title change later without rebuilding the menu.
    const char* title;
    // A named parent must have its own row higher up in kMenus, since setupUi reads the parent's
    // member while it is still walking the table. That holds for nested levels too: taskMenu comes
    // before editObjectMenu, which comes before objOperationsMenu. The parent settles ownership
    // only and doesn't insert the menu into it.
    const char* parent;  // null: the menu bar
    // File name without its resource folder, which ResourceIcon puts in front. Null leaves the
    // menu without a picture.
    const char* icon;
    // True lets the user detach the menu into a small window of its own that stays open. Only the
    // two operation menus below editObjectMenu ask for it.
    bool tearOff;
};

// The eighteen menus in the order the form creates them.
const MenuSpec kMenus[] = {
    {&BrevaneClass::menu, "menu", "Файл", nullptr, nullptr, false},
    {&BrevaneClass::createReg, "createReg", "Район", "menu", nullptr, false},
    {&BrevaneClass::viewMenu, "viewMenu", "Вид", nullptr, nullptr, false},
    {&BrevaneClass::coordSystemMenu, "coordSystemMenu", "Система координат", "viewMenu", "maps_alt.png", false},
    {&BrevaneClass::windowMenu, "windowMenu", "Окно", nullptr, nullptr, false},
    {&BrevaneClass::mapMenu, "mapMenu", "Карта", nullptr, nullptr, false},
    {&BrevaneClass::taskMenu, "taskMenu", "Задачи", nullptr, nullptr, false},
    {&BrevaneClass::editObjectMenu, "editObjectMenu", "Редактирование объектов", "taskMenu", "editMap.png", false},
    {&BrevaneClass::objOperationsMenu, "objOperationsMenu", "Операции над объектом", "editObjectMenu", nullptr, true},
    {&BrevaneClass::objsOperationsMenu, "objsOperationsMenu", "Операции над объектами", "editObjectMenu", nullptr,
     true},
    {&BrevaneClass::menu_3D, "menu_3D", "Трехмерное изображение", "taskMenu", "3dObj.png", false},
    {&BrevaneClass::menu_SpecTask, "menu_SpecTask", "Спецзадачи", nullptr, nullptr, false},
    {&BrevaneClass::menu_Image, "menu_Image", "Снимки", nullptr, nullptr, false},
    {&BrevaneClass::menu_Application, "menu_Application", "Приложения", nullptr, nullptr, false},
    {&BrevaneClass::menu_Matr, "menu_Matr", "Построение матриц...", "menu_Application", "form_mtr.png", false},
    {&BrevaneClass::optionMenu, "optionMenu", "Параметры", nullptr, nullptr, false},
    {&BrevaneClass::helpMenu, "helpMenu", "Справка", nullptr, nullptr, false},
    {&BrevaneClass::menu_2, "menu_2", "Измерения", nullptr, nullptr, false},
};

// The menus of the menu bar, left to right.
const char* const kMenuBarOrder[] = {"menu",          "viewMenu",   "mapMenu",          "menu_2",
                                     "taskMenu",      "menu_SpecTask", "menu_Image",    "menu_Application",
                                     "optionMenu",    "windowMenu", "helpMenu"};

// Single entry point for the form's texts. The context string "BrevaneClass" is part of the key
// under which translations are stored, so changing it would cut these texts off from existing
// translation files. When no translation is found, Qt returns the source text itself, which is why
// the Russian strings in the tables also work as the default language.
QString Tr(const char* text, const char* comment = nullptr) {
    // The comment is Qt's disambiguation argument: it takes part in the lookup, so the same source
    // text can have different translations in different places. With the default null, the lookup
    // goes by context and text alone.
    return QCoreApplication::translate("BrevaneClass", text, comment);
}

// Turns a bare file name from a table into an icon from the resources compiled into the program:
// "open_map.png" becomes ":/Brevane/Resources/open_map.png". The caller must pass a real string;
// setupUi tests the table's icon field for null before calling. Resource paths are case-sensitive,
// so "region.PNG" and "Uklon.png" have to be spelled as they were registered.
QIcon ResourceIcon(const char* file) {
    QIcon icon;
    // The empty QSize leaves the size to the image file. The picture is registered for the normal,
    // unchecked state only; for the disabled or checked look QIcon falls back on this one picture,
    // so checkable actions need no second file.
    icon.addFile(QStringLiteral(":/Brevane/Resources/") + QString::fromUtf8(file), QSize(), QIcon::Normal,
                 QIcon::Off);
    return icon;
}

// The slot's own signature within a ';'-separated list of main-window slots.
QList<QByteArray> SlotList(const char* list) {
    // Splits one table field into single slot signatures, keeping their order. "openMap()" gives
    // one entry, and "objectEditor();updateTool()" gives two. The results carry no prefix yet;
    // setupUi adds the marker that Qt's string-based connect expects.
    QList<QByteArray> out;
    // A null field means the table asks for no connection. The empty list makes the connecting
    // loop in setupUi run zero times for that action, so no separate test is needed there.
    if (!list) return out;
    // Empty pieces are dropped, so a trailing or doubled ';' does no harm: "a();" splits into
    // "a()" and an empty string, and only the first is kept. Without the test, the empty piece
    // would reach connect as a slot with no name.
    for (const QByteArray& s : QByteArray(list).split(';'))
        if (!s.isEmpty()) out.append(s);
    return out;
}

}  // namespace

// Gives code outside this file read access to the action table, which otherwise has internal
// linkage. The result points at the static array, so the caller must not free it and may keep it
// for the life of the program. A row's index is also the index that ActionSlot expects. Pass null
// for count when the length isn't wanted.
const ActionSpec* BrevaneClass::Actions(int* count) {
    if (count) *count = kActionCount;
    return kActions;
}

// The same contract as Actions, for the layout rows. Rows have to be read in sequence: an action,
// separator or sub-menu row doesn't say which container it belongs to, so its meaning depends on
// the last kMenuStart row before it.
const LayoutEntry* BrevaneClass::Layout(int* count) {
    if (count) *count = kLayoutCount;
    return kLayout;
}

// Returns the address of the member rather than its value, so setupUi can store a freshly created
// action through it and later loops can read it back. The index isn't checked and must lie between
// 0 and kActionCount - 1. The parentheses are needed because & binds more tightly than ->*;
// without them the expression would try to take the address of this.
QAction** BrevaneClass::ActionSlot(int index) { return &(this->*kActionMembers[index]); }

// Looks the name up in kActions and returns what the member at the same index holds, so it is
// useful only after the first loop of setupUi has stored the actions. For "toolsAct" the scan
// stops at index 1 and reads the second entry of kActionMembers. The comparison is case-sensitive,
// and the table depends on that: cutMapAct and CutMapAct are two different actions.
QAction* BrevaneClass::ActionByName(const QString& name) const {
    for (int i = 0; i < kActionCount; ++i)
        if (name == QLatin1String(kActions[i].name)) return this->*kActionMembers[i];
    // Null means that no row has this name. Callers that take names from outside the tables need
    // to allow for it.
    return nullptr;
}

// Resolves a menu name for four uses in setupUi: a new menu's parent, a section heading in the
// layout, a sub-menu link and the order of the menu bar. It reads the class member, so a menu can
// be found by name only once its own row has been processed by the creation loop.
QMenu* BrevaneClass::MenuByName(const QString& name) const {
    for (const auto& m : kMenus)
        if (name == QLatin1String(m.name)) return this->*m.member;
    // This isn't necessarily an error, as the name may belong to a tool bar. Callers in setupUi
    // that dereference the result at once depend on the tables naming only menus that have a row
    // in kMenus.
    return nullptr;
}

// Tool bars have no table, so their names are spelled out here and must agree with the headings in
// kLayout. A further tool bar needs a branch of its own; without it, its heading would resolve to
// neither a tool bar nor a menu, and setupUi would pass over the rows of that section.
QToolBar* BrevaneClass::ToolBarByName(const QString& name) const {
    if (name == QLatin1String("mainToolBar")) return mainToolBar;
    if (name == QLatin1String("editItemsToolBar")) return editItemsToolBar;
    if (name == QLatin1String("objectEditorToolBar")) return objectEditorToolBar;
    // Null tells setupUi that the heading isn't a tool bar, and it then tries the name as a menu.
    return nullptr;
}

// Creates the form's objects, stores them in the class members and attaches them to the window,
// which must not be null. The widgets and actions get the window, or something inside it, as their
// Qt parent, so they are destroyed with it and this class must not be used to reach them
// afterwards. Call it once per window: a second run would create a second set of objects and make
// the members point at those. It has to come before retranslateUi and the lookup methods.
void BrevaneClass::setupUi(QMainWindow* window) {
    // A name already given by the caller is kept. The default is filled in only when there is
    // none.
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("BrevaneClass"));
    window->setEnabled(true);
    window->resize(792, 600);
    // Only weight and slant are set on this font. Qt takes the family and size, which aren't set
    // here, from the surroundings, and child widgets inherit the result from the window.
    QFont font;
    font.setBold(false);
    font.setItalic(false);
    window->setFont(font);
    // This picture lies directly under ":/Brevane/" and not in the Resources folder, so the full
    // path is written out instead of going through ResourceIcon.
    window->setWindowIcon(QIcon(QStringLiteral(":/Brevane/karta.png")));

    // The actions come first because the layout step further down looks them up by name and
    // expects the members to be filled. At this point an action gets only what doesn't depend on
    // the language. Its texts and shortcut follow in retranslateUi, and its slots are connected at
    // the very end.
    for (int i = 0; i < kActionCount; ++i) {
        const ActionSpec& spec = kActions[i];
        auto* action = new QAction(window);
        // The object name equals the lookup name. connectSlotsByName, called at the end, also
        // matches on it, so renaming an action would disconnect a window slot written as
        // on_<name>_<signal>.
        action->setObjectName(QString::fromLatin1(spec.name));
        // Two separate tests let one field express three states. kNotCheckable passes neither,
        // kCheckable only the first, and kChecked both, so toolsAct becomes checkable here and is
        // then ticked by the next line.
        if (spec.check != kNotCheckable) action->setCheckable(true);
        // Ticking happens before any slot is connected, so the starting state is set silently.
        // This matters most for scaleItemAct, which is kChecked and listens to toggled: if the
        // connection were already in place, this line would call scaleItem(bool) while the form is
        // still half built.
        if (spec.check == kChecked) action->setChecked(true);
        // Without an icon a tool bar button shows the action's text instead, as relfProfileMAct
        // and SaveTxtAct do on the object editor's bar. In a menu the entry simply has no picture.
        if (spec.icon) action->setIcon(ResourceIcon(spec.icon));
        *ActionSlot(i) = action;
    }
    // These three calls go through the named members, so they can only follow the loop that fills
    // them. Each one spells out a value that is Qt's default anyway: an action is enabled, its
    // shortcut works while its window is active, and holding the shortcut key down repeats it.
    // These actions therefore behave like the others until someone changes a value here.
    geodCK42Act->setEnabled(true);
    saveAct->setShortcutContext(Qt::WindowShortcut);
    RegionInteresAct->setAutoRepeat(true);

    // A plain, empty widget fills the middle of the window. The window takes ownership of it in
    // setCentralWidget, and putting another central widget in its place later would delete this
    // one, leaving the centralWidget member dangling.
    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    window->setCentralWidget(centralWidget);

    // Besides messages sent to it directly, this bar shows the statusTip text of an action while
    // the pointer rests on its menu entry or button. The status texts in kActions become visible
    // this way, with no code of their own.
    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setAcceptDrops(false);
    window->setStatusBar(statusBar);

    // Both editing bars go to the left edge, and the order of the addToolBar calls decides their
    // order there. The bars are still empty at this point; their buttons come from the sections of
    // the layout table with the same names.
    editItemsToolBar = new QToolBar(window);
    // Apart from the lookups here, QMainWindow uses tool bar object names to recognise the bars
    // when it saves and restores its layout. Keep the names unique and stable.
    editItemsToolBar->setObjectName(QStringLiteral("editItemsToolBar"));
    editItemsToolBar->setEnabled(true);
    // With this policy the bar doesn't handle a right click itself; the request is passed on to
    // its parent. The object editor's bar is set up the same way, while mainToolBar keeps the
    // default policy.
    editItemsToolBar->setContextMenuPolicy(Qt::NoContextMenu);
    editItemsToolBar->setLayoutDirection(Qt::LeftToRight);
    editItemsToolBar->setAutoFillBackground(true);
    editItemsToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    editItemsToolBar->setFloatable(true);
    window->addToolBar(Qt::LeftToolBarArea, editItemsToolBar);

    objectEditorToolBar = new QToolBar(window);
    objectEditorToolBar->setObjectName(QStringLiteral("objectEditorToolBar"));
    objectEditorToolBar->setContextMenuPolicy(Qt::NoContextMenu);
    objectEditorToolBar->setAutoFillBackground(true);
    // Only this bar sets its own icon size. The other two use the size given by the window or
    // style.
    objectEditorToolBar->setIconSize(QSize(32, 32));
    window->addToolBar(Qt::LeftToolBarArea, objectEditorToolBar);
    // Starts a new line before this bar, so on the left edge it stands in a column of its own
    // beside editItemsToolBar instead of below it. The bar must already have been added to the
    // window, because the break is placed relative to its position there.
    window->insertToolBarBreak(objectEditorToolBar);

    mainToolBar = new QToolBar(window);
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);

    // The menu bar has to exist before the loop below, since menus without a parent name are
    // created as its children.
    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    // Only a starting geometry, matching the window's initial width of 792. Once the bar is handed
    // over by setMenuBar, the window's own layout decides its position and size.
    menuBar->setGeometry(QRect(0, 0, 792, 21));
    // Creates empty menus with name, icon and owner. Because this runs to the end before any menu
    // is filled, the layout table may link to a sub-menu whose own section comes later: "menu"
    // links to createReg before the createReg section begins.
    for (const auto& m : kMenus) {
        // The cast gives both branches of the conditional the common type QWidget*; a QMenu* and a
        // QMenuBar* don't convert to each other. For "coordSystemMenu" the lookup returns
        // viewMenu, whose row was handled one pass earlier.
        QWidget* parent = m.parent ? static_cast<QWidget*>(MenuByName(QLatin1String(m.parent))) : menuBar;
        // The parent only makes sure the menu is deleted along with it. The menu stays invisible
        // to the user until its menuAction is added somewhere, which the layout loop or the menu
        // bar loop does.
        auto* menuObj = new QMenu(parent);
        menuObj->setObjectName(QString::fromLatin1(m.name));
        if (m.icon) menuObj->setIcon(ResourceIcon(m.icon));
        if (m.tearOff) menuObj->setTearOffEnabled(true);
        // Storing the pointer at once, and not after the loop, is what allows a later row to name
        // this menu as its parent.
        this->*m.member = menuObj;
    }
    window->setMenuBar(menuBar);

    // Fill the tool bars and the menus from the layout table.
    QWidget* target = nullptr;
    // Reads the layout as a flat stream with one piece of state, the container being filled. A
    // heading row switches target, and the rows after it go there until the next heading; there is
    // no closing row. In the first rows, "menu" becomes the target, receives the link to createReg
    // and then openMapAct. Nesting comes only from links between sections, so the order of the
    // sections is free while the order of rows inside a section is the order on screen.
    for (int i = 0; i < kLayoutCount; ++i) {
        const LayoutEntry& e = kLayout[i];
        switch (e.kind) {
            // A heading can name a tool bar or a menu, and tool bars are tried first, so a menu
            // must not share a tool bar's name. "viewMenu" gets null from the first lookup and is
            // found by the second. If neither knows the name, target becomes null and the cases
            // below add nothing, which keeps stray rows out of the previous section.
            case kMenuStart: {
                QString name = QLatin1String(e.name);
                target = ToolBarByName(name);
                if (!target) target = MenuByName(name);
                break;
            }
            // Uses QWidget's addAction, which works for both kinds of container, so no cast is
            // needed here. The container refers to the action but doesn't own it; the window does.
            // That is what makes it possible to add the same action to several sections.
            case kAction:
                if (target) target->addAction(ActionByName(QLatin1String(e.name)));
                break;
            // QWidget has no addSeparator, so the target has to be tried as each of its two
            // possible types. qobject_cast yields null for the wrong type and also for a null
            // target, so at most one of the two lines acts. Menus by default merge neighbouring
            // separators and hide those at either end, so the two in a row before exitAct show up
            // as one line.
            case kSeparator:
                if (auto* tb = qobject_cast<QToolBar*>(target)) tb->addSeparator();
                if (auto* mn = qobject_cast<QMenu*>(target)) mn->addSeparator();
                break;
            // A link row leaves name null and puts the menu's name in subMenu. It takes effect
            // only inside a menu; in a tool bar section the cast fails and the row is passed over.
            // The menu named must have a row in kMenus, because the result of the lookup is used
            // without a test. Adding its menuAction makes the entry that opens it, while its
            // contents come from its own section.
            case kSubMenu:
                if (auto* mn = qobject_cast<QMenu*>(target))
                    mn->addAction(MenuByName(QLatin1String(e.subMenu))->menuAction());
                break;
        }
    }
    // The bar's order is independent of the order of creation: windowMenu is the fifth menu
    // created but stands tenth here, just before helpMenu. A menu whose parent is null has to be
    // listed in kMenuBarOrder, or it would be created and filled but never shown on the bar.
    for (const char* name : kMenuBarOrder) menuBar->addAction(MenuByName(QLatin1String(name))->menuAction());

    // Must follow the creation of the actions, tool bars and menus, since it writes to them
    // through the members without testing for null.
    retranslateUi(window);

    // Connecting is kept for last, so that nothing done while building the form can call into the
    // window's slots. An action with several slots gets one connection for each, and Qt calls them
    // in the order they were made: objectEditorAct runs objectEditor() first and updateTool()
    // after it.
    for (int i = 0; i < kActionCount; ++i) {
        const ActionSpec& spec = kActions[i];
        QAction* action = *ActionSlot(i);
        for (const QByteArray& slot : SlotList(spec.slotList)) {
            // The slot's written signature decides whether the check state is passed on.
            // "navigator(bool)" receives it, while "openMap()" is called without an argument.
            const bool takesBool = slot.contains("(bool)");
            // The leading "2" is what Qt's SIGNAL() macro puts before a signature, and the "1"
            // added below is what SLOT() uses; the macros can't be applied to text read from a
            // table. Results: openMapAct uses "2triggered()", navigatorAct "2triggered(bool)", and
            // rotateItemAct, marked kToggled, "2toggled(bool)". The choice matters: triggered
            // fires when the user activates the action, toggled on every change of the check
            // state, including one made by setChecked in code.
            QByteArray signal = spec.signal == kToggled ? QByteArray("2toggled(bool)")
                                                        : (takesBool ? QByteArray("2triggered(bool)")
                                                                     : QByteArray("2triggered()"));
            // Slots are found by name at run time among those the window's class declares to Qt's
            // meta-object system, so the compiler doesn't notice a misspelt entry in kActions. In
            // that case Qt prints a warning and the action does nothing. The temporary byte arrays
            // live until the end of the statement, so the pointers from constData stay valid for
            // the duration of the call.
            QObject::connect(action, signal.constData(), window, QByteArray("1" + slot).constData());
        }
    }
    // The signal reports showing as well as hiding, whichever way it came about, so the window can
    // follow the bar's real state instead of only reacting to its own commands. The slots belong
    // to the window's class and must be declared there with exactly these names.
    QObject::connect(editItemsToolBar, SIGNAL(visibilityChanged(bool)), window,
                     SLOT(ToggleEditItemsToolBar(bool)));
    QObject::connect(objectEditorToolBar, SIGNAL(visibilityChanged(bool)), window,
                     SLOT(ToggleObjectEditorToolBar(bool)));
    // Connects window slots named on_<object>_<signal> to child objects of that name. It must come
    // after the objects have been created and named, because it looks only at the children present
    // at the time of the call. For rows with no slot list, such as exitAct, this is the one
    // connection this method can still make. Don't give a slot such a name and also list it in
    // kActions: it would be connected twice and run twice per click.
    QMetaObject::connectSlotsByName(window);
}

// Sets the language-dependent properties and leaves structure, icons and check states alone, so it
// can be called again after another translator has been installed. It needs the objects from
// setupUi and fails without them. A new visible text belongs here and not in setupUi, or it would
// stay in the old language after a switch.
void BrevaneClass::retranslateUi(QMainWindow* window) {
    window->setWindowTitle(Tr("ТЕРВАН"));
    for (int i = 0; i < kActionCount; ++i) {
        const ActionSpec& spec = kActions[i];
        QAction* action = *ActionSlot(i);
        // The text is the one field set without a test, so a row in kActions has to provide it.
        // The optional fields after it are skipped when null, which leaves Qt's fallback in force:
        // an action without its own tool tip shows its text with the trailing dots removed, so
        // saveAct needs no separate tool tip string.
        action->setText(Tr(spec.text));
        if (spec.iconText) action->setIconText(Tr(spec.iconText));
        if (spec.toolTip) action->setToolTip(Tr(spec.toolTip));
        if (spec.statusTip) action->setStatusTip(Tr(spec.statusTip));
        if (spec.whatsThis) action->setWhatsThis(Tr(spec.whatsThis));
        // Shortcuts go through the translation lookup as well, so a translator can assign other
        // keys for a language. QKeySequence parses the result, and the text must therefore be a
        // key description such as "Ctrl+L", or a single key such as "=" for allMapAct. Rows with
        // null keep no shortcut.
        if (spec.shortcut) {
            // One action passes a disambiguation along with its shortcut, so its "Ctrl+A" can be
            // translated separately from the same text elsewhere in this context. The test
            // compares pointers and not names, which works because ActionSlot read the very member
            // it is compared with. The comment string has to match the translation files and isn't
            // shown to the user.
            const char* comment = action == identObjAct ? "Идентификация объекта" : nullptr;
            action->setShortcut(QKeySequence(Tr(spec.shortcut, comment)));
        }
    }
    // The title appears in the caption of a bar that has been pulled loose, and as its entry in
    // the window's list of bars that can be shown or hidden. Tool bars have no table, so a new one
    // needs its own line here.
    mainToolBar->setWindowTitle(Tr("Панель инструментов"));
    editItemsToolBar->setWindowTitle(Tr("Создание фотодокумента"));
    objectEditorToolBar->setWindowTitle(Tr("Редактор объектов"));
    // Setting the title also updates the text of the menu's menuAction. The entry on the menu bar
    // or in the parent menu therefore changes with it, and nothing has to be inserted again.
    for (const auto& m : kMenus) (this->*m.member)->setTitle(Tr(m.title));
}
