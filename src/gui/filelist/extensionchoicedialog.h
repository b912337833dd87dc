#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace loftwing {

// "Auswahl der Erweiterungen": the extensions found in the file list as a check list; the user
// ticks those whose entries are to be selected.
class ExtensionChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    ExtensionChoiceDialog(const QStringList &extensions, QWidget *parent = nullptr);

    // The ticked extensions, in list order.
    QStringList checkedExtensions() const;
    void setAllChecked(bool checked);

    // The explanation above the list, as the program words it.
    static QString explanationText();

private:
    QListWidget *m_list = nullptr;
};

} // namespace loftwing
