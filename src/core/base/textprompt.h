#pragma once

#include <QString>

namespace loftwing {

// Asks the user for one line of text. The window program shows a small modal dialog; the
// command-line program and tests answer without asking.
class TextPrompt
{
public:
    virtual ~TextPrompt() = default;
    // caption: the window title; label: the text over the field; masked: the field hides what
    // is typed. True with the entry in text when the user confirmed, false when cancelled.
    virtual bool askText(const QString &caption, const QString &label, bool masked, QString &text) = 0;
};

// Never asks: every prompt counts as cancelled.
class NoTextPrompt : public TextPrompt
{
public:
    bool askText(const QString &, const QString &, bool, QString &) override { return false; }
};

} // namespace loftwing
