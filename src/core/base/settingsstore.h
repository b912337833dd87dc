#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace loftwing {

class SecretStore;

// The program's settings: a tree of keys ("Software\\Orvanta\\Loftwing\\Forms\\Form1") holding
// typed values, kept in one text file in the .reg format of the Windows registry editor.
//
// Key paths and value names compare ignoring letter case and keep the case they were created
// with. Values are listed in the order they were first written. Every change is written to the
// file at once (or at the end of a Batch): under a lock file, the file is read again, the change
// is applied to what another process may have written meanwhile, and the result replaces the old
// file atomically. Two processes writing at the same time therefore lose nothing.
//
// Reads come from memory; the file is read again when it changed on disk since the last read.
// A write whose key path or value name holds a control character returns false: the file could
// not hold it. Writing a value creates its key, and creating a key creates its parents.
// One object is used by one thread.
class SettingsStore
{
public:
    enum class ValueType { String, Integer, Binary };

    struct Value
    {
        QString name;
        ValueType type = ValueType::String;
        QString text;        // String
        quint32 integer = 0; // Integer (REG_DWORD)
        QByteArray bytes;    // Binary
    };

    // What happened when the file was first read.
    enum class LoadState {
        Loaded,  // the file was read
        Missing, // there was no file: every value has its default
        Broken,  // the file could not be parsed; it was kept aside (brokenFileKeptAs())
    };

    explicit SettingsStore(QString filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    QString filePath() const;
    LoadState loadState() const;
    QString brokenFileKeptAs() const;
    // The last failure to write the file, in German; empty when the last write succeeded.
    QString lastWriteError() const;

    bool keyExists(const QString &key) const;
    bool valueExists(const QString &key, const QString &name) const;
    std::optional<Value> value(const QString &key, const QString &name) const;
    // Value names in the order they were first written.
    QStringList valueNames(const QString &key) const;
    // Direct subkey names, in the order they were created.
    QStringList subKeys(const QString &key) const;

    // The text of a string value; empty when the key or value is missing or not a string.
    QString readString(const QString &key, const QString &name) const;
    // An integer value (0 to 4294967295); fallback when missing or not an integer.
    qint64 readInteger(const QString &key, const QString &name, qint64 fallback) const;
    QByteArray readBinary(const QString &key, const QString &name) const;
    // A floating-point number stored as 8 bytes of binary data; fallback when missing or malformed.
    double readNumber(const QString &key, const QString &name, double fallback) const;

    bool createKey(const QString &key);
    bool writeString(const QString &key, const QString &name, const QString &text);
    bool writeInteger(const QString &key, const QString &name, quint32 number);
    bool writeBinary(const QString &key, const QString &name, const QByteArray &bytes);
    bool writeNumber(const QString &key, const QString &name, double number);
    // False when there is no such value.
    bool deleteValue(const QString &key, const QString &name);
    // Deletes the key with all its values and subkeys; false when there is no such key.
    bool deleteKey(const QString &key);

    // Saving and restoring a whole key: the key with its subkeys as .reg text. Restoring replaces
    // the key's current content by the saved one, placed under targetKey (the saved key's own
    // path when empty). exportKey() is empty for a missing key; importKey() changes nothing and
    // returns false when the text is not the export of one key.
    QByteArray exportKey(const QString &key) const;
    bool importKey(const QByteArray &regText, const QString &targetKey = {});

    // The desktop's keyring, when one is reachable: the projects' passwords are kept there
    // instead of in their project files. Not owned; null (the default) keeps them in the files.
    void attachKeyring(SecretStore *keyring) { m_keyring = keyring; }
    SecretStore *keyring() const { return m_keyring; }

    // Groups writes into one file update: changes made while a Batch lives are written when the
    // last Batch ends.
    class Batch
    {
    public:
        explicit Batch(SettingsStore &store);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        SettingsStore &m_store;
    };

private:
    struct Private;
    std::unique_ptr<Private> d;
    SecretStore *m_keyring = nullptr;
};

} // namespace loftwing
