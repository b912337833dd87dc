#include "core/workspace/storedfilelist.h"

#include "core/projects/containerentryreader.h"
#include "core/projects/projectstore.h"

namespace loftwing {

namespace {

// The container's entry as the stream reader's source.
class ContainerEntrySource : public liststream::StreamSource
{
public:
    explicit ContainerEntrySource(ContainerEntryReader &entry) : m_entry(entry) {}

    qint64 size() const override { return m_entry.size(); }
    qint64 readInto(char *buffer, qint64 capacity) override { return m_entry.read(buffer, capacity); }

private:
    ContainerEntryReader &m_entry;
};

} // namespace

StoredFileList readStoredFileList(const QString &projectName)
{
    return readStoredFileList(ProjectStore::listFile(projectName), projectName);
}

StoredFileList readStoredFileList(const QString &listFile, const QString &projectName)
{
    StoredFileList stored;
    stored.status = ProjectContainer::readInPieces(
        listFile, projectName,
        [&stored](ContainerEntryReader &entry) {
            ContainerEntrySource source(entry);
            stored.list = liststream::read(source);
        },
        &stored.error);
    if (stored.status != ProjectContainer::Status::Ok)
        stored.list = {};
    return stored;
}

} // namespace loftwing
