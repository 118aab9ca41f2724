#include "client/common/displayprobe.h"

#include <QDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#include <memory>

namespace vardomel {

bool XDisplayAnswers(const QString& displayName)
{
    struct Disconnect
    {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;
    // An X server that no other client uses resets itself when its last client leaves, and a
    // connection made while it does so fails: the application's own, made right after this
    // check, would end in Qt's abort. So a connection that answers is held until the program
    // ends.
    static Connection held;
    const QByteArray name = displayName.toLocal8Bit();
    // xcb_connect never returns null: a failed connection is an object in an error state,
    // which must be given back all the same.
    Connection connection(xcb_connect(name.constData(), nullptr));
    if (xcb_connection_has_error(connection.get()) != 0)
        return false;
    held = std::move(connection);
    return true;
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
