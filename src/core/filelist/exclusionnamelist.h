#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace loftwing {

// The file names and patterns of the exclusion editor: a list sorted ignoring case, each entry
// with a tick; only ticked entries are kept when the editor is confirmed.
class ExclusionNameList
{
public:
    struct Entry
    {
        QString name;
        bool ticked = true;
    };

    ExclusionNameList() = default;
    // Every given name is shown ticked.
    explicit ExclusionNameList(const QStringList &names);

    const std::vector<Entry> &entries() const { return m_entries; }
    void setTicked(int index, bool ticked) { m_entries[size_t(index)].ticked = ticked; }

    // Takes a typed text: every item of it is added when the list does not hold it yet (ignoring
    // case) and ticked either way.
    void takeInput(const QString &text);
    // The ticked names in list order.
    QStringList tickedNames() const;

    // The items of a typed text: ";" counts as ",", items are separated by commas and blanks,
    // double quotes keep blanks and commas inside an item; empty items are dropped.
    static QStringList splitInput(const QString &text);

private:
    void add(const QString &name);

    std::vector<Entry> m_entries;
};

} // namespace loftwing
