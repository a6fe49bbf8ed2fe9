#pragma once
// The shared negative result codes and the one table of their message texts.
//
// Model, file, geometry, edit and task functions answer 1 (or a count) for success,
// 0 when nothing was done and a negative code for an error; every window that shows
// such an error takes its text from here.

#include <QString>

enum TErrorCode : int {
    kErrOpenFile = -1,
    kErrReadFile = -2,
    kErrWriteFile = -3,
    kErrNoMemory = -4,
    kErrNoOrientation = -5,
    kErrMeridianMismatch = -6,
    kErrNoObject = -7,
    kErrNoMainMap = -8,
    kErrFormat = -9,
    kErrNoGeoObjects = -10,
    kErrOutsideSheet = -11,
    kErrObjectType = -23,
    kErrAlreadyClosed = -24,
    kErrAreaNotClosed = -25,
    kErrPointNotFound = -26,
    kErrDifferentCodes = -27,
    kErrAlreadyGrouped = -28,
    kErrDifferentPlanes = -29,
    kErrNoSem9 = -30,
    kErrBadSem9 = -31,
    kErrPointCount = -32,
    kErrNoIdentPlane = -33,
    kErrNoActivePlane = -34,
    kErrOpenRecords = -35,
    kErrOpenMetric = -36,
    kErrOpenSemantics = -37,
    kErrOpenPassport = -38,
    kErrMapFormat = -39,
    kErrNoMatrix = -40,
    kErrNoHeightData = -41,
    kErrCoordSystem = -42,
    kErrMatrixStep = -43,
    kErrNoFloodContour = -44,
    kErrFragmentTooSmall = -45,
    kErrMapLoaded = -46,
    kErrObjectKind = -47,
    kErrUserMapOnly = -48,
    kErrSmoothPoints = -49,
    kErrGroupMember = -66,
    // The map's files could only be opened for reading (a read-only folder or medium):
    // it is shown, but no edit is made to it.
    kErrReadOnlyMap = -67,
    // The file opened as a map sheet is none: its set does not open and the file itself
    // holds no passport record.
    kErrNotSheet = -68,
    // The file opened as a region passport is none: it is shorter than the region
    // record, or that record lacks what every passport writer puts there.
    kErrNotRegion = -69,
    // An undo of a style step finds the object changed since: taking the step back alone
    // would undo that change as well.
    kErrChangedSince = -70,
    // The map's set is held by a map of another window: what would rewrite the set under
    // it (a carry to a region's meridian, a set written whole over it) is not made.
    kErrMapHeldElsewhere = -71,
    // A map of another window has written into the set since this map read it: an edit
    // made from what this map read would undo or misplace that write.
    kErrMapChangedElsewhere = -72,
    // The same two between copies of the program (on one machine, or on a shared map
    // folder): another copy holds the set, or something other than this program's
    // windows has written into it since this map read it.
    kErrMapChangedByOtherProgram = -73,
    kErrMapHeldByOtherProgram = -74,
    // A region's sheet that was held elsewhere as the region opened: it is carried to the
    // region's meridian in memory alone and takes no edit until the region is opened
    // again, whether or not the other window or program still holds it.
    kErrCarriedWhileHeldElsewhere = -75,
    kErrCarriedWhileHeldByOtherProgram = -76,
    // A new set named as the set of a map the window itself shows (a sheet of its
    // region): a window replaces its own user map only.
    kErrMapShownHere = -77,
    // A map opened while another copy of the program was rewriting its set, past the
    // wait: shown as read, it takes no edit until it is opened again, whether or not
    // that copy still runs.
    kErrOpenedWhileRewrittenElsewhere = -78,
    // A set that another copy of the program is writing whole, between its renames, past
    // the wait: not shown, for what lies on the disk is part old, part new.
    kErrSetBeingWritten = -79,
    // A set whose write was cut and whose undo failed (the folder may not be written): not
    // shown, for the same reason; the file and the system's reason are told beside.
    kErrCutWriteNotUndone = -80,
    // A set some member of which is hard-linked into another folder while another is not
    // (see PartlySharedMembers): it takes no edit until it is opened again, which parts it.
    kErrSetPartlyShared = -81,
};

// The translated text of a code (context "QObject"), empty for any code without one.
QString GetErrorText(int code);

// What the user is told of a file that could not be written: the text of -3, the file,
// and the system's words for why, one to a line.
QString WriteFailureText(const QString& file, const QString& reason);
// The same for a file that could not be read: the text of -2, the file and why.
QString ReadFailureText(const QString& file, const QString& reason);

// What the user is told of a document or picture the user saved that could not be
// written: "Запись не выполнена -  файл  <file>:" and the reason on the next line.
QString FileNotWrittenText(const QString& file, const QString& reason);
