#pragma once
// Names chosen in save dialogs. A name typed without an ending would be written in no
// known format (or refused by the writer after the work is done): it gets the ending of
// the filter the dialog showed, while an ending the dialog offers is kept as typed.
#include <QString>
#include <QStringList>

class QWidget;

namespace SaveFileNames {

// The filters the save dialogs show (passed through tr() by each dialog's owner).
inline constexpr char kDocumentFilter[] = "Word file (*.doc);;Word file (*.docx);;Text file (*.txt);;"
                                          "Excel file (*.xls);;Excel file (*.xlsx);;PDF file (*.pdf);;RTF file (*.rtf)";
inline constexpr char kVideoFilter[] = "(*.mp4);;(*.wmv);;(*.flv);;(*.avi)";

// The endings a filter names, dot included: "Word file (*.docx)" gives {".docx"};
// a list joined by ";;" gives the endings of all its filters.
QStringList FilterEndings(const QString &filter);

// name as typed when it ends (in any case) in an ending `filters` offers; otherwise with the
// ending of `selectedFilter` (the first filter when none is known). Empty stays empty.
QString Completed(const QString &name, const QString &filters, const QString &selectedFilter);

// Runs the save dialog starting in `folder` and returns the completed name; empty when the
// dialog was cancelled or the user would not replace an existing file of the completed name.
QString Ask(QWidget *parent, const QString &caption, const QString &folder, const QString &filters);

} // namespace SaveFileNames
