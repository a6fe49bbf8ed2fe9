// The dialog step of the landing-site search and its closing message.

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <memory>

#include "model/cp1251.h"
#include "model/tuserprompter.h"
#include "terrain/paramsearcharea.h"
#include "terrain/tppoisk_set.h"

// Hands out a reference to one static function shared by all searches, so assigning to it replaces
// the modal run in AskParams; while it is empty, the dialog's own exec() runs.
std::function<int(ParamSearchArea*)>& Tppoisk_set::DialogRunner() {
    static std::function<int(ParamSearchArea*)> runner;
    return runner;
}

// Writes to params only after the dialog is accepted; any other answer returns false and leaves
// them as they were.
bool Tppoisk_set::AskParams(TSiteParams& params) {
    ParamSearchArea dialog;
    dialog.prompter = prompter_;
    dialog.lineEdit_3->setText(QStringLiteral("2"));
    dialog.lineEdit_4->setText(QStringLiteral("100"));
    dialog.lineEdit->setText(QStringLiteral("200"));
    dialog.lineEdit_2->setText(QStringLiteral("200"));
    QTableWidget* table = dialog.tableWidget;
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setColumnWidth(1, table->width() / 2 - 1);
    table->setRowCount(kSiteClassCount);
    for (int row = 0; row < kSiteClassCount; ++row) {
        // Each class is kept as one text, code, two blanks, name: the code column shows
        // its first eight characters, the name column the rest after the blanks.
        const QString text = QString::fromUtf8(SiteClassTable[size_t(row)].code) + QStringLiteral("  ") +
                             QString::fromUtf8(SiteClassTable[size_t(row)].name);
        auto* code = new QTableWidgetItem(text.left(8));
        code->setFlags(code->flags() | Qt::ItemIsUserCheckable);
        // The preselection goes by position, so reordering SiteClassTable changes which classes
        // start ticked.
        code->setCheckState(row < kSiteClassesTicked ? Qt::Checked : Qt::Unchecked);
        table->setItem(row, 0, code);
        // The first blank ends the code, and adding 2 skips both blanks: in "71325000  Газоны" it
        // is at index 8, so the name starts at 10. Later blanks within a name do no harm.
        table->setItem(row, 1, new QTableWidgetItem(text.mid(text.indexOf(QLatin1Char(' ')) + 2)));
    }
    const auto& runner = DialogRunner();
    const int answer = runner ? runner(&dialog) : dialog.exec();
    if (answer != QDialog::Accepted) return false;
    params.lineDistance = dialog.lineDistance;
    params.slopeLimit = dialog.slopeLimit;
    params.siteLength = dialog.siteLength;
    params.siteWidth = dialog.siteWidth;
    params.classCodes.clear();
    // The codes are read back from the table's first column, so its text must remain the bare
    // code. Search takes at most 32 of them.
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* code = table->item(row, 0);
        if (code && code->checkState() == Qt::Checked)
            params.classCodes.push_back(ToCp1251(code->text()).substr(0, 8));
    }
    return true;
}

// Returns 0 on every path, cancelled or not; the outcome shows only in the closing message and in
// the objects added to plane.
int Tppoisk_set::Run(const TRectD& rect, TPlane* plane) {
    TSiteParams params;
    if (!AskParams(params)) return 0;
    // Set only after the dialog has closed; Qt stacks override cursors, so each set needs its own
    // restore.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const int made = Search(rect, params, plane);
    QApplication::restoreOverrideCursor();
    QString text;
    // lastRelief keeps the result for the last free cell examined. Search resets it to 2, so a
    // fully blocked or empty grid gets the general message, not the one about the matrix.
    if (made > 0)
        text = QCoreApplication::translate("Tppoisk_set", "Площадки построены");
    else if (lastRelief == -41)
        text = QCoreApplication::translate("Tppoisk_set",
                                           "По заданной матрице рельефа площадки не сформированы") +
               QStringLiteral("\r\n") + QCoreApplication::translate("Tppoisk_set", "Возможно не та матрица");
    else
        text = QCoreApplication::translate("Tppoisk_set", "По заданным условиям площадки не сформированы");
    const QString title = QStringLiteral("ТЕРВАН");
    if (prompter_)
        prompter_->Message(TUserPrompter::Icon::Information, title, text);
    else
        QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
    return 0;
}
