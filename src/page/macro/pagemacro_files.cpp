// The macro file, its upload, and the import and export of single macros.

#include "page/macro/pagemacro.h"

#include "ui_pagemacro.h"

#include "core/global.h"
#include "widget/popup/filedialog.h"
#include "widget/popup/mmessagebox.h"

#include <QStandardItemModel>

// A file that could not be written is neither marked saved nor uploaded.
bool PageMacro::saveMacros()
{
    const QString path = macroFolder + QStringLiteral("/quor_macro.xml");
    if (!SettingsXml::writeMacros(macroList, path)) {
        showSaveFailure();
        return false;
    }
    macrosSaved = true;
    if (isLogin)
        upload(path);
    return true;
}

void PageMacro::showSaveFailure()
{
    MMessageBox box(window());
    box.setGeometry(window()->geometry());
    box.setText(languageText(QStringLiteral("warning")), languageText(QStringLiteral("writeFail")));
    box.exec();
}

void PageMacro::loadMacros()
{
    // Nothing of the list read before stays selected or shown.
    currentMacro = -1;
    currentEvent = -1;
    heldTags.clear();
    ui->rightLayoutView->hide();
    setEventModel();

    macroList = SettingsXml::readMacroFile(macroFolder + QStringLiteral("/quor_macro.xml"));
    setMacroModel();
    for (int i = 0; i < macroList.size(); ++i)
        appendMacroRow(i);
    if (macroModel->rowCount() > 0)
        selectMacroRow(0);
}

void PageMacro::reloadMacros()
{
    loadMacros();
}

void PageMacro::on_btnMacroImport_clicked()
{
    const QString path = FileDialog::openFileName(this, tr("Open File"), QStringLiteral("."), QStringLiteral("*.tm"));
    if (path.isEmpty())
        return;
    Macro macro = SettingsXml::readMacros(path);
    if (macro.index < 0)
        return;
    int number = 1;
    nextFreeMacroNumber(number);
    macro.index = number;
    macro.name = QStringLiteral("Macro%1").arg(number);
    addMacroAtEnd(macro);
}

void PageMacro::exportMacro(int index)
{
    if (index < 0 || index >= macroList.size())
        return;
    // The list can change while the chooser is open: the macro chosen goes out.
    const Macro macro = macroList.at(index);
    const QString path = FileDialog::saveFileName(this, tr("Save File"), QString(), QStringLiteral("*.tm"));
    if (path.isEmpty())
        return;
    if (!SettingsXml::exportMacros(macro, path))
        showSaveFailure();
}
