/*
 * Checks SettingsStore, which keeps keys and typed values in a text file in the registry export
 * format and writes the file after changes unless a batch is open. Values are built with the
 * stringValue, integerValue and binaryValue helpers and written through write(), which picks the
 * store method by type. The tests cover round trips of every type, case handling, value order,
 * deletion, export and import, and reading files the registry editor made. They also cover
 * recovery from broken or missing files, batches, two stores and two processes sharing one file,
 * and load time. For the two-process test the binary starts itself again, and a static initialiser
 * turns such a run into a writer before any test runs.
 */
#include "core/base/settingsstore.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <limits>

#include <unistd.h>

using loftwing::SettingsStore;
using namespace Qt::StringLiterals;

namespace {

const QString kFormKey = u"Software\\Orvanta\\Loftwing\\Forms\\Form1"_s;
const QString kDefaultKey = u"Software\\Orvanta\\Loftwing\\Default"_s;
// Set only in the child processes of the two-process test; its value has the form
// file:prefix:count.
constexpr const char *kWriterVariable = "LOFTWING_SETTINGS_WRITER";

// The two-process test starts this binary again with LOFTWING_SETTINGS_WRITER=<file>:<prefix>:
// <count>. Such a run writes <count> values into the shared key as soon as <file>.go exists and
// leaves before GoogleTest starts; it exits with 1 if any write failed.
[[noreturn]] void runWriter(const QString &job)
{
    // Parsed from the right so that colons inside the path do no harm: the last colon ends the
    // prefix and the one before it ends the path. For "/t/x.reg:A:200" the file is /t/x.reg, the
    // prefix A and the count 200.
    const qsizetype countColon = job.lastIndexOf(u':');
    const qsizetype prefixColon = job.lastIndexOf(u':', countColon - 1);
    const QString file = job.left(prefixColon);
    const QString prefix = job.mid(prefixColon + 1, countColon - prefixColon - 1);
    const int count = job.mid(countColon + 1).toInt();

    // Waits up to about 10000 sleeps of 1 ms for the go file, so both writers start at about the
    // same moment; after that it writes anyway.
    for (int waited = 0; !QFileInfo::exists(file + u".go"_s) && waited < 10000; ++waited)
        QThread::msleep(1);
    SettingsStore store(file);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        // The names A0, A1 and so on are unique per writer, so the parent can check that none of
        // the values was lost.
        if (!store.writeString(kDefaultKey, prefix + QString::number(i), prefix + u" value"_s))
            ++failures;
    }
    // _exit skips static destructors and atexit handlers, so stdio buffers are flushed by hand
    // first.
    std::fflush(nullptr);
    ::_exit(failures == 0 ? 0 : 1);
}

// Runs during static initialisation, before main and GoogleTest. In a writer run runWriter never
// returns; otherwise this is just false.
[[maybe_unused]] const bool g_isWriter = [] {
    if (qEnvironmentVariableIsSet(kWriterVariable))
        runWriter(qEnvironmentVariable(kWriterVariable));
    return false;
}();

// Sets only the name, the type and the field of that type, so the other fields stay as in a
// default-constructed Value for expectSameValue to compare.
SettingsStore::Value stringValue(const QString &name, const QString &text)
{
    SettingsStore::Value value;
    value.name = name;
    value.type = SettingsStore::ValueType::String;
    value.text = text;
    return value;
}

SettingsStore::Value integerValue(const QString &name, quint32 number)
{
    SettingsStore::Value value;
    value.name = name;
    value.type = SettingsStore::ValueType::Integer;
    value.integer = number;
    return value;
}

SettingsStore::Value binaryValue(const QString &name, const QByteArray &bytes)
{
    SettingsStore::Value value;
    value.name = name;
    value.type = SettingsStore::ValueType::Binary;
    value.bytes = bytes;
    return value;
}

// Dispatches on the type so that one list of values can be written; the final return covers a type
// outside the three cases.
bool write(SettingsStore &store, const QString &key, const SettingsStore::Value &value)
{
    switch (value.type) {
    case SettingsStore::ValueType::String:
        return store.writeString(key, value.name, value.text);
    case SettingsStore::ValueType::Integer:
        return store.writeInteger(key, value.name, value.integer);
    case SettingsStore::ValueType::Binary:
        return store.writeBinary(key, value.name, value.bytes);
    }
    return false;
}

// Compares every field, not only the one matching the type, so a read that fills a stray field
// also fails.
void expectSameValue(const std::optional<SettingsStore::Value> &actual,
                     const SettingsStore::Value &expected)
{
    ASSERT_TRUE(actual.has_value()) << expected.name.toStdString();
    EXPECT_EQ(actual->name, expected.name);
    EXPECT_EQ(actual->type, expected.type) << expected.name.toStdString();
    EXPECT_EQ(actual->text, expected.text) << expected.name.toStdString();
    EXPECT_EQ(actual->integer, expected.integer) << expected.name.toStdString();
    EXPECT_EQ(actual->bytes, expected.bytes) << expected.name.toStdString();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

class SettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString filePath() const { return m_dir.filePath(u"loftwing.reg"_s); }

    QTemporaryDir m_dir;
};

TEST_F(SettingsStoreTest, EveryTypeSurvivesTheFile)
{
    // 100 bytes are too long for one line of hex, which forces the wrapping checked at the end of
    // the test.
    QByteArray longBinary;
    for (int i = 0; i < 100; ++i)
        longBinary.append(char(i * 7));
    // The cases include escaped characters, empty text, non-ASCII text, line breaks, a long
    // string, an odd name, the empty name for the default value, the full unsigned 32-bit range,
    // and empty and long binary data.
    const QList<SettingsStore::Value> values = {
        stringValue(u"Plain"_s, u"text"_s),
        stringValue(u"Escaped"_s, uR"(C:\Temp\"quoted"\)"_s),
        stringValue(u"Empty"_s, QString()),
        stringValue(u"Umlaut"_s, u"Grüße aus Köln – 20 €"_s),
        stringValue(u"Lines"_s, u"first\r\nsecond\nthird\ttab"_s),
        stringValue(u"Long"_s, QString(5000, u'x')),
        stringValue(u"Name with \\ and \""_s, u"odd name"_s),
        stringValue(QString(), u"default value"_s),
        integerValue(u"Zero"_s, 0),
        integerValue(u"Ten"_s, 10),
        integerValue(u"Largest"_s, 0xffffffffu),
        binaryValue(u"WindowState"_s, QByteArray(1, '\x02')),
        binaryValue(u"NoBytes"_s, QByteArray()),
        binaryValue(u"ManyBytes"_s, longBinary),
    };
    {
        SettingsStore store(filePath());
        for (const SettingsStore::Value &value : values)
            ASSERT_TRUE(write(store, kFormKey, value)) << value.name.toStdString();
    }
    SettingsStore reloaded(filePath());
    EXPECT_EQ(reloaded.loadState(), SettingsStore::LoadState::Loaded);
    for (const SettingsStore::Value &value : values)
        expectSameValue(reloaded.value(kFormKey, value.name), value);
    EXPECT_EQ(reloaded.readString(kFormKey, u"Long"_s).size(), 5000);
    // readInteger returns a wider type, so the largest stored value comes back as 4294967295
    // rather than as -1.
    EXPECT_EQ(reloaded.readInteger(kFormKey, u"Largest"_s, -1), 4294967295LL);

    const QString text = QString::fromUtf8(readAll(filePath()));
    // The header is followed by a blank line, and lines end with LF.
    EXPECT_TRUE(text.startsWith(u"Windows Registry Editor Version 5.00\n\n"_s));
    // Quoted text, even non-ASCII, is written as is, with backslashes and quotes escaped. Text
    // with line breaks goes into hex(1) form, and the empty name appears as @.
    for (const QString &line : {
             u"[HKEY_CURRENT_USER\\Software\\Orvanta\\Loftwing\\Forms\\Form1]"_s,
             u"\"Plain\"=\"text\""_s,
             uR"("Escaped"="C:\\Temp\\\"quoted\"\\")"_s,
             u"\"Umlaut\"=\"Grüße aus Köln – 20 €\""_s,
             u"\"Lines\"=hex(1):66,00,69,00,72,00,73,00,74,00,0d,00,0a,00,73,00"_s,
             u"@=\"default value\""_s,
             u"\"Ten\"=dword:0000000a"_s,
             u"\"WindowState\"=hex:02"_s,
             u"\"NoBytes\"=hex:"_s,
         })
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    // Hex data is wrapped like the registry editor does; quoted text never is.
    for (const QString &line : text.split(u'\n')) {
        // Wrapped hex lines end in a backslash and continue on lines indented by two blanks; no
        // such line may exceed 80 characters.
        if (line.contains(u"=hex"_s) || line.startsWith(u"  "_s)) {
            EXPECT_LE(line.size(), 80) << line.toStdString();
        }
    }
    EXPECT_TRUE(text.contains(u"\\\n  "_s));
}

TEST_F(SettingsStoreTest, NumbersAreEightLittleEndianBytes)
{
    const double numbers[] = {0.0, -0.0, 1.5, -273.15, 1e300, std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::infinity()};
    {
        SettingsStore store(filePath());
        for (int i = 0; i < int(std::size(numbers)); ++i)
            ASSERT_TRUE(store.writeNumber(kFormKey, u"N%1"_s.arg(i), numbers[i]));
        store.writeBinary(kFormKey, u"OneByte"_s, QByteArray(1, '\x01'));
        store.writeString(kFormKey, u"Text"_s, u"1.5"_s);
    }
    SettingsStore store(filePath());
    // N2 holds 1.5; its eight IEEE bytes are stored lowest first.
    EXPECT_EQ(store.readBinary(kFormKey, u"N2"_s), QByteArray::fromHex("000000000000f83f"));
    for (int i = 0; i < int(std::size(numbers)); ++i) {
        const double read = store.readNumber(kFormKey, u"N%1"_s.arg(i), 42.0);
        EXPECT_EQ(read, numbers[i]);
        // signbit tells -0.0 from 0.0, which compare equal.
        EXPECT_EQ(std::signbit(read), std::signbit(numbers[i]));
    }
    // A missing value, binary data that is not eight bytes long and text all give the default, and
    // binary data is never read as text.
    EXPECT_EQ(store.readNumber(kFormKey, u"Missing"_s, 42.0), 42.0);
    EXPECT_EQ(store.readNumber(kFormKey, u"OneByte"_s, 42.0), 42.0);
    EXPECT_EQ(store.readNumber(kFormKey, u"Text"_s, 42.0), 42.0);
    EXPECT_EQ(store.readInteger(kFormKey, u"Text"_s, -7), -7);
    EXPECT_EQ(store.readString(kFormKey, u"OneByte"_s), QString());
}

TEST_F(SettingsStoreTest, NamesAndKeysIgnoreCaseAndKeepTheirCase)
{
    {
        SettingsStore store(filePath());
        ASSERT_TRUE(store.writeInteger(kFormKey, u"WindowState"_s, 1));
        // Keys and names match without regard to case: this write replaces the value above but
        // keeps its first spelling, and createKey on a differently cased key adds nothing.
        ASSERT_TRUE(store.writeInteger(u"SOFTWARE\\orvanta\\LOFTWING\\forms\\FORM1"_s,
                                       u"WINDOWSTATE"_s, 2));
        ASSERT_TRUE(store.createKey(u"software\\ORVANTA\\loftwing\\FORMS"_s));
        EXPECT_EQ(store.readInteger(u"software\\orvanta\\loftwing\\forms\\form1"_s,
                                    u"windowstate"_s, -1),
                  2);
    }
    SettingsStore store(filePath());
    // After a reload there is still one value, and keys and names keep the case of their first
    // write.
    EXPECT_EQ(store.valueNames(kFormKey), QStringList{u"WindowState"_s});
    EXPECT_EQ(store.subKeys(u"Software\\Orvanta\\Loftwing"_s), QStringList{u"Forms"_s});
    EXPECT_EQ(store.subKeys(u"SOFTWARE\\ORVANTA\\LOFTWING\\FORMS"_s), QStringList{u"Form1"_s});
    EXPECT_EQ(store.value(u"software\\orvanta\\loftwing\\forms\\form1"_s, u"WINDOWSTATE"_s)->name,
              u"WindowState"_s);
    EXPECT_TRUE(QString::fromUtf8(readAll(filePath()))
                    .contains(u"[HKEY_CURRENT_USER\\Software\\Orvanta\\Loftwing\\Forms\\Form1]"_s));
}

TEST_F(SettingsStoreTest, ValuesKeepTheOrderOfTheirFirstWrite)
{
    SettingsStore store(filePath());
    for (const QString &name : {u"Top"_s, u"Left"_s, u"Width"_s})
        store.writeInteger(kFormKey, name, 1);
    // Rewriting a value keeps its place even with another type and case; only deleting it and
    // writing it again moves it to the end.
    store.writeString(kFormKey, u"LEFT"_s, u"now a string"_s);
    EXPECT_EQ(store.valueNames(kFormKey), (QStringList{u"Top"_s, u"Left"_s, u"Width"_s}));
    EXPECT_EQ(SettingsStore(filePath()).valueNames(kFormKey),
              (QStringList{u"Top"_s, u"Left"_s, u"Width"_s}));

    store.deleteValue(kFormKey, u"Left"_s);
    store.writeInteger(kFormKey, u"Left"_s, 3);
    EXPECT_EQ(SettingsStore(filePath()).valueNames(kFormKey),
              (QStringList{u"Top"_s, u"Width"_s, u"Left"_s}));
}

TEST_F(SettingsStoreTest, KeysAndValuesExistUntilDeleted)
{
    SettingsStore store(filePath());
    EXPECT_FALSE(store.keyExists(kFormKey));
    ASSERT_TRUE(store.createKey(kFormKey + u"\\Columns"_s));
    store.writeString(kFormKey, u"Caption"_s, u"Hello"_s);
    store.writeString(kDefaultKey, u"Server"_s, u"ftp.example.org"_s);

    SettingsStore reloaded(filePath());
    // Creating a key or writing into one makes all of its parents exist as well.
    for (const QString &key : {u"Software"_s, u"Software\\Orvanta\\Loftwing\\Forms"_s, kFormKey,
                               kFormKey + u"\\Columns"_s, kDefaultKey})
        EXPECT_TRUE(reloaded.keyExists(key)) << key.toStdString();
    EXPECT_TRUE(reloaded.valueNames(kFormKey + u"\\Columns"_s).isEmpty());
    EXPECT_TRUE(reloaded.valueExists(kFormKey, u"caption"_s));
    EXPECT_FALSE(reloaded.valueExists(kFormKey, u"Missing"_s));
    EXPECT_FALSE(reloaded.valueExists(u"Software\\Nowhere"_s, u"Caption"_s));

    // Deleting returns false when there is nothing left to delete. Deleting a key also removes its
    // subkeys and leaves its siblings.
    EXPECT_TRUE(reloaded.deleteValue(kFormKey, u"CAPTION"_s));
    EXPECT_FALSE(reloaded.deleteValue(kFormKey, u"Caption"_s));
    EXPECT_TRUE(reloaded.keyExists(kFormKey));
    EXPECT_TRUE(reloaded.deleteKey(u"software\\orvanta\\loftwing\\forms"_s));
    EXPECT_FALSE(reloaded.deleteKey(u"Software\\Orvanta\\Loftwing\\Forms"_s));

    SettingsStore after(filePath());
    EXPECT_FALSE(after.keyExists(kFormKey));
    EXPECT_FALSE(after.keyExists(kFormKey + u"\\Columns"_s));
    EXPECT_EQ(after.subKeys(u"Software\\Orvanta\\Loftwing"_s), QStringList{u"Default"_s});
    EXPECT_EQ(after.readString(kDefaultKey, u"Server"_s), u"ftp.example.org"_s);
}

TEST_F(SettingsStoreTest, ImportOfAnExportRestoresTheKey)
{
    SettingsStore store(filePath());
    store.writeString(kFormKey, u"Caption"_s, u"Saved \"caption\""_s);
    store.writeInteger(kFormKey, u"Top"_s, 10);
    store.writeBinary(kFormKey + u"\\Columns"_s, u"Widths"_s, QByteArray::fromHex("0a141e"));
    store.writeString(kDefaultKey, u"Server"_s, u"outside the export"_s);
    // exportKey writes the header plus the key and its subkeys in their stored spelling; an
    // unknown key gives empty bytes.
    const QByteArray saved = store.exportKey(u"software\\orvanta\\loftwing\\forms\\form1"_s);
    EXPECT_TRUE(saved.startsWith("Windows Registry Editor Version 5.00\n\n"
                                 "[HKEY_CURRENT_USER\\Software\\Orvanta\\Loftwing\\Forms\\Form1]\n"));
    EXPECT_FALSE(saved.contains("Server"));
    EXPECT_TRUE(store.exportKey(u"Software\\Nowhere"_s).isEmpty());

    // Changes after the export that the import has to undo.
    store.writeString(kFormKey, u"Caption"_s, u"changed"_s);
    store.writeString(kFormKey, u"Added"_s, u"later"_s);
    store.createKey(kFormKey + u"\\AddedKey"_s);
    store.deleteKey(kFormKey + u"\\Columns"_s);

    // The import replaces the key with the exported contents: the changed value is restored, the
    // added value and subkey vanish and the deleted subkey returns. With a second argument the
    // same contents land under another key. Text without the header, and text naming two unrelated
    // keys, are rejected.
    ASSERT_TRUE(store.importKey(saved));
    ASSERT_TRUE(store.importKey(saved, u"Software\\Orvanta\\Loftwing\\Backup\\Form1"_s));
    EXPECT_FALSE(store.importKey("not a registry text"));
    EXPECT_FALSE(store.importKey("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n"
                                 "\"x\"=\"y\"\n\n[HKEY_CURRENT_USER\\B]\n"));

    SettingsStore reloaded(filePath());
    for (const QString &key : {kFormKey, u"Software\\Orvanta\\Loftwing\\Backup\\Form1"_s}) {
        EXPECT_EQ(reloaded.valueNames(key), (QStringList{u"Caption"_s, u"Top"_s}));
        EXPECT_EQ(reloaded.readString(key, u"Caption"_s), u"Saved \"caption\""_s);
        EXPECT_EQ(reloaded.subKeys(key), QStringList{u"Columns"_s});
        EXPECT_EQ(reloaded.readBinary(key + u"\\Columns"_s, u"Widths"_s),
                  QByteArray::fromHex("0a141e"));
    }
    EXPECT_FALSE(reloaded.keyExists(u"A"_s));
    EXPECT_EQ(reloaded.readString(kDefaultKey, u"Server"_s), u"outside the export"_s);
}

TEST_F(SettingsStoreTest, ReadsWhatTheRegistryEditorWrites)
{
    // Written the way the registry editor writes: a UTF-8 byte order mark, CRLF line ends, a
    // comment, a different root and a short root name. It also has blanks around '=', wrapped hex,
    // other hex types, a deleted value and a deleted key. The root part is dropped, so each key
    // lands in the same tree.
    const QByteArray text =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; a comment\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Orvanta\\Loftwing\\Default]\r\n"
        "\"Path\"=\"C:\\\\Program Files\\\\Loftwing\"\r\n"
        "@=\"default\"\r\n"
        "\"Spaced\" = dword:0000001F\r\n"
        "\"Wrapped\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\r\n"
        "  15,16,17\r\n"
        "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
        "\"Multi\"=hex(7):61,00,00,00,00,00\r\n"
        "\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n"
        "\"Dword\"=hex(4):78,56,34,12\r\n"
        "\"Gone\"=\"soon\"\r\n"
        "\"Gone\"=-\r\n"
        "\r\n"
        "[HKCU\\Software\\Orvanta\\Loftwing\\Empty]\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Orvanta\\Loftwing\\Removed]\r\n"
        "\"x\"=\"y\"\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Orvanta\\Loftwing\\Removed]\r\n";
    ASSERT_TRUE(writeAll(filePath(), text));
    SettingsStore store(filePath());
    ASSERT_EQ(store.loadState(), SettingsStore::LoadState::Loaded);
    EXPECT_EQ(store.readString(kDefaultKey, u"Path"_s), u"C:\\Program Files\\Loftwing"_s);
    EXPECT_EQ(store.readString(kDefaultKey, QString()), u"default"_s);
    // dword digits may be upper case; 1F reads as 31.
    EXPECT_EQ(store.readInteger(kDefaultKey, u"Spaced"_s, -1), 31);
    EXPECT_EQ(store.readBinary(kDefaultKey, u"Wrapped"_s).size(), 24);
    EXPECT_EQ(store.readBinary(kDefaultKey, u"Wrapped"_s).back(), '\x17');
    // hex(2) data is read as text and hex(7) and hex(b) stay binary, while hex(4) is a
    // little-endian integer: 78,56,34,12 gives 0x12345678.
    EXPECT_EQ(store.readString(kDefaultKey, u"Expand"_s), u"%A%"_s);
    EXPECT_EQ(store.readBinary(kDefaultKey, u"Multi"_s), QByteArray("a\0\0\0\0\0", 6));
    EXPECT_EQ(store.readBinary(kDefaultKey, u"Quad"_s).size(), 8);
    EXPECT_EQ(store.readInteger(kDefaultKey, u"Dword"_s, -1), 0x12345678);
    // A value set to - deletes the earlier line of that name, and a key header with a leading -
    // deletes that key.
    EXPECT_FALSE(store.valueExists(kDefaultKey, u"Gone"_s));
    EXPECT_TRUE(store.keyExists(u"Software\\Orvanta\\Loftwing\\Empty"_s));
    EXPECT_FALSE(store.keyExists(u"Software\\Orvanta\\Loftwing\\Removed"_s));

    // The store that is already open notices the changed file and rereads it. The older REGEDIT4
    // header is accepted, and its hex(1) data is read as single-byte text.
    ASSERT_TRUE(writeAll(filePath(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Old]\n\"Ansi\"=hex(1):41,e4,00\n"));
    EXPECT_EQ(store.readString(u"Old"_s, u"Ansi"_s), u"Aä"_s);
}

TEST_F(SettingsStoreTest, BrokenFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // Each text breaks the format in another way: no header, a line that is no value, a value
    // before any key, an invalid dword and an unclosed quote.
    const QByteArray brokenTexts[] = {
        "[HKEY_CURRENT_USER\\Software]\n\"a\"=\"b\"\n",                             // no header
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\nnonsense\n", // odd line
        "Windows Registry Editor Version 5.00\n\n\"before\"=\"any key\"\n",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:xyz\n",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"open\n",
    };
    QStringList keptFiles;
    for (const QByteArray &broken : brokenTexts) {
        ASSERT_TRUE(writeAll(filePath(), broken));
        SettingsStore store(filePath());
        EXPECT_EQ(store.loadState(), SettingsStore::LoadState::Broken) << broken.constData();
        EXPECT_FALSE(store.keyExists(u"A"_s));
        // The broken file is moved aside rather than deleted, under a new name each time, and the
        // store starts empty so that the next write creates a fresh file.
        EXPECT_FALSE(QFileInfo::exists(filePath()));
        const QString kept = store.brokenFileKeptAs();
        EXPECT_TRUE(QFileInfo(kept).fileName().startsWith(u"loftwing.reg.broken-"_s)) << kept.toStdString();
        EXPECT_EQ(readAll(kept), broken);
        EXPECT_FALSE(keptFiles.contains(kept));
        keptFiles.append(kept);

        ASSERT_TRUE(store.writeInteger(kFormKey, u"Top"_s, 5));
        EXPECT_EQ(SettingsStore(filePath()).readInteger(kFormKey, u"Top"_s, -1), 5);
        QFile::remove(filePath());
    }
}

TEST_F(SettingsStoreTest, MissingFileIsCreatedByTheFirstWrite)
{
    // Neither the file nor its folder exists. The first write creates both and leaves no .lock
    // file beside them.
    const QString nested = m_dir.filePath(u"new folder/loftwing.reg"_s);
    SettingsStore store(nested);
    EXPECT_EQ(store.loadState(), SettingsStore::LoadState::Missing);
    EXPECT_EQ(store.readString(kFormKey, u"Caption"_s), QString());
    EXPECT_EQ(store.readInteger(kFormKey, u"Top"_s, 7), 7);
    EXPECT_FALSE(QFileInfo::exists(nested));
    ASSERT_TRUE(store.writeInteger(kFormKey, u"Top"_s, 1));
    EXPECT_TRUE(QFileInfo::exists(nested));
    EXPECT_FALSE(QFileInfo::exists(nested + u".lock"_s));
    EXPECT_TRUE(store.lastWriteError().isEmpty());
}

TEST_F(SettingsStoreTest, FailedWriteIsReportedAndKeptInMemory)
{
    ASSERT_TRUE(writeAll(m_dir.filePath(u"plain file"_s), "not a folder"));
    const QString impossible = m_dir.filePath(u"plain file/loftwing.reg"_s);
    SettingsStore store(impossible);
    // The write fails because a file stands where the folder should be. The error names the path,
    // yet the value stays readable from memory.
    EXPECT_FALSE(store.writeString(kFormKey, u"Caption"_s, u"kept"_s));
    EXPECT_TRUE(store.lastWriteError().startsWith(
        u"Die Einstellungen konnten nicht gespeichert werden: "_s + impossible + u": "_s))
        << store.lastWriteError().toStdString();
    EXPECT_EQ(store.readString(kFormKey, u"Caption"_s), u"kept"_s);
    // A value name containing a line break is refused.
    EXPECT_FALSE(store.writeString(kFormKey, u"Bad\nName"_s, u"x"_s));
}

TEST_F(SettingsStoreTest, BatchWritesOnceWhenTheLastBatchEnds)
{
    SettingsStore store(filePath());
    {
        // Batches nest: nothing reaches the file until the outer one ends, yet reads see the
        // changes at once. Deleting and rewriting Top inside the batch moves it after Left in the
        // saved order.
        SettingsStore::Batch outer(store);
        ASSERT_TRUE(store.writeInteger(kFormKey, u"Top"_s, 1));
        {
            SettingsStore::Batch inner(store);
            ASSERT_TRUE(store.writeInteger(kFormKey, u"Left"_s, 2));
            store.deleteValue(kFormKey, u"Top"_s);
            store.writeInteger(kFormKey, u"Top"_s, 3);
        }
        EXPECT_FALSE(QFileInfo::exists(filePath()));
        EXPECT_EQ(store.readInteger(kFormKey, u"Left"_s, -1), 2);
    }
    ASSERT_TRUE(QFileInfo::exists(filePath()));
    SettingsStore reloaded(filePath());
    EXPECT_EQ(reloaded.valueNames(kFormKey), (QStringList{u"Left"_s, u"Top"_s}));
    EXPECT_EQ(reloaded.readInteger(kFormKey, u"Top"_s, -1), 3);
}

TEST_F(SettingsStoreTest, StoresOnTheSameFileSeeEachOthersWrites)
{
    // Two stores on one file: each one's write shows up in the other's next read.
    SettingsStore window(filePath());
    SettingsStore commandLine(filePath());
    ASSERT_TRUE(commandLine.writeString(kDefaultKey, u"Server"_s, u"one"_s));
    EXPECT_EQ(window.readString(kDefaultKey, u"Server"_s), u"one"_s);
    ASSERT_TRUE(window.writeString(kDefaultKey, u"Server"_s, u"two"_s));
    EXPECT_EQ(commandLine.readString(kDefaultKey, u"Server"_s), u"two"_s);

    {
        // Changes of an open batch survive the reload caused by the other store's write.
        SettingsStore::Batch batch(window);
        window.writeString(kDefaultKey, u"User"_s, u"anna"_s);
        ASSERT_TRUE(commandLine.writeString(kDefaultKey, u"Port"_s, u"21"_s));
        EXPECT_EQ(window.readString(kDefaultKey, u"Port"_s), u"21"_s);
        EXPECT_EQ(window.readString(kDefaultKey, u"User"_s), u"anna"_s);
        // The window store's batched change is not in the file yet, so the other store cannot see
        // it.
        EXPECT_FALSE(commandLine.valueExists(kDefaultKey, u"User"_s));
    }
    // When the batch ends, User is saved after Port, which the other store wrote while the batch
    // was open.
    EXPECT_EQ(commandLine.valueNames(kDefaultKey),
              (QStringList{u"Server"_s, u"Port"_s, u"User"_s}));
    ASSERT_TRUE(commandLine.deleteKey(kDefaultKey));
    EXPECT_FALSE(window.keyExists(kDefaultKey));
}

TEST_F(SettingsStoreTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kCount = 200;
    // The children run this same test binary, found through /proc, so this test depends on Linux.
    const QString program = QFile::symLinkTarget(u"/proc/self/exe"_s);
    ASSERT_FALSE(program.isEmpty());
    QProcess writers[2];
    const QString prefixes[2] = {u"A"_s, u"B"_s};
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kWriterVariable),
                           u"%1:%2:%3"_s.arg(filePath(), prefixes[i]).arg(kCount));
        writers[i].setProcessEnvironment(environment);
        writers[i].setProcessChannelMode(QProcess::ForwardedChannels);
        writers[i].start(program, {});
        ASSERT_TRUE(writers[i].waitForStarted(10000));
    }
    QElapsedTimer timer;
    timer.start();
    // Creating the go file releases both waiting writers together, and the time is measured from
    // this moment.
    ASSERT_TRUE(writeAll(filePath() + u".go"_s, QByteArray()));
    for (QProcess &writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(60000));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 0) << "failed writes";
    }
    const qint64 elapsed = timer.elapsed();

    SettingsStore store(filePath());
    const QStringList names = store.valueNames(kDefaultKey);
    // All 400 values must be there, so no write by one process may drop one made by the other.
    EXPECT_EQ(names.size(), 2 * kCount);
    // How often the order switches between the writers: more than once means they overlapped.
    int switches = 0;
    for (qsizetype i = 1; i < names.size(); ++i)
        switches += names[i].front() != names[i - 1].front();
    // The time is only reported, not checked, since it depends on the machine.
    RecordProperty("milliseconds", int(elapsed));
    std::printf("two writers, %d values each: %lld ms, %d switches\n", kCount,
                static_cast<long long>(elapsed), switches);
    for (const QString &prefix : prefixes) {
        for (int i = 0; i < kCount; ++i)
            ASSERT_EQ(store.readString(kDefaultKey, prefix + QString::number(i)),
                      prefix + u" value"_s)
                << prefix.toStdString() << i;
    }
}

TEST_F(SettingsStoreTest, LargeFileLoadsQuickly)
{
    {
        SettingsStore store(filePath());
        // The batch turns the 2000 writes into a single write of the file.
        SettingsStore::Batch batch(store);
        for (int key = 0; key < 20; ++key) {
            for (int i = 0; i < 100; ++i)
                store.writeString(kFormKey + u"\\Sub%1"_s.arg(key), u"Value%1"_s.arg(i),
                                  u"some text of moderate length %1"_s.arg(i));
        }
    }
    QElapsedTimer timer;
    timer.start();
    SettingsStore store(filePath());
    // Only the constructor, which loads the file, is timed, in microseconds.
    const qint64 elapsed = timer.nsecsElapsed() / 1000;
    EXPECT_EQ(store.valueNames(kFormKey + u"\\Sub19"_s).size(), 100);
    std::printf("2000 values loaded in %lld us\n", static_cast<long long>(elapsed));
    EXPECT_LT(elapsed, 100000); // generous for debug builds under load
}

} // namespace
