#include "import/sxf/qkonvsxf_f20m.h"

QKonvSXF_F20M::QKonvSXF_F20M(const QStringList& files, const QString& technologicalFolder,
                             TConvertFeedback* progress, TUserPrompter* parent)
    : parentWindow(parent),
      progressBar(progress),
      listFiles(files),
      nFiles(int(files.size())),
      dirKti(technologicalFolder) {
    itemBuf.reserve(kItemBufSize);
    semTable.reserve(kSemTableSize);
    labelText.reserve(kLabelTextSize);
}

// The files are closed by CloseWorkFiles; whatever is still open here is only
// released (closed without removing anything).
QKonvSXF_F20M::~QKonvSXF_F20M() {
    protocol.setDevice(nullptr);
}
