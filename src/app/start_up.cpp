#include "app/start_up.h"

#include "app/connection_start.h"
#include "app/login_dialog.h"
#include "app/main_window.h"
#include "app/wheel_as_arrows.h"
#include "data/connection_settings.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/settings_values.h"
#include "pages/font_scheme.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/qt_translations.h"
#include "platform/settings_warning.h"
#include "records/org.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace korvel {

int runGui(int& argc, char** argv) {
    WindowSystemGuard windowSystem;  // no display: one line and status 1, not an abort
    QApplication app(argc, argv);
    windowSystem.release();
    installQtTranslations();  // before any widget
    ApplyFontScheme();        // so is the font, which the login dialog's size follows
    QApplication::setWindowIcon(programIcon());
    ConnectionSettings settings;
    CommandLineSettings cli;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    try {
        cli = parseCommandLine(QCoreApplication::arguments());
        // The settings file, read this once for the start.
        const QString path = settingsFilePath(cli, env);
        const SettingsValues file = SettingsValues::Read(path);
        warnAboutExposedSettings(nullptr, path,
                                 !file.value(u"connection/password"_qs).toString().isEmpty());
        // A first start without settings asks for them.
        const std::optional<ConnectionSettings> start = startSettings(cli, env, file);
        if (!start)
            return 0;
        settings = *start;
    } catch (const Error& e) {
        Dialogs::refuse(nullptr, e.text());
        return 1;
    }
    return runSessions(settings, [cli, env](QWidget* parent) {
        try {
            return editSettings(cli, env, parent);
        } catch (const Error& e) {
            Dialogs::refuse(parent, e.text());
            return std::optional<ConnectionSettings>();
        }
    });
}

int runSessions(ConnectionSettings settings, const SettingsEditor& editSettings) {
    WheelAsArrows wheel;
    qApp->installEventFilter(&wheel);
    for (;;) {
        QGuiApplication::setApplicationDisplayName(u"ИПРА"_qs);
        // The main window comes first and stays invisible until the login.
        auto fMain = std::make_unique<TfMain>();
        std::unique_ptr<Tdm> module;
        try {
            module = std::make_unique<Tdm>(settings);
        } catch (const Error& e) {
            Dialogs::refuse(nullptr, e.text());
            return 1;
        }
        {
            TfLogin fLogin(*module);
            if (editSettings) {
                // New settings serve this login and the ones after it.
                fLogin.offerSettings([&](QWidget* parent) {
                    if (const std::optional<ConnectionSettings> edited = editSettings(parent)) {
                        settings = *edited;
                        module->conPg.reconfigure(settings);
                    }
                });
            }
            if (fLogin.exec() != QDialog::Accepted) {
                module.reset();
                return 0;
            }
        }
        // Give the window its maximised size before it is shown: the
        // layout is computed once at show, and a window manager may
        // maximise only after the window has appeared.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            fMain->setGeometry(screen->availableGeometry());
        fMain->showMaximized();
        const int code = QApplication::exec();
        const bool again = fMain->switchUserRequested();
        // Nothing of this login outlives it: the window with its pages and
        // lists, the connection with its statements, the signed-in state.
        fMain.reset();
        module.reset();
        curOrg.reset();
        alertPeriod = 0;
        if (!again)
            return code;
    }
}

QIcon programIcon() {
    return QIcon(u":/icons/korvel.svg"_qs);
}

}  // namespace korvel
