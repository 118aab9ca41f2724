#pragma once

#include <QByteArray>
#include <QImage>

namespace vardomel {

// Autodesk Animator pictures (.cel, .pic): a 32-byte header (magic 0x9119, width, height,
// position, 8 bits per pixel, no compression, data size), a palette of 256 colours with
// 6-bit components, then one byte per pixel. Anything else, a truncated file or a header
// that lies about the data, gives a null image.
QImage DecodeAutodeskCel(const QByteArray& bytes);

} // namespace vardomel
