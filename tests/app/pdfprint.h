#pragma once
// "Печать..." of what the active map window shows, set up to print into a PDF file as the
// user sets the preview up: the area shown, the printer "PDF", the resolution, the file.

#include <QApplication>
#include <QPushButton>
#include <QRectF>
#include <QSpinBox>
#include <QString>

#include "desk.h"
#include "documents/previewdialog.h"

namespace apptest {

// The preview, ready for its "Ok" (PdfPrintButton); null when none opened.
inline PreviewDialog* PdfPrintPreview(desk::Desk& d, const QString& file, int dpi) {
    MapChild* child = d.Child();
    if (!child) return nullptr;
    d.Act("printPreviewAct")->trigger();
    auto* preview = qobject_cast<PreviewDialog*>(child->printPreviewDialog.data());
    if (!preview) return nullptr;
    QApplication::processEvents();
    QRectF area = child->GetVisibleSceneRect();
    preview->SetPrintRect(area);
    preview->setPrinterName(kPdfPrinterName);
    preview->findChild<QSpinBox*>(QStringLiteral("dpi"))->setValue(dpi);
    preview->pdfFileName = file;
    return preview;
}

// The preview's button that prints.
inline QPushButton* PdfPrintButton(PreviewDialog* preview) {
    return preview ? preview->findChild<QPushButton*>(QStringLiteral("Ok")) : nullptr;
}

}  // namespace apptest
