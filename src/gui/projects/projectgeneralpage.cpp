#include "gui/projects/projectgeneralpage.h"

#include "core/base/messages.h"
#include "core/projects/projectform.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace loftwing {

ProjectGeneralPage::ProjectGeneralPage(Messages &messages, QWidget *parent) : QWidget(parent), m_messages(messages)
{
    auto *layout = new QVBoxLayout(this);
    auto *rootGroup = new QGroupBox(QStringLiteral("Stammordner  [ Ordner mit den HTML-Dateien auf Ihrem Computer ]"), this);
    auto *rootRow = new QHBoxLayout(rootGroup);
    m_rootFolderLabel = new QLabel(rootGroup);
    m_rootFolderLabel->setObjectName(QStringLiteral("JamPathLabel1"));
    m_rootFolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_changeRoot = new QPushButton(QStringLiteral("ändern ..."), rootGroup);
    m_changeRoot->setObjectName(QStringLiteral("changeRoot"));
    rootRow->addWidget(m_rootFolderLabel, 1);
    rootRow->addWidget(m_changeRoot);
    layout->addWidget(rootGroup);

    m_checkAfterLoadingBox = addBox("cbPruefen", QStringLiteral("Nach dem Laden des Projekts neue und geänderte Dateien suchen"));
    m_removeLostFilesBox = addBox("cbAutodelLost", QStringLiteral("Lokal gelöschte Dateien auch vom Server löschen"));
    m_confirmSizeBox =
        addBox("cbHostSize", QStringLiteral("Nach dem Senden einer Datei die Dateigrösse beim Server abfragen"));
    m_noTemporaryFilesBox = addBox("cbNoTemp", QStringLiteral("Keine Temp-Dateien verwenden"));
    m_deleteBeforeUploadBox = addBox("cbDeleteBefore", QStringLiteral("Datei vor dem Upload vom Server löschen, erzwingt "
                                                               "Aktualisierung des Datums"));
    m_asciiLabel = new QLabel(
        QStringLiteral("Im Transfermode Auto Dateien mit diesen Erweiterung im Modus ASCII übertragen"), this);
    m_asciiLabel->setWordWrap(true);
    layout->addWidget(m_asciiLabel);
    m_asciiExtensionsEdit = new QLineEdit(QStringLiteral("pl;cgi;pm;dat"), this);
    m_asciiExtensionsEdit->setObjectName(QStringLiteral("edAsciiTrans"));
    layout->addWidget(m_asciiExtensionsEdit);
    layout->addStretch();

    connect(m_changeRoot, &QPushButton::clicked, this, &ProjectGeneralPage::rootChangeRequested);
    connect(m_noTemporaryFilesBox, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            m_messages.showInformation(QStringLiteral("Es ist besser dem Programm die Nutzung zu erlauben!"), 5);
    });
}

QCheckBox *ProjectGeneralPage::addBox(const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String(name));
    layout()->addWidget(box);
    return box;
}

void ProjectGeneralPage::setRootFolder(const QString &folder)
{
    m_root = folder;
    m_rootFolderLabel->setText(QDir::toNativeSeparators(folder));
}

void ProjectGeneralPage::setAsciiListEnabled(bool enabled)
{
    m_asciiLabel->setEnabled(enabled);
    m_asciiExtensionsEdit->setEnabled(enabled);
    m_asciiExtensionsEdit->setToolTip(enabled ? QString() : QStringLiteral("Bei SFTP ohne Bedeutung"));
}

void ProjectGeneralPage::showForm(const ProjectForm &form)
{
    setRootFolder(form.root);
    m_checkAfterLoadingBox->setChecked(form.checkAfterLoading);
    m_removeLostFilesBox->setChecked(form.autoDeleteLost);
    m_confirmSizeBox->setChecked(form.hostFileSize);
    m_noTemporaryFilesBox->setChecked(form.noTempFiles);
    m_deleteBeforeUploadBox->setChecked(form.deleteBefore);
    m_asciiExtensionsEdit->setText(form.asciiExtensions);
}

void ProjectGeneralPage::collect(ProjectForm &form) const
{
    form.root = m_root;
    form.checkAfterLoading = m_checkAfterLoadingBox->isChecked();
    form.autoDeleteLost = m_removeLostFilesBox->isChecked();
    form.hostFileSize = m_confirmSizeBox->isChecked();
    form.noTempFiles = m_noTemporaryFilesBox->isChecked();
    form.deleteBefore = m_deleteBeforeUploadBox->isChecked();
    form.asciiExtensions = m_asciiExtensionsEdit->text();
}

} // namespace loftwing
