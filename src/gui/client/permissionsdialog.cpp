/*
 * Edits the nine Unix permission flags of a file or folder through nine check boxes and an octal
 * field. One permission text is the single state: a box click or a taken octal code rewrites it,
 * and showPermissionText then sets every box and the octal field from it, so both views agree
 * again after each step. The octal field is taken on Return and when focus leaves it. The change
 * button accepts the dialog, first asking for confirmation in folder mode when
 * ownerKeepsFolderAccess rejects the code. Control hints arrive as status tips and appear in the
 * text area at the top.
 */
#include "gui/client/permissionsdialog.h"

#include "core/base/messages.h"
#include "core/base/unixattributes.h"
#include "gui/widgets/dialogmessagepresenter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QVBoxLayout>

namespace loftwing {

namespace {

// The object names of the nine boxes, in flag order.
constexpr const char *kBoxNames[unixattributes::kFlagCount] = {
    "ownerRead", "ownerWrite", "ownerExecute", "groupRead", "groupWrite", "groupExecute",
    "othersRead", "othersWrite", "othersExecute",
};

// The hints are written with "\r\n" breaks; the plain text area gets "\n" only. text is a copy, so
// replace changes only the copy.
QString shownText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

PermissionsDialog::PermissionsDialog(QWidget *parent, MessagePresenter *presenter) : QDialog(parent), m_presenter(presenter)
{
    // Without a presenter from the caller, the dialog makes one of its own and owns it for its
    // lifetime.
    if (m_presenter == nullptr) {
        m_ownPresenter = std::make_unique<DialogMessagePresenter>(this);
        m_presenter = m_ownPresenter.get();
    }
    setObjectName(QStringLiteral("frmAttribute"));
    setModal(true);

    m_hint = new QPlainTextEdit(this);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setReadOnly(true);
    m_hint->setFocusPolicy(Qt::NoFocus);
    // Room for the longest hint, three lines that may wrap once.
    m_hint->setFixedHeight(m_hint->fontMetrics().lineSpacing() * 5 + 12);

    auto *groups = new QHBoxLayout;
    groups->addWidget(buildGroup(0, QStringLiteral("Anwender"), ownerHint()));
    groups->addWidget(buildGroup(1, QStringLiteral("Gruppe"), groupHint()));
    groups->addWidget(buildGroup(2, QStringLiteral("Sonstige"), othersHint()));

    // Four characters leave room for a digit before the three permission digits, as in "0755"; the
    // width fits five zeros plus margin.
    m_octal = new QLineEdit(QStringLiteral("000"), this);
    m_octal->setObjectName(QStringLiteral("octal"));
    m_octal->setMaxLength(4);
    m_octal->setStatusTip(octalHint());
    m_octal->setMaximumWidth(m_octal->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    // The filter catches Return and focus loss on this field.
    m_octal->installEventFilter(this);

    m_change = new QPushButton(QStringLiteral("Attribute ändern"), this);
    m_change->setObjectName(QStringLiteral("change"));
    // The change button is the default; cancel is kept from becoming default when it has focus.
    m_change->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    connect(m_change, &QPushButton::clicked, this, &PermissionsDialog::changeClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_octal);
    bottom->addStretch(1);
    bottom->addWidget(m_change);
    bottom->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_hint);
    layout->addLayout(groups);
    layout->addLayout(bottom);
    setMinimumWidth(440);
}

PermissionsDialog::~PermissionsDialog() = default;

QWidget *PermissionsDialog::buildGroup(int group, const QString &title, const QString &hint)
{
    // Only the owner's read and write boxes carry the "!": taking them away locks the owner out.
    const bool owner = group == 0;
    const QString captions[3] = {owner ? QStringLiteral("4 lesen !") : QStringLiteral("4 lesen"),
                                 owner ? QStringLiteral("2 schreiben !") : QStringLiteral("2 schreiben"),
                                 QStringLiteral("1 ausführen")};
    auto *box = new QGroupBox(title, this);
    box->setStatusTip(hint);
    auto *layout = new QVBoxLayout(box);
    for (int bit = 0; bit < 3; ++bit) {
        // Flags run owner, group, others, three each: group 1, bit 2 gives flag 5, "groupExecute",
        // matching kBoxNames. The caption digits 4, 2, 1 are each bit's octal value.
        const int flag = group * 3 + bit;
        auto *check = new QCheckBox(captions[bit], box);
        check->setObjectName(QLatin1String(kBoxNames[flag]));
        // clicked fires only on user action, so the setChecked calls in showPermissionText do not
        // come back here.
        connect(check, &QCheckBox::clicked, this, [this, flag](bool checked) { boxClicked(flag, checked); });
        m_boxes[flag] = check;
        layout->addWidget(check);
    }
    return box;
}

void PermissionsDialog::setButtonCaption(const QString &caption)
{
    m_change->setText(caption);
}

QString PermissionsDialog::octalText() const
{
    return m_octal->text();
}

void PermissionsDialog::showEvent(QShowEvent *event)
{
    setWindowTitle(m_folderMode ? QStringLiteral("Ordner Attribute ändern") : QStringLiteral("Datei Attribute ändern"));
    // An unset text is replaced by the empty permission text, so boxes and octal field show a
    // defined state when the dialog opens.
    if (m_permissionText.isEmpty())
        m_permissionText = unixattributes::emptyPermissionText();
    showPermissionText();
    QDialog::showEvent(event);
}

void PermissionsDialog::showPermissionText()
{
    for (int flag = 0; flag < unixattributes::kFlagCount; ++flag)
        m_boxes[flag]->setChecked(unixattributes::isFlagSet(m_permissionText, flag));
    // The octal field is rewritten from the text, so a code typed but not yet taken is replaced.
    m_octal->setText(unixattributes::octalFromPermissionText(m_permissionText));
}

void PermissionsDialog::takeOctalField()
{
    // The current text goes along with the typed code; the result is then shown again in boxes and
    // field.
    m_permissionText = unixattributes::permissionTextFromOctal(m_octal->text(), m_permissionText);
    showPermissionText();
}

void PermissionsDialog::boxClicked(int flag, bool checked)
{
    m_permissionText = unixattributes::withFlag(m_permissionText, flag, checked);
    showPermissionText();
}

void PermissionsDialog::changeClicked()
{
    // The check reads the octal field, which showPermissionText keeps in step with the boxes.
    // Declining, or closing the box, leaves the dialog open.
    if (m_folderMode && !unixattributes::ownerKeepsFolderAccess(m_octal->text())) {
        // Messages is built on the presenter just for this one question.
        Messages messages(*m_presenter);
        if (messages.showBox(folderWarningText(), MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
            != MessageResult::Yes)
            return;
    }
    accept();
}

bool PermissionsDialog::event(QEvent *event)
{
    // The hint of the control under the mouse goes to the text area, not to a status bar.
    if (event->type() == QEvent::StatusTip) {
        m_hint->setPlainText(shownText(static_cast<QStatusTipEvent *>(event)->tip()));
        // Returning true keeps the tip from travelling further to a status bar.
        return true;
    }
    return QDialog::event(event);
}

bool PermissionsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_octal) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Return takes the code; it does not press the dialog's button.
                takeOctalField();
                // Consuming the key keeps it from reaching the default button, so Return in this
                // field never accepts the dialog.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field takes the code; a menu over it or a switch to another window
            // does not leave it.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Other reasons, such as Tab or a mouse click elsewhere in the dialog, take the code
            // first.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                takeOctalField();
        }
    }
    // Other events, and other watched objects, go on to QDialog unchanged.
    return QDialog::eventFilter(watched, event);
}

QString PermissionsDialog::ownerHint()
{
    return QStringLiteral("Datei-Attribute für den Anwender ändern.\r\n"
                          "Sie sollten die Rechte für \"lesen\" und \"schreiben\" nie löschen. \r\n"
                          "Setzen Sie das ausführen-Recht nur für Perl oder  CGI-Skripte.");
}

QString PermissionsDialog::groupHint()
{
    return QStringLiteral("Datei-Attribute für den Benutzer der gleichern \"Gruppe\" ändern. \r\n\r\n"
                          "Wird beim Betrieb von Web-Server normalerweise keine Beachtung.");
}

QString PermissionsDialog::othersHint()
{
    return QStringLiteral("Datei-Rechte für die Gruppe \"Sonstige\"  betrifft normale Homepage-Besucher.\r\n"
                          "Bei Skripten muss das ausführen-Recht gesetzt sein.");
}

QString PermissionsDialog::octalHint()
{
    return QStringLiteral("Oktalcode der Schutzbits für alle Attribute wie sie beim Unix Kommando \"chmod\" "
                          "angegeben werden.\r\nAbschluss mit RETURN");
}

QString PermissionsDialog::folderWarningText()
{
    // Shown in a confirmation box rather than the hint area, so its line breaks are not passed
    // through shownText.
    return QStringLiteral("Achtung, Sie verlieren die Möglichkeit diesen Ordner zu lesen oder zu schreiben!\r\r"
                          "Sollen die Attribute wirklich geändert werden ?");
}

} // namespace loftwing
