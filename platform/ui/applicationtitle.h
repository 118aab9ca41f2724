#pragma once

#include <QString>

namespace vardomel {

// The program's title ("Vardomel"), which the shared message boxes show as their caption.
// Kept apart from QGuiApplication's display name, which the platform would append to every
// window caption.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

} // namespace vardomel
