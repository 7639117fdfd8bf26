/*
 * Detects early that there is no display, and turns Qt's fatal start-up message into one line on
 * standard error and exit status 1. While a WindowSystemGuard is held, holdMessage() collects
 * other messages in a global list; release() restores the former handler and replays them in
 * order. Both the list and the former handler are globals, so only one guard may be held at a
 * time.
 */
#include "platform/display.h"

#include <QList>
#include <QMessageLogContext>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace korvel {

QString missingDisplay(const QProcessEnvironment& env, bool platformChosen) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    // X11 and Wayland say where their display is in the environment.
    if (platformChosen || !env.value(u"QT_QPA_PLATFORM"_qs).isEmpty() ||
        !env.value(u"DISPLAY"_qs).isEmpty() || !env.value(u"WAYLAND_DISPLAY"_qs).isEmpty())
        return {};
    return u"окно программы открыть негде: нет дисплея (DISPLAY не задан); команды без окна: "
           u"korvel --help"_qs;
#else
    Q_UNUSED(env);
    Q_UNUSED(platformChosen);
    return {};
#endif
}

namespace {

struct Held {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
QList<Held>* heldMessages = nullptr;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Copied, because the context's pointers need not stay valid after the handler returns.
    const QByteArray category(context.category ? context.category : "");
    if (type == QtFatalMsg) {
        // The window system's own words ("could not connect to display :0") say more than
        // Qt's closing advice.
        QString reason = text.section(u'\n', 0, 0).trimmed();
        // The first held message of a "qt.qpa" category wins; without one, the first line of the
        // fatal text remains the reason.
        for (const Held& h : *heldMessages)
            if (h.category.startsWith("qt.qpa")) {
                reason = h.text.section(u'\n', 0, 0).trimmed();
                break;
            }
        const QString line =
            u"korvel: окно программы открыть не удалось: нет связи с "
            u"оконной системой (%1)\n"_qs.arg(reason);
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        // Returning would let Qt abort the process. _Exit also skips static destructors and exit
        // handlers, hence the explicit flush above.
        std::_Exit(1);
    }
    heldMessages->append(Held{type, category, text});
}

}  // namespace

WindowSystemGuard::WindowSystemGuard() {
    heldMessages = new QList<Held>;
    previousHandler = qInstallMessageHandler(holdMessage);
}

WindowSystemGuard::~WindowSystemGuard() {
    release();
}

void WindowSystemGuard::release() {
    // The destructor calls this again after an explicit release, and the second call must do
    // nothing.
    if (!held_)
        return;
    held_ = false;
    // The former handler goes back first: holdMessage() must not run once the list is gone, and
    // the replay below has to reach that handler instead of being held again.
    qInstallMessageHandler(previousHandler);
    const QList<Held> messages = std::move(*heldMessages);
    delete heldMessages;
    heldMessages = nullptr;
    for (const Held& h : messages) {
        QMessageLogContext context(nullptr, 0, nullptr, h.category.constData());
        qt_message_output(h.type, context, h.text);
    }
}

}  // namespace korvel
