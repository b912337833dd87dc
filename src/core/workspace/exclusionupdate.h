#pragma once

#include <QString>
#include <QStringList>

namespace loftwing {

class ExclusionCheck;
class Messages;
class NewFileSearch;
class Workspace;

// The exclusions of a project as the exclusion editor receives and returns them.
struct ExclusionChoice
{
    QStringList folders; // full paths with a trailing "/"
    QStringList names;   // file names and patterns
    bool noRootFiles = false;
};

// The main window's side of the exclusion editor: what the editor starts from, storing what it
// returns in the current project's settings, and bringing the file list in line with the new
// rules afterwards.
class ExclusionUpdate
{
public:
    ExclusionUpdate(Workspace &workspace, Messages &messages);

    // The root folder the editor shows, with a trailing "/": the project's root folder, or its
    // stored path when that folder does not exist (the tree then holds the top node alone).
    // Empty when the project has no root folder.
    QString editorRootFolder() const;
    // The current project's exclusions.
    ExclusionChoice current() const;

    // Takes the editor's result as the project's rules (folders and names sorted ignoring case,
    // without duplicates) and saves the project's settings. False, after telling the user,
    // when they could not be saved.
    bool store(const ExclusionChoice &choice);

    // After the rules changed: the check for listed files that are now excluded (when the list
    // has entries), then the new-file search (unless the root folder itself is excluded). Each
    // runs at once when the project says so ("cbPruefen"), else after the user agreed.
    void followUp(ExclusionCheck &check, NewFileSearch &search);

private:
    bool confirmed(const QString &question);

    Workspace &m_workspace;
    Messages &m_messages;
};

} // namespace loftwing
