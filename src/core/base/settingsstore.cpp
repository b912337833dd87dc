#include "core/base/settingsstore.h"

#include "core/base/privatefiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

namespace loftwing {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Value = SettingsStore::Value;
using ValueType = SettingsStore::ValueType;

constexpr QLatin1String kHeader("Windows Registry Editor Version 5.00");
constexpr QLatin1String kOldHeader("REGEDIT4");
constexpr QLatin1String kHive("HKEY_CURRENT_USER");

// A writer holds the lock for a few milliseconds; a lock older than this was left by a process
// that hangs or died on another machine sharing the folder.
constexpr auto kStaleLockTime = 5s;
constexpr auto kLockWait = 10s;
// QLockFile::tryLock() with a timeout sleeps 100 ms and more between attempts, far longer than a
// write takes; polling ourselves keeps two busy writers from stalling each other.
constexpr auto kFirstLockPause = 1ms;
constexpr auto kLongestLockPause = 16ms;

// ---------------------------------------------------------------------------------------------
// Names compare by their case-folded code points. Hash and equality fold on the fly, so a lookup
// needs no folded copy of the name; names are nearly always ASCII and take the short way.

char32_t nextFolded(QStringView text, qsizetype &i)
{
    char32_t c = text[i++].unicode();
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    if (QChar::isHighSurrogate(c) && i < text.size() && text[i].isLowSurrogate())
        c = QChar::surrogateToUcs4(char16_t(c), text[i++].unicode());
    return QChar::toCaseFolded(c);
}

struct FoldedHash
{
    using is_transparent = void;
    size_t operator()(QStringView text) const
    {
        quint64 hash = 14695981039346656037ull; // FNV-1a
        for (qsizetype i = 0; i < text.size();)
            hash = (hash ^ nextFolded(text, i)) * 1099511628211ull;
        return size_t(hash);
    }
};

struct FoldedEqual
{
    using is_transparent = void;
    bool operator()(QStringView left, QStringView right) const
    {
        qsizetype i = 0;
        qsizetype j = 0;
        while (i < left.size() && j < right.size()) {
            if (nextFolded(left, i) != nextFolded(right, j))
                return false;
        }
        return i == left.size() && j == right.size();
    }
};

template<typename T>
using FoldedMap = std::unordered_map<QString, T, FoldedHash, FoldedEqual>;

// ---------------------------------------------------------------------------------------------
// The tree of keys

struct KeyNode
{
    QString name;
    std::vector<std::unique_ptr<KeyNode>> children;
    FoldedMap<KeyNode *> childByName;
    std::vector<Value> values;
    FoldedMap<size_t> valueByName; // index in values

    KeyNode *child(QStringView childName) const
    {
        const auto it = childByName.find(childName);
        return it == childByName.end() ? nullptr : it->second;
    }

    KeyNode *addChild(QStringView childName)
    {
        auto node = std::make_unique<KeyNode>();
        node->name = childName.toString();
        KeyNode *added = node.get();
        childByName.emplace(added->name, added);
        children.push_back(std::move(node));
        return added;
    }

    bool removeChild(QStringView childName)
    {
        const auto it = childByName.find(childName);
        if (it == childByName.end())
            return false;
        const KeyNode *found = it->second;
        childByName.erase(it);
        std::erase_if(children, [found](const auto &node) { return node.get() == found; });
        return true;
    }

    const Value *findValue(QStringView valueName) const
    {
        const auto it = valueByName.find(valueName);
        return it == valueByName.end() ? nullptr : &values[it->second];
    }

    // Returns whether anything changed. An existing value keeps its place and the case of its name.
    bool setValue(const Value &value)
    {
        const auto it = valueByName.find(value.name);
        if (it == valueByName.end()) {
            valueByName.emplace(value.name, values.size());
            values.push_back(value);
            return true;
        }
        Value &existing = values[it->second];
        if (existing.type == value.type && existing.text == value.text
            && existing.integer == value.integer && existing.bytes == value.bytes)
            return false;
        existing.type = value.type;
        existing.text = value.text;
        existing.integer = value.integer;
        existing.bytes = value.bytes;
        return true;
    }

    bool removeValue(QStringView valueName)
    {
        const auto it = valueByName.find(valueName);
        if (it == valueByName.end())
            return false;
        values.erase(values.begin() + qsizetype(it->second));
        valueByName.clear();
        for (size_t i = 0; i < values.size(); ++i)
            valueByName.emplace(values[i].name, i);
        return true;
    }
};

// Key paths are backslash separated; empty segments (doubled, leading or trailing backslashes)
// are ignored. The empty path is the hive itself.
bool isRootPath(QStringView path)
{
    return std::all_of(path.begin(), path.end(), [](QChar c) { return c == u'\\'; });
}

KeyNode *findKey(const KeyNode &root, QStringView path)
{
    auto *node = const_cast<KeyNode *>(&root);
    for (QStringView segment : path.tokenize(u'\\', Qt::SkipEmptyParts)) {
        node = node->child(segment);
        if (!node)
            return nullptr;
    }
    return node;
}

// Like RegCreateKeyEx: missing parents are created too. Returns the key and whether any was new.
std::pair<KeyNode *, bool> ensureKey(KeyNode &root, QStringView path)
{
    KeyNode *node = &root;
    bool created = false;
    for (QStringView segment : path.tokenize(u'\\', Qt::SkipEmptyParts)) {
        KeyNode *next = node->child(segment);
        if (!next) {
            next = node->addChild(segment);
            created = true;
        }
        node = next;
    }
    return {node, created};
}

bool removeKey(KeyNode &root, QStringView path)
{
    KeyNode *parent = &root;
    KeyNode *node = nullptr;
    QStringView last;
    for (QStringView segment : path.tokenize(u'\\', Qt::SkipEmptyParts)) {
        if (node)
            parent = node;
        node = parent->child(segment);
        if (!node)
            return false;
        last = segment;
    }
    return node && parent->removeChild(last);
}

// The path with the case each key was created with.
QString storedPath(const KeyNode &root, QStringView path)
{
    QString stored;
    const KeyNode *node = &root;
    for (QStringView segment : path.tokenize(u'\\', Qt::SkipEmptyParts)) {
        node = node->child(segment);
        if (!node)
            return {};
        if (!stored.isEmpty())
            stored += u'\\';
        stored += node->name;
    }
    return stored;
}

// ---------------------------------------------------------------------------------------------
// Changes, kept until they are in the file so that they can be applied again to a newer file

struct Operation
{
    enum class Kind { CreateKey, SetValue, DeleteValue, DeleteKey };
    Kind kind = Kind::CreateKey;
    QString path;
    Value value; // SetValue: the value; DeleteValue: its name
};

// Returns whether the tree changed.
bool apply(KeyNode &root, const Operation &operation)
{
    switch (operation.kind) {
    case Operation::Kind::CreateKey:
        return ensureKey(root, operation.path).second;
    case Operation::Kind::SetValue: {
        const auto [node, created] = ensureKey(root, operation.path);
        return node->setValue(operation.value) || created;
    }
    case Operation::Kind::DeleteValue: {
        KeyNode *node = findKey(root, operation.path);
        return node && node->removeValue(operation.value.name);
    }
    case Operation::Kind::DeleteKey:
        return removeKey(root, operation.path);
    }
    return false;
}

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// A name or key path holding a control character could break the line it is written on.
bool isWritableName(QStringView name)
{
    return std::none_of(name.begin(), name.end(), [](QChar c) { return isControl(c.unicode()); });
}

// ---------------------------------------------------------------------------------------------
// Reading .reg text

bool isHiveName(QStringView segment)
{
    static constexpr QLatin1String shortNames[] = {"HKCU"_L1, "HKLM"_L1, "HKCR"_L1, "HKU"_L1,
                                                   "HKCC"_L1};
    if (segment.startsWith("HKEY_"_L1, Qt::CaseInsensitive))
        return true;
    return std::any_of(std::begin(shortNames), std::end(shortNames), [segment](QLatin1String s) {
        return segment.compare(s, Qt::CaseInsensitive) == 0;
    });
}

// The key path of a section line without its hive.
QStringView keyPathOfSection(QStringView inner)
{
    qsizetype start = 0;
    while (start < inner.size() && inner[start] == u'\\')
        ++start;
    qsizetype end = inner.indexOf(u'\\', start);
    if (end < 0)
        end = inner.size();
    return isHiveName(inner.sliced(start, end - start)) ? inner.sliced(end) : inner;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A quoted string starting at text[pos]; on success pos is behind the closing quote. Only \\ and
// \" are escapes; any other backslash stays, as hand-written paths like "C:\temp" expect.
bool parseQuoted(QStringView text, qsizetype &pos, QString &out)
{
    if (pos >= text.size() || text[pos] != u'"')
        return false;
    out.clear();
    qsizetype runStart = pos + 1; // text not yet copied to out
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            out += text.sliced(runStart, i - runStart);
            pos = i + 1;
            return true;
        }
        if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'\\' || text[i + 1] == u'"')) {
            out += text.sliced(runStart, i - runStart);
            runStart = ++i;
        }
    }
    return false;
}

// "00,01,ff" with optional blanks and a trailing comma.
bool parseHexBytes(QStringView text, QByteArray &out)
{
    out.clear();
    out.reserve(text.size() / 3 + 1);
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    skipBlanks();
    while (i < n) {
        int byte = 0;
        int digits = 0;
        for (int digit; digits < 2 && i < n && (digit = hexDigit(text[i])) >= 0; ++i, ++digits)
            byte = byte * 16 + digit;
        if (digits == 0)
            return false;
        out.append(char(byte));
        skipBlanks();
        if (i == n)
            break;
        if (text[i] != u',')
            return false;
        ++i;
        skipBlanks();
    }
    return true;
}

// A string value of the registry's binary form: UTF-16LE (ANSI in REGEDIT4 files) with one
// terminating zero.
QString stringFromBytes(const QByteArray &bytes, bool wide)
{
    QString text;
    if (wide) {
        QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        text = decoder(QByteArrayView(bytes.constData(), bytes.size() & ~qsizetype(1)));
    } else {
        text = QString::fromLatin1(bytes);
    }
    if (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    // The registry editor itself saves UTF-16LE with a byte order mark.
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return decoder(QByteArrayView(bytes).sliced(2));
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    // REGEDIT4 files are in the Windows code page; Latin-1 keeps them readable.
    if (decoder.hasError() && bytes.startsWith("REGEDIT4"))
        return QString::fromLatin1(bytes);
    return text;
}

struct ParsedText
{
    bool ok = false;
    std::unique_ptr<KeyNode> root = std::make_unique<KeyNode>();
    bool hasFirstKey = false;
    QString firstKey; // the first section, the exported key of an export
};

// The data part of a value line (after "="); continuation lines of hex data are already joined.
// Returns false when it is not a value the registry editor could have written.
bool parseData(QStringView data, bool unicodeFile, Value &value)
{
    if (data.startsWith(u'"')) {
        qsizetype pos = 0;
        if (!parseQuoted(data, pos, value.text) || pos != data.size())
            return false;
        value.type = ValueType::String;
        return true;
    }
    if (data.startsWith("dword:"_L1, Qt::CaseInsensitive)) {
        const QStringView digits = data.sliced(6).trimmed();
        if (digits.isEmpty() || digits.size() > 8)
            return false;
        quint32 number = 0;
        for (QChar c : digits) {
            const int digit = hexDigit(c);
            if (digit < 0)
                return false;
            number = number * 16 + quint32(digit);
        }
        value.type = ValueType::Integer;
        value.integer = number;
        return true;
    }
    if (!data.startsWith("hex"_L1, Qt::CaseInsensitive))
        return false;
    qsizetype pos = 3;
    uint registryType = 3; // REG_BINARY
    if (pos < data.size() && data[pos] == u'(') {
        const qsizetype close = data.indexOf(u')', pos);
        if (close < 0 || close == pos + 1 || close - pos > 9)
            return false;
        registryType = 0;
        for (QChar c : data.sliced(pos + 1, close - pos - 1)) {
            const int digit = hexDigit(c);
            if (digit < 0)
                return false;
            registryType = registryType * 16 + uint(digit);
        }
        pos = close + 1;
    }
    if (pos >= data.size() || data[pos] != u':')
        return false;
    QByteArray bytes;
    if (!parseHexBytes(data.sliced(pos + 1), bytes))
        return false;
    // REG_SZ and REG_EXPAND_SZ become strings (the latter unexpanded, it has no other reader);
    // a 4-byte REG_DWORD an integer; everything else, REG_MULTI_SZ and REG_QWORD included, stays
    // binary and is written back as plain hex.
    if (registryType == 1 || registryType == 2) {
        value.type = ValueType::String;
        value.text = stringFromBytes(bytes, unicodeFile);
    } else if (registryType == 4 && bytes.size() == 4) {
        value.type = ValueType::Integer;
        value.integer = qFromLittleEndian<quint32>(bytes.constData());
    } else {
        value.type = ValueType::Binary;
        value.bytes = bytes;
    }
    return true;
}

ParsedText parseRegText(const QByteArray &bytes)
{
    ParsedText result;
    const QString text = decodeText(bytes);

    std::vector<QStringView> lines;
    lines.reserve(size_t(text.size() / 24 + 1));
    for (QStringView line : QStringView(text).tokenize(u'\n'))
        lines.push_back(line);
    if (lines.empty())
        return result;

    const QStringView header = lines.front().trimmed();
    const bool unicodeFile = header.compare(kHeader, Qt::CaseInsensitive) == 0;
    if (!unicodeFile && header.compare(kOldHeader, Qt::CaseInsensitive) != 0)
        return result;

    KeyNode *current = nullptr;
    bool inDeletedSection = false; // values below a [-KEY] line have no key to go to
    Value value;
    for (size_t i = 1; i < lines.size(); ++i) {
        const QStringView line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;

        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                return result;
            QStringView inner = line.sliced(1, line.size() - 2);
            const bool deletion = inner.startsWith(u'-');
            if (deletion)
                inner = inner.sliced(1);
            const QStringView path = keyPathOfSection(inner);
            if (deletion) {
                removeKey(*result.root, path);
                current = nullptr;
                inDeletedSection = true;
                continue;
            }
            if (!result.hasFirstKey) {
                result.hasFirstKey = true;
                result.firstKey = path.toString();
            }
            current = ensureKey(*result.root, path).first;
            inDeletedSection = false;
            continue;
        }

        if (!line.startsWith(u'"') && !line.startsWith(u'@'))
            return result;
        if (!current && !inDeletedSection)
            return result;
        qsizetype pos = 1;
        value.name.clear();
        if (line.startsWith(u'"')) {
            pos = 0;
            if (!parseQuoted(line, pos, value.name))
                return result;
        }
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        if (pos >= line.size() || line[pos] != u'=')
            return result;
        ++pos;
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        QStringView data = line.sliced(pos);

        QString joined;
        if (data.endsWith(u'\\') && data.startsWith("hex"_L1, Qt::CaseInsensitive)) {
            joined = data.chopped(1).toString();
            while (++i < lines.size()) {
                const QStringView next = lines[i].trimmed();
                const bool more = next.endsWith(u'\\');
                joined += more ? next.chopped(1) : next;
                if (!more)
                    break;
            }
            data = joined;
        }

        if (data == u"-") {
            if (current)
                current->removeValue(value.name);
            continue;
        }
        value.text.clear();
        value.integer = 0;
        value.bytes.clear();
        if (!parseData(data, unicodeFile, value))
            return result;
        if (current)
            current->setValue(value);
    }
    result.ok = true;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Writing .reg text

bool needsBinaryForm(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isControl(c.unicode()))
            return true;
        // UTF-8 cannot carry a lone surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

void appendQuoted(QString &out, const QString &text)
{
    out += u'"';
    for (QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    out += u'"';
}

// Lines are wrapped at about 80 columns with a trailing backslash, as the registry editor does.
void appendHexBytes(QString &out, qsizetype lineStart, const QByteArray &bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = uchar(bytes[i]);
        out += QLatin1Char(digits[byte >> 4]);
        out += QLatin1Char(digits[byte & 0xf]);
        if (i + 1 < bytes.size()) {
            out += u',';
            if (out.size() - lineStart > 76) {
                out += u"\\\n  ";
                lineStart = out.size() - 2;
            }
        }
    }
}

void appendValue(QString &out, const Value &value)
{
    const qsizetype lineStart = out.size();
    if (value.name.isEmpty())
        out += u'@';
    else
        appendQuoted(out, value.name);
    out += u'=';
    switch (value.type) {
    case ValueType::String:
        if (needsBinaryForm(value.text)) {
            QByteArray bytes(value.text.size() * 2 + 2, '\0');
            for (qsizetype i = 0; i < value.text.size(); ++i)
                qToLittleEndian<quint16>(value.text[i].unicode(), bytes.data() + i * 2);
            out += "hex(1):"_L1;
            appendHexBytes(out, lineStart, bytes);
        } else {
            appendQuoted(out, value.text);
        }
        break;
    case ValueType::Integer:
        out += "dword:"_L1;
        out += u"%1"_s.arg(value.integer, 8, 16, QLatin1Char('0'));
        break;
    case ValueType::Binary:
        out += "hex:"_L1;
        appendHexBytes(out, lineStart, value.bytes);
        break;
    }
    out += u'\n';
}

void appendSection(QString &out, const QString &path, const KeyNode &node)
{
    out += u'[';
    out += kHive;
    if (!path.isEmpty()) {
        out += u'\\';
        out += path;
    }
    out += "]\n"_L1;
    for (const Value &value : node.values)
        appendValue(out, value);
    out += u'\n';
}

void appendKeyTree(QString &out, const QString &path, const KeyNode &node)
{
    appendSection(out, path, node);
    for (const auto &child : node.children)
        appendKeyTree(out, path + u'\\' + child->name, *child);
}

QString headerText()
{
    return kHeader + "\n\n"_L1;
}

QByteArray fileText(const KeyNode &root)
{
    QString out = headerText();
    // Values directly on the hive are not reachable by a key path but are kept all the same.
    if (!root.values.empty())
        appendSection(out, QString(), root);
    for (const auto &child : root.children)
        appendKeyTree(out, child->name, *child);
    return out.toUtf8();
}

// ---------------------------------------------------------------------------------------------
// The file on disk

// What identifies one version of the file. Every write replaces the file by a new one, so the
// inode changes too; size and times catch an edit in place.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;
    quint64 inode = 0;
    quint64 device = 0;

    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const struct stat &status)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = status.st_size;
    stamp.modifiedSeconds = status.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = status.st_mtim.tv_nsec;
    stamp.changedSeconds = status.st_ctim.tv_sec;
    stamp.changedNanoseconds = status.st_ctim.tv_nsec;
    stamp.inode = status.st_ino;
    stamp.device = status.st_dev;
    return stamp;
}

// Empty when the file's state cannot be told (an unreadable folder, say).
std::optional<FileStamp> stampOfPath(const QByteArray &encodedPath)
{
    struct stat status;
    if (::stat(encodedPath.constData(), &status) == 0)
        return stampOf(status);
    if (errno == ENOENT || errno == ENOTDIR)
        return FileStamp{};
    return std::nullopt;
}

struct DiskContent
{
    enum class Outcome { Parsed, Missing, Broken, Unreadable };
    Outcome outcome = Outcome::Missing;
    std::unique_ptr<KeyNode> root = std::make_unique<KeyNode>();
    FileStamp stamp;
};

DiskContent readDisk(const QString &path)
{
    DiskContent content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (QFileInfo::exists(path)) {
            content.outcome = DiskContent::Outcome::Unreadable;
            content.stamp = stampOfPath(QFile::encodeName(path)).value_or(FileStamp{});
        }
        return content;
    }
    // The stamp of the very file that is read, even if it is replaced meanwhile.
    struct stat status;
    if (::fstat(file.handle(), &status) == 0)
        content.stamp = stampOf(status);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        content.outcome = DiskContent::Outcome::Unreadable;
        return content;
    }
    // An empty file holds nothing worth keeping aside.
    if (bytes.trimmed().isEmpty()) {
        content.outcome = DiskContent::Outcome::Parsed;
        return content;
    }
    ParsedText parsed = parseRegText(bytes);
    if (!parsed.ok) {
        content.outcome = DiskContent::Outcome::Broken;
        return content;
    }
    content.outcome = DiskContent::Outcome::Parsed;
    content.root = std::move(parsed.root);
    return content;
}

bool acquireLock(QLockFile &lock, QString *reason)
{
    lock.setStaleLockTime(kStaleLockTime);
    const QDeadlineTimer deadline(kLockWait);
    auto pause = kFirstLockPause;
    for (;;) {
        if (lock.tryLock(0)) {
            // QLockFile creates it as the umask allows.
            privatefiles::restrictFile(lock.fileName());
            return true;
        }
        if (lock.error() != QLockFile::LockFailedError) {
            *reason = u"die Sperrdatei %1 kann nicht angelegt werden"_s.arg(lock.fileName());
            return false;
        }
        if (deadline.hasExpired()) {
            *reason = u"die Sperrdatei %1 wird von einem anderen Programm gehalten"_s.arg(
                lock.fileName());
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestLockPause);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct SettingsStore::Private
{
    QString m_filePath;
    QByteArray m_encodedPath; // for the stat() before every read
    LoadState m_loadState = LoadState::Missing;
    QString m_brokenFileKeptAs;
    QString m_lastWriteError;
    std::unique_ptr<KeyNode> m_root = std::make_unique<KeyNode>();
    // Changes not yet in the file: those of an open Batch, or of a write that failed.
    std::vector<Operation> m_pending;
    int m_batchDepth = 0;
    // The file version that m_root holds (before the pending changes).
    FileStamp m_stamp;

    void load();
    void refresh();
    void adopt(std::unique_ptr<KeyNode> fresh);
    bool record(Operation operation);
    bool writeValue(const QString &key, Value value);
    bool endBatch();
    bool commit();
    bool keepBrokenFileAside();
    bool fail(const QString &reason);
};

void SettingsStore::Private::load()
{
    DiskContent disk = readDisk(m_filePath);
    m_stamp = disk.stamp;
    switch (disk.outcome) {
    case DiskContent::Outcome::Parsed:
        m_root = std::move(disk.root);
        m_loadState = LoadState::Loaded;
        return;
    case DiskContent::Outcome::Missing:
    case DiskContent::Outcome::Unreadable: // every value has its default; writes will fail
        m_loadState = LoadState::Missing;
        return;
    case DiskContent::Outcome::Broken:
        break;
    }

    m_loadState = LoadState::Broken;
    // Under the lock, so that a good file another process has just written is not moved away.
    QLockFile lock(m_filePath + ".lock"_L1);
    QString reason;
    if (!acquireLock(lock, &reason))
        return; // the next write moves it aside
    disk = readDisk(m_filePath);
    m_stamp = disk.stamp;
    if (disk.outcome == DiskContent::Outcome::Broken) {
        if (keepBrokenFileAside())
            m_stamp = stampOfPath(m_encodedPath).value_or(FileStamp{});
    } else if (disk.outcome == DiskContent::Outcome::Parsed) {
        m_root = std::move(disk.root);
        m_loadState = LoadState::Loaded;
    }
}

void SettingsStore::Private::refresh()
{
    const std::optional<FileStamp> now = stampOfPath(m_encodedPath);
    if (!now || *now == m_stamp)
        return;
    DiskContent disk = readDisk(m_filePath);
    // A broken or unreadable file leaves memory as it is; the next write deals with it.
    if (disk.outcome == DiskContent::Outcome::Parsed || disk.outcome == DiskContent::Outcome::Missing)
        adopt(std::move(disk.root));
    m_stamp = disk.stamp;
}

void SettingsStore::Private::adopt(std::unique_ptr<KeyNode> fresh)
{
    m_root = std::move(fresh);
    for (const Operation &operation : m_pending)
        apply(*m_root, operation);
}

bool SettingsStore::Private::record(Operation operation)
{
    if (apply(*m_root, operation))
        m_pending.push_back(std::move(operation));
    if (m_batchDepth > 0 || m_pending.empty())
        return true;
    return commit();
}

bool SettingsStore::Private::endBatch()
{
    if (m_batchDepth > 0)
        --m_batchDepth;
    if (m_batchDepth > 0 || m_pending.empty())
        return true;
    return commit();
}

bool SettingsStore::Private::commit()
{
    const QString folder = QFileInfo(m_filePath).absolutePath();
    // Only missing folders are made: in a portable install this is the executable's folder,
    // which keeps its mode.
    if (!privatefiles::createMissingFolders(folder))
        return fail(u"der Ordner %1 kann nicht angelegt werden"_s.arg(folder));
    QLockFile lock(m_filePath + ".lock"_L1);
    QString reason;
    if (!acquireLock(lock, &reason))
        return fail(reason);

    // Always read again under the lock: a stamp can miss a change made within the same clock
    // tick, and reading 2000 values takes under two milliseconds, little beside the disk flushes
    // of the lock and the save.
    DiskContent disk = readDisk(m_filePath);
    switch (disk.outcome) {
    case DiskContent::Outcome::Parsed:
    case DiskContent::Outcome::Missing:
        adopt(std::move(disk.root));
        m_stamp = disk.stamp;
        break;
    case DiskContent::Outcome::Unreadable:
        return fail(u"die Datei kann nicht gelesen werden"_s);
    case DiskContent::Outcome::Broken:
        // Written over, it would be lost; memory still holds the last good content.
        if (!keepBrokenFileAside())
            return fail(u"die beschädigte Datei kann nicht umbenannt werden"_s);
        break;
    }

    QString error;
    if (!privatefiles::writeFile(m_filePath, fileText(*m_root), &error))
        return fail(error);

    m_stamp = stampOfPath(m_encodedPath).value_or(FileStamp{});
    m_pending.clear();
    m_lastWriteError.clear();
    return true;
}

bool SettingsStore::Private::keepBrokenFileAside()
{
    const QString base = m_filePath + ".broken-"_L1
        + QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss"_s);
    QString target = base;
    for (int counter = 2; counter < 1000; ++counter) {
        if (QFile::rename(m_filePath, target)) {
            privatefiles::restrictFile(target);
            m_brokenFileKeptAs = target;
            return true;
        }
        if (!QFileInfo::exists(target))
            return false;
        target = base + u'-' + QString::number(counter);
    }
    return false;
}

bool SettingsStore::Private::fail(const QString &reason)
{
    // The changes stay pending: memory keeps them and the next write tries again.
    m_lastWriteError = u"Die Einstellungen konnten nicht gespeichert werden: %1: %2"_s.arg(
        QDir::toNativeSeparators(m_filePath), reason);
    return false;
}

// ---------------------------------------------------------------------------------------------

SettingsStore::SettingsStore(QString filePath)
    : d(std::make_unique<Private>())
{
    d->m_filePath = std::move(filePath);
    d->m_encodedPath = QFile::encodeName(d->m_filePath);
    d->load();
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::filePath() const
{
    return d->m_filePath;
}

SettingsStore::LoadState SettingsStore::loadState() const
{
    return d->m_loadState;
}

QString SettingsStore::brokenFileKeptAs() const
{
    return d->m_brokenFileKeptAs;
}

QString SettingsStore::lastWriteError() const
{
    return d->m_lastWriteError;
}

bool SettingsStore::keyExists(const QString &key) const
{
    d->refresh();
    return findKey(*d->m_root, key) != nullptr;
}

bool SettingsStore::valueExists(const QString &key, const QString &name) const
{
    d->refresh();
    const KeyNode *node = findKey(*d->m_root, key);
    return node && node->findValue(name);
}

std::optional<SettingsStore::Value> SettingsStore::value(const QString &key,
                                                         const QString &name) const
{
    d->refresh();
    const KeyNode *node = findKey(*d->m_root, key);
    const Value *found = node ? node->findValue(name) : nullptr;
    if (!found)
        return std::nullopt;
    return *found;
}

QStringList SettingsStore::valueNames(const QString &key) const
{
    d->refresh();
    QStringList names;
    if (const KeyNode *node = findKey(*d->m_root, key)) {
        names.reserve(qsizetype(node->values.size()));
        for (const Value &value : node->values)
            names.append(value.name);
    }
    return names;
}

QStringList SettingsStore::subKeys(const QString &key) const
{
    d->refresh();
    QStringList names;
    if (const KeyNode *node = findKey(*d->m_root, key)) {
        names.reserve(qsizetype(node->children.size()));
        for (const auto &child : node->children)
            names.append(child->name);
    }
    return names;
}

QString SettingsStore::readString(const QString &key, const QString &name) const
{
    const std::optional<Value> found = value(key, name);
    return found && found->type == ValueType::String ? found->text : QString();
}

qint64 SettingsStore::readInteger(const QString &key, const QString &name, qint64 fallback) const
{
    const std::optional<Value> found = value(key, name);
    return found && found->type == ValueType::Integer ? qint64(found->integer) : fallback;
}

QByteArray SettingsStore::readBinary(const QString &key, const QString &name) const
{
    const std::optional<Value> found = value(key, name);
    return found && found->type == ValueType::Binary ? found->bytes : QByteArray();
}

double SettingsStore::readNumber(const QString &key, const QString &name, double fallback) const
{
    const QByteArray bytes = readBinary(key, name);
    if (bytes.size() != qsizetype(sizeof(double)))
        return fallback;
    return std::bit_cast<double>(qFromLittleEndian<quint64>(bytes.constData()));
}

bool SettingsStore::createKey(const QString &key)
{
    if (isRootPath(key) || !isWritableName(key))
        return false;
    d->refresh();
    return d->record({Operation::Kind::CreateKey, key, {}});
}

bool SettingsStore::Private::writeValue(const QString &key, Value value)
{
    if (!isWritableName(key) || !isWritableName(value.name))
        return false;
    refresh();
    return record({Operation::Kind::SetValue, key, std::move(value)});
}

bool SettingsStore::writeString(const QString &key, const QString &name, const QString &text)
{
    Value value;
    value.name = name;
    value.type = ValueType::String;
    value.text = text;
    return d->writeValue(key, std::move(value));
}

bool SettingsStore::writeInteger(const QString &key, const QString &name, quint32 number)
{
    Value value;
    value.name = name;
    value.type = ValueType::Integer;
    value.integer = number;
    return d->writeValue(key, std::move(value));
}

bool SettingsStore::writeBinary(const QString &key, const QString &name, const QByteArray &bytes)
{
    Value value;
    value.name = name;
    value.type = ValueType::Binary;
    value.bytes = bytes;
    return d->writeValue(key, std::move(value));
}

bool SettingsStore::writeNumber(const QString &key, const QString &name, double number)
{
    QByteArray bytes(sizeof(double), '\0');
    qToLittleEndian<quint64>(std::bit_cast<quint64>(number), bytes.data());
    return writeBinary(key, name, bytes);
}

bool SettingsStore::deleteValue(const QString &key, const QString &name)
{
    d->refresh();
    const KeyNode *node = findKey(*d->m_root, key);
    if (!node || !node->findValue(name))
        return false;
    Operation operation{Operation::Kind::DeleteValue, key, {}};
    operation.value.name = name;
    return d->record(std::move(operation));
}

bool SettingsStore::deleteKey(const QString &key)
{
    if (isRootPath(key))
        return false;
    d->refresh();
    if (!findKey(*d->m_root, key))
        return false;
    return d->record({Operation::Kind::DeleteKey, key, {}});
}

QByteArray SettingsStore::exportKey(const QString &key) const
{
    d->refresh();
    const KeyNode *node = isRootPath(key) ? nullptr : findKey(*d->m_root, key);
    if (!node)
        return {};
    QString out = headerText();
    appendKeyTree(out, storedPath(*d->m_root, key), *node);
    return out.toUtf8();
}

bool SettingsStore::importKey(const QByteArray &regText, const QString &targetKey)
{
    ParsedText parsed = parseRegText(regText);
    if (!parsed.ok || !parsed.hasFirstKey || isRootPath(parsed.firstKey))
        return false;
    const KeyNode *source = findKey(*parsed.root, parsed.firstKey);
    if (!source)
        return false;
    // Everything in the text must lie below its first key: the parents on the way hold nothing
    // else.
    for (const KeyNode *walk = parsed.root.get(); walk != source;) {
        if (!walk->values.empty() || walk->children.size() != 1)
            return false;
        walk = walk->children.front().get();
    }
    const QString target = targetKey.isEmpty() ? parsed.firstKey : targetKey;
    if (isRootPath(target) || !isWritableName(target))
        return false;

    d->refresh();
    ++d->m_batchDepth;
    d->record({Operation::Kind::DeleteKey, target, {}});
    // Depth first, children in their order, so that the copy keeps the order of creation.
    std::vector<std::pair<const KeyNode *, QString>> stack{{source, target}};
    while (!stack.empty()) {
        const auto [node, path] = std::move(stack.back());
        stack.pop_back();
        d->record({Operation::Kind::CreateKey, path, {}});
        for (const Value &value : node->values)
            d->record({Operation::Kind::SetValue, path, value});
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            stack.push_back({it->get(), path + u'\\' + (*it)->name});
    }
    return d->endBatch();
}

SettingsStore::Batch::Batch(SettingsStore &store)
    : m_store(store)
{
    ++m_store.d->m_batchDepth;
}

SettingsStore::Batch::~Batch()
{
    m_store.d->endBatch();
}

} // namespace loftwing
