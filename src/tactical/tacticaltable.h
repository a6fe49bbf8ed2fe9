#pragma once
// The two texts of the tactical classifier that describe its object types, and the
// rules built directly on them:
//   - the common frame: the content lies between the first "$" and the first "@" after it;
//   - the layer list ("Plane_SpecUz"): one layer a line, its code, a ":" and its name;
//   - the object table ("ObjQor TextFile"): one object type a line, tab-separated cells;
//   - SetOtoObjFromTable, the style of a tactical object received from the exchange server;
//   - the width byte of a style from characteristics 19, 640 and 790.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class TOtoObj;
class TResF;

// A row of the object table needs this many cells; further cells are ignored.
constexpr int kTacticalRowCells = 12;

// The content of a tactical text (UTF-8 up to its first zero byte): the text between the
// first "$" and the first "@" after it. False, and `content` untouched, without it.
bool TacticalContent(const char* bytes, int size, QString& content);
bool TacticalContent(const TResF* resource, QString& content);

// The layer list: codes and names side by side.
struct TTacticalLayerList {
    QStringList codes;
    QStringList names;
};

// Reads the layer list's content. Each line that holds a ":" is a layer when the text
// before its first ":" holds a digit: that text is the code, the text after the ":" the
// name (surrounding blanks removed, inner runs of blanks made one; empty unless it holds
// two Cyrillic letters in a row). A line without ":" whose text holds a digit is a code
// without a name. Code and name are paired on their own line, so a name with a digit
// ("Группа 2") cannot shift the names of the layers after it.
TTacticalLayerList ParseLayerList(const QString& content);

// The cells of one table line: split at tabs, empty cells dropped (so an empty cell
// shifts the cells after it); a carriage return stays in the last cell.
QStringList SplitTableLine(const QString& line);

// The rows of the table's content that have at least kTacticalRowCells cells, each cut
// to that many, in their order; empty lines dropped.
std::vector<QStringList> TacticalTableRows(const QString& content);

// One object type of the table, its cells read. A number cell that is not a number
// counts as 0.
struct TTacticalObjectRow {
    QString layer;        // 0: layer code
    QString code;         // 1: object code
    int local = 0;        // 2: localisation 1 to 5
    QString semRequired;  // 3: required characteristics "code:value,..."
    QString semPossible;  // 4: possible characteristics "code,..."
    int lib = 0;          // 5: library kind
    int typesh = 0;       // 6: shape type (auxiliary code)
    int num = 0;          // 7: sign number; kind 14: the text type code
    int color = 0;        // 8: palette colour index
    int detail = 0;       // 9: minimum detail level
    int order = 0;        // 10: order byte
    QString name;         // 11: object name
};
TTacticalObjectRow ObjectRowFromCells(const QStringList& cells);

// Gives a tactical object the style of its table row (`tableBytes`: the zero-terminated
// bytes of "ObjQor TextFile"), found by its classifier code in cell 1. The first row of
// the code decides, unless its required characteristics hold "19:" but not "19:1"; then
// the later rows of the code override it up to the first that holds "19:1". Without
// content (null bytes, no "$", no "@") it answers false and leaves the object as it
// was; otherwise the form byte becomes 2 and the answer is whether a row matched.
bool SetOtoObjFromTable(const char* tableBytes, TOtoObj& obj);

// The width byte from the value of one characteristic in a characteristics text whose
// items are separated by `sep` ("," in the table, "/" in an object's semantics). The
// first occurrence of the code's digits anywhere in the text (also inside a longer code,
// "9119:4" is read as 19) is skipped with the one character after it, and the value runs
// to the next `sep` (or the end). No occurrence gives 0, an empty value 249, and
// otherwise the low byte of the value is looked up; an unlisted value gives 0.
//   19: 3->10, 4->5, 5->11, 6->13, 7->14
//   640: 2->13, 3->12, 4->11
//   790: 2->14, 3->24, 4->12, 5->10, 6->5, 7->3, 8->6, 9->11, 10->8
uint8_t WidthCodeFrom19(const std::string& text, const std::string& sep);
uint8_t WidthCodeFrom640(const std::string& text, const std::string& sep);
uint8_t WidthCodeFrom790(const std::string& text, const std::string& sep);
// The width code of a row's required characteristics: 0, then each non-zero result of
// the three above (with ",") replacing it in turn.
uint8_t WidthCodeOfRequired(const std::string& required);
