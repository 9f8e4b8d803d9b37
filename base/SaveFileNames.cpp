/*
 * Turns what the user typed in a save dialog into a name with an ending taken from the dialog's
 * filter text. Ask runs the dialog and passes its result and the selected filter to Completed,
 * which gets the endings from FilterEndings.
 */
#include "SaveFileNames.h"

#include "LangPackage.h"
#include "UiServices.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace SaveFileNames {

QStringList FilterEndings(const QString &filter)
{
    // A star cannot follow the dot, so "*.*" yields no ending, while "*.tar.gz" yields ".tar.gz".
    static const QRegularExpression pattern(QStringLiteral(R"(\*(\.[^\s;()*]+))"));
    QStringList endings;
    for (auto it = pattern.globalMatch(filter); it.hasNext();)
        endings << it.next().captured(1);
    return endings;
}

QString Completed(const QString &name, const QString &filters, const QString &selectedFilter)
{
    if (name.isEmpty())
        return name;
    const QString fileName = QFileInfo(name).fileName();
    // The name must be longer than the ending, so a bare ".doc" counts as having none. "report.v2"
    // under the PDF filter becomes "report.v2.pdf".
    for (const QString &ending : FilterEndings(filters))
        if (fileName.size() > ending.size() && fileName.endsWith(ending, Qt::CaseInsensitive))
            return name;
    QStringList chosen = FilterEndings(selectedFilter);
    if (chosen.isEmpty())
        chosen = FilterEndings(filters.section(QStringLiteral(";;"), 0, 0));
    return chosen.isEmpty() ? name : name + chosen.first();
}

QString Ask(QWidget *parent, const QString &caption, const QString &folder, const QString &filters)
{
    UiServices &ui = UiServices::instance();
    QString selected;
    const QString typed = ui.getSaveFileName(parent, caption, folder, filters, &selected);
    // A cancelled dialog gives an empty name, which stays equal to typed and so skips the question
    // below.
    const QString name = Completed(typed, filters, selected);
    // The dialog asked about replacing the name as typed; the completed name may be another file.
    if (name != typed && QFileInfo::exists(name)
        && ui.question(parent, GetLangString(QStringLiteral("STRING_TITLE")),
                       GetLangString(QStringLiteral("STRING_ReplaceFile")).arg(QDir::toNativeSeparators(name)))
               != QMessageBox::Yes)
        return QString();
    return name;
}

} // namespace SaveFileNames
