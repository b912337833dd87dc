#pragma once

#include "core/base/statusdisplay.h"
#include "core/remote/remotelisting.h"

namespace loftwing {

// Lists folders for a walk and shows each one in the status line, so that a long walk shows
// where it is.
class ShownFolderSource : public RemoteFolderSource
{
public:
    ShownFolderSource(RemoteFolderSource &source, StatusDisplay &status) : m_source(source), m_status(status) {}

    std::optional<ListingReadResult> listFolder(const QString &folder) override
    {
        m_status.showStatus(QStringLiteral("Ordner : ") + folder);
        return m_source.listFolder(folder);
    }
    bool usable() const override { return m_source.usable(); }

private:
    RemoteFolderSource &m_source;
    StatusDisplay &m_status;
};

} // namespace loftwing
