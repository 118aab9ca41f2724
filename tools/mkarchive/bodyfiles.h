#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vardomel::mkarchive {

// Document bodies the demo archive stores, written by this program itself so that the demo
// needs no sample files.

// A colour picture of width x height pixels (a gradient with a few bands, varied by seed),
// encoded as a baseline JPEG with libjpeg. Empty on failure.
QByteArray MakeJpegPicture(int width, int height, int seed);

// A one-page PDF document with a title line and one text line per entry of lines.
QByteArray MakePdfDocument(const QString& title, const QStringList& lines);

// A rich-text (RTF) document with a bold title and one paragraph per entry of paragraphs.
QByteArray MakeRtfDocument(const QString& title, const QStringList& paragraphs);

// A plain text file with Windows line ends, as the archive's users would store one.
QByteArray MakePlainText(const QStringList& lines);

} // namespace vardomel::mkarchive
