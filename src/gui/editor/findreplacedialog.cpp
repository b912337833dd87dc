#include "gui/editor/findreplacedialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace loftwing {

FindReplaceDialog::FindReplaceDialog(QWidget *parent) : QDialog(parent)
{
    auto *grid = new QGridLayout(this);
    m_find = new QLineEdit(this);
    m_replace = new QLineEdit(this);
    m_replaceLabel = new QLabel(QStringLiteral("Ersetzen &durch:"), this);
    m_replaceLabel->setBuddy(m_replace);
    auto *findLabel = new QLabel(QStringLiteral("&Suchen nach:"), this);
    findLabel->setBuddy(m_find);
    m_case = new QCheckBox(QStringLiteral("&Groß-/Kleinschreibung beachten"), this);
    m_words = new QCheckBox(QStringLiteral("Nur ganze &Wörter"), this);
    m_backwards = new QCheckBox(QStringLiteral("&Rückwärts suchen"), this);
    auto *next = new QPushButton(QStringLiteral("&Weitersuchen"), this);
    next->setDefault(true);
    m_replaceButton = new QPushButton(QStringLiteral("&Ersetzen"), this);
    m_replaceAllButton = new QPushButton(QStringLiteral("&Alle ersetzen"), this);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);

    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_find, 0, 1);
    grid->addWidget(m_replaceLabel, 1, 0);
    grid->addWidget(m_replace, 1, 1);
    auto *options = new QVBoxLayout;
    options->addWidget(m_case);
    options->addWidget(m_words);
    options->addWidget(m_backwards);
    grid->addLayout(options, 2, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {next, m_replaceButton, m_replaceAllButton, close})
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);

    connect(next, &QPushButton::clicked, this, &FindReplaceDialog::findNextRequested);
    connect(m_replaceButton, &QPushButton::clicked, this, &FindReplaceDialog::replaceRequested);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &FindReplaceDialog::replaceAllRequested);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

void FindReplaceDialog::start(bool replace, const QString &findText)
{
    setWindowTitle(replace ? QStringLiteral("Ersetzen") : QStringLiteral("Suchen"));
    for (QWidget *widget : {static_cast<QWidget *>(m_replaceLabel), static_cast<QWidget *>(m_replace),
                            static_cast<QWidget *>(m_replaceButton), static_cast<QWidget *>(m_replaceAllButton)})
        widget->setVisible(replace);
    if (!findText.isEmpty())
        m_find->setText(findText);
    show();
    raise();
    activateWindow();
    m_find->setFocus();
    m_find->selectAll();
}

QString FindReplaceDialog::findText() const
{
    return m_find->text();
}

QString FindReplaceDialog::replaceText() const
{
    return m_replace->text();
}

bool FindReplaceDialog::caseSensitive() const
{
    return m_case->isChecked();
}

bool FindReplaceDialog::wholeWords() const
{
    return m_words->isChecked();
}

bool FindReplaceDialog::backwards() const
{
    return m_backwards->isChecked();
}

} // namespace loftwing
