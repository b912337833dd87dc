#include "gui/projects/homepagefolderbrowser.h"

#include "core/base/messages.h"
#include "core/base/programfolders.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace loftwing {

QString chooseHomepageFolder(QWidget *parent, const QString &startFolder)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Homepage Ordner auswählen"));
    auto *request = new QLabel(QStringLiteral("Bitte wählen Sie den Ordner in dem sich Ihre Homepagedateien bereits "
                                              "befinden oder erstellen einen neuen"),
                               &dialog);
    request->setWordWrap(true);
    // The file dialog's own widget, embedded: it has the folder view, a name field and a button
    // to create a folder.
    auto *browser = new QFileDialog(&dialog);
    browser->setWindowFlags(Qt::Widget);
    browser->setOption(QFileDialog::DontUseNativeDialog, true);
    browser->setOption(QFileDialog::ShowDirsOnly, true);
    browser->setFileMode(QFileDialog::Directory);
    browser->setLabelText(QFileDialog::Accept, QStringLiteral("ok"));
    browser->setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    if (!startFolder.trimmed().isEmpty() && QFileInfo(startFolder.trimmed()).isDir())
        browser->setDirectory(startFolder.trimmed());
    QObject::connect(browser, &QFileDialog::accepted, &dialog, &QDialog::accept);
    QObject::connect(browser, &QFileDialog::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(request);
    layout->addWidget(browser);
    dialog.resize(640, 460);
    if (dialog.exec() != QDialog::Accepted || browser->selectedFiles().isEmpty())
        return {};
    return browser->selectedFiles().constFirst();
}

} // namespace loftwing
