#pragma once

#include "data/connection_settings.h"

#include <QProcessEnvironment>
#include <functional>
#include <optional>

class QWidget;

namespace korvel {

class SettingsValues;

// The settings the window starts with: those configured (file, environment, options). When
// no data source is given anywhere (a first start), the connection dialog asks for them and
// saves them in the settings file. Empty when the user cancels it. Throws SettingsError
// for settings that are there but unusable.
std::optional<ConnectionSettings> startSettings(const CommandLineSettings& cli,
                                                const QProcessEnvironment& env,
                                                QWidget* parent = nullptr);
// The same with the settings file as read once at the start (data/settings_values.h).
std::optional<ConnectionSettings> startSettings(const CommandLineSettings& cli,
                                                const QProcessEnvironment& env,
                                                const SettingsValues& file,
                                                QWidget* parent = nullptr);

// «Параметры…» of the login dialog: the connection dialog over the settings in effect (the
// password only as the file holds it, never one from the environment). After a save, the
// settings as they now resolve; empty when nothing was saved.
std::optional<ConnectionSettings> editSettings(const CommandLineSettings& cli,
                                               const QProcessEnvironment& env, QWidget* parent);

using SettingsEditor = std::function<std::optional<ConnectionSettings>(QWidget* parent)>;

}  // namespace korvel
