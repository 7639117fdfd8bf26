#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace korvel {

class SettingsValues;

// What a single file may cost the reader. A file past a limit is refused with a reason and
// the run goes on: a scheduled run must not hang on a pipe or a device named *.xml, nor run
// out of memory on a huge file, nor spend minutes on one document.
struct IpraReadLimits {
    qint64 maxFileBytes = 20 * 1024 * 1024;  // settings: import/max_file_mb
    qint64 maxParseMs = 30 * 1000;           // settings: import/max_parse_seconds
    // The XML parser checks each attribute of an element against all the ones before it,
    // so its cost grows with the square of their number; an IPRA element has a handful.
    int maxAttributes = 1000;
};

// The limits of the settings file the arguments and environment point at; the defaults
// where a key is absent. Throws SettingsError naming a key whose value is not a positive
// whole number.
IpraReadLimits ConfiguredReadLimits(const QStringList& arguments,
                                    const QProcessEnvironment& environment);
IpraReadLimits LoadReadLimits(const QString& settingsFile);
// The same from the settings file as read once (data/settings_values.h).
IpraReadLimits LoadReadLimits(const SettingsValues& settings);

// The largest number of attributes any one element of `document` carries, counted in one
// pass over the raw text (8-bit encodings, UTF-16 and UTF-32 alike), stopping early once
// `stopAbove` is passed. Comments, CDATA sections, processing instructions and the
// document type declaration are stepped over.
int MostAttributesOnAnElement(const QByteArray& document, int stopAbove);

}  // namespace korvel
