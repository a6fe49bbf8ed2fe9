#pragma once
// The mode types of a map window. Each is an int-sized enumeration; a window stores
// whatever code it is given, so values outside the named ones pass through unchanged.

// The view tool.
enum class ModeFun : int {
    None = 0,
    ZoomIn = 1,   // click or drag a rectangle
    ZoomOut = 2,  // click
    PickObjects = 3,
    PickFragment = 4,  // drag a rectangle
    NoneStored = 5,    // acts as None, but is kept as 5
    RegionContour = 6,
    CopyCoordinates = 7,  // click
};

// The analysis task. The tasks themselves belong to the measuring tools; named here
// are the codes whose set-up the window does itself.
enum class ModeFunTask : int {
    NoTask = 0,
    LoadZone = 1,
    ObjProfile = 3,
    SelectRamka = 5,
    Distance = 8,
    ObjectDistance = 9,
    ObjectLenght = 10,
    PointObjectDistance = 11,
    Area = 12,
    FindKey = 13,     // search by keys: only recorded
    FindByName = 14,  // the search by name dialog is open
    HorizontAngle = 15,
    FindPointfromAngle = 16,
    SpecSituation = 17,
    SlopAngle = 20,
    PrintFragment = 21,
    RelfProfile = 24,
    RelfProfileM = 25,
    AccumRegion = 27,  // the outline of an accumulation area
    ObservationPoint = 34,
    SearchSites = 35,
    Frag3DView = 36,
    Map3DView = 37,
    FloodZone = 38,
    RouteCalc = 43,  // clicks for the shortest-route dialog
    SaveFragment = 49,
    IdentObjs = 53,
    RegionInteres = 54,
};

// The edit mode; every code but NoEdit belongs to the editing tools. Codes 4, 5, 6,
// 10, 11 and 27 are reserved: nothing sets them.
enum class ModeEditTask : int {
    NoEdit = 0,
    ModifPoint = 1,
    MoveTurnObj = 2,
    ManualInput = 3,
    DelObj = 7,
    MoveObj = 8,
    OtkatObj = 9,
    ClipLine = 12,
    ConLine = 13,
    ConLineTraject = 14,
    QwicEditObj = 15,
    QwicScaleObj = 16,
    FilterObj = 17,
    FilterSplnObj = 18,
    ClipLineTraject = 19,
    GroupingObj = 20,
    NoGroupingObj = 21,
    RepTr1_2 = 22,
    RepNewTraject = 23,
    PointInput = 24,
    ChangeSemObj = 25,
    InsObjInGroup = 26,
    PasteObjPoint = 28,
    LongLine = 29,
    CutLine = 30,
    InsShablonObj = 31,
};

// The coordinate read-out system.
enum class ModeCoord : int {
    MapOwn = 1,
    RasterImage = 2,
    GeoSK42 = 3,
    GeoWGS84 = 4,
    GeoPZ90 = 5,
    GaussSK42 = 6,
    GaussWGS84 = 7,
    GaussPZ90 = 8,
    UtmKrassowsky = 9,
    UtmWGS84 = 10,
};

// The display overlays, a bit set.
enum ModeVid : int {
    VidNone = 0,
    VidDegreeGrid = 1,
    VidKmGrid = 16,
    VidHeights = 256,
};

// The tactical-sign input state: which shape of input the sign being placed needs.
// State 1 and the states 4, 5 and 7 also answer a geometry request of the exchange
// server.
enum class ModeSpecInput : int {
    None = 0,
    OnePoint = 1,
    TwoPoints = 2,    // a two-point sign of the sign library
    LabelPoints = 3,  // the two points of a caption
    LinePoints = 4,   // a line or an area
    Circle = 5,       // centre and radius, entered as a square around the circle
    Square = 6,
    Rectangle = 7,
    SpecialLine = 8,
    SpecialTwoPoint = 9,
    SpecialThreePoint = 10,
    Spline = 11,         // smoothed-spline points
    KeyboardInput = 12,  // keyboard or file input
};
