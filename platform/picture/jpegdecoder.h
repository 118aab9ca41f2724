#pragma once

#include <QByteArray>
#include <QImage>

namespace vardomel {

// Decodes a JPEG picture held in memory with libjpeg. The bytes are untrusted: a truncated
// or corrupt stream, one whose header lies about its size, or a picture too large to hold
// gives a null image, never a partly decoded one.
QImage DecodeJpeg(const QByteArray& bytes);

// The largest picture any decoder here accepts, in pixels.
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 26;

} // namespace vardomel
