#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace vardomel {

// Whether an X server answers at the display name (":99", "localhost:10.0") and lets this
// program in: a real connection, held until the program ends when it answers.
bool XDisplayAnswers(const QString& displayName);

// The socket a Wayland compositor listens on for the display name: the name itself when it is
// a path, else the name in XDG_RUNTIME_DIR; empty when XDG_RUNTIME_DIR is unset.
QString WaylandSocketPath(const QString& displayName, const QProcessEnvironment& environment);

// Whether something accepts a connection on the Unix socket at path.
bool UnixSocketAnswers(const QString& path);

} // namespace vardomel
