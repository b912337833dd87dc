#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace loftwing {

// The editor's find and replace window: stays open beside the text; the editor does the work.
class FindReplaceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FindReplaceDialog(QWidget *parent = nullptr);

    // Shows the window for finding, or for finding and replacing, with the text to find.
    void start(bool replace, const QString &findText);

    QString findText() const;
    QString replaceText() const;
    bool caseSensitive() const;
    bool wholeWords() const;
    bool backwards() const;

signals:
    void findNextRequested();
    void replaceRequested();
    void replaceAllRequested();

private:
    QLineEdit *m_find = nullptr;
    QLineEdit *m_replace = nullptr;
    QLabel *m_replaceLabel = nullptr;
    QCheckBox *m_case = nullptr;
    QCheckBox *m_words = nullptr;
    QCheckBox *m_backwards = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
};

} // namespace loftwing
