#pragma once

#include <QDialog>
#include <QList>

class QAction;
class QLabel;
class QTreeWidget;

namespace loftwing {

// "Die wichtigsten Tasten": every action with a shortcut once (however many menus and buttons
// use it), with its caption and hint, and the keys every list knows, sorted by key.
class HotKeysDialog : public QDialog
{
    Q_OBJECT
public:
    explicit HotKeysDialog(const QList<QAction *> &actions, QWidget *parent = nullptr);

    QTreeWidget *keyList() const { return m_list; }
    QLabel *hintLabel() const { return m_hint; }

private:
    QTreeWidget *m_list = nullptr;
    QLabel *m_hint = nullptr;
};

} // namespace loftwing
