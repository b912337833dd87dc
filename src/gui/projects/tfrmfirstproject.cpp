#include "gui/projects/tfrmfirstproject.h"

#include "core/projects/projectfieldcorrections.h"
#include "core/projects/projectnames.h"
#include "gui/projects/fieldexit.h"
#include "gui/shell/helpfile.h"

#include <QDir>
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

TfrmFirstProject::TfrmFirstProject(MessagePresenter &presenter, QWidget *parent)
    : QDialog(parent), m_messages(presenter)
{
    folderChooser = [this](const QString &start) { return chooseHomepageFolder(this, start); };
    buildForm();
}

void TfrmFirstProject::buildForm()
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
    m_Edit2 = new QLineEdit(this);
    m_Edit2->setObjectName(QStringLiteral("Edit2"));
    layout->addWidget(m_Edit2);

    layout->addWidget(wrappedLabel(QStringLiteral("Der Stammordner ist der Ordner auf Ihrem Computer in dem sich die "
                                                  "HTML-Dateien befinden. Bitte wählen Sie hier nicht Ihr "
                                                  "Systemlaufwerk ")
                                       + QDir::rootPath()
                                       + QStringLiteral("! Starten Sie ggf.Ihren HMTL - Editor um den Ordner zu "
                                                        "ermitteln."),
                                   this));
    auto *fields = new QFormLayout;
    m_Edit1 = new QLineEdit(this);
    m_Edit1->setObjectName(QStringLiteral("Edit1"));
    m_folderButton = new QToolButton(this);
    m_folderButton->setObjectName(QStringLiteral("folderButton"));
    m_folderButton->setText(QStringLiteral("..."));
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_Edit1, 1);
    folderRow->addWidget(m_folderButton);
    fields->addRow(QStringLiteral("Stammordner"), folderRow);
    layout->addLayout(fields);

    layout->addWidget(wrappedLabel(QStringLiteral("Alle Daten für die Anmeldung am ftp-Server [Server-Adresse, Username "
                                                  "u. Passwort] haben Sie von Ihrem ISP, bei dem Sie eine Domain oder "
                                                  "Webspace angemietet haben, erhalten. Es sind die Zugangsdaten für den "
                                                  "ftp-Server!"),
                                   this));
    auto *login = new QFormLayout;
    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("host"));
    m_host->setValidator(hostNameValidator(m_host, true));
    m_host->setToolTip(QStringLiteral("Erlaubte Zeichen A bis Z in Groß und Kleinschreibung\nUmlaute\n0 bis 9 und die "
                                      "Zeichen . -"));
    m_userEdit = new QLineEdit(this);
    m_userEdit->setObjectName(QStringLiteral("userEdit"));
    m_UserPassword = new QLineEdit(this);
    m_UserPassword->setObjectName(QStringLiteral("UserPassword"));
    m_UserPassword->setEchoMode(QLineEdit::Password);
    login->addRow(QStringLiteral("Server-Adresse"), m_host);
    login->addRow(QStringLiteral("Username"), m_userEdit);
    login->addRow(QStringLiteral("Passwort"), m_UserPassword);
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

    connect(m_accept, &QPushButton::clicked, this, &TfrmFirstProject::UebernehmenClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_folderButton, &QToolButton::clicked, this, &TfrmFirstProject::chooseRootFolder);
    m_Edit1->installEventFilter(this);
    onFieldLeft(m_Edit1, [this] {
        if (!m_choosing)
            checkRootFolder();
    });
    onFieldLeft(m_Edit2, [this] { CheckProjektName(); });
    resize(520, sizeHint().height());
}

bool TfrmFirstProject::CheckProjektName()
{
    const QString name = m_Edit2->text().trimmed();
    m_Edit2->setText(name);
    if (name.isEmpty())
        return true;
    const QString problem = projectnames::problem(name, m_existingNames, true);
    if (problem.isEmpty())
        return true;
    // A name taken by another project is told until confirmed; a bad character for 10 seconds.
    const bool duplicate = projectnames::problem(name, {}, false).isEmpty();
    m_messages.MsgOk(problem, duplicate ? 0 : 10);
    m_Edit2->clear();
    return false;
}

void TfrmFirstProject::UebernehmenClick()
{
    CheckProjektName();
    for (QLineEdit *field : {m_Edit1, m_host, m_userEdit, m_UserPassword}) {
        if (field->text().trimmed().isEmpty()) {
            m_messages.MsgOk(QStringLiteral("Ihre Angaben sind unvollständig!\r\rVervollständigen Sie die Angaben oder "
                                            "wählen Sie Abbrechen"),
                             5);
            return;
        }
    }
    // The name becomes a folder and an index value: a project without one cannot be created.
    if (m_Edit2->text().isEmpty()) {
        m_messages.MsgOk(projectnames::problem(QString(), {}, false), 5);
        m_Edit2->setFocus();
        return;
    }
    accept();
}

void TfrmFirstProject::chooseRootFolder()
{
    if (m_choosing)
        return;
    m_choosing = true;
    m_Edit1->setText(m_Edit1->text().trimmed());
    const QString chosen = folderChooser ? folderChooser(m_Edit1->text()) : QString();
    m_choosing = false;
    if (chosen.trimmed().isEmpty())
        return;
    m_Edit1->setText(fieldcorrections::storedRootFolder(chosen));
    m_host->setFocus();
}

void TfrmFirstProject::checkRootFolder()
{
    m_Edit1->setText(m_Edit1->text().trimmed());
    const QString problem = fieldcorrections::rootFolderProblem(m_Edit1->text());
    if (problem.isEmpty())
        return;
    m_messages.MsgOk(problem, 5);
    m_Edit1->clear();
}

bool TfrmFirstProject::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_Edit1) {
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

void TfrmFirstProject::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        openHelpTopic(m_messages, QStringLiteral("Einrichten"));
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace loftwing
