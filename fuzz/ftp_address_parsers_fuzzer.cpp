// Feeds arbitrary text to the parsers of PASV and EPSV replies and of port settings. Whatever
// they accept must be usable (a port above 0) and must survive a round trip: the argument we
// would send for the parsed address and port parses back to the same values.
#include "core/ftp/ftpaddressparsers.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace loftwing::ftp;

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void checkText(const QString &text)
{
    if (const std::optional<PassiveAddress> passive = parsePassiveReply(text)) {
        require(passive->port != 0, "passive port 0 accepted");
        bool isIpv4 = false;
        passive->address.toIPv4Address(&isIpv4);
        require(isIpv4, "passive address is not IPv4");
        const QString again = QStringLiteral("227 Entering Passive Mode (%1)").arg(portArgument(passive->address, passive->port));
        const std::optional<PassiveAddress> reparsed = parsePassiveReply(again);
        require(reparsed && reparsed->port == passive->port && reparsed->address == passive->address,
                "PORT argument does not parse back");
    }
    if (const std::optional<quint16> port = parseExtendedPassiveReply(text)) {
        require(*port != 0, "extended passive port 0 accepted");
        const std::optional<quint16> reparsed =
            parseExtendedPassiveReply(QStringLiteral("229 Entering Extended Passive Mode (|||%1|)").arg(*port));
        require(reparsed == port, "extended passive port does not parse back");
    }
    const quint16 setting = parsePortSetting(text);
    if (setting != 0)
        require(parsePortSetting(QString::number(setting)) == setting, "port setting does not parse back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Reply lines reach the parsers decoded as UTF-8, or Latin-1 where that fails; both forms
    // are tried, so that any code unit can appear.
    checkText(QString::fromUtf8(bytes));
    checkText(QString::fromLatin1(bytes));
    return 0;
}
