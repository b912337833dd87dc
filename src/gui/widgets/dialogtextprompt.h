#pragma once

#include "core/base/textprompt.h"

class QWidget;

namespace loftwing {

// Asks for one line of text in a small modal input dialog over the given window.
class DialogTextPrompt : public TextPrompt
{
public:
    explicit DialogTextPrompt(QWidget *parent) : m_parent(parent) {}

    bool askText(const QString &caption, const QString &label, bool masked, QString &text) override;

private:
    QWidget *m_parent;
};

} // namespace loftwing
