#include "client/common/displayprobe.h"

#include <QDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>

namespace vardomel {

bool XDisplayAnswers(const QString& displayName)
{
    const QByteArray name = displayName.toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
    // xcb_connect never returns null: a failed connection is an object in an error state,
    // which must be given back all the same.
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

QString WaylandSocketPath(const QString& displayName, const QProcessEnvironment& environment)
{
    if (QDir::isAbsolutePath(displayName))
        return displayName;
    const QString runtimeFolder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (runtimeFolder.isEmpty())
        return {};
    return QDir(runtimeFolder).filePath(displayName);
}

bool UnixSocketAnswers(const QString& path)
{
    const QByteArray encoded = path.toLocal8Bit();
    sockaddr_un address{};
    if (encoded.isEmpty() || std::size_t(encoded.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));

    const int socketHandle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketHandle < 0)
        return false;
    const bool answers =
        ::connect(socketHandle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socketHandle);
    return answers;
}

} // namespace vardomel
