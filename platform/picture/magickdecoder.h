#pragma once

#include <QByteArray>
#include <QImage>

namespace vardomel {

// Picture types read through GraphicsMagick (PCX, Photo-CD, CUT, WMF), by its coder name.
// Without GraphicsMagick in the build nothing is decoded and no coder is known.
bool MagickDecodes(const QByteArray& coder);
// A null image when the bytes cannot be decoded as that coder's type, are truncated, or
// describe a picture larger than the viewer accepts.
QImage DecodeWithMagick(const QByteArray& bytes, const QByteArray& coder);

} // namespace vardomel
