#include "core/transfer/dialup.h"

namespace loftwing::dialupstate {

bool inProgress(DialUpState state)
{
    switch (state) {
    case DialUpState::Preparing:
    case DialUpState::Dialling:
    case DialUpState::Authenticating:
    case DialUpState::Disconnecting:
        return true;
    case DialUpState::Disconnected:
    case DialUpState::Connected:
    case DialUpState::Failed:
        return false;
    }
    return false;
}

QString text(DialUpState state)
{
    switch (state) {
    case DialUpState::Disconnected: return QStringLiteral("Nicht verbunden");
    case DialUpState::Preparing: return QStringLiteral("Verbindung wird vorbereitet");
    case DialUpState::Dialling: return QStringLiteral("Wähle ...");
    case DialUpState::Authenticating: return QStringLiteral("Anmeldung wird geprüft");
    case DialUpState::Connected: return QStringLiteral("Verbunden");
    case DialUpState::Disconnecting: return QStringLiteral("Verbindung wird getrennt");
    case DialUpState::Failed: return QStringLiteral("Anwahl fehlgeschlagen");
    }
    return {};
}

} // namespace loftwing::dialupstate
