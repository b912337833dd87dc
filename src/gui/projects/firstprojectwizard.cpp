#include "gui/projects/firstprojectwizard.h"

#include "core/projects/projectfieldcorrections.h"
#include "core/projects/projectnames.h"
#include "gui/projects/fieldexit.h"
#include "gui/widgets/helpfile.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace loftwing {

namespace {

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Keys that move around the dialog or belong to it rather than to the field.
bool isNavigationKey(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F1:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

} // namespace

QValidator *hostNameValidator(QObject *parent, bool withUmlauts)
{
    const QString pattern = withUmlauts ? QStringLiteral("[A-Za-z0-9ÄÖÜäöü.\\-]*") : QStringLiteral("[A-Za-z0-9.\\-]*");
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

FirstProjectWizard::FirstProjectWizard(MessagePresenter &presenter, QWidget *parent)
    : QDialog(parent), m_messages(presenter)
{
    folderChooser = [this](const QString &start) { return chooseHomepageFolder(this, start); };
    keyFileChooser = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Schlüsseldatei wählen"),
                                            QDir::homePath() + QStringLiteral("/.ssh"));
    };
    buildForm();
}

void FirstProjectWizard::buildForm()
{
    setObjectName(QStringLiteral("frmFirstProject"));
    setWindowTitle(QStringLiteral("Loftwing  Projekt einrichten"));
    auto *layout = new QVBoxLayout(this);

    auto *heading = new QLabel(QStringLiteral("Um ein Projekt einzurichten benötigen Sie nur vier Angaben"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    layout->addWidget(wrappedLabel(QStringLiteral("Den Projektnamen können Sie jetzt oder später ändern. Es gelten die "
                                                  "Regeln für Windows Datei und Ordnernamen!"),
                                   this));
    m_projectNameEdit = new QLineEdit(this);
    m_projectNameEdit->setObjectName(QStringLiteral("projectNameEdit"));
    layout->addWidget(m_projectNameEdit);

    layout->addWidget(wrappedLabel(QStringLiteral("Der Stammordner ist der Ordner auf Ihrem Computer in dem sich die "
                                                  "HTML-Dateien befinden. Bitte wählen Sie hier nicht Ihr "
                                                  "Systemlaufwerk ")
                                       + QDir::rootPath()
                                       + QStringLiteral("! Starten Sie ggf.Ihren HMTL - Editor um den Ordner zu "
                                                        "ermitteln."),
                                   this));
    auto *fields = new QFormLayout;
    m_rootFolderEdit = new QLineEdit(this);
    m_rootFolderEdit->setObjectName(QStringLiteral("rootFolderEdit"));
    m_folderButton = new QToolButton(this);
    m_folderButton->setObjectName(QStringLiteral("folderButton"));
    m_folderButton->setText(QStringLiteral("..."));
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_rootFolderEdit, 1);
    folderRow->addWidget(m_folderButton);
    fields->addRow(QStringLiteral("Stammordner"), folderRow);
    layout->addLayout(fields);

    layout->addWidget(wrappedLabel(QStringLiteral("Alle Daten für die Anmeldung am ftp-Server [Server-Adresse, Username "
                                                  "u. Passwort] haben Sie von Ihrem ISP, bei dem Sie eine Domain oder "
                                                  "Webspace angemietet haben, erhalten. Es sind die Zugangsdaten für den "
                                                  "ftp-Server!"),
                                   this));
    auto *login = new QFormLayout;
    m_loginForm = login;
    m_protocolBox = new QComboBox(this);
    m_protocolBox->setObjectName(QStringLiteral("cbProtocol"));
    m_protocolBox->addItems({QStringLiteral("FTP"), QStringLiteral("SFTP (SSH)")});
    m_protocolBox->setToolTip(QStringLiteral("SFTP verwendet den Port 22, FTP den Port 21"));
    login->addRow(QStringLiteral("Protokoll"), m_protocolBox);
    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("host"));
    m_host->setValidator(hostNameValidator(m_host, true));
    m_host->setToolTip(QStringLiteral("Erlaubte Zeichen A bis Z in Groß und Kleinschreibung\nUmlaute\n0 bis 9 und die "
                                      "Zeichen . -"));
    m_userEdit = new QLineEdit(this);
    m_userEdit->setObjectName(QStringLiteral("userEdit"));
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("UserPassword"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    login->addRow(QStringLiteral("Server-Adresse"), m_host);
    login->addRow(QStringLiteral("Username"), m_userEdit);
    login->addRow(QStringLiteral("Passwort"), m_passwordEdit);
    m_keyFileRow = new QWidget(this);
    auto *keyFileLayout = new QHBoxLayout(m_keyFileRow);
    keyFileLayout->setContentsMargins(0, 0, 0, 0);
    m_keyFileEdit = new QLineEdit(m_keyFileRow);
    m_keyFileEdit->setObjectName(QStringLiteral("edKeyFile"));
    m_keyFileEdit->setToolTip(QStringLiteral("Privater SSH-Schlüssel für die Anmeldung. Bleibt das Feld leer, "
                                             "wird mit dem Passwort und dem SSH-Agenten angemeldet."));
    m_keyFileButton = new QToolButton(m_keyFileRow);
    m_keyFileButton->setObjectName(QStringLiteral("keyFileButton"));
    m_keyFileButton->setText(QStringLiteral("..."));
    keyFileLayout->addWidget(m_keyFileEdit, 1);
    keyFileLayout->addWidget(m_keyFileButton);
    login->addRow(QStringLiteral("Schlüsseldatei"), m_keyFileRow);
    layout->addLayout(login);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_accept = new QPushButton(QStringLiteral("Übernehmen"), this);
    m_accept->setObjectName(QStringLiteral("Uebernehmen"));
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("Abbrechen"));
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_accept, &QPushButton::clicked, this, &FirstProjectWizard::takeOver);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_folderButton, &QToolButton::clicked, this, &FirstProjectWizard::chooseRootFolder);
    connect(m_protocolBox, &QComboBox::currentIndexChanged, this, &FirstProjectWizard::applyProtocol);
    connect(m_keyFileButton, &QToolButton::clicked, this, [this] {
        const QString chosen = keyFileChooser ? keyFileChooser() : QString();
        if (!chosen.isEmpty())
            m_keyFileEdit->setText(chosen);
    });
    applyProtocol();
    m_rootFolderEdit->installEventFilter(this);
    onFieldLeft(m_rootFolderEdit, [this] {
        if (!m_choosing)
            checkRootFolder();
    });
    onFieldLeft(m_projectNameEdit, [this] { checkProjectName(); });
    resize(520, sizeHint().height());
}

bool FirstProjectWizard::checkProjectName()
{
    const QString name = m_projectNameEdit->text().trimmed();
    m_projectNameEdit->setText(name);
    if (name.isEmpty())
        return true;
    const QString problem = projectnames::problem(name, m_existingNames, true);
    if (problem.isEmpty())
        return true;
    // A name taken by another project is told until confirmed; a bad character for 10 seconds.
    const bool duplicate = projectnames::problem(name, {}, false).isEmpty();
    m_messages.showInformation(problem, duplicate ? 0 : 10);
    m_projectNameEdit->clear();
    return false;
}

void FirstProjectWizard::takeOver()
{
    checkProjectName();
    for (QLineEdit *field : {m_rootFolderEdit, m_host, m_userEdit, m_passwordEdit}) {
        if (field == m_passwordEdit && protocol() == ServerProtocol::Sftp)
            continue;
        if (field->text().trimmed().isEmpty()) {
            m_messages.showInformation(QStringLiteral("Ihre Angaben sind unvollständig!\r\rVervollständigen Sie die Angaben oder "
                                            "wählen Sie Abbrechen"),
                             5);
            return;
        }
    }
    // The name becomes a folder and an index value: a project without one cannot be created.
    if (m_projectNameEdit->text().isEmpty()) {
        m_messages.showInformation(projectnames::problem(QString(), {}, false), 5);
        m_projectNameEdit->setFocus();
        return;
    }
    accept();
}

ServerProtocol FirstProjectWizard::protocol() const
{
    return m_protocolBox->currentIndex() == 1 ? ServerProtocol::Sftp : ServerProtocol::Ftp;
}

void FirstProjectWizard::applyProtocol()
{
    const bool sftp = protocol() == ServerProtocol::Sftp;
    m_loginForm->setRowVisible(m_keyFileRow, sftp);
    m_keyFileRow->setEnabled(sftp);
}

void FirstProjectWizard::chooseRootFolder()
{
    if (m_choosing)
        return;
    m_choosing = true;
    m_rootFolderEdit->setText(m_rootFolderEdit->text().trimmed());
    const QString chosen = folderChooser ? folderChooser(m_rootFolderEdit->text()) : QString();
    m_choosing = false;
    if (chosen.trimmed().isEmpty())
        return;
    m_rootFolderEdit->setText(fieldcorrections::storedRootFolder(chosen));
    m_host->setFocus();
}

void FirstProjectWizard::checkRootFolder()
{
    m_rootFolderEdit->setText(m_rootFolderEdit->text().trimmed());
    const QString problem = fieldcorrections::rootFolderProblem(m_rootFolderEdit->text());
    if (problem.isEmpty())
        return;
    m_messages.showInformation(problem, 5);
    m_rootFolderEdit->clear();
}

bool FirstProjectWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rootFolderEdit) {
        if (event->type() == QEvent::MouseButtonPress) {
            chooseRootFolder();
            return true;
        }
        if (event->type() == QEvent::KeyPress && !isNavigationKey(static_cast<QKeyEvent *>(event))) {
            chooseRootFolder();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FirstProjectWizard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        openHelpTopic(m_messages, QString::fromLatin1(helptopic::kProjectSetup));
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace loftwing
