#pragma once

#include <QString>
#include <QWidget>

namespace loftwing {

// "Info": the program's panel, borderless and on top in the middle of the screen (name, version,
// the maker's web site when one is set, "ok"); it closes by itself after four seconds, on "ok",
// or when the link is followed.
class InfoBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kShownMs = 4000;

    InfoBox(const QString &version, const QString &webSite, QWidget *parent = nullptr);
};

} // namespace loftwing
